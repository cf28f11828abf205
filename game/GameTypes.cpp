// Registers the game flow's component, data asset and record types (whose tables bring their enumerations); safe to
// run more than once.
#include "game/GameTypes.h"

#include "engine/core/TypeInfo.h"
#include "game/AlarmSiren.h"
#include "game/CinematicPlayer.h"
#include "game/Credits.h"
#include "game/CreditsScrollList.h"
#include "game/CreditsScroller.h"
#include "game/Cutscene.h"
#include "game/CutsceneController.h"
#include "game/DialogSystem.h"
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
#include "game/Tutorial.h"
#include "game/GameSession.h"
#include "game/KVDialogSystem.h"
#include "game/LevelMetadata.h"

// Hands the game flow's components, data assets and nested records to the engine's type registry,
// one call per type. The calls take no arguments and return nothing that is kept, so the
// function's whole effect lies in the registry. Throughout the list a nested record comes before
// the class it belongs to, and a base class before the class derived from it. A type added to this
// list should keep to that order.
void RegisterGameFlowTypes() {
    Engine::RegisterType<DialogSystem>();
    // Comes after DialogSystem, because its table names DialogSystem as its base. Its table also
    // brings in the Character enumeration, which therefore has no line here.
    Engine::RegisterType<KVDialogSystem>();
    // The four nested records go in first, and LevelMetadata itself closes the group.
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
    // A single shot is registered ahead of the controller, whose list of shots IntroLogoSetup
    // edits by name.
    Engine::RegisterType<CutsceneController::CutsceneShot>();
    Engine::RegisterType<CutsceneController>();
    Engine::RegisterType<Cutscene>();
    Engine::RegisterType<CreditsScrollList>();
    Engine::RegisterType<CreditsScroller>();
    Engine::RegisterType<Credits>();
    Engine::RegisterType<CinematicPlayer>();
    Engine::RegisterType<IntroLogoSetup>();
    Engine::RegisterType<LevelManager>();
    Engine::RegisterType<ScoreController>();
    Engine::RegisterType<MusicManager>();
    // Another nested record placed ahead of its owner.
    Engine::RegisterType<EndOfLevelController::CountAndTotalText>();
    Engine::RegisterType<EndOfLevelController>();
    Engine::RegisterType<Door>();
    Engine::RegisterType<EndSwitch>();
    Engine::RegisterType<LevelExit>();
    Engine::RegisterType<AlarmSiren>();
    Engine::RegisterType<SecretDoor>();
    Engine::RegisterType<LevelBounds>();
    Engine::RegisterType<SendMessageOnTrigger>();
    Engine::RegisterType<Tutorial>();
    // The sound controller's least form lives with the audio folder until that folder registers its own types.
}
