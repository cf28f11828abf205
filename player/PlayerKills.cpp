// The player's kills: enemy combos and multi-kills with their damage tiers, the frag and mutant messages, the
// mutant role's effects, the weapon dropped at death and the prey fade of the body.
#include <algorithm>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/TrailRenderer.h"
#include "audio/MultiAudioSource.h"
#include "enemies/Enemy.h"
#include "framework/Duration.h"
#include "framework/ObjectTracker.h"
#include "game/GameController.h"
#include "game/GameSession.h"
#include "game/LevelManager.h"
#include "game/ScoreController.h"
#include "hud/HUD.h"
#include "hud/Language.h"
#include "multiplayer/Multiplayer.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/CameraController.h"
#include "player/CameraFOV.h"
#include "rendering/ScreenEffects.h"
#include "player/DeathInfo.h"
#include "player/Pickup.h"
#include "player/Player.h"
#include "player/PlayerAnimation.h"
#include "player/PlayerInfo.h"
#include "player/PlayerInventory.h"
#include "player/Weapon.h"
#include "rendering/DissolveMaterialEffect.h"

namespace {

// Kills of one combo that reach double, triple and quad damage; on Nightmare twice as many.
constexpr int TierKills[3] = {10, 20, 40};
constexpr int NightmareTierKills[3] = {20, 40, 80};
// Indexed by the tier that ComboTier returns, as TierKills is, so the three arrays must stay in
// the same order and of the same length.
constexpr const char* TierKeys[3] = {"HUD_DOUBLE_DAMAGE", "HUD_TRIPLE_DAMAGE", "HUD_QUAD_DAMAGE"};

// These two windows apply only when there is no ScoreController; otherwise OnKilledActor takes
// both from it.
constexpr float DefaultComboKillTime = 5;
constexpr float DefaultMultiKillTime = 0.1f;
constexpr float FragMessageSeconds = 3;
constexpr float YouMutatedSeconds = 2;
constexpr float FreeForAllSeconds = 3;
constexpr float KillTheMutantSeconds = 3;
constexpr float KillTheMutantOnResurrectionSeconds = 1.5f;
constexpr const char* PreyHealthProperty = "_mutantPreyHealth";

const Engine::Color Yellow{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};

// The clock that kill times are measured on: the level's own while a LevelManager exists, else the
// engine's. OnKilledActor only ever uses differences between two readings.
float LevelTime() {
    if (const LevelManager* level = LevelManager::instance()) return level->GameTimeSinceLevelStart();
    return Engine::Time::time();
}

// Without a session the difficulty counts as not Nightmare, so the lower tier thresholds apply.
bool IsNightmare() {
    const GameSession* session = GameSession::instance();
    return session && session->difficulty == GameSession::Difficulty::Nightmare;
}

bool IsMultiplayerMode() {
    const GameSession* session = GameSession::instance();
    return session && session->gameMode == GameSession::GameMode::Multiplayer;
}

// The line-break marks are replaced before the name goes in, so a name that happens to contain
// "[br]" is shown as typed.
std::string NamedText(std::string_view key, const std::string& name) {
    return ScoreController::ReplaceAll(ScoreController::ReplaceAll(Language::Get(key), "[br]", "\n"), "<PLAYER>",
                                       name);
}

// Weapons ask the owner's player for its damage multiplier; 1 for an owner that is not a player.
void InstallDamageMultiplier() {
    // The lookup captures nothing and reads damageMultiplier each time it is asked, so it does the
    // same whichever player installs it, and a later change of the multiplier needs no new
    // installation.
    Weapon::SetDamageMultiplierLookup([](const Actor& owner) {
        const Player* player = owner.sceneObject()->GetComponent<Player>();
        return player ? player->damageMultiplier : 1.0f;
    });
}

// The renderer is looked up again on each call because a fade runs over many steps and the body
// can disappear in between; a missing renderer or material makes the call do nothing.
void SetPreyHealth(const Engine::Ref<Engine::Renderer>& body, float value) {
    Engine::Renderer* renderer = body.get();
    if (Engine::Material* material = renderer ? renderer->material() : nullptr)
        material->SetFloat(PreyHealthProperty, value);
}

// The reference is taken by value because the coroutine outlives the call that starts it; a
// reference parameter could dangle after the first yield. Each pass of the loop writes one value
// and then yields.
Engine::Enumerator PreyFadeRoutine(Engine::Ref<Engine::Renderer> body, bool rising) {
    const Duration fade(Player::PreyFadeSeconds, true);
    while (!fade.isElapsed()) {
        const float share = fade.proportionElapsed();
        SetPreyHealth(body, rising ? share : 1 - share);
        co_yield nullptr;
    }
    // The loop stops as soon as the time is up, so its last written share is usually a little
    // short of the end; this sets the exact final value.
    SetPreyHealth(body, rising ? 1.0f : 0.0f);
}

}  // namespace

// Adds the fields and message handlers used for kills to the player's type description and hands
// the builder back, so that the caller can carry on with it. The handlers are reached by these
// message names, so a name must change here and at its senders together.
Engine::TypeInfo::Builder<Player> Player::WithKills(Engine::TypeInfo::Builder<Player> builder) {
    builder.Field("_doubleDamageSound", &Player::_doubleDamageSound)
        .Field("_meshRenderer", &Player::_meshRenderer)
        .Field("_mutantTrail", &Player::_mutantTrail)
        .Field("_weaponCameraRoot", &Player::_weaponCameraRoot)
        .Field("_mutantLoopSource", &Player::_mutantLoopSource)
        .Field("_startMutantSound", &Player::_startMutantSound)
        .Field("_endMutantSound", &Player::_endMutantSound)
        .Field("_mutantSoundLoop", &Player::_mutantSoundLoop)
        .Message("OnKilledActor", &Player::OnKilledActor)
        .Message("OnPlayerInitialised", &Player::OnPlayerInitialised);
    return builder;
}

// Searches from the highest tier down, so the first threshold reached is the best one. A combo of
// 25 gives tier 1 normally (20 <= 25 < 40) but tier 0 on Nightmare (20 <= 25 < 40 in the doubled
// table); a combo of 9 gives -1, no tier.
int Player::ComboTier(int comboCount, bool nightmare) {
    const int* tiers = nightmare ? NightmareTierKills : TierKills;
    for (int k = 2; k >= 0; --k)
        if (comboCount >= tiers[k]) return k;
    return -1;
}

// Five or more kills share the general text. Counts below 2 would get it too, but OnKilledActor
// asks only from 2 up.
const char* Player::MultiKillKey(int count) {
    switch (count) {
        case 2: return "HUD_DOUBLE_KILL";
        case 3: return "HUD_TRIPLE_KILL";
        case 4: return "HUD_QUAD_KILL";
        default: return "HUD_MULTI_KILL";
    }
}

MultiAudioSource* Player::actorAudioSource() const { return sceneObject()->GetComponent<MultiAudioSource>(); }

// Each enemy kill either extends the running combo and multi-kill or starts new ones, then shows,
// scores and rewards the result. Kills of anything but an Enemy leave the counters and the
// multiplier alone.
void Player::OnKilledActor(Actor* actor) {
    // The kill itself is scored by the enemy's death, which every death reaches; this counts the combos.
    if (!dynamic_cast<Enemy*>(actor)) return;
    ScoreController* scores = ScoreController::instance();
    const float comboKillTime = scores ? scores->comboKillTime : DefaultComboKillTime;
    const float multiKillTime = scores ? scores->multiKillTime : DefaultMultiKillTime;

    const float now = LevelTime();
    // The window is measured from the previous kill, not from the start of the combo, and a gap of
    // exactly the limit still counts. With the 5 second default, kills at 0, 4 and 8 seconds make
    // a combo of 3, while a next one at 14 starts again at 1. Both window tests must come before
    // timeOfLastKill is overwritten below.
    if (comboCounter != 0 && now - timeOfLastKill > comboKillTime) comboCounter = 0;
    if (multiKillCounter != 0 && now - timeOfLastKill > multiKillTime) multiKillCounter = 0;
    ++comboCounter;
    ++multiKillCounter;
    timeOfLastKill = now;
    // The first kill of a new combo never reaches CalculateDamageMultiplier, so the bonus of an
    // expired combo has to be taken away here.
    damageMultiplier = 1;

    HUD* hud = playerHUD.get();
    if (comboCounter > 1) {
        // The second argument grows by 0.25 per kill and is capped: a combo of 2 gives 1.0, one of
        // 14 gives 4.0, and longer ones stay there.
        if (hud)
            hud->DisplayComboText(std::to_string(comboCounter) + "x",
                                  std::min(static_cast<float>(comboCounter) * 0.25f + 0.5f, 4.0f));
        if (scores && playerInfo) scores->ScoreComboAchived(playerInfo, comboCounter);
        CalculateDamageMultiplier();
    }
    if (multiKillCounter >= 2) {
        if (hud) {
            // The count is capped at 5 before the division, so the value runs from 2 / 5.5, about
            // 0.36, to 5 / 5.5, about 0.91, and stays below 1.
            hud->DisplayMultiKillText(MultiKillKey(multiKillCounter),
                                      static_cast<float>(std::min(5, multiKillCounter)) / 5.5f, false);
            // Normally five kills are needed; a development build unlocks it from a double kill,
            // which makes it easy to test.
            if (multiKillCounter > 4 || Engine::Application::isDevelopmentBuild())
                GameSession::UnlockAchievement(MultiKillAchievement);
        }
        if (scores && playerInfo) scores->ScoreMutilAchived(playerInfo, multiKillCounter);
    }
}

// Turns the combo into a multiplier of tier + 2: tiers 0, 1 and 2 give 2, 3 and 4, and no tier
// leaves 1. Relies on comboCounter having been updated for the current kill.
void Player::CalculateDamageMultiplier() {
    const bool nightmare = IsNightmare();
    damageMultiplier = 1;
    const int tier = ComboTier(comboCounter, nightmare);
    if (tier < 0) return;
    // The sound and text come only with the kill that lands exactly on the threshold. As the combo
    // grows by one per kill, no threshold is skipped; a combo of 21 keeps triple damage without
    // announcing it again.
    if (comboCounter == (nightmare ? NightmareTierKills : TierKills)[tier]) {
        if (MultiAudioSource* source = actorAudioSource(); source && _doubleDamageSound)
            source->PlayOneShot(_doubleDamageSound.get(), TierSoundVolume);
        // The value is 0.5, 0.6 or 0.7 for double, triple and quad damage.
        if (HUD* hud = playerHUD.get())
            hud->DisplayMultiKillText(TierKeys[tier], static_cast<float>(tier) * 0.1f + 0.5f, true);
        if (tier == 2) GameSession::UnlockAchievement(QuadDamageAchievement);
    }
    damageMultiplier = static_cast<float>(tier + 2);
    InstallDamageMultiplier();
}

// With both counters at 0 the window tests in OnKilledActor are skipped, so the -1 is never
// measured against the clock and the next kill starts a combo of 1.
void Player::ResetComboData() {
    timeOfLastKill = -1;
    comboCounter = 0;
    multiKillCounter = 0;
    damageMultiplier = 1;
}

// Switches everything that goes with the mutant role on or off for this copy of the player.
// Calling it with the current state does nothing, so the health reward and the sounds are not
// repeated.
void Player::SetIsMutant(bool mutant, bool announce) {
    if (mutant == _isMutant) return;
    const Actor* actor = sceneObject()->GetComponent<Actor>();
    const bool networkCopy = actor && actor->isNetworkClone();
    const bool bot = isBot();

    // Camera effects, field of view and these sounds belong to a human playing on this device; a
    // bot or a network copy has no view of its own here.
    if (!networkCopy && !bot) {
        const CameraController* cameras = CameraController::instance();
        // A missing camera skips only the visual effects; the sounds below do not depend on it.
        const Engine::Camera* camera =
            cameras && playerInfo ? cameras->GetPlayerCamera(playerInfo->localPlayerIndex) : nullptr;
        if (ScreenEffects* effects = camera ? camera->sceneObject()->GetComponent<ScreenEffects>() : nullptr)
            effects->SetMutant(mutant);
        if (CameraFOV* fov = camera ? camera->sceneObject()->GetComponent<CameraFOV>() : nullptr) {
            fov->weaponCameraTrans(_weaponCameraRoot.get());
            fov->SetMutant(mutant);
        }
        MultiAudioSource* source = actorAudioSource();
        MultiAudioSource* loop = _mutantLoopSource.get();
        if (mutant) {
            if (source && _startMutantSound) source->PlayOneShot(_startMutantSound.get(), 1);
            if (loop) {
                loop->clip(_mutantSoundLoop.get());
                loop->loop(true);
                loop->volume(MutantLoopVolume);
                loop->Play();
            }
        } else {
            if (source && _endMutantSound) source->PlayOneShot(_endMutantSound.get(), 1);
            if (loop) loop->Stop();
        }
    }

    Engine::TrailRenderer* trail = _mutantTrail.get();
    if (mutant) {
        if (ActorHealth* health = actorHealth.get()) health->RewardHealth(MutantHealthReward);
        // Replaces any combo multiplier the player had; leaving the role sets it to 1 rather than
        // bringing the old one back.
        damageMultiplier = MutantDamageMultiplier;
        speedMultiplier = MutantSpeedMultiplier;
        InstallDamageMultiplier();
        if (DissolveEffect* dissolve = GetComponent<DissolveEffect>()) dissolve->Reset();
        if (MutantEffect* look = GetComponent<MutantEffect>()) look->DissolveIn();
        // The trail is shown on bots and network copies only, so a human on this device gets none
        // on the own body. Leaving the role turns it off without that test, which changes nothing
        // where it was never on.
        if (trail && (networkCopy || bot)) trail->enabled(true);
        if (announce)
            if (const CameraController* cameras = CameraController::instance()) {
                // Goes to every HUD of this device, not just this player's; a player without a
                // record is announced with an empty name.
                const std::string line = ScoreController::ColourTag(Engine::ColorMagenta) +
                                         NamedText("HUD_PLAYER_MUTATED", playerInfo ? playerInfo->name() : "");
                cameras->EachHUD([&line](HUD& hud) { hud.ShowGenericMessage(line, {}); });
            }
    } else {
        damageMultiplier = 1;
        speedMultiplier = 1;
        if (trail) trail->enabled(false);
        if (MutantEffect* look = GetComponent<MutantEffect>()) look->DissolveOut();
    }
    // The mutant is larger; the body eases to its new size.
    if (PlayerAnimation* body = GetComponent<PlayerAnimation>())
        body->SetTargetModelScale(mutant ? MutantModelScale : 1.0f);
    // Set last, and read by OnMutantHasChanged to pick its text, so a role change must go through
    // here before that call.
    _isMutant = mutant;
}

// Tells this player's own HUD what a change of the role means for them: that they have it, that
// nobody has it, or that there is now someone to hunt.
void Player::OnMutantHasChanged(bool nobodyWasMutant) {
    HUD* hud = playerHUD.get();
    if (!hud) return;
    if (_isMutant) {
        hud->ShowCenterMessage(Language::Get("HUD_YOU_MUTATED"), YouMutatedSeconds, Engine::ColorMagenta);
        return;
    }
    const ActorHealth* health = actorHealth.get();
    // A dead player is told nothing now; OnResurrectionKills shows the current situation when they
    // come back.
    if (health && health->isDead) return;
    const GameController* controller = GameController::instance();
    // A missing controller counts as nobody being the mutant. When the role merely passes from one
    // player to another, nobodyWasMutant is false and the others see no message.
    if (!controller || controller->nobodyIsMutant())
        hud->ShowCenterMessage(Language::Get("HUD_FREE_FOR_ALL"), FreeForAllSeconds, Yellow);
    else if (nobodyWasMutant)
        hud->ShowCenterMessage(Language::Get("HUD_KILL_THE_MUTANT"), KillTheMutantSeconds, Engine::ColorMagenta);
}

void Player::DropWeapon() {
    const Actor* actor = sceneObject()->GetComponent<Actor>();
    // Only the peer that owns the player makes the pickup; if the copies did so as well, one death
    // would leave several weapons.
    if (actor && actor->isNetworkClone()) return;
    const Weapon* weapon = currentWeapon.get();
    const Engine::SceneObject* pickupTemplate = weapon ? weapon->droppedPickupTemplate.get() : nullptr;
    if (!pickupTemplate) return;
    // On the floor of the enemy movers and the grid, whatever the player's height.
    const Engine::Vector3 at = transform()->position();
    const Engine::Vector3 position(at.x, 0, at.z);
    const Engine::Quaternion identity(1, 0, 0, 0);
    // A networked match has to create the pickup through the network so that the other peers get
    // it too; offline a tracked local copy is enough.
    Engine::SceneObject* dropped = GameSession::isOffline()
                                       ? ObjectTracker::TrackedInstantiate(pickupTemplate, position, identity)
                                       : Multiplayer::NetworkInstantiate(pickupTemplate, position, identity);
    if (!dropped) return;
    // Shots spend through the inventory's entry of the weapon, so the held copy's own count is stale.
    const PlayerInventory* weapons = inventory.get();
    // The inventory matches by object name, so the held copy finds its entry although they are
    // different objects. Without an inventory or a match, the held weapon's own count is used.
    const Weapon* entry = weapons ? weapons->FindWeapon(weapon) : nullptr;
    if (Pickup* pickup = dropped->GetComponent<Pickup>()) pickup->SetAmmoReward((entry ? entry : weapon)->ammoCount);
}

// The killer stays null when the death has no killing actor or that actor is not a player, as with
// an enemy.
void Player::OnDeathKills(const DeathInfo& info) {
    Player* killer = nullptr;
    if (const Actor* actor = info.killer.get()) killer = actor->sceneObject()->GetComponent<Player>();
    // Only multiplayer deaths caused by a player get a message; killing oneself is told apart by
    // the killer being this very player.
    if (HUD* hud = playerHUD.get(); hud && IsMultiplayerMode()) {
        if (killer == this)
            hud->ShowCenterMessage(Language::Get("HUD_YOU_SUICIDED"), FragMessageSeconds, Yellow);
        else if (killer)
            hud->ShowCenterMessage(
                NamedText("HUD_FRAGGED_BY_PLAYER", killer->playerInfo ? killer->playerInfo->name() : ""),
                FragMessageSeconds, Yellow);
    }
    if (!GameSession::isInstakill()) DropWeapon();
    ResetComboData();
    StartPreyFade(false);
    // Only one side decides the role, the host or the offline game, so that peers cannot reach
    // different answers. The killer's record may be null, and on a suicide both arguments are the
    // same record.
    if (GameSession::isMutant() && (GameSession::isOffline() || Multiplayer::isHost()))
        if (GameController* controller = GameController::instance())
            controller->TrySetMutant(killer ? killer->playerInfo : nullptr, playerInfo);
}

// Undoes what OnDeathKills did to the body and the counters, then gives a returning player the
// mutant-mode message they could not get while dead.
void Player::OnResurrectionKills() {
    ResetComboData();
    StartPreyFade(true);
    HUD* hud = playerHUD.get();
    if (!hud || !GameSession::isMutant()) return;
    const GameController* controller = GameController::instance();
    if (controller && !controller->nobodyIsMutant())
        hud->ShowCenterMessage(Language::Get("HUD_KILL_THE_MUTANT"), KillTheMutantOnResurrectionSeconds,
                               Engine::ColorMagenta);
    else
        hud->ShowCenterMessage(Language::Get("HUD_FREE_FOR_ALL"), FreeForAllSeconds, Yellow);
}

// Installs the lookup at the outset, so weapons can ask for multipliers before any combo or mutant
// role has set one.
void Player::OnPlayerInitialised() {
    InstallDamageMultiplier();
    StartPreyFade(true);
}

// Rising runs the body's value from 0 to 1 on spawn and resurrection, falling from 1 to 0 on
// death.
void Player::StartPreyFade(bool rising) {
    if (!_meshRenderer) return;
    StartCoroutine(PreyFadeRoutine(_meshRenderer, rising));
}
