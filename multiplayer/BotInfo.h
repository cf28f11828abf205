// BotInfo: one bot profile: its name, skill and colours.
#pragma once

#include <string>

#include "engine/core/Argument.h"
#include "player/PlayerColours.h"

namespace Engine {
class TypeInfo;
}

struct BotInfo : Engine::SharedRecord {
    std::string name;
    float skill = 0.5f;  // 0 to 1
    PlayerColours colours;

    static const Engine::TypeInfo& Type();
};
