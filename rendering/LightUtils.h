// LightUtils: the light arriving at a point from one direction, from the scene's probes and ambient light.
#pragma once

#include "engine/math/Math.h"

namespace Engine {
class Renderer;
}

class LightUtils {
public:
    // White without a renderer or without light probes in the scene; else the probe at the position evaluated along
    // the normal plus the ambient colour, alpha included.
    static Engine::Color SampleLight(const Engine::Renderer* renderer, const Engine::Vector3& position,
                                     const Engine::Vector3& normal);
};
