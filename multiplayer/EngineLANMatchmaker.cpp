// The local-network matchmaker's registration.
#include "multiplayer/EngineLANMatchmaker.h"

#include "engine/core/TypeInfo.h"

// Registers the type with Engine::Behaviour as its base and no fields, on first use.
const Engine::TypeInfo& EngineLANMatchmaker::Type() {
    static const auto info = Engine::TypeInfo::Define<EngineLANMatchmaker, Engine::Behaviour>("EngineLANMatchmaker");
    return info;
}
