// HUD: one local player's heads-up display: health and ammunition, the face, the weapon dots and icons, the
// crosshair and its hit marker, the damage edges and the HUD's sway and shake, the boss and revive bars, the
// instruction panel, the centre and top-left messages, the combo, multi-kill and frag texts and the score overlay
// of networked matches. The message side lives in hud/HUDMessages.cpp.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/math/Math.h"
#include "framework/GameTimer.h"

class Actor;
class BlinkText;
class DamageIndicator;
class GuiSpriteTickBox;
class HUDFace;
class KVDialogSystem;
class MenuManager;
class Player;
class PulseText;
class TouchScreenInput;
class Weapon;

namespace Engine {
class Camera;
class GuiPanel;
class GuiSlider;
class GuiSprite;
class GuiText;
class SceneObject;
class Transform;
class TypeInfo;
}  // namespace Engine

class HUD : public Engine::Behaviour {
public:
    static constexpr const char* IconTag = "[ICON]";
    static constexpr int FragsToWinBlinks = 3;
    static constexpr float FragsToWinBlinkSeconds = 1;
    static constexpr float GenericMessageSeconds = 5;
    static constexpr float DefaultComboSeconds = 5;       // without a score controller
    static constexpr float MultiKillDisplaySeconds = 1;   // the default `_displayTime`
    static constexpr float HitMarkerSeconds = 0.25f;      // how long the crosshair's hit marker counts as shown
    static constexpr int WeaponDots = 4;
    static constexpr float EmptyWeaponDotAlpha = 0.35f;
    static constexpr int RedHealthBelow = 26;

    // One line of the top-left message list.
    struct GenericMessage {
        std::string message;                                  // colour tags and "[ICON]" markers included
        float removalTime = 0;                                // seconds of real time since start-up
        std::vector<Engine::Ref<Engine::SceneObject>> icons;  // made for this line, drawn at its marker
    };

    // ---- Set on the template ----
    Engine::Ref<Engine::GuiText> _healthText;
    Engine::Ref<Engine::GuiText> _ammoText;
    Engine::Ref<Engine::GuiText> _targetPlayerName;
    Engine::Ref<Engine::GuiText> _centerMessage;
    Engine::Ref<Engine::GuiText> _topLeftMessages;
    Engine::Ref<Engine::GuiText> _instructionText;
    Engine::Ref<Engine::GuiSprite> _healthIcon;  // also the icon template of health pickups' messages
    Engine::Ref<BlinkText> _fragsLeftMessage;
    Engine::Ref<BlinkText> _fragsToWinMessage;
    Engine::Ref<PulseText> _comboText;
    Engine::Ref<PulseText> _multikillText;
    Engine::Ref<Engine::Transform> _crosshairRoot;
    Engine::Ref<Engine::Transform> _weaponIconTransform;
    Engine::Ref<Engine::Transform> _ammoIconTransform;
    Engine::Ref<Engine::Transform> _hudRootTransform;
    Engine::Ref<Engine::Transform> _faceTransform;
    Engine::Ref<HUDFace> _hudFace;
    Engine::Ref<Engine::GuiSlider> _bossProgressBar;    // 0 to 1
    Engine::Ref<Engine::GuiSlider> _reviveProgressBar;  // 0 to 1
    Engine::Ref<Engine::GuiPanel> _bossProgressBarPanel;
    Engine::Ref<Engine::GuiPanel> _instructionPanel;
    Engine::Ref<GuiSpriteTickBox> _weaponDotTemplate;
    Engine::Ref<Engine::Transform> _weaponDotsRoot;
    std::vector<Engine::Ref<Engine::SceneObject>> _toHideOnScores;
    std::vector<Engine::Ref<Engine::SceneObject>> _toHideOnDeath;
    std::vector<Engine::Ref<Engine::SceneObject>> _toHideOnRevive;
    Engine::Ref<DamageIndicator> damageIndicator;
    // The player's on-screen touch controls; when the template leaves it unset, the first one under the HUD.
    Engine::Ref<TouchScreenInput> touchScreenInput;
    Engine::Ref<KVDialogSystem> dialogSystem;
    int _maxGenericMessages = 4;
    float _genericMessageDisplayTime = GenericMessageSeconds;  // seconds of real time
    float _crosshairHitEffectScale = 2;
    float _crosshairHitEffectReduceSpeed = 7;  // per second
    float _hudRotationEffectStrength = 0.2f;   // degrees per unit
    float _hudPositionEffectStrength = 1;
    float _hudHitEffectStrength = 30;
    float _weaponDotSeparation = 40;
    float _displayTime = MultiKillDisplaySeconds;  // seconds: multi-kill fade and priority window

    // The local player this HUD serves, 0 to 3; the camera controller sets it when it makes the HUD. Each frame
    // the HUD hands it to its touch controls, so each split-screen HUD reads its own player's touches.
    int playerIndex = 0;

    // ---- Visibility ----
    void Show() { SetVisibility(true); }
    void Hide() { SetVisibility(false); }
    void SetVisibility(bool visible);
    void EnableHUDCamera(bool enable);
    void SetVisibilityForDeathScores(bool visible);
    void SetVisibilityForRevival(bool visible);
    void SetVisibilityForScores(bool visible);

    // ---- Bars and panels ----
    void ShowReviveBar();
    void HideReviveBar();
    void SetReviveBar(float value);
    void ShowBossHealthBar();
    void HideBossHealthBar();
    void SetBossHealth(float value);
    void ShowInstructionText(const std::string& key);
    void HideInstructionText();

    // ---- Icons ----
    void SetWeaponIcon(const Engine::SceneObject* iconTemplate);
    void SetAmmoIcon(const Engine::SceneObject* iconTemplate);
    void SetCrosshair(const Engine::SceneObject* iconTemplate);
    Engine::SceneObject* currentWeaponIcon() const;
    Engine::SceneObject* currentAmmoIcon() const;
    Engine::SceneObject* crosshair() const;
    // The dots, made on the first refresh; empty before.
    const std::vector<Engine::Ref<GuiSpriteTickBox>>& weaponDots() const { return _weaponDots; }

    // ---- Hits and damage ----
    // Pulses the crosshair for a hit on the actor, unless it is this HUD's own player.
    void NotifyHit(const Actor* actor);
    bool hitMarkerShown() const { return _hitMarkerTimeLeft > 0; }
    float hitMarkerTimeLeft() const { return _hitMarkerTimeLeft; }
    // Shakes the HUD (quality level 2 and above); the per-frame step eases it back.
    void NotifyDamage();
    // The player took a hit from a source at `sourcePosition`: the damage edges on that side, then the shake.
    void OnPlayerDamaged(const Engine::Vector3& sourcePosition, float damageAmount);

    // ---- Messages (hud/HUDMessages.cpp) ----
    // Shows the text in the colour for that many seconds of game time.
    void ShowCenterMessage(std::string message, float time, Engine::Color colour);
    void RemoveCenterMessage();
    // A line without a colour tag gets a yellow one in front; each icon template is made for the line's marker.
    void ShowGenericMessage(std::string message, std::vector<Engine::Ref<Engine::SceneObject>> iconTemplates);
    void UpdateGenericMessagesText();
    // A pickup's line: its icon at the marker, then the amount ("[ICON] 25"; "[ICON]" alone for no amount).
    void ShowPickupMessage(const std::string& amount, Engine::SceneObject* iconTemplate);
    // The health icon's object, the icon of health pickups' lines; null without one.
    Engine::SceneObject* healthIconTemplate() const;
    // The text without its well-formed colour tags; anything else, a tag cut short included, is kept as written.
    static std::string RemoveColourTags(std::string_view text);
    void DisplayComboText(std::string text, float intensity);
    void DisplayMultiKillText(const std::string& key, float intensity, bool priority);
    void DisplayFragsToWinText(int frags);
    void DisplayFragsLeftText(int left);

    // What a player reads: these stay right also on a HUD made without its template's elements.
    const std::string& centerMessage() const { return _centerText; }
    Engine::Color centerMessageColour() const { return _centerColour; }
    float centerMessageTimeLeft() const;
    const std::vector<GenericMessage>& genericMessages() const { return _genericMessages; }
    // Lines queued since the HUD was made, expired ones included.
    int genericMessagesShown() const { return _genericMessagesShown; }
    // The top-left text as shown, every line with its tags, markers replaced by the room of their icons.
    const std::string& topLeftText() const { return _topLeftText; }
    const std::string& fragsLeftText() const { return _fragsLeftText; }
    const std::string& fragsToWinText() const { return _fragsToWinText; }
    const std::string& comboText() const { return _comboTextShown; }
    float comboIntensity() const { return _comboIntensity; }
    const std::string& multiKillText() const { return _multiKillTextShown; }
    const std::string& multiKillKey() const { return _multiKillKey; }
    float multiKillIntensity() const { return _multiKillIntensity; }
    const std::string& healthText() const { return _healthShown; }
    Engine::Color healthColour() const { return _healthColour; }
    const std::string& ammoText() const { return _ammoShown; }
    const std::string& reviveHint() const { return _reviveHint; }
    float bossHealth() const { return _bossHealth; }
    bool bossBarShown() const { return _bossBarShown; }
    float reviveBarValue() const { return _reviveValue; }
    bool reviveBarShown() const { return _reviveBarShown; }

    // ---- Score overlay ----
    // In a networked match, while the player is alive, no menu is shown and the match is playing: the player's
    // score menu, brought in without blur or logo.
    void ShowScore();
    // In a networked match, while the player is alive and the match is playing: hides the score menu when it is
    // the menu shown.
    void HideScore();
    // The local player of `playerIndex`, or null.
    Player* player() const;
    // Shows the name of the participant the player looks at: the nearest other living player seen from the eye
    // within the target cone; clears the name when there is none. Returns that player, or null.
    Player* FindTargetPlayer();
    const std::string& targetPlayerName() const { return _targetName; }
    static constexpr float TargetConeDegrees = 7;

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnSceneLoaded(Engine::Scene scene) override;
    void OnRestartLevel();

private:
    void PassPlayerIndexToTouchControls() const;
    // Places every screen anchor under the transform, depth first, on the HUD camera's viewport.
    void PlaceScreenAnchors(Engine::Transform* at, Engine::Camera* camera) const;
    void UpdatePlayer(Player& own);
    void UpdateHealth(const Player& own);
    void UpdateAmmo(const Player& own);
    void UpdateReviveHint(const Player& own);
    // The player's revive display and its deaths and resurrections, as the player's side leaves them.
    void FollowPlayerState(Player& own);
    void UpdateScoreOverlay();
    MenuManager* ScoreOverlayMenus() const;
    void Sway(const Player& own);
    void EaseShakeBack(float deltaTime);
    void RefreshWeaponDots(const Player& own);
    // The held weapon's icons and crosshair, made again when the player equips another weapon.
    void FollowWeaponIcons(const Player& own);
    void SetIcon(Engine::Ref<Engine::SceneObject>& current, Engine::Transform* parent,
                 const Engine::SceneObject* iconTemplate);
    void SetGroupActive(const std::vector<Engine::Ref<Engine::SceneObject>>& group, bool active);
    void UpdateCenterMessage(float deltaTime);
    void ExpireGenericMessages();
    void UpdateTimedTexts(float deltaTime);
    void SetCenterText(const std::string& text);
    void UpdateCrosshair(float deltaTime);
    Engine::Camera* hudCamera() const;

    Framework::GameTimer _centerMessageTimer{0};
    std::vector<GenericMessage> _genericMessages;
    std::vector<Engine::Ref<GuiSpriteTickBox>> _weaponDots;
    Engine::Ref<Engine::SceneObject> _currentWeaponIcon;
    Engine::Ref<Engine::SceneObject> _currentAmmoIcon;
    Engine::Ref<Engine::SceneObject> _crosshair;
    float _singleSpaceWidth = 1;
    float _timeSincePriorityDisplay = -1;  // game time a priority multi-kill text showed, -1 for none

    Engine::Quaternion _originalHUDRootRotation{1, 0, 0, 0};
    Engine::Vector3 _originalHUDRootPosition{0, 0, 0};
    Engine::Quaternion _originalFaceRotation{1, 0, 0, 0};
    Engine::Color _originalHealthTextColor{1, 1, 1, 1};

    std::string _centerText;
    Engine::Color _centerColour{1, 1, 1, 1};
    std::string _topLeftText;
    std::string _fragsLeftText;
    float _fragsLeftTimeLeft = 0;   // seconds of game time
    std::string _fragsToWinText;
    float _fragsToWinTimeLeft = 0;  // seconds of game time
    std::string _comboTextShown;
    float _comboIntensity = 0;
    float _comboTimeLeft = 0;  // seconds of game time
    std::string _multiKillTextShown;
    std::string _multiKillKey;
    float _multiKillIntensity = 0;
    float _multiKillTimeLeft = 0;  // seconds of game time
    float _hitMarkerTimeLeft = 0;  // seconds of game time
    std::string _healthShown;
    Engine::Color _healthColour{1, 1, 1, 1};
    std::string _ammoShown;
    std::string _reviveHint;
    std::string _targetName;
    float _bossHealth = 0;
    bool _bossBarShown = false;
    float _reviveValue = 0;
    bool _reviveBarShown = false;
    bool _followedDead = false;     // the player was dead at the last frame
    bool _deathScoresShown = false;  // this HUD opened the dead player's score screen
    bool _revivalGroupShown = true;
    int _genericMessagesShown = 0;
    bool _swayed = false;  // the sway ran this frame
    Engine::Ref<Weapon> _iconsFor;  // the weapon whose icons and crosshair are shown
};
