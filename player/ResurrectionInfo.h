// ResurrectionInfo: what travels with a resurrection: where the actor comes back and facing which way.
#pragma once

#include "engine/math/Math.h"

namespace Engine {
class TypeInfo;
}

struct ResurrectionInfo {
    ResurrectionInfo() = default;
    ResurrectionInfo(Engine::Vector3 resurrectionPosition, Engine::Quaternion resurrectionRotation)
        : position(resurrectionPosition), rotation(resurrectionRotation) {}

    Engine::Vector3 position{0, 0, 0};
    Engine::Quaternion rotation = Engine::QuaternionIdentity;

    static const Engine::TypeInfo& Type();
};
