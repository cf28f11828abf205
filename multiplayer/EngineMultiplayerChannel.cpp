// The EngineMultiplayerChannel component's registration.
#include "multiplayer/EngineMultiplayerChannel.h"

#include "engine/core/TypeInfo.h"

// Builds the type record on the first call; later calls return a reference to that same static
// object.
const Engine::TypeInfo& EngineMultiplayerChannel::Type() {
    static const auto info =
        Engine::TypeInfo::Define<EngineMultiplayerChannel, Engine::Behaviour>("EngineMultiplayerChannel");
    return info;
}
