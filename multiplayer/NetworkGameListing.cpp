// The NetworkGameListing component's registration.
#include "multiplayer/NetworkGameListing.h"

#include "engine/core/TypeInfo.h"

// The static is built on the first call, so later calls return the same record.
const Engine::TypeInfo& NetworkGameListing::Type() {
    static const auto info = Engine::TypeInfo::Define<NetworkGameListing, Engine::Behaviour>("NetworkGameListing");
    return info;
}
