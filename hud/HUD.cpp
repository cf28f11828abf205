// The HUD's frame: its player's health, ammunition, face and weapon dots, the revive hint, the bars and panels, the
// icons, the sway and hit shake, the visibility groups and the score overlay.
#include "hud/HUD.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiPanel.h"
#include "engine/gui/GuiSlider.h"
#include "engine/gui/GuiSprite.h"
#include "engine/gui/GuiText.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/GraphicsSettings.h"
#include "engine/rendering/Renderer.h"
#include "enemies/ServerBoss.h"
#include "framework/DebugUtils.h"
#include "game/GameController.h"
#include "game/GameSession.h"
#include "game/KVDialogSystem.h"
#include "hud/BlinkText.h"
#include "hud/DamageIndicator.h"
#include "hud/GuiSpriteTickBox.h"
#include "hud/HUDFace.h"
#include "hud/Language.h"
#include "hud/LocalizedText.h"
#include "hud/PulseText.h"
#include "hud/ScreenAnchor.h"
#include "input/Gamepad.h"
#include "input/TouchScreenInput.h"
#include "menus/Menu.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/Player.h"
#include "player/PlayerControls.h"
#include "player/PlayerInventory.h"
#include "player/PlayerManager.h"
#include "player/PlayerInfo.h"
#include "player/PlayerUtils.h"
#include "player/PlayerMovement.h"
#include "player/Weapon.h"

namespace {

// Keeps one local player's display in step with the game by polling: each Update looks the player
// up by playerIndex, reads its health, weapon, inventory and revive state, and refreshes the
// texts, icons, dots and bars. Members such as _reviveBarShown, _followedDead and _iconsFor
// remember what was last applied, so those changes run only on a difference. Hits, damage and the
// boss link come in as calls that set a value or a pose at once, and later frames ease the pose
// back. Awake has to store the rest pose before that, since sway and shake are both measured from
// it.
constexpr float LookScale = 0.02f;    // radians of look per unit of sway
// Reached at 0.2 radians of look in a frame, since 0.2 / 0.02 = 10; a faster flick tilts the HUD
// no further.
constexpr float MaxSwayLook = 10;     // units
// Multiplied by the frame time to give the fraction of the remaining way covered: a 0.02 second
// frame closes 0.2 of the gap. Sway and EaseShakeBack share it, so a shake settles at the same
// pace whichever of them runs.
constexpr float SwayFollowRate = 10;  // per second
constexpr int SwayQualityLevel = 2;   // sway and shake from this quality level up
// The face tilts by this many times the root's angle: where a look turns the root by 2 degrees,
// the face's own target is 6.
constexpr float FaceSwayFactor = 3;

// Null for a player without a HUD, which is why the boss link callbacks test the result.
HUD* HudOf(const Player& player) { return player.playerHUD.get(); }

// The boss bar is the boss's to drive and the HUD's to draw: the HUD type installs the link once, for every
// boss of the run.
void InstallBossLink() {
    // The callbacks capture nothing and find the HUD through the player they are given. Awake of a
    // second HUD therefore installs an equivalent link, and with several local players each bar
    // still goes to the right screen.
    ServerBoss::HudLink link;
    link.showBar = [](Player& player) {
        if (HUD* hud = HudOf(player)) hud->ShowBossHealthBar();
    };
    link.setHealth = [](Player& player, float value) {
        if (HUD* hud = HudOf(player)) hud->SetBossHealth(value);
    };
    link.hideBar = [](Player& player) {
        if (HUD* hud = HudOf(player)) hud->HideBossHealthBar();
    };
    ServerBoss::SetHudLink(std::move(link));
}

// Asked on each use, not stored, so a change of quality level takes effect at the next frame or
// hit.
bool SwayAllowed() { return Engine::QualitySettings::GetQualityLevel() >= SwayQualityLevel; }

}  // namespace

// The static local registers the type once, on the first call. The quoted names are not tied to
// the member pointers by the compiler, so a renamed member needs its string looked at by hand.
const Engine::TypeInfo& HUD::Type() {
    static const auto info =
        Engine::TypeInfo::Define<HUD, Engine::Behaviour>("HUD")
            .Field("_healthText", &HUD::_healthText)
            .Field("_ammoText", &HUD::_ammoText)
            .Field("_targetPlayerName", &HUD::_targetPlayerName)
            .Field("_centerMessage", &HUD::_centerMessage)
            .Field("_topLeftMessages", &HUD::_topLeftMessages)
            .Field("_instructionText", &HUD::_instructionText)
            .Field("_healthIcon", &HUD::_healthIcon)
            .Field("_fragsLeftMessage", &HUD::_fragsLeftMessage)
            .Field("_fragsToWinMessage", &HUD::_fragsToWinMessage)
            .Field("_comboText", &HUD::_comboText)
            .Field("_multikillText", &HUD::_multikillText)
            .Field("_crosshairRoot", &HUD::_crosshairRoot)
            .Field("_weaponIconTransform", &HUD::_weaponIconTransform)
            .Field("_ammoIconTransform", &HUD::_ammoIconTransform)
            .Field("_hudRootTransform", &HUD::_hudRootTransform)
            .Field("_faceTransform", &HUD::_faceTransform)
            .Field("_hudFace", &HUD::_hudFace)
            .Field("_bossProgressBar", &HUD::_bossProgressBar)
            .Field("_reviveProgressBar", &HUD::_reviveProgressBar)
            .Field("_bossProgressBarPanel", &HUD::_bossProgressBarPanel)
            .Field("_instructionPanel", &HUD::_instructionPanel)
            .Field("_weaponDotTemplate", &HUD::_weaponDotTemplate)
            .Field("_weaponDotsRoot", &HUD::_weaponDotsRoot)
            .Field("_toHideOnScores", &HUD::_toHideOnScores)
            .Field("_toHideOnDeath", &HUD::_toHideOnDeath)
            .Field("_toHideOnRevive", &HUD::_toHideOnRevive)
            .Field("damageIndicator", &HUD::damageIndicator)
            .Field("touchScreenInput", &HUD::touchScreenInput)
            .Field("dialogSystem", &HUD::dialogSystem)
            .Field("_maxGenericMessages", &HUD::_maxGenericMessages)
            .Field("_genericMessageDisplayTime", &HUD::_genericMessageDisplayTime)
            .Field("_crosshairHitEffectScale", &HUD::_crosshairHitEffectScale)
            .Field("_crosshairHitEffectReduceSpeed", &HUD::_crosshairHitEffectReduceSpeed)
            .Field("_hudRotationEffectStrength", &HUD::_hudRotationEffectStrength)
            .Field("_hudPositionEffectStrength", &HUD::_hudPositionEffectStrength)
            .Field("_hudHitEffectStrength", &HUD::_hudHitEffectStrength)
            .Field("_weaponDotSeparation", &HUD::_weaponDotSeparation)
            .Field("_displayTime", &HUD::_displayTime)
            .Field("playerIndex", &HUD::playerIndex)
            .Message("OnRestartLevel", &HUD::OnRestartLevel);
    return info;
}

// ---- life ----

void HUD::Awake() {
    // A reference that is already set is kept; the search of the children only fills an empty one.
    if (!touchScreenInput) touchScreenInput = GetComponentInChildren<TouchScreenInput>(true);
    if (!damageIndicator) damageIndicator = GetComponentInChildren<DamageIndicator>(true);
    _currentWeaponIcon = nullptr;
    _currentAmmoIcon = nullptr;
    _crosshair = nullptr;
    _genericMessages.clear();
    _centerMessageTimer = Framework::GameTimer(0);
    // Stopped at once so that running() means a timed message is really showing. Start and
    // UpdateReviveHint both rely on that to decide whether they may write the centre line.
    _centerMessageTimer.StopTimer();
    InstallBossLink();
    // The rest pose is the template's: a hit that comes before the HUD's first frame must not become it.
    if (const Engine::Transform* root = _hudRootTransform.get()) {
        _originalHUDRootRotation = root->localRotation();
        _originalHUDRootPosition = root->localPosition();
    }
    // The face keeps only a rest rotation, because Sway turns it but never moves it.
    if (const Engine::Transform* face = _faceTransform.get()) _originalFaceRotation = face->localRotation();
    // The first player's HUD stands at the world's origin, inside the level: the boxes of its touch controls, on
    // the "UI" layer, are there for the HUD camera's rays only, so that layer touches nothing (no pushes, no
    // trigger pairs). Queries still see it by their masks.
    if (const int ui = Engine::Layers::NameToLayer("UI"); ui >= 0)
        for (int layer = 0; layer < 32; ++layer) Engine::Physics::IgnoreLayerCollision(ui, layer);
}

// Both bars start out inactive with their flags cleared to match. If the player is still being
// revived when the HUD is enabled again, FollowPlayerState sees the flag differ from the player's
// and shows the revive bar anew.
void HUD::OnEnable() {
    if (Engine::GuiSlider* bar = _bossProgressBar.get()) bar->sceneObject()->SetActive(false);
    if (Engine::GuiSlider* bar = _reviveProgressBar.get()) bar->sceneObject()->SetActive(false);
    _bossBarShown = _reviveBarShown = false;
}

// Brings back the three groups that scores, death and reviving may have hidden.
void HUD::OnRestartLevel() {
    OnEnable();
    SetGroupActive(_toHideOnScores, true);
    SetGroupActive(_toHideOnDeath, true);
    SetGroupActive(_toHideOnRevive, true);
    // Set by hand because the group was switched directly, not through SetVisibilityForRevival. A
    // stale false here would make FollowPlayerState compare against a state that is no longer on
    // screen.
    _revivalGroupShown = true;
    HideReviveBar();
    HideInstructionText();
}

void HUD::OnSceneLoaded(Engine::Scene) { HideInstructionText(); }

void HUD::Start() {
    // A message posted before the first frame has its timer running and must survive; otherwise
    // whatever the template's text held is blanked.
    if (!_centerMessageTimer.running()) SetCenterText("");
    // Lines posted before the HUD's first frame stay queued; the text shows only them.
    UpdateGenericMessagesText();
    if (Engine::GuiText* name = _targetPlayerName.get()) name->Text("");
    // Two blanks, not one: a lone blank measures as nothing in some fonts.
    if (const Engine::GuiText* topLeft = _topLeftMessages.get()) {
        const float width = topLeft->GetWidth("  ");
        // A width of zero or less is ignored, so the member keeps its earlier value.
        if (width > 0) _singleSpaceWidth = width;
    }
    // The HUD camera shows only its player's part of the screen. An anchor maps its screen point through its
    // camera's own viewport, so it lands inside that part with no further shift; placing them all here, once the
    // camera controller has given the camera its viewport and the HUD its place, makes that hold whatever order
    // the HUD's objects start in.
    if (Engine::Camera* camera = hudCamera()) PlaceScreenAnchors(transform(), camera);
    // The text's own colour is taken as the normal one before UpdateHealth can turn it red. Both
    // members start equal, so the first SetColor comes only when the health is low.
    if (const Engine::GuiText* health = _healthText.get()) _originalHealthTextColor = health->color;
    _healthColour = _originalHealthTextColor;
    if (Engine::Camera* camera = hudCamera()) camera->useOcclusionCulling = false;
    PassPlayerIndexToTouchControls();
}

// Searches the children on every call and may return null, so callers test the result.
Engine::Camera* HUD::hudCamera() const { return GetComponentInChildren<Engine::Camera>(true); }

// Walks the tree from the given transform downwards. A parent's anchor is placed before its
// children are visited, so an anchor nested under another one is positioned after its parent has
// moved.
void HUD::PlaceScreenAnchors(Engine::Transform* at, Engine::Camera* camera) const {
    if (!at) return;
    if (ScreenAnchor* anchor = at->GetComponent<ScreenAnchor>()) {
        // An anchor of the HUD left without a camera would follow the main camera, the whole screen's.
        if (!anchor->targetCamera) anchor->targetCamera = camera;
        anchor->PositionAnchor();
    }
    for (int i = 0; i < at->childCount(); ++i) PlaceScreenAnchors(at->GetChild(i), camera);
}

void HUD::PassPlayerIndexToTouchControls() const {
    if (TouchScreenInput* touch = touchScreenInput.get()) touch->playerIndex = playerIndex;
}

// Looked up by index each time instead of being kept, so the HUD holds no player that could go
// stale. Null when there is no player manager or the manager has none for this index; callers have
// to allow for both.
Player* HUD::player() const {
    PlayerManager* players = PlayerManager::instance();
    return players ? players->GetLocalPlayer(playerIndex) : nullptr;
}

// Picks the closest living other player that is inside the view cone and visible from the eye,
// shows its name and returns it. The name is cleared first, so every early return leaves no old
// target on screen.
Player* HUD::FindTargetPlayer() {
    _targetName.clear();
    Engine::GuiText* shown = _targetPlayerName.get();
    if (shown) shown->Text("");
    const Player* own = player();
    const PlayerManager* players = PlayerManager::instance();
    if (!own || !players) return nullptr;
    const Engine::Vector3 eye = own->eyePosition();
    const Engine::Transform* eyeTransform = own->eye();
    // Without an eye transform the body's forward direction stands in.
    const Engine::Vector3 forward = (eyeTransform ? eyeTransform : own->transform())->forward();
    Player* nearest = nullptr;
    std::string nearestName;
    float nearestDistance = 0;
    for (const std::shared_ptr<PlayerInfo>& info : players->GetAllPlayerInfos()) {
        Player* other = info ? info->player.get() : nullptr;
        // Entries without a player and the own player are passed over; the own player would
        // otherwise win with a distance of 0.
        if (!other || other == own) continue;
        const ActorHealth* health = other->actorHealth.get();
        if (!health || health->isDead) continue;
        if (!PlayerUtils::InViewCone(eye, forward, TargetConeDegrees, *other)) continue;
        if (!PlayerUtils::IsVisible(eye, *other)) continue;
        // Measured between the two players' positions, while the cone and visibility tests start
        // from the eye.
        const float distance = Engine::Magnitude(other->transform()->position() - own->transform()->position());
        // With players at 12, 8 and 8 units, the second replaces the first and the third is
        // skipped.
        if (nearest && distance >= nearestDistance) continue;  // the first found keeps a tie
        nearest = other;
        nearestDistance = distance;
        nearestName = info->name();
    }
    if (!nearest) return nullptr;
    _targetName = nearestName;
    if (shown) shown->Text(_targetName);
    return nearest;
}

// ---- each frame ----

void HUD::Update() {
    const float delta = Engine::Time::deltaTime();
    UpdateCenterMessage(delta);
    if (Player* own = player()) {
        UpdatePlayer(*own);
    } else {
        // With no player the health reads as dashes, not 0, which would look like a dead player.
        _healthShown = "--";
        if (Engine::GuiText* health = _healthText.get()) health->Text(_healthShown);
    }
    // Where no sway ran this frame (several local players, a low quality level, no player), the shake still
    // settles back to rest.
    if (!_swayed) EaseShakeBack(delta);
    // Cleared after the test so that next frame's Sway has to set it again. Were it left true, a
    // shake would stay frozen once sway stopped running.
    _swayed = false;
    UpdateTimedTexts(delta);
    ExpireGenericMessages();
    UpdateCrosshair(delta);
}

// The order matters in places: the damage edges are lit before FollowPlayerState, whose Reset on
// coming back to life then has the last word on them.
void HUD::UpdatePlayer(Player& own) {
    PassPlayerIndexToTouchControls();
    UpdateHealth(own);
    const ActorHealth* health = own.actorHealth.get();
    // A player without a health component is drawn as having 0.
    if (HUDFace* face = _hudFace.get()) face->UpdateHealth(health ? health->health : 0, own.isMutant());
    UpdateAmmo(own);
    FollowWeaponIcons(own);
    if (DamageIndicator* indicator = damageIndicator.get(); indicator && health) {
        // Downed is tested first, so a player flagged as both downed and dead gets the pulsing
        // edges, not the steady ones.
        if (health->isDowned) indicator->FlashAll();
        else if (health->isDead) indicator->EnableAll();
    }
    FollowPlayerState(own);
    const GameController* match = GameController::instance();
    const bool playing = match && match->state() == GameController::State::Playing;
    // FindTargetPlayer leaves its result on screen, so the name is wiped here while the player is
    // dead or the match is not in play. The revive hint and score keys are not handled then
    // either.
    if ((health && health->isDead) || !playing) {
        _targetName.clear();
        if (Engine::GuiText* name = _targetPlayerName.get()) name->Text("");
    } else {
        UpdateReviveHint(own);
        UpdateScoreOverlay();
    }
    // With the game paused the frame time is 0 and the easing fraction would be too, so the pose
    // stays as it is.
    if (Engine::Time::deltaTime() > 0) Sway(own);
    // Run every frame, not just on a weapon change, because firing the last round has to dim a
    // dot.
    RefreshWeaponDots(own);
}

void HUD::UpdateHealth(const Player& own) {
    const ActorHealth* health = own.actorHealth.get();
    // Rounded up so that a sliver of health does not read as 0: 0.3 shows 1, and 25.2 shows 26.
    // The red limit below is compared with this rounded number, the one the player sees.
    const int shown = health ? static_cast<int>(std::ceil(health->health)) : 0;
    _healthShown = std::to_string(shown);
    const Engine::Color colour = shown < RedHealthBelow ? Engine::ColorRed : _originalHealthTextColor;
    Engine::GuiText* text = _healthText.get();
    if (text) text->Text(_healthShown);
    // The text is rewritten each frame, but the colour is passed on only when it changes.
    if (colour != _healthColour) {
        _healthColour = colour;
        if (text) text->SetColor(colour);
    }
}

void HUD::UpdateAmmo(const Player& own) {
    const Weapon* weapon = own.currentWeapon.get();
    // With no weapon in hand the last count stays in the text.
    if (!weapon) return;
    if (weapon->hasInfiniteAmmo) {
        // An endless weapon has no count to show, so it reads 1 when it can shoot and 0 when it
        // cannot.
        _ammoShown = std::string(1, weapon->CanShoot() ? '1' : '0');
    } else {
        // Shots spend through the inventory's entry of the weapon.
        const PlayerInventory* inventory = own.inventory.get();
        // The weapon's own count is used only where there is no inventory.
        _ammoShown = std::to_string(inventory ? inventory->GetAmmoCount(weapon) : weapon->ammoCount);
    }
    if (Engine::GuiText* text = _ammoText.get()) text->Text(_ammoShown);
}

// Applies in coop only. _reviveHint remembers the exact line put up here, which lets a later call
// recognise it in the centre text and remove it without wiping some other message.
void HUD::UpdateReviveHint(const Player& own) {
    const GameSession* session = GameSession::instance();
    if (!session || session->gameMode != GameSession::GameMode::Coop) return;
    Engine::Renderer* renderer = nullptr;
    if (const Engine::GuiText* centre = _centerMessage.get()) renderer = centre->GetComponent<Engine::Renderer>();
    if (!own.CanPerformRevive() || own.isReviving()) {
        // The hint goes with the chance to revive; a timed message that replaced it is left alone.
        if (!_reviveHint.empty() && _centerText == _reviveHint && !_centerMessageTimer.running()) SetCenterText("");
        _reviveHint.clear();
        if (renderer) renderer->enabled(false);
        return;
    }
    // The hint names a controller button, so a player without a gamepad gets none.
    if (!Gamepad::IsGamepadAvailable(playerIndex)) return;
    _reviveHint = Language::Get(Gamepad::GetGamepadName(playerIndex) == "PS3" ? "UI_REVIVE_CONTROLLER_HINT_PS3"
                                                                              : "UI_REVIVE_CONTROLLER_HINT_XBOX");
    // The centre line reads the hint, unless a timed message is showing there.
    if (!_centerMessageTimer.running() && _centerText != _reviveHint) SetCenterText(_reviveHint);
    if (renderer) renderer->enabled(true);
}

// Compares the player's state with what the HUD last applied and acts on the differences, so
// panels are not toggled and menus not opened again on every frame.
void HUD::FollowPlayerState(Player& own) {
    const Player::ReviveDisplay& revive = own.reviveDisplay();
    if (revive.barShown != _reviveBarShown) revive.barShown ? ShowReviveBar() : HideReviveBar();
    if (revive.barShown && revive.barValue != _reviveValue) SetReviveBar(revive.barValue);
    if (revive.revivalGroupShown != _revivalGroupShown) SetVisibilityForRevival(revive.revivalGroupShown);

    const ActorHealth* health = own.actorHealth.get();
    const bool dead = health && health->isDead;
    // Everything below runs only on the frame in which the player dies or comes back. The new
    // state is stored before the early returns, so a death for which the scores could not open is
    // not tried again.
    if (dead == _followedDead) return;
    _followedDead = dead;
    const GameSession* session = GameSession::instance();
    const bool match = session && session->gameMode == GameSession::GameMode::Multiplayer;
    const GameController* controller = GameController::instance();
    const bool playing = controller && controller->state() == GameController::State::Playing;
    MenuManagerFactory* factory = MenuManagerFactory::instance();
    MenuManager* menus = factory ? factory->GetMenuManager(playerIndex) : nullptr;
    if (dead) {
        // A player fragged in a match reads the scores until it comes back.
        if (!match || !playing || !menus || menus->isOpen() || !menus->scoreMenu) return;
        menus->Show(menus->scoreMenu.get(), {MenuManager::MenuChangeOption::DoNotFadeInBlur});
        SetVisibilityForDeathScores(false);
        // Remembers that the death group was hidden here, so that coming back to life restores it
        // just once.
        _deathScoresShown = true;
        return;
    }
    // The menu is closed only if it is still the score menu; a different menu the player has
    // opened meanwhile stays up. The hidden group returns in both cases.
    if (menus && _deathScoresShown && playing && menus->isOpen() && menus->currentMenu() == menus->scoreMenu.get()) {
        menus->Hide({});
        SetVisibilityForDeathScores(true);
    } else if (_deathScoresShown) {
        SetVisibilityForDeathScores(true);
    }
    _deathScoresShown = false;
    // A dead player's edges were held at full alpha, so they are put out at once instead of fading
    // over the new life.
    if (DamageIndicator* indicator = damageIndicator.get()) indicator->Reset();
}

// Moves the HUD root and face a step towards a pose tilted against the look and shifted against
// sideways movement. Because each step starts from the current pose, a shake set by NotifyDamage
// dies away here as well. Only a lone local player gets this; otherwise _swayed stays false and
// Update calls EaseShakeBack.
void HUD::Sway(const Player& own) {
    const GameSession* session = GameSession::instance();
    if (!SwayAllowed() || !session || session->numLocalPlayers != 1) return;
    _swayed = true;
    const ActorHealth* health = own.actorHealth.get();
    Engine::Vector2 look{0, 0};
    const PlayerControls* controls = own.GetComponent<PlayerControls>();
    // A dead or downed player's look counts as zero, so the tilt returns to rest.
    if (controls && !(health && (health->isDead || health->isDowned)))
        look = Engine::ClampMagnitude(controls->lookDelta / LookScale, MaxSwayLook);
    const float t = Engine::Time::deltaTime() * SwayFollowRate;
    if (Engine::Transform* root = _hudRootTransform.get()) {
        // Built from the rest rotation, not the current one, so tilts do not add up from frame to
        // frame. With a strength of 0.5, a look of 4 units sideways aims at 2 degrees the other
        // way.
        const Engine::Quaternion target = _originalHUDRootRotation *
                                          Engine::AngleAxis(-look.x * _hudRotationEffectStrength, Engine::Vector3Up) *
                                          Engine::AngleAxis(-look.y * _hudRotationEffectStrength, Engine::Vector3Right);
        root->localRotation(Engine::Slerp(root->localRotation(), target, t));
        Engine::Vector3 velocity{0, 0, 0};
        // Turned into the player's own axes so that x is sideways movement whatever way the player
        // faces. Forward and vertical speed are not used.
        if (const PlayerMovement* movement = own.GetComponent<PlayerMovement>())
            velocity = own.transform()->InverseTransformDirection(movement->velocity);
        const Engine::Vector3 position =
            _originalHUDRootPosition + Engine::Vector3(-velocity.x * _hudPositionEffectStrength, 0, 0);
        root->localPosition(Engine::Lerp(root->localPosition(), position, t));
    }
    if (Engine::Transform* face = _faceTransform.get()) {
        const float strength = _hudRotationEffectStrength * FaceSwayFactor;
        // The tilt stands to the left of the rest rotation here and to the right of it for the
        // root. Rotations do not commute, so swapping the factors changes the result for a face
        // whose rest pose is itself turned.
        const Engine::Quaternion target = Engine::AngleAxis(strength * -look.x, Engine::Vector3Up) *
                                          Engine::AngleAxis(strength * -look.y, Engine::Vector3Right) *
                                          _originalFaceRotation;
        face->localRotation(Engine::Slerp(face->localRotation(), target, t));
    }
}

// Takes the same step as Sway but with the plain rest pose as its target. Update calls it only on
// frames without sway; running both would settle the HUD at twice the pace.
void HUD::EaseShakeBack(float deltaTime) {
    Engine::Transform* root = _hudRootTransform.get();
    if (!root || deltaTime <= 0) return;
    const float t = deltaTime * SwayFollowRate;
    root->localRotation(Engine::Slerp(root->localRotation(), _originalHUDRootRotation, t));
    root->localPosition(Engine::Lerp(root->localPosition(), _originalHUDRootPosition, t));
}

void HUD::RefreshWeaponDots(const Player& own) {
    // The dots are made on the first call that finds both template and root; until then each call
    // returns early and the next one tries again.
    if (_weaponDots.empty()) {
        const GuiSpriteTickBox* dotTemplate = _weaponDotTemplate.get();
        Engine::Transform* root = _weaponDotsRoot.get();
        if (!dotTemplate || !root) return;
        for (int i = 0; i < WeaponDots; ++i) {
            Engine::SceneObject* dot = Engine::Instantiate(dotTemplate->sceneObject(), root, false);
            if (!dot) return;
            dot->SetActive(true);
            // Laid out in a row from the root: a separation of 10 puts them at 0, 10, 20 and so
            // on.
            dot->transform()->localPosition(Engine::Vector3Right * _weaponDotSeparation * static_cast<float>(i));
            dot->transform()->localRotation(Engine::QuaternionIdentity);
            _weaponDots.emplace_back(dot->GetComponent<GuiSpriteTickBox>());
        }
    }
    const PlayerInventory* inventory = own.inventory.get();
    // -1 matches no slot, so with no weapon or no inventory every dot is unselected.
    const int current = inventory && own.currentWeapon ? inventory->GetWeaponIndex(own.currentWeapon.get()) : -1;
    for (int i = 0; i < static_cast<int>(_weaponDots.size()); ++i) {
        GuiSpriteTickBox* dot = _weaponDots[static_cast<std::size_t>(i)].get();
        if (!dot) continue;
        dot->SetSelected(i == current);
        // A slot past the inventory's weapons holds nothing: it is not shown as some other slot's weapon.
        const Weapon* weapon = inventory ? inventory->GetWeaponFromIndex(i) : nullptr;
        // A weapon can be non-null only if the inventory is, so the inventory needs no second test
        // here or on the alpha line.
        const bool available = weapon && inventory->IsWeaponAvailable(i);
        float alpha = 0;
        // Full alpha for a weapon that has ammunition or never runs out, the dimmer constant for
        // one that is owned but empty; an unavailable slot keeps 0 and vanishes.
        if (available) alpha = inventory->GetAmmoCount(weapon) > 0 || weapon->hasInfiniteAmmo ? 1 : EmptyWeaponDotAlpha;
        dot->SetAlpha(alpha);
    }
}

void HUD::UpdateCrosshair(float deltaTime) {
    if (_hitMarkerTimeLeft > 0) _hitMarkerTimeLeft = std::max(0.0f, _hitMarkerTimeLeft - deltaTime);
    Engine::SceneObject* crosshair = _crosshair.get();
    if (!crosshair) return;
    Engine::Transform* t = crosshair->transform();
    const Engine::Vector3 scale = t->localScale();
    // Closes part of the gap to scale 1. At scale 1.5, with a speed of 5 and a 0.02 second frame,
    // the fraction is 0.1 and the scale becomes 1.45. The clamp keeps a long frame from shooting
    // past 1.
    t->localScale(scale + (Engine::Vector3One - scale) * Engine::Clamp01(deltaTime * _crosshairHitEffectReduceSpeed));
}

void HUD::FollowWeaponIcons(const Player& own) {
    Weapon* weapon = own.currentWeapon.get();
    // Icons are destroyed and created again on a change, so this test keeps that from happening
    // every frame.
    if (weapon == _iconsFor.get()) return;
    _iconsFor = weapon;
    SetWeaponIcon(weapon ? weapon->weaponIconTemplate.get() : nullptr);
    SetAmmoIcon(weapon ? weapon->ammoIconTemplate.get() : nullptr);
    SetCrosshair(weapon ? weapon->crosshairTemplate.get() : nullptr);
}

// ---- visibility ----

void HUD::SetGroupActive(const std::vector<Engine::Ref<Engine::SceneObject>>& group, bool active) {
    // Entries that are unset or whose object is gone are skipped.
    for (const auto& entry : group)
        if (Engine::SceneObject* object = entry.get()) object->SetActive(active);
}

// Leaves the revive group alone, since that one follows the player's revive state.
void HUD::SetVisibility(bool visible) {
    EnableHUDCamera(visible);
    SetGroupActive(_toHideOnScores, visible);
    SetGroupActive(_toHideOnDeath, visible);
}

void HUD::EnableHUDCamera(bool enable) {
    if (Engine::Camera* camera = hudCamera()) camera->enabled(enable);
}

void HUD::SetVisibilityForDeathScores(bool visible) { SetGroupActive(_toHideOnDeath, visible); }
void HUD::SetVisibilityForRevival(bool visible) {
    // Recorded for FollowPlayerState, which calls this again only when the player's wish differs
    // from it.
    _revivalGroupShown = visible;
    SetGroupActive(_toHideOnRevive, visible);
}
void HUD::SetVisibilityForScores(bool visible) { SetGroupActive(_toHideOnScores, visible); }

// ---- bars and panels ----

void HUD::ShowReviveBar() {
    // The flag is set even with no bar assigned; otherwise FollowPlayerState would find a
    // difference every frame.
    _reviveBarShown = true;
    if (Engine::GuiSlider* bar = _reviveProgressBar.get()) bar->sceneObject()->SetActive(true);
}

void HUD::HideReviveBar() {
    _reviveBarShown = false;
    if (Engine::GuiSlider* bar = _reviveProgressBar.get()) bar->sceneObject()->SetActive(false);
}

void HUD::SetReviveBar(float value) {
    _reviveValue = value;
    if (Engine::GuiSlider* bar = _reviveProgressBar.get()) bar->SetValue(value);
}

void HUD::ShowBossHealthBar() {
    _bossBarShown = true;
    // OnEnable switched the bar's object off, so it has to be active again before the panel brings
    // it in.
    if (Engine::GuiSlider* bar = _bossProgressBar.get()) bar->sceneObject()->SetActive(true);
    if (Engine::GuiPanel* panel = _bossProgressBarPanel.get()) panel->BringIn();
}

// Only the panel is dismissed. The bar's object stays active until the next OnEnable or level
// restart.
void HUD::HideBossHealthBar() {
    _bossBarShown = false;
    if (Engine::GuiPanel* panel = _bossProgressBarPanel.get()) panel->Dismiss();
}

void HUD::SetBossHealth(float value) {
    _bossHealth = value;
    if (Engine::GuiSlider* bar = _bossProgressBar.get()) bar->SetValue(value);
}

// Takes a localisation key, not finished text: the LocalizedText component beside the text
// receives it as its tag.
void HUD::ShowInstructionText(const std::string& key) {
    DebugUtils::Log("Show Instructions: ", key);
    if (Engine::GuiText* text = _instructionText.get())
        if (LocalizedText* localized = text->GetComponent<LocalizedText>()) localized->LocalizedTag(key);
    if (Engine::GuiPanel* panel = _instructionPanel.get()) panel->BringIn();
}

void HUD::HideInstructionText() {
    if (Engine::GuiPanel* panel = _instructionPanel.get()) panel->Dismiss();
}

// ---- icons ----

void HUD::SetIcon(Engine::Ref<Engine::SceneObject>& current, Engine::Transform* parent,
                  const Engine::SceneObject* iconTemplate) {
    if (Engine::SceneObject* old = current.get()) Engine::Object::Destroy(old);
    // Cleared before the template is checked, so a weapon without an icon leaves an empty slot and
    // not a reference to the destroyed object.
    current = nullptr;
    if (!iconTemplate) return;
    // Without a parent of its own the icon hangs directly under the HUD.
    Engine::SceneObject* icon = Engine::Instantiate(iconTemplate, parent ? parent : transform(), false);
    if (!icon) return;
    // The local pose is reset so that the parent alone decides where the icon sits, whatever pose
    // the template was saved with.
    icon->transform()->localRotation(Engine::QuaternionIdentity);
    icon->transform()->localPosition(Engine::Vector3Zero);
    icon->transform()->localScale(Engine::Vector3One);
    current = icon;
}

Engine::SceneObject* HUD::currentWeaponIcon() const { return _currentWeaponIcon.get(); }
Engine::SceneObject* HUD::currentAmmoIcon() const { return _currentAmmoIcon.get(); }
Engine::SceneObject* HUD::crosshair() const { return _crosshair.get(); }

void HUD::SetWeaponIcon(const Engine::SceneObject* iconTemplate) {
    SetIcon(_currentWeaponIcon, _weaponIconTransform.get(), iconTemplate);
    // The weapon in hand has probably changed along with its icon, so the selected dot is updated
    // in the same call.
    if (const Player* own = player()) RefreshWeaponDots(*own);
}

void HUD::SetAmmoIcon(const Engine::SceneObject* iconTemplate) {
    SetIcon(_currentAmmoIcon, _ammoIconTransform.get(), iconTemplate);
}

void HUD::SetCrosshair(const Engine::SceneObject* iconTemplate) {
    SetIcon(_crosshair, _crosshairRoot.get(), iconTemplate);
}

// ---- hits and damage ----

void HUD::NotifyHit(const Actor* actor) {
    if (!actor) return;
    // The own player hurting itself (its own rocket, say) is no hit to show.
    const Player* hurt = actor->GetComponent<Player>();
    if (hurt && hurt->playerHUD.get() == this) return;
    // Set, not added to, so quick hits restart the marker's time instead of piling it up. The
    // crosshair scale below works the same way, and UpdateCrosshair brings both down.
    _hitMarkerTimeLeft = HitMarkerSeconds;
    if (Engine::SceneObject* crosshair = _crosshair.get())
        crosshair->transform()->localScale(Engine::Vector3One * _crosshairHitEffectScale);
}

// Knocks the HUD root to a random pose near rest; Sway or EaseShakeBack then pulls it back over
// the next frames. Below the sway quality level nothing moves.
void HUD::NotifyDamage() {
    if (!SwayAllowed()) return;
    Engine::Transform* root = _hudRootTransform.get();
    if (!root) return;
    const float a = Engine::Random::Range(-_hudHitEffectStrength, _hudHitEffectStrength);
    const float b = Engine::Random::Range(-_hudHitEffectStrength, _hudHitEffectStrength);
    // Offset from the rest position, so repeated hits cannot walk the HUD away. With a hit
    // strength of 2 and a position strength of 3, each axis moves by at most 6.
    root->localPosition(_originalHUDRootPosition + Engine::Vector3(a, b, 0) * _hudPositionEffectStrength);
    const auto i = static_cast<float>(Engine::Random::Range(-1, 1));
    const auto j = static_cast<float>(Engine::Random::Range(-1, 1));
    const float degrees = _hudHitEffectStrength * _hudRotationEffectStrength;
    root->localRotation(_originalHUDRootRotation * Engine::AngleAxis(i * degrees, Engine::Vector3Right) *
                        Engine::AngleAxis(j * degrees, Engine::Vector3Up));
}

// Turns the damage's world position into a direction from the eye, lights the matching screen
// edges and shakes the HUD. The shake comes even when the indicator is missing or finds no side to
// light.
void HUD::OnPlayerDamaged(const Engine::Vector3& sourcePosition, float damageAmount) {
    const Player* own = player();
    if (!own) return;
    const Engine::Transform* eye = own->eye();
    const Engine::Vector3 from = own->eyePosition();
    const Engine::Vector3 look = eye ? eye->forward() : own->transform()->forward();
    const Engine::Vector3 toSource = sourcePosition - from;
    // A source exactly at the eye has no direction. The zero vector is passed on as it is, and Hit
    // drops it for being too short; normalising it would give NaN, which slips through that length
    // test.
    if (DamageIndicator* indicator = damageIndicator.get())
        indicator->Hit(look, Engine::Magnitude(toSource) > 0 ? Engine::Normalize(toSource) : toSource, damageAmount);
    NotifyDamage();
}

// ---- score overlay ----

MenuManager* HUD::ScoreOverlayMenus() const {
    const GameSession* session = GameSession::instance();
    if (!session || session->gameMode != GameSession::GameMode::Multiplayer) return nullptr;
    const GameController* match = GameController::instance();
    if (!match || match->state() != GameController::State::Playing) return nullptr;
    const Player* own = player();
    if (!own || (own->actorHealth && own->actorHealth->isDead)) return nullptr;
    MenuManagerFactory* factory = MenuManagerFactory::instance();
    return factory ? factory->GetMenuManager(playerIndex) : nullptr;
}

void HUD::ShowScore() {
    MenuManager* menus = ScoreOverlayMenus();
    // An open menu is never replaced, which also makes repeated calls harmless while the touch tab
    // is held.
    if (!menus || menus->isOpen() || !menus->scoreMenu) return;
    SetVisibilityForScores(false);
    using Option = MenuManager::MenuChangeOption;
    menus->Show(menus->scoreMenu.get(), {Option::DoNotFadeInBlur, Option::DoNotBringInLogo});
}

void HUD::HideScore() {
    MenuManager* menus = ScoreOverlayMenus();
    // Acts only when the score menu is the one open. The touch branch calls this on every frame
    // the tab is not held, and without the test it would close any other menu.
    if (menus && menus->isOpen() && menus->currentMenu() == menus->scoreMenu.get()) {
        SetVisibilityForScores(true);
        menus->Hide({});
    }
}

void HUD::UpdateScoreOverlay() {
    // Outside a networked match in play, with the player alive, showing and hiding the scores do nothing.
    if (!ScoreOverlayMenus()) return;
    // One input source is chosen per frame: a gamepad first, then touch for a later player or a
    // cursor that is not locked, and the Tab key for the first player with a locked cursor.
    if (Gamepad::IsGamepadAvailable(playerIndex)) {
        if (Gamepad::GetButtonDown(Gamepad::Button::Triangle, playerIndex)) ShowScore();
        if (Gamepad::GetButtonUp(Gamepad::Button::Triangle, playerIndex)) HideScore();
    } else if (playerIndex != 0 || Engine::Input::cursorLockState() != Engine::CursorLockMode::Locked) {
        // The touch score tab decides every frame: held shows the scores, let go hides them.
        const TouchScreenInput* touch = touchScreenInput.get();
        if (touch && touch->scoreTabPressed()) ShowScore();
        else HideScore();
    } else {
        // Keys and buttons act on the frame they go down or up, so holding one calls ShowScore
        // once.
        if (Engine::Input::GetKeyDown(Engine::KeyCode::Tab)) ShowScore();
        if (Engine::Input::GetKeyUp(Engine::KeyCode::Tab)) HideScore();
    }
}
