// The state kinds' registration.
#include "animation/AT_State.h"

#include "engine/core/TypeInfo.h"
#include "engine/core/TypeInfoBaseOnly.h"

// Registers the state kinds with the type system: AT_State carries the m_stateName field, while
// the container and graph kinds name it as their base and add no fields. Each description is built
// once, on the first call.
const Engine::TypeInfo& AT_State::Type() {
    // A graph places the state kinds, never the base.
    static const Engine::BaseOnlyType<AT_State> info{
        Engine::TypeInfo::Define<AT_State, AT_OutputBasedContainer>("AT_State")
            .Field("m_stateName", &AT_State::m_stateName)};
    return info;
}

const Engine::TypeInfo& AT_BlendContainer::Type() {
    static const auto info = Engine::TypeInfo::Define<AT_BlendContainer, AT_State>("AT_BlendContainer");
    return info;
}

const Engine::TypeInfo& AT_BlendGraph::Type() {
    static const auto info = Engine::TypeInfo::Define<AT_BlendGraph, AT_State>("AT_BlendGraph");
    return info;
}
