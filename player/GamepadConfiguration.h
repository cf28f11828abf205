// GamepadConfiguration: the button layouts a player can choose for a gamepad; stored by member name in the settings.
#pragma once

#include <cstdint>

enum class GamepadConfiguration : std::int32_t { Default = 0, SouthPaw = 1, Legacy = 2, LegacySouthPaw = 3 };
