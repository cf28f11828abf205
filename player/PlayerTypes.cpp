// Registers the player folder's component and record types (whose tables bring their enumerations); safe to run
// more than once.
#include "player/PlayerTypes.h"

#include <string>

#include "engine/core/EngineLoop.h"
#include "engine/core/Layers.h"
#include "engine/core/TypeInfo.h"
#include "player/Actor.h"
#include "player/ActorEffects.h"
#include "player/ActorSound.h"
#include "player/DestructableProp.h"
#include "player/PlayerActor.h"
#include "player/ActorHealth.h"
#include "player/CameraFOV.h"
#include "player/CameraController.h"
#include "player/DamageInfo.h"
#include "player/DamageReceiver.h"
#include "player/DeathInfo.h"
#include "player/GamepadConfiguration.h"
#include "player/Player.h"
#include "player/PlayerColours.h"
#include "player/PlayerInfo.h"
#include "player/PlayerInventory.h"
#include "player/PlayerWeapon.h"
#include "player/PlayerAnimation.h"
#include "player/PlayerManager.h"
#include "player/Pickup.h"
#include "player/PlayerControls.h"
#include "player/PlayerMovement.h"
#include "player/PlayerSync.h"
#include "multiplayer/BotData.h"
#include "multiplayer/BotInfo.h"
#include "multiplayer/PlayerBot.h"
#include "player/ResurrectionInfo.h"
#include "player/Weapon.h"
#include "player/AutoExploder.h"
#include "player/CombatNetwork.h"
#include "player/Explosion.h"
#include "player/Lightning.h"
#include "player/Projectile.h"
#include "player/Tracer.h"

namespace {

// Each local player's body layer, hidden from that player's own camera, and its first-person weapon layer.
constexpr int FirstPlayerModelLayer = 18;
// Four players fill layers 18 to 21 for models and 22 to 25 for weapons. The ranges touch, so a
// fifth player's model layer would fall on the first player's weapon layer.
constexpr int FirstPlayerWeaponLayer = 22;

// Player 1 gets "Player1Model" on 18 and "Player1Weapon" on 22; player 4 gets 21 and 25. Running
// it again writes the same names to the same layers.
void NamePlayerLayers() {
    for (int number = 1; number <= 4; ++number) {
        Engine::Layers::SetLayerName(FirstPlayerModelLayer + number - 1, "Player" + std::to_string(number) + "Model");
        Engine::Layers::SetLayerName(FirstPlayerWeaponLayer + number - 1, "Player" + std::to_string(number) + "Weapon");
    }
}

}  // namespace

// The registrations and layer names run on each call, while the part behind the flag at the end
// runs once. A new component type belongs in this upper part.
void RegisterPlayerTypes() {
    Engine::RegisterType<ActorEffects>();
    Engine::RegisterType<ActorSound>();
    Engine::RegisterType<DestructableProp>();
    NamePlayerLayers();
    Engine::RegisterType<PlayerColours>();
    Engine::RegisterType<DamageInfo>();
    Engine::RegisterType<DeathInfo>();
    Engine::RegisterType<ResurrectionInfo>();
    Engine::RegisterType<CameraController>();
    Engine::RegisterType<CameraFOV>();
    Engine::RegisterType<DamageReceiver>();
    Engine::RegisterType<ActorHealth>();
    Engine::RegisterType<Actor>();
    Engine::RegisterType<PlayerActor>();
    Engine::RegisterType<Weapon>();
    // No header of this name is included above; the type comes in through another include, as
    // PickupManager does further down.
    Engine::RegisterType<WeaponModel>();
    Engine::RegisterType<Projectile>();
    Engine::RegisterType<Explosion>();
    Engine::RegisterType<Tracer>();
    Engine::RegisterType<AutoExploder>();
    Engine::RegisterType<Lightning>();
    Engine::RegisterType<PlayerInventory>();
    Engine::RegisterType<PlayerWeapon>();
    Engine::RegisterType<PlayerAnimation>();
    Engine::RegisterType<Pickup>();
    Engine::RegisterType<PickupManager>();
    Engine::RegisterType<PlayerInfo>();
    Engine::RegisterType<Player>();
    Engine::RegisterType<PlayerManager>();
    Engine::RegisterType<PlayerControls>();
    // PlayerSync reads the movement's fields through PlayerMovement::Type() directly, so it does
    // not depend on the order of these two lines.
    Engine::RegisterType<PlayerMovement>();
    Engine::RegisterType<PlayerSync>();
    Engine::RegisterType<BotInfo>();
    Engine::RegisterType<BotData>();
    Engine::RegisterType<PlayerBot>();  // the bot brain's least, until the bots' own registration lists it

    // Registration may run more than once; the reset is added once.
    static bool resetAdded = false;
    // Anything added below this return runs on the first call only, so work needed on each call
    // must stay above it.
    if (resetAdded) return;
    resetAdded = true;
    // The callback captures nothing, so it stays valid after this function has returned. It clears
    // state held in statics, which would otherwise outlast the objects that set it.
    Engine::EngineLoop::AddReset([] {
        CameraController::ResetStatics();
        // Null takes out the installed lookup, here and for the weapon's damage multiplier below.
        // Code that relies on either must install it again after a reset.
        Actor::SetClosestNodeLookup(nullptr);
        Weapon::SetDamageMultiplierLookup(nullptr);
        CombatNetwork::Reset();
    });
}
