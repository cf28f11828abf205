// The side-to-side swing.
#include "debug/MenuBobDebug.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"

void MenuBobDebug::Update() {
    // Real time, so the swing goes on while the game is paused.
    const float t = Engine::Time::realtimeSinceStartup();
    transform()->localPosition(Engine::Vector3{-1, 0, 0} * (15.0f * std::sin(0.5f * t)));
}

const Engine::TypeInfo& MenuBobDebug::Type() {
    static const auto info = Engine::TypeInfo::Define<MenuBobDebug, Engine::Behaviour>("MenuBobDebug");
    return info;
}
