// The debug label lists' singleton.
#include "debug/DebugLabel.h"

#include "engine/core/TypeInfo.h"

const Engine::TypeInfo& DebugLabel::Type() {
    static const auto info = Engine::TypeInfo::Define<DebugLabel, Engine::Behaviour>("DebugLabel");
    return info;
}
