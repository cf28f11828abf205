// HUD: one local player's heads-up display: its messages, combo and multi-kill texts, the crosshair's hit marker and
// the score overlay of networked matches.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"

class Actor;
class KVDialogSystem;
class MenuManager;
class Player;
class TouchScreenInput;

#include "engine/core/Behaviour.h"

namespace Engine {
class SceneObject;
class TypeInfo;
}

class HUD : public Engine::Behaviour {
public:
    static constexpr int FragsToWinBlinks = 3;
    static constexpr float FragsToWinBlinkSeconds = 1;
    static constexpr float FragsLeftSeconds = 3;
    static constexpr float GenericMessageSeconds = 5;

    // One line of the top-left message list.
    struct GenericMessage {
        std::string text;
        std::vector<Engine::Ref<Engine::SceneObject>> icons;  // drawn where "[ICON]" stands
        float timeLeft = GenericMessageSeconds;                 // seconds of game time
    };

    // The local player this HUD serves, 0 to 3; the camera controller sets it when it makes the HUD. Each frame
    // the HUD hands it to its touch controls, so each split-screen HUD reads its own player's touches.
    int playerIndex = 0;
    Engine::Ref<KVDialogSystem> dialogSystem;
    // The player's on-screen touch controls; when the template leaves it unset, the first one under the HUD.
    Engine::Ref<TouchScreenInput> touchScreenInput;

    // Replaces the centre message and restarts its timer.
    void ShowCenterMessage(std::string message, float time, Engine::Color colour);
    // A line without a colour tag gets a yellow one in front.
    void ShowGenericMessage(std::string message, std::vector<Engine::Ref<Engine::SceneObject>> iconTemplates);
    // Blinks "N frags left" for 3 seconds.
    void DisplayFragsLeftText(int left);

    const std::string& centerMessage() const { return _centerMessage; }
    Engine::Color centerMessageColour() const { return _centerColour; }
    float centerMessageTimeLeft() const { return _centerTimeLeft; }
    const std::vector<GenericMessage>& genericMessages() const { return _genericMessages; }
    const std::string& fragsLeftText() const { return _fragsLeftText; }

    // Blinks the localised "first to N wins" message, N in place of its placeholder {0}.
    void DisplayFragsToWinText(int frags);

    // The frags-to-win message while it blinks, else empty.
    const std::string& fragsToWinText() const { return _fragsToWinText; }

    // ---- Combo and multi-kill texts ----
    static constexpr float DefaultComboSeconds = 5;       // without a score controller
    static constexpr float MultiKillDisplaySeconds = 2;  // also how long a text with priority holds off the others
    // Pulses the combo text for the score controller's combo time.
    void DisplayComboText(std::string text, float intensity);
    // Pulses the localised text of the key; one shown with priority blocks texts without it while it shows.
    void DisplayMultiKillText(const std::string& key, float intensity, bool priority);
    const std::string& comboText() const { return _comboText; }
    float comboIntensity() const { return _comboIntensity; }
    const std::string& multiKillText() const { return _multiKillText; }
    const std::string& multiKillKey() const { return _multiKillKey; }
    float multiKillIntensity() const { return _multiKillIntensity; }

    // ---- Score overlay ----
    // In a networked match, while the player is alive, no menu is shown and the match is playing: the player's
    // score menu, brought in without blur or logo.
    void ShowScore();
    // In a networked match, while the player is alive and the match is playing: hides the score menu when it is
    // the menu shown.
    void HideScore();
    // The local player of `playerIndex`, or null.
    Player* player() const;

    // ---- Hit marker ----
    static constexpr float HitMarkerSeconds = 0.25f;  // how long the crosshair's hit marker stays, game time
    // Shows the crosshair's hit marker for a hit on the actor, unless it is this HUD's own player.
    void NotifyHit(const Actor* actor);
    bool hitMarkerShown() const { return _hitMarkerTimeLeft > 0; }
    float hitMarkerTimeLeft() const { return _hitMarkerTimeLeft; }

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void PassPlayerIndexToTouchControls() const;
    // The score overlay's inputs: Triangle on the player's pad; without one the touch score tab (the Tab key for
    // the first player while the cursor is locked).
    void UpdateScoreOverlay();
    // The score overlay may change: a networked match in play and the player alive; its menu manager, else null.
    MenuManager* ScoreOverlayMenus() const;

    std::string _fragsToWinText;
    std::string _centerMessage;
    Engine::Color _centerColour{1, 1, 1, 1};
    float _centerTimeLeft = 0;  // seconds of game time
    std::vector<GenericMessage> _genericMessages;
    std::string _fragsLeftText;
    float _fragsLeftTimeLeft = 0;  // seconds of game time
    float _fragsToWinTimeLeft = 0;  // seconds of game time
    std::string _comboText;
    float _comboIntensity = 0;
    float _comboTimeLeft = 0;  // seconds of game time
    std::string _multiKillText;
    std::string _multiKillKey;
    float _multiKillIntensity = 0;
    float _multiKillTimeLeft = 0;  // seconds of game time
    bool _multiKillHasPriority = false;
    float _hitMarkerTimeLeft = 0;  // seconds of game time
};
