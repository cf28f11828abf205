// EngineLANMatchmaker: the local-network matchmaker's place in the session layer. Local-network play uses the same
// rooms as online play, so it has no fields or behaviour and nothing calls it.
#pragma once

#include "framework/AutoSingletonBehaviour.h"

namespace Engine {
class TypeInfo;
}

class EngineLANMatchmaker : public AutoSingletonBehaviour<EngineLANMatchmaker> {
public:
    static const Engine::TypeInfo& Type();
};
