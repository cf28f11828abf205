// The game's registration, above every game folder: the engine's types first, then each folder's own list.
#include "registration/RegisterGameTypes.h"

#include "animation/AnimationTypes.h"
#include "audio/AudioTypes.h"
#include "enemies/EnemyTypes.h"
#include "engine/core/EngineTypes.h"
#include "framework/FrameworkTypes.h"
#include "game/GameTypes.h"
#include "hud/HudTypes.h"
#include "input/InputTypes.h"
#include "menus/MenuTypes.h"
#include "multiplayer/MultiplayerTypes.h"
#include "player/PlayerTypes.h"
#include "services/ServiceTypes.h"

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
}
