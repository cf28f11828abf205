// KVDialogSystem: the dialog box of a HUD with the speakers' faces; so far only the speakers that level data names.
#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"

namespace Engine {
class TypeInfo;
}

class KVDialogSystem : public Engine::Behaviour {
public:
    // Level data names speakers by these members; None shows no face.
    enum class Character : std::int32_t { Agent = 0, AI = 1, Noise = 2, None = 3 };

    static const Engine::TypeInfo& Type();
};
