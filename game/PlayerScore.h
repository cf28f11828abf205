// PlayerScore: one participant's counters for a level or a match, shared by reference.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Argument.h"

struct PlayerInfo;

struct PlayerScore : Engine::SharedRecord {
    PlayerScore() = default;
    explicit PlayerScore(std::shared_ptr<PlayerInfo> info) : playerInfo(std::move(info)) {}

    std::shared_ptr<PlayerInfo> playerInfo;
    std::int32_t frags = 0;  // below 0 after suicides
    std::int32_t deaths = 0;
    std::int32_t enemiesKilled = 0;
    std::int32_t itemsFound = 0;
    std::int32_t maxCombo = 0;
    std::int32_t numberOfCombos = 0;
};
