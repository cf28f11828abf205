// MenuManager: one local player's menu driver. It shows one menu at a time on that player's part of the screen,
// switches menus with a dismissal and a bring-in, keeps the logo and heading in step, lays a blurred still of the
// paused game behind the menus, fades the music into menu mode and shows the loading screen and a fade to black.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

class CaptureBlurredShot;
class DialogController;
class EndOfLevelController;
class GameStarter;
class Menu;
class MenuHeading;
class MultiplayMenuController;
class ScoreMenuController;
class VotingMenuController;

namespace Engine {
class Camera;
class GuiSprite;
class SceneObject;
class Texture;
class TypeInfo;
}  // namespace Engine

class MenuManager : public Engine::Behaviour {
public:
    // The options of one menu change, tested as a set.
    enum class MenuChangeOption : std::int32_t {
        None = 0,
        FadeInBlurredOnChange = 1,
        FadeOutBlurOnChange = 2,
        DoNotFadeInBlur = 3,
        DoNotFadeOutBlur = 4,
        DismissLogo = 5,
        DismissLogoImmediate = 6,
        DoNotBringInLogo = 7,
        BringInLogo = 8,
        DoNotRecordHistory = 9,
    };

    using Action = std::function<void()>;
    using Options = std::vector<MenuChangeOption>;

    Engine::Ref<Engine::Camera> _menuCamera;             // the player's GUI camera
    Engine::Ref<CaptureBlurredShot> _captureEffect;      // its object is on while a backdrop is in use
    Engine::Ref<Engine::GuiSprite> _captureEffectSprite;  // shows the blurred still behind the menus
    float _fadeEffectSpeed = 0.5f;                        // seconds of real time for one fade of the backdrop

    Engine::Ref<Menu> pauseMenu;  // the first menu: the pause menu in a level
    Engine::Ref<DialogController> dialogController;
    Engine::Ref<Menu> loadingMenu;  // its object is named "Loading menu"
    Engine::Ref<Menu> scoreMenu;
    Engine::Ref<ScoreMenuController> scoreMenuController;
    Engine::Ref<Menu> votingMenu;
    Engine::Ref<VotingMenuController> votingMenuController;
    Engine::Ref<Menu> endOfLevelMenu;
    Engine::Ref<Menu> splitScreenDeathmatchMenu;
    Engine::Ref<Menu> botmatchMapMenu;
    Engine::Ref<MultiplayMenuController> multiplayerMenuController;
    Engine::Ref<Engine::SceneObject> fadeToBlackOverlay;  // the black piece whose panel does the fade
    Engine::Ref<Menu> fadeToBlackMenu;                    // holds the overlay; never the current menu
    Engine::Ref<EndOfLevelController> endOfLevelController;
    Engine::Ref<MenuHeading> logoElement;  // the logo and heading
    Engine::Ref<GameStarter> gameStarter;
    Engine::Ref<Engine::SceneObject> selector;  // the highlight this manager's menus share

    static inline bool logMenuTransitionsForDebug = false;
    // Told of every change of the shown menu (none for no menu), for the runner's log.
    static inline std::function<void(const MenuManager&, const Menu* from, const Menu* to)> menuChanged;

    // One-shot completions, each run once and cleared before it runs: the next bring-in, the next dismissal of a
    // hide, the backdrop's next fade, the next hide routine.
    Action menuBroughtInTempAction;
    Action menuDismissedTempAction;
    Action blurEffectTransisionCompleteTempAction;
    Action hideRoutineTransisionCompleteTempAction;

    Menu* currentMenu() const;
    Menu* beingBroughtInMenu() const;
    bool isOpen() const { return currentMenu() != nullptr; }
    // A change (show, switch or hide) is running; a request made meanwhile waits for it, the latest one winning.
    bool isChanging() const { return _changing; }
    int playerIndex() const { return _playerIndex; }
    // The frame the current menu last changed in (-1 before any): a press in that frame belongs to the menu that left.
    int currentMenuFrame() const { return _currentMenuFrame; }

    // Switches to the menu; none hides every menu.
    void Show(Menu* toMenu, const Options& options = {});
    void Hide(const Options& options = {});
    // Shows the loading menu; onFinish runs once when it is in (at once when it already is).
    void ShowLoadingScreen(Action onFinish = {}, bool showBlurredShot = true);
    void FadeInBlack(float duration);
    void FadeOutBlack(float duration);
    // Clears the back-links from the menu (the current one when none) down its chain.
    void ClearHistory(Menu* menu = nullptr);
    void Init(int index);
    void BringInMenuDirect(Menu* menu);
    void DismissCurrentMenu();
    void DismissCurrentMenuDirect();

    // The backdrop: capture and fade in, then bring the menu in; the capture alone; the still's capture, size and
    // fade-in; a fade of the still; and the restore of the game view that ends a hide.
    Engine::Enumerator ShowRoutine(Engine::Ref<Menu> menuToShow);
    Engine::Enumerator ShowRoutine();
    Engine::Coroutine ShowBlurredShot(std::vector<Engine::Camera*> cameras);
    Engine::Enumerator FadeBlurEffectSprite(float fromAlpha, float toAlpha);
    Engine::Enumerator HideRoutine();

    // The still the backdrop shows, kept alive while it does.
    const std::shared_ptr<Engine::Texture>& backdropTexture() const { return _backdropTexture; }

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Request {
        Engine::Ref<Menu> menu;
        Options options;
        Action broughtIn;  // the slots as they were set for this request
        Action dismissed;
        Action overtaken;  // the completions of earlier requests this one replaced
    };

    void BeginChange(bool hide);
    void FinishChange();
    void ApplyRequest(Request request);
    void SetCurrentMenu(Menu* menu);
    void SwitchTo(Menu* current, Menu* toMenu, const std::set<MenuChangeOption>& options);
    void ApplyLogoOptions(const std::set<MenuChangeOption>& options);
    Engine::Enumerator CaptureThenRunSlot();

    int _playerIndex = -1;
    Engine::Ref<Menu> _currentMenu;
    int _currentMenuFrame = -1;
    Engine::Ref<Menu> _beingBroughtInMenu;
    std::shared_ptr<Engine::Texture> _backdropTexture;
    // The player's cameras the backdrop switched off, switched back on when the game view returns.
    std::vector<Engine::Ref<Engine::Camera>> _camerasOff;
    Engine::Ref<Engine::SceneObject> _weaponCameraOff;
    bool _changing = false;
    bool _changeIsHide = false;
    Action _changeAction;     // the slot the running change took: the bring-in's, or the dismissal's for a hide
    Action _changeOvertaken;  // completions of requests the running change replaced, run when it ends
    std::optional<Request> _pending;
};
