// Pickup: the reward test, the reward itself, the local, owner and requester paths and the pickup's return.
#include "player/Pickup.h"

#include <algorithm>
#include <string>

#include "audio/MultiAudioSource.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Collider.h"
#include "framework/DebugUtils.h"
#include "framework/GameTime.h"
#include "game/GameSession.h"
#include "game/ScoreController.h"
#include "hud/HUD.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerBuffer.h"
#include "multiplayer/MultiplayerView.h"
#include "player/ActorHealth.h"
#include "player/PlayerWeapon.h"
#include "player/CombatHelpers.h"
#include "player/CombatNetwork.h"
#include "player/Player.h"
#include "player/PlayerInventory.h"
#include "player/Weapon.h"
#include "rendering/DissolveMaterialEffect.h"

namespace {

// A player object without an Actor component counts as local, so the reward paths treat it as this
// peer's own player.
bool IsNetworkCopy(const Player& player) {
    const auto* actor = player.sceneObject()->GetComponent<Actor>();
    return actor && actor->isNetworkClone();
}

bool IsCoop() {
    const GameSession* session = GameSession::instance();
    return session && session->gameMode == GameSession::GameMode::Coop;
}

// This asks for the game mode, not for a connection: an offline match in Multiplayer mode counts
// too, so its pickups also return. Without a session the answer is no.
bool IsMultiplayerMatch() {
    const GameSession* session = GameSession::instance();
    return session && session->gameMode == GameSession::GameMode::Multiplayer;
}

// A player without an inventory counts as lacking the weapon. CanReward uses this for the taker
// and the partner, and OnPickedUp uses it to decide whether the pickup stays.
bool Lacks(const Player& player, const Weapon* weapon) {
    const PlayerInventory* inventory = player.inventory.get();
    return !inventory || !inventory->IsWeaponAvailable(weapon);
}

// The player's own entry of the weapon (matched by name), which a dropped weapon's pickup names by a stand-in.
const Weapon* OwnEntry(const PlayerInventory& inventory, const Weapon* weapon) {
    const Weapon* entry = inventory.FindWeapon(weapon);
    return entry ? entry : weapon;
}

// The count must be strictly below the maximum: with a maximum of 50, a player holding 49 may take
// ammunition and one holding 50 may not. A missing inventory or weapon gives false, so the pickup
// is left lying.
bool BelowFull(const Player& player, const Weapon* weapon) {
    const PlayerInventory* inventory = player.inventory.get();
    return inventory && weapon && inventory->GetAmmoCount(weapon) < OwnEntry(*inventory, weapon)->adjustedMaxAmmo();
}

// The view of a player's object, which names the player to the peers.
MultiplayerView* ViewOf(const Player& player) { return player.sceneObject()->GetComponent<MultiplayerView>(); }

}  // namespace

void Pickup::Awake() {
    _multiplayerView = sceneObject()->GetComponent<MultiplayerView>();
    _dissolveEffect = sceneObject()->GetComponent<DissolveEffect>();
    // The pickup is what its view carries between peers, unless the object names another state.
    MultiplayerView* view = _multiplayerView.get();
    // The cast fails for an empty reference as well as for an object that carries no multiplayer
    // state. In both cases the pickup takes the place, while another serializable object keeps it.
    if (view && !dynamic_cast<MultiplayerSerializable*>(view->observed.get())) view->observed = this;
}

void Pickup::Start() {
    // A dissolve listed after the pickup on its object is not there yet when the pickup wakes.
    if (!_dissolveEffect) _dissolveEffect = sceneObject()->GetComponent<DissolveEffect>();
    // The members were built with 10 and 15 seconds, so both timers are made again from the
    // configured times. The respawn timer is not started here; Consume starts it once the pickup
    // is taken.
    _respawnTimer = Framework::GameTimer(_respawnTime);
    _temporaryPickupTimer = Framework::GameTimer(_temporaryPickupDuration);
    // Returning before _canPickup is set leaves the pickup both inactive and impossible to take.
    if (GameSession::isInstakill()) {
        sceneObject()->SetActive(false);
        return;
    }
    _canPickup = true;
    // Started for permanent pickups as well, but Update reads this timer only when
    // _isTemporaryPickup is set.
    _temporaryPickupTimer.StartTimer();
}

MultiplayerView* Pickup::view() const { return _multiplayerView.get(); }

int Pickup::adjustedRewardedAmmo() const { return Weapon::AdjustedAmmo(_rewardedAmmo); }

float Pickup::timeToRespawn() const { return std::max(0.0f, _respawnTimer.GetTimeRemaining()); }

// With 20 configured, an amount of 7 leaves 7 and an amount of 50 leaves 20. The result is stored,
// so a second call starts from the lowered value.
void Pickup::SetAmmoReward(int amount) { _rewardedAmmo = std::min(amount, _rewardedAmmo); }

// A network copy is refused because its own peer judges and rewards that player. The other answers
// depend on the reward type, and a type outside the three named ones is refused at the end.
bool Pickup::CanReward(const Player& player) const {
    if (IsNetworkCopy(player)) return false;
    const Weapon* weapon = _rewardedWeapon.get();
    switch (_rewardType) {
    case RewardType::Health: {
        // Full is the player's own starting health, which a template may set above or below 100.
        const ActorHealth* health = player.actorHealth.get();
        return health && health->health < static_cast<float>(health->_startingHealth);
    }
    case RewardType::Ammo:
        return BelowFull(player, weapon);
    case RewardType::Weapon: {
        if (Lacks(player, weapon)) return true;
        if (IsCoop()) {
            const Player* partner = player.GetCoopBuddy();
            // Left for a partner who still lacks it.
            if (partner && Lacks(*partner, weapon)) return false;
        }
        // Reached when the taker already has the weapon and, in co-op, no partner still needs it.
        // The pickup is then worth only its ammunition.
        return BelowFull(player, weapon);
    }
    }
    return false;
}

// The tag and the Player component are both looked for on the collider's own object, so a collider
// on a child object does not trigger the pickup unless it carries them itself.
void Pickup::OnTriggerEnter(Engine::Collider* other) {
    if (!_canPickup || !other || !other->sceneObject()->CompareTag("Player")) return;
    if (Player* player = other->sceneObject()->GetComponent<Player>()) OnPlayerEntered(*player);
}

// There are three ways on. Without a networked session or a view the pickup is taken directly; the
// view's owner takes it and tells the others; any other peer asks the owner and changes nothing
// until the confirmation arrives.
void Pickup::OnPlayerEntered(Player& player) {
    if (!_canPickup || !CanReward(player)) return;
    MultiplayerView* pickupView = view();
    if (!Combat::IsNetworkedSession() || !pickupView) {
        OnPickedUp(&player);
        return;
    }
    const MultiplayerView* playerView = ViewOf(player);
    if (!playerView) return;  // the peers could not name the taker
    if (pickupView->isMine()) {
        OnPickedUp(&player);
        // Sent to the others only, because the line above has already rewarded the player here;
        // sending it to all would run OnPickedUp a second time on this peer.
        pickupView->RPC("OnRemoteWasPickedUp", RemoteCallMode::Others, playerView->viewID(), _rewardedAmmo);
    } else if (pickupView->owner()) {
        pickupView->RPC("OnPickupRequested", pickupView->owner(), playerView->viewID());
    }
}

// CanReward is not asked again here: on the owner's peer the asking player is a network copy,
// which CanReward refuses. The asking peer has made that test in OnPlayerEntered before sending.
void Pickup::OnPickupRequested(int playerViewId) {
    DebugUtils::LogDebug("Received pickup request for ", playerViewId);
    MultiplayerView* pickupView = view();
    // Only the owner decides, and a participant may only claim a pickup for a player it owns.
    if (!pickupView || !pickupView->isMine() || !_canPickup) return;
    const MultiplayerView* playerView = MultiplayerView::FindReceived(playerViewId);
    const auto& sender = MultiplayerView::sender();
    if (!playerView || !sender || playerView->owner() != sender) {
        DebugUtils::Log("Pickup request refused: view ", playerViewId, " is not the sender's");
        return;
    }
    // Sent to all, the owner included, since nothing has been consumed yet. Each peer runs
    // OnPickedUp, and only the one where the player is not a network copy gives the reward.
    pickupView->RPC("OnRemoteWasPickedUp", RemoteCallMode::All, playerViewId, _rewardedAmmo);
}

// With 20 configured, a received 7 gives 7, 500 gives 20 and -3 gives 0. The inner maximum keeps
// the upper bound from falling below the lower one, which std::clamp does not allow. The lowered
// amount stays stored.
void Pickup::OnRemoteWasPickedUp(int playerViewId, int ammoAmount) {
    // A peer may lower the reward (a dropped weapon's rest) but never raise it past what the pickup was made with.
    _rewardedAmmo = std::clamp(ammoAmount, 0, std::max(0, _rewardedAmmo));
    DebugUtils::LogDebug("Pickup was made by ", playerViewId);
    MultiplayerView* playerView = MultiplayerView::FindReceived(playerViewId);
    // When the view is unknown here the call ends before Consume, and the pickup's state is left
    // to what the owner sends later.
    if (!playerView) return;
    if (Player* player = playerView->sceneObject()->GetComponent<Player>()) OnPickedUp(player);
}

// Runs on each peer that learns of the pickup. The reward, the messages and the sounds belong to
// the local player's branch, while consuming lies outside it, so a null player or a network copy
// still uses the pickup up.
void Pickup::OnPickedUp(Player* player) {
    bool consume = true;
    if (player && !IsNetworkCopy(*player)) {
        if (ScoreController* scores = ScoreController::instance()) scores->ScoreItemFound(player->playerInfo);
        PlayerInventory* inventory = player->inventory.get();
        Weapon* weapon = _rewardedWeapon.get();
        switch (_rewardType) {
        case RewardType::Health:
            if (ActorHealth* health = player->actorHealth.get()) health->RewardHealth(_rewardedHealth);
            if (HUD* hud = player->playerHUD.get())
                hud->ShowPickupMessage(std::to_string(_rewardedHealth), hud->healthIconTemplate());
            break;
        case RewardType::Weapon:
            // The player's own entry is drawn: a dropped weapon's pickup names its weapon by a stand-in.
            if (inventory && weapon)
                if (Weapon* own = inventory->FindWeapon(weapon)) weapon = own;
            if (inventory && weapon) {
                // Read before UnlockWeapon, which would change the answer. The message, its icon
                // and the unlocking all depend on the state before the pickup.
                const bool lacked = !inventory->IsWeaponAvailable(weapon);
                if (HUD* hud = player->playerHUD.get())
                    hud->ShowPickupMessage(lacked ? std::string() : std::to_string(adjustedRewardedAmmo()),
                                           (lacked ? weapon->weaponIconTemplate : weapon->ammoIconTemplate).get());
                if (lacked) inventory->UnlockWeapon(weapon);
                inventory->GiveAmmo(weapon, adjustedRewardedAmmo());
                const Weapon* held = player->currentWeapon.get();
                DebugUtils::LogDebug("Player picked up ", weapon->sceneObject()->name(), " current weapon is ",
                                held ? held->sceneObject()->name() : std::string("none"));
                // A better weapon is drawn at once, unless the held one is charging; otherwise it only sounds.
                if (held && (held->weaponIndex() >= weapon->weaponIndex() || held->isCharging))
                    PlayOn(*player, weapon->weaponDrawSound.get());
                else if (PlayerWeapon* holder = player->GetComponent<PlayerWeapon>())
                    holder->SwitchToWeapon(weapon);
            }
            if (IsCoop()) {
                // If the partner still lacks the weapon the pickup stays available. The taker
                // cannot draw ammunition from it again meanwhile, because CanReward refuses a
                // player who has the weapon while the partner does not.
                if (const Player* partner = player->GetCoopBuddy()) consume = !Lacks(*partner, weapon);
            }
            break;
        case RewardType::Ammo:
            if (inventory && weapon) inventory->GiveAmmo(weapon, adjustedRewardedAmmo());
            if (HUD* hud = player->playerHUD.get(); hud && weapon)
                hud->ShowPickupMessage(std::to_string(adjustedRewardedAmmo()), weapon->ammoIconTemplate.get());
            break;
        }
        PlayOn(*player, _pickupSound.get());
    }
    if (consume) Consume();
}

void Pickup::PlayOn(const Player& player, Engine::AudioClip* clip) {
    if (!clip) return;
    if (MultiAudioSource* source = player.GetComponent<MultiAudioSource>()) source->PlayOneShot(clip, 1);
}

// A temporary pickup is removed for good. Any other is hidden and starts its respawn timer,
// whatever the game mode; Update decides whether the finished timer brings it back.
void Pickup::Consume() {
    if (_isTemporaryPickup) {
        Remove();
        return;
    }
    ShowModel(false);
    _canPickup = false;
    // The length is set again so that a _respawnTime changed since Start takes effect.
    _respawnTimer.SetTimerLength(_respawnTime);
    _respawnTimer.Reset();
    _respawnTimer.StartTimer();
}

void Pickup::Remove() {
    if (!Combat::IsNetworkedSession() || !view()) {
        Engine::Object::Destroy(sceneObject());
        return;
    }
    // Only the view's owner removes a shared pickup; the others wait for that removal.
    if (view()->isMine() && CombatNetwork::networkDestroy) CombatNetwork::networkDestroy(sceneObject());
}

// Only the model is switched, not the pickup's own object, whose Update must go on counting the
// respawn timer.
void Pickup::ShowModel(bool shown) {
    if (Engine::SceneObject* model = _model.get()) model->SetActive(shown);
}

void Pickup::DissolveIn() {
    if (!IsMultiplayerMatch()) return;
    if (DissolveEffect* dissolve = _dissolveEffect.get()) dissolve->DissolveIn();
}

// Called by the owner's timer in a multiplayer match and by OnRestartLevel in any mode. The model
// is shown before the dissolve starts on it.
void Pickup::OnPickupRespawn() {
    _canPickup = true;
    ShowModel(true);
    DissolveIn();
}

// One Serialize call serves both directions: it writes the local copy out or overwrites it.
// Working on a copy keeps a failed read from touching _canPickup, and an unchanged value returns
// early so that the dissolve does not restart with every update.
void Pickup::OnSerializeMultiplayerView(MultiplayerBuffer& buffer) {
    bool available = _canPickup;
    buffer.Serialize(available);
    if (!buffer.isReading() || buffer.readFailed() || available == _canPickup) return;
    _canPickup = available;
    ShowModel(available);
    if (available) DissolveIn();
}

void Pickup::Update() {
    const float deltaTime = GameTime::deltaTime();
    if (_canPickup) {
        if (_rewardType == RewardType::Weapon) {
            // At 90 degrees per second a frame of 0.02 seconds turns the model 1.8 degrees, and a
            // full turn takes four seconds.
            if (Engine::SceneObject* model = _model.get())
                model->transform()->Rotate(Engine::Vector3{0, 1, 0}, SpinDegreesPerSecond * deltaTime);
        }
        if (_isTemporaryPickup && _temporaryPickupTimer.Update(deltaTime)) Remove();
        return;
    }
    _respawnTimer.Update(deltaTime);
    // The timer runs on every peer, but only the view's owner acts on it. The others follow
    // through OnSerializeMultiplayerView, so their own clocks cannot bring the pickup back early.
    if (IsMultiplayerMatch() && view() && view()->isMine() && _respawnTimer.hasFinished()) OnPickupRespawn();
}

const Engine::TypeInfo& Pickup::Type() {
    using Self = Pickup;
    using Engine::CallableBy;
    // The registered remote names must match the strings passed to RPC. A request may come from
    // anyone, since the asker is by nature not the owner, and OnPickupRequested checks its sender;
    // the confirmation is accepted from the owner only.
    static const auto info = Engine::TypeInfo::Define<Self, Engine::Behaviour>("Pickup")
                                 .Enum(Engine::EnumInfo::Define<RewardType>("RewardType")
                                           .Value("Health", RewardType::Health)
                                           .Value("Weapon", RewardType::Weapon)
                                           .Value("Ammo", RewardType::Ammo))
                                 .Field("_rewardType", &Self::_rewardType)
                                 .Field("_rewardedHealth", &Self::_rewardedHealth)
                                 .Field("_rewardedWeapon", &Self::_rewardedWeapon)
                                 .Field("_respawnTime", &Self::_respawnTime)
                                 .Field("_rewardedAmmo", &Self::_rewardedAmmo)
                                 .Field("_model", &Self::_model)
                                 .Field("_pickupSound", &Self::_pickupSound)
                                 .Field("_isTemporaryPickup", &Self::_isTemporaryPickup)
                                 .Field("_temporaryPickupDuration", &Self::_temporaryPickupDuration)
                                 .Remote("OnPickupRequested", &Self::OnPickupRequested, CallableBy::Anyone)
                                 .Remote("OnRemoteWasPickedUp", &Self::OnRemoteWasPickedUp, CallableBy::Owner)
                                 .Message("OnRestartLevel", &Self::OnRestartLevel);
    return info;
}

const Engine::TypeInfo& PickupManager::Type() {
    static const auto info = Engine::TypeInfo::Define<PickupManager, Engine::Behaviour>("PickupManager");
    return info;
}
