// NetworkLobbyController: the lobby of a networked game. The multiplayer menus hold the lobby, so it has no fields or
// behaviour and nothing calls it.
#pragma once

#include "engine/core/Behaviour.h"

namespace Engine {
class TypeInfo;
}

class NetworkLobbyController : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type();
};
