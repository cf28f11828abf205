// GenerateLightProbes: a level builder's tool that fills its object's light probe group with grid points near walls
// and enclosed on every side, thinned out where they crowd.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

class GenerateLightProbes : public Engine::Behaviour {
public:
    static constexpr float WallProbeRadius = 0.1f;

    float _gridSize = 1;      // spacing of candidate points
    float _minSpacing = 0.5f; // farther than this x 0.01 from geometry, within this x 2 of it
    int _width = 20;          // candidate columns along x
    int _length = 20;         // candidate columns along z
    int _height = 2;          // candidate layers along y

    // Computes the points and stores them in the object's light probe group.
    void Generate();
    // Whether a wall lies that way from the point and the way back from it is clear.
    bool RayHitsWall(const Engine::Vector3& position, const Engine::Vector3& direction) const;
    // Removes points whose neighbourhood (nearer than 1.1 grid steps) holds 4 or more others; in list order.
    void Optimise(std::vector<Engine::Vector3>& points) const;

    static const Engine::TypeInfo& Type();
};
