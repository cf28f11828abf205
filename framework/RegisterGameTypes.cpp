// Calls each folder's RegisterTypes(), the engine's first.
#include "framework/RegisterGameTypes.h"

#include "audio/AudioTypes.h"
#include "animation/AnimationTypes.h"
#include "enemies/EnemyTypes.h"
#include "engine/core/EngineTypes.h"
#include "enemies/EnemyTypes.h"
#include "framework/FrameworkTypes.h"
#include "game/GameTypes.h"
#include "hud/HudTypes.h"
#include "input/InputTypes.h"
#include "menus/MenuTypes.h"
#include "multiplayer/MultiplayerTypes.h"
#include "multiplayer/VotingTypes.h"
#include "player/PlayerTypes.h"
#include "services/ServiceTypes.h"

// Registers the program's types by running the registration functions in one fixed sequence. The
// engine's types come first because components name Engine::Behaviour as their base in their own
// descriptions. A new group of types needs its call added here, after the engine's.
void RegisterGameTypes() {
    Engine::RegisterTypes();
    Framework::RegisterTypes();
    RegisterInputTypes();
    RegisterAnimationTypes();
    RegisterMultiplayerTypes();
    RegisterGameFlowTypes();
    RegisterPlayerTypes();
    RegisterEnemyTypes();
    RegisterHudTypes();
    RegisterMenuTypes();
    RegisterServiceTypes();
    RegisterAudioTypes();
    RegisterVotingTypes();
}
