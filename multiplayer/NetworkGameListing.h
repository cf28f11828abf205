// NetworkGameListing: one listed networked game. The online menus list rooms themselves, so it has no fields or
// behaviour and nothing calls it.
#pragma once

#include "engine/core/Behaviour.h"

namespace Engine {
class TypeInfo;
}

class NetworkGameListing : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type();
};
