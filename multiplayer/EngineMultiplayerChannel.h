// EngineMultiplayerChannel: a channel of the room backend's traffic. Every packet goes through the backend itself,
// so it has no fields or behaviour and nothing calls it.
#pragma once

#include "engine/core/Behaviour.h"

namespace Engine {
class TypeInfo;
}

class EngineMultiplayerChannel : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type();
};
