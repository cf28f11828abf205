// Light: a light source as data: its kind, colour, strength and reach.
#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

namespace Engine {

class TypeInfo;

enum class LightType { Spot = 0, Directional = 1, Point = 2, Area = 3 };
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };

class Light : public Behaviour {
public:
    LightType type = LightType::Point;
    Color color = ColorWhite;
    float intensity = 1;
    float range = 10;      // world units, for spot and point lights
    float spotAngle = 30;  // degrees
    LightShadows shadows = LightShadows::None;
    std::uint32_t cullingMask = 0xFFFFFFFFu;

    static const TypeInfo& Type();
};

}  // namespace Engine
