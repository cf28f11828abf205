// The member names of the game session's enumerations.
#include "game/GameSessionTypes.h"

#include "engine/core/EnumInfo.h"

namespace GameSessionTypes {

using Engine::EnumInfo;

// Builds, for each session enumeration, the table that pairs its member names with their values,
// registered under the prefix GameSession:: although the enumerations live in the namespace
// GameSessionTypes. The parameters are unnamed because their values are not read: the argument's
// type alone picks the overload. The tables are written by hand and the compiler does not compare
// them with the enumerations, so a new enumerator needs its own Value() entry here.
EnumInfo DescribeEnum(GameMode) {
    return EnumInfo::Define<GameMode>("GameSession::GameMode")
        .Value("SinglePlayer", GameMode::SinglePlayer)
        .Value("Coop", GameMode::Coop)
        .Value("Multiplayer", GameMode::Multiplayer);
}

EnumInfo DescribeEnum(MultiplayerMode) {
    return EnumInfo::Define<MultiplayerMode>("GameSession::MultiplayerMode")
        .Value("Deathmatch", MultiplayerMode::Deathmatch)
        .Value("Instakill", MultiplayerMode::Instakill)
        .Value("Mutant", MultiplayerMode::Mutant);
}

EnumInfo DescribeEnum(Connectivity) {
    return EnumInfo::Define<Connectivity>("GameSession::Connectivity")
        .Value("Offline", Connectivity::Offline)
        .Value("LAN", Connectivity::LAN)
        .Value("Online", Connectivity::Online);
}

EnumInfo DescribeEnum(Difficulty) {
    return EnumInfo::Define<Difficulty>("GameSession::Difficulty")
        .Value("Easy", Difficulty::Easy)
        .Value("Medium", Difficulty::Medium)
        .Value("Hard", Difficulty::Hard)
        .Value("Nightmare", Difficulty::Nightmare);
}

EnumInfo DescribeEnum(InviteStatus) {
    return EnumInfo::Define<InviteStatus>("GameSession::InviteStatus")
        .Value("None", InviteStatus::None)
        .Value("Invited", InviteStatus::Invited)
        .Value("InviteAccepted", InviteStatus::InviteAccepted);
}

}  // namespace GameSessionTypes
