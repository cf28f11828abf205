// EndOfLevelController: one local player's end-of-level screen: the kills, items and secrets against the level's
// totals, the best combo, the play time and a rank icon; a loading element while the next level loads, then the
// continue button whose press is handed back to the match controller.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

class Menu;
class MenuElement;
class MenuElementBase;
class MenuManager;

namespace Engine {
class AudioSource;
class GuiText;
class TypeInfo;
}  // namespace Engine

class EndOfLevelController : public Engine::Behaviour {
public:
    using Action = std::function<void()>;

    // A result's count and "/total" texts.
    struct CountAndTotalText {
        Engine::Ref<Engine::GuiText> count;
        Engine::Ref<Engine::GuiText> total;
        void SetCountAndTotal(int countNumber, int totalNumber);
        static const Engine::TypeInfo& Type();
    };

    Engine::Ref<Menu> _endOfLevelMenu;
    Engine::Ref<MenuElement> _continueButton;  // its button invokes ContinuePressed
    Engine::Ref<MenuElementBase> _loadingElement;
    bool dismissEndLevelScreenMark = false;
    CountAndTotalText enemiesKilled;
    CountAndTotalText itemsPickedUp;
    CountAndTotalText secretsFound;
    Engine::Ref<Engine::GuiText> maxComboCount;
    Engine::Ref<Engine::GuiText> _levelTime;
    std::vector<Engine::Ref<MenuElement>> ratingIcons;  // best first, worst last
    Engine::Ref<Engine::AudioSource> _rankSound;
    float _lowestRatio = 0.7f;  // the lowest ratio that still earns the second-worst icon
    float _debugRatio = 0.71f;  // the ratio of a level without a score controller

    // Told of each screen as its rank is chosen, for the runner's log.
    struct Shown {
        std::string level;
        std::string time;
        int kills = 0, enemies = 0, items = 0, itemsTotal = 0, secrets = 0, secretsTotal = 0;
        float ratio = 0;
        int rank = -1;  // the icon's index; -1 without icons
    };
    static inline std::function<void(const EndOfLevelController&, const Shown&)> screenShown;


    // Fills the texts, picks the icon and shows the screen; `onFinish` runs once the icon is in.
    void ShowEndOfLevelScreen(Action onFinish);
    // Swaps the loading element for the continue button; `onContinue` is kept until the button is pressed.
    void ShowContinueButton(Action onContinue);
    void ContinuePressed();
    void HideDialog();

    // The results: the screen is its manager's menu and no continue has been asked for; the continue button
    // offered and not yet pressed.
    bool isShowingEndOfLevelScreen() const;
    bool isShowingContinueButton() const { return static_cast<bool>(_onContinueAction); }
    const Shown& lastShown() const { return _lastShown; }

    // The icon a ratio earns among `iconCount` icons: thresholds from 1 down to `lowestRatio` for all but the
    // last, which takes every ratio below (and an undefined one). -1 without icons.
    static int ChooseRankIcon(float ratio, int iconCount, float lowestRatio);
    // Whole minutes, ":", seconds in two digits: 125.7 reads 2:05.
    static std::string FormatLevelTime(float seconds);

    static const Engine::TypeInfo& Type();

private:
    MenuManager* owner() const;
    float UpdateTexts();
    void OrvaneEvents(std::string_view currentLevelName);
    Engine::Enumerator PlayRankSoundAfter(float seconds);

    Action _onContinueAction;
    bool _continueAsked = false;  // from ShowContinueButton until the next screen
    Shown _lastShown;
};
