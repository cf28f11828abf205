// The game's registration, above every game folder: the engine's types first, then each folder's own list.
#include "registration/RegisterGameTypes.h"

#include <algorithm>
#include <unordered_set>

#include "animation/AnimationTypes.h"
#include "audio/AudioTypes.h"
#include "debug/DebugTypes.h"
#include "enemies/EnemyTypes.h"
#include "engine/core/Component.h"
#include "engine/core/EngineTypes.h"
#include "engine/core/TypeInfo.h"
#include "framework/FrameworkTypes.h"
#include "game/GameTypes.h"
#include "hud/HudTypes.h"
#include "input/InputTypes.h"
#include "menus/MenuTypes.h"
#include "multiplayer/MultiplayerTypes.h"
#include "player/PlayerTypes.h"
#include "rendering/RenderingTypes.h"
#include "services/ServiceTypes.h"

namespace {

// Runs the registration of the engine's and the game's types and works out which component types
// belong to the game. It compares the type registry before and after the game folders register,
// keeps the difference in one function-local list, and hands out copies of that list. The list is
// filled once and then stays as it is.
std::vector<const Engine::TypeInfo*>& GameTypes() {
    static std::vector<const Engine::TypeInfo*> types;
    return types;
}

}  // namespace

void RegisterGameTypes() {
    Engine::RegisterTypes();
    // Must stay between the engine's registration and the first game one: a type registered above
    // this copy counts as the engine's, one below, Framework's included, as the game's.
    const std::vector<const Engine::TypeInfo*> engineTypes = Engine::TypeInfo::Registered();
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
    RegisterRenderingGameTypes();
    RegisterDebugTypes();

    // On a second call the snapshot above already holds the game's types: the first call's list stands.
    if (!GameTypes().empty()) return;
    const std::unordered_set<const Engine::TypeInfo*> engine(engineTypes.begin(), engineTypes.end());
    for (const Engine::TypeInfo* type : Engine::TypeInfo::Registered())
        if (!engine.count(type) && type->isCreatable() && type->IsA(Engine::Component::Type()))
            GameTypes().push_back(type);
    // Sorting by name makes the result independent of the order of the calls above.
    std::sort(GameTypes().begin(), GameTypes().end(),
              [](const Engine::TypeInfo* a, const Engine::TypeInfo* b) { return a->name() < b->name(); });
}

std::vector<const Engine::TypeInfo*> GameComponentTypes() { return GameTypes(); }
