// Registers the game flow's component, data asset and record types and its enumerations; safe to run more than once.
#include "game/GameTypes.h"

#include "engine/core/EnumInfo.h"
#include "engine/core/TypeInfo.h"
#include "game/AlarmSiren.h"
#include "game/CutsceneController.h"
#include "game/Door.h"
#include "game/EndOfLevelController.h"
#include "game/EndSwitch.h"
#include "game/GameController.h"
#include "game/GameModeMetadata.h"
#include "game/GameStarter.h"
#include "game/IntroLogoSetup.h"
#include "game/LevelBounds.h"
#include "game/LevelExit.h"
#include "game/LevelManager.h"
#include "game/MusicManager.h"
#include "game/ScoreController.h"
#include "game/SecretDoor.h"
#include "game/SendMessageOnTrigger.h"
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
    using State = GameController::State;
    TypeInfo::RegisterEnum(EnumInfo::Define<State>("GameController::State")
                               .Value("Initialising", State::Initialising)
                               .Value("Starting", State::Starting)
                               .Value("Playing", State::Playing)
                               .Value("Finishing", State::Finishing)
                               .Value("DisplayScores", State::DisplayScores)
                               .Value("LoadingNextLevel", State::LoadingNextLevel)
                               .Value("WaitingForPlayers", State::WaitingForPlayers)
                               .Value("WaitingForSync", State::WaitingForSync));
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
    Engine::RegisterType<GameController>();
    Engine::RegisterType<GameStarter>();
    Engine::RegisterType<CutsceneController::CutsceneShot>();
    Engine::RegisterType<CutsceneController>();
    Engine::RegisterType<IntroLogoSetup>();
    Engine::RegisterType<LevelManager>();
    Engine::RegisterType<ScoreController>();
    Engine::RegisterType<MusicManager>();
    Engine::RegisterType<EndOfLevelController>();
    Engine::RegisterType<Door>();
    Engine::RegisterType<EndSwitch>();
    Engine::RegisterType<LevelExit>();
    Engine::RegisterType<AlarmSiren>();
    Engine::RegisterType<SecretDoor>();
    Engine::RegisterType<LevelBounds>();
    Engine::RegisterType<SendMessageOnTrigger>();
    // The sound controller's least form lives with the audio folder until that folder registers its own types.
}
