// Registers the game flow's component, data asset and record types and its enumerations; safe to run more than once.
#include "game/GameTypes.h"

#include "engine/core/EnumInfo.h"
#include "engine/core/TypeInfo.h"
#include "game/GameModeMetadata.h"
#include "game/GameSession.h"
#include "game/KVDialogSystem.h"
#include "game/LevelMetadata.h"

namespace {

void RegisterEnums() {
    using Engine::EnumInfo;
    using Engine::TypeInfo;
    using Character = KVDialogSystem::Character;
    TypeInfo::RegisterEnum(EnumInfo::Define<Character>("KVDialogSystem::Character")
                               .Value("Agent", Character::Agent)
                               .Value("AI", Character::AI)
                               .Value("Noise", Character::Noise)
                               .Value("None", Character::None));
    using Mode = GameSession::GameMode;
    TypeInfo::RegisterEnum(EnumInfo::Define<Mode>("GameSession::GameMode")
                               .Value("SinglePlayer", Mode::SinglePlayer)
                               .Value("Coop", Mode::Coop)
                               .Value("Multiplayer", Mode::Multiplayer));
    using MpMode = GameSession::MultiplayerMode;
    TypeInfo::RegisterEnum(EnumInfo::Define<MpMode>("GameSession::MultiplayerMode")
                               .Value("Deathmatch", MpMode::Deathmatch)
                               .Value("Instakill", MpMode::Instakill)
                               .Value("Mutant", MpMode::Mutant));
    using Connectivity = GameSession::Connectivity;
    TypeInfo::RegisterEnum(EnumInfo::Define<Connectivity>("GameSession::Connectivity")
                               .Value("Offline", Connectivity::Offline)
                               .Value("LAN", Connectivity::LAN)
                               .Value("Online", Connectivity::Online));
    using Difficulty = GameSession::Difficulty;
    TypeInfo::RegisterEnum(EnumInfo::Define<Difficulty>("GameSession::Difficulty")
                               .Value("Easy", Difficulty::Easy)
                               .Value("Medium", Difficulty::Medium)
                               .Value("Hard", Difficulty::Hard)
                               .Value("Nightmare", Difficulty::Nightmare));
    using Invite = GameSession::InviteStatus;
    TypeInfo::RegisterEnum(EnumInfo::Define<Invite>("GameSession::InviteStatus")
                               .Value("None", Invite::None)
                               .Value("Invited", Invite::Invited)
                               .Value("InviteAccepted", Invite::InviteAccepted));
}

}  // namespace

void RegisterGameFlowTypes() {
    RegisterEnums();
    Engine::RegisterType<KVDialogSystem>();
    Engine::RegisterType<LevelMetadata::DifficultyMultipliers>();
    Engine::RegisterType<LevelMetadata::LevelDetails>();
    Engine::RegisterType<LevelMetadata::MultiplayerLevelDetails>();
    Engine::RegisterType<LevelMetadata::EpisodeDetails>();
    Engine::RegisterType<LevelMetadata>();
    Engine::RegisterType<GameModeMetadata::GameModeDetails>();
    Engine::RegisterType<GameModeMetadata>();
    Engine::RegisterType<GameSession>();
}
