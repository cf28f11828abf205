// The game session's enumerations, apart from the session so that saves and menus can name them cheaply.
#pragma once

#include <cstdint>

namespace Engine {
class EnumInfo;
}

namespace GameSessionTypes {

// The numbers travel between peers and the difficulty is stored in save records: they are fixed.
enum class GameMode : std::int32_t { SinglePlayer = 0, Coop = 1, Multiplayer = 2 };
enum class MultiplayerMode : std::int32_t { Deathmatch = 0, Instakill = 1, Mutant = 2 };
enum class Connectivity : std::int32_t { Offline = 0, LAN = 1, Online = 2 };
enum class Difficulty : std::int32_t { Easy = 0, Medium = 1, Hard = 2, Nightmare = 3 };
enum class InviteStatus : std::int32_t { None = 0, Invited = 1, InviteAccepted = 2 };

// Their member names, for the tables of the types that store them (the session, saves, mode metadata).
Engine::EnumInfo DescribeEnum(GameMode);
Engine::EnumInfo DescribeEnum(MultiplayerMode);
Engine::EnumInfo DescribeEnum(Connectivity);
Engine::EnumInfo DescribeEnum(Difficulty);
Engine::EnumInfo DescribeEnum(InviteStatus);

}  // namespace GameSessionTypes
