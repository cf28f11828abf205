// The menu manager: menu changes with their options, the one-shot completions, the loading screen, the fade to
// black and the blurred backdrop's routines.
#include "menus/MenuManager.h"

#include <cmath>
#include <string>
#include <utility>

#include "audio/MultiAudioManager.h"
#include "engine/core/Census.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiControl.h"
#include "engine/gui/GuiSprite.h"
#include "engine/gui/UIManager.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/Texture.h"
#include "framework/DebugUtils.h"
#include "framework/LayerPresets.h"
#include "game/CutsceneController.h"
#include "game/EndOfLevelController.h"
#include "game/GameController.h"
#include "game/GameSession.h"
#include "game/GameStarter.h"
#include "game/MusicManager.h"
#include "hud/HUD.h"
#include "menus/DialogController.h"
#include "menus/Menu.h"
#include "menus/MenuHeading.h"
#include "menus/MenuManagerPieces.h"
#include "menus/MultiplayMenuController.h"
#include "menus/ScoreMenuController.h"
#include "menus/VotingMenuController.h"
#include "menus/TitleMenu.h"
#include "player/CameraController.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "player/PlayerWeapon.h"
#include "rendering/CaptureBlurredShot.h"
#include "services/Orvane.h"

using Option = MenuManager::MenuChangeOption;

// The type info is built on the first call and the same object is returned from then on. It lists
// the scene references, the fade speed and the named options; the one-shot completions and the
// private change state are not registered here, so a new reference field or option has to be added
// to these chains by hand.
const Engine::TypeInfo& MenuManager::Type() {
    static const auto info = Engine::TypeInfo::Define<MenuManager, Engine::Behaviour>("MenuManager")
                                 .Enum(Engine::EnumInfo::Define<Option>("MenuManager::MenuChangeOption")
                                           .Value("None", Option::None)
                                           .Value("FadeInBlurredOnChange", Option::FadeInBlurredOnChange)
                                           .Value("FadeOutBlurOnChange", Option::FadeOutBlurOnChange)
                                           .Value("DoNotFadeInBlur", Option::DoNotFadeInBlur)
                                           .Value("DoNotFadeOutBlur", Option::DoNotFadeOutBlur)
                                           .Value("DismissLogo", Option::DismissLogo)
                                           .Value("DismissLogoImmediate", Option::DismissLogoImmediate)
                                           .Value("DoNotBringInLogo", Option::DoNotBringInLogo)
                                           .Value("BringInLogo", Option::BringInLogo)
                                           .Value("DoNotRecordHistory", Option::DoNotRecordHistory))
                                 .Field("_menuCamera", &MenuManager::_menuCamera)
                                 .Field("_captureEffect", &MenuManager::_captureEffect)
                                 .Field("_captureEffectSprite", &MenuManager::_captureEffectSprite)
                                 .Field("_fadeEffectSpeed", &MenuManager::_fadeEffectSpeed)
                                 .Field("pauseMenu", &MenuManager::pauseMenu)
                                 .Field("dialogController", &MenuManager::dialogController)
                                 .Field("loadingMenu", &MenuManager::loadingMenu)
                                 .Field("scoreMenu", &MenuManager::scoreMenu)
                                 .Field("scoreMenuController", &MenuManager::scoreMenuController)
                                 .Field("votingMenu", &MenuManager::votingMenu)
                                 .Field("votingMenuController", &MenuManager::votingMenuController)
                                 .Field("endOfLevelMenu", &MenuManager::endOfLevelMenu)
                                 .Field("splitScreenDeathmatchMenu", &MenuManager::splitScreenDeathmatchMenu)
                                 .Field("botmatchMapMenu", &MenuManager::botmatchMapMenu)
                                 .Field("multiplayerMenuController", &MenuManager::multiplayerMenuController)
                                 .Field("fadeToBlackOverlay", &MenuManager::fadeToBlackOverlay)
                                 .Field("fadeToBlackMenu", &MenuManager::fadeToBlackMenu)
                                 .Field("endOfLevelController", &MenuManager::endOfLevelController)
                                 .Field("logoElement", &MenuManager::logoElement)
                                 .Field("gameStarter", &MenuManager::gameStarter)
                                 .Field("selector", &MenuManager::selector);
    return info;
}

namespace {

constexpr float BackdropHeight = 768;  // the still's height in the menu camera's units

// Calling an empty std::function throws, so optional completions go through this test.
void Run(const MenuManager::Action& action) {
    if (action) action();
}

// Both run, the earlier first.
MenuManager::Action Chain(MenuManager::Action first, MenuManager::Action second) {
    // An empty side is dropped rather than wrapped, because the lambda below calls both without a
    // test. Chaining two empty actions therefore gives an empty one, and callers can still test
    // the result.
    if (!first) return second;
    if (!second) return first;
    return [first = std::move(first), second = std::move(second)] {
        first();
        second();
    };
}

// Both ends of a change may be no menu, so the log needs a name for null.
std::string NameOf(const Menu* menu) { return menu ? menu->sceneObject()->name() : std::string("null"); }

// Works on the caller's list rather than the set built from it, so the log shows the options in
// the order given, repeats included.
std::string OptionNames(const MenuManager::Options& options) {
    std::string names;
    for (const Option option : options) {
        if (!names.empty()) names += ',';
        names += Engine::EnumToString(option);
    }
    return names;
}

bool OnTitle() { return TitleMenu::hasInstance(); }

// The music goes into menu mode and the level's positional sounds fall silent, or both come back.
void MenuAudio(bool intoMenu) {
    if (MusicManager* music = MusicManager::instance()) {
        if (intoMenu) music->FadeMusicIntoMenu();
        else music->FadeMusicOutOfMenu();
    }
    if (MultiAudioManager* audio = MultiAudioManager::instance()) {
        audio->gameVolume(intoMenu ? 0.0f : 1.0f);
        audio->SetAudioSourcesVolume();
    }
}

Engine::SceneObject* ObjectOf(const Engine::Behaviour* component) {
    return component ? component->sceneObject() : nullptr;
}

// The cameras of the local player this manager serves: world, weapon and HUD; null where one is missing.
struct PlayerCameras {
    Engine::Ref<Engine::Camera> world;
    Engine::Ref<Engine::Camera> weapon;
    Engine::Ref<Engine::Camera> hud;
};

// An empty result means there is no local player at this index. A player with a camera missing
// still gives a value with a null reference in it. ShowRoutine and HideRoutine choose their path
// by the first case and test each camera for the second.
std::optional<PlayerCameras> CamerasOf(int playerIndex) {
    PlayerManager* players = PlayerManager::instance();
    Player* player = players ? players->GetLocalPlayer(playerIndex) : nullptr;
    if (!player) return std::nullopt;
    PlayerCameras cameras;
    if (const CameraController* controller = CameraController::instance())
        cameras.world = controller->GetPlayerCamera(playerIndex);
    if (const PlayerWeapon* weapon = player->GetComponent<PlayerWeapon>()) cameras.weapon = weapon->weaponCamera();
    if (const HUD* hud = player->playerHUD.get()) cameras.hud = hud->GetComponentInChildren<Engine::Camera>(true);
    return cameras;
}

}  // namespace

Menu* MenuManager::currentMenu() const { return _currentMenu.get(); }
Menu* MenuManager::beingBroughtInMenu() const { return _beingBroughtInMenu.get(); }

// Setting the same menu again changes no frame number and tells no listener. DismissCurrentMenu,
// HideRoutine and BringInMenuDirect rely on this, since one change can pass through several of
// them. The listener is called last, when currentMenu() already gives the new menu.
void MenuManager::SetCurrentMenu(Menu* menu) {
    Menu* old = _currentMenu.get();
    _currentMenu = menu;
    if (old != menu) _currentMenuFrame = Engine::Time::frameCount();
    if (old != menu && menu && Engine::Census::countingActs())
        Engine::Census::CountAct("menu", "-", menu->sceneObject()->name());
    if (old != menu && menuChanged) menuChanged(*this, old, menu);
}

// Replaces the -1 that Start takes to mean nobody assigned a player. An index set before Start
// therefore also means that Start opens no menu by itself.
void MenuManager::Init(int index) {
    _playerIndex = index;
    CameraController::ApplyCameraSplitScreen(_menuCamera.get(), index);
}

void MenuManager::Start() {
    // Read before Init(0) overwrites the index, because the same answer decides at the end whether
    // the pause menu opens.
    const bool openFirst = _playerIndex == -1;
    if (openFirst) Init(0);
    if (Engine::Camera* camera = _menuCamera.get()) camera->enabled(true);
    if (Engine::SceneObject* capture = ObjectOf(_captureEffect.get())) capture->SetActive(false);
    if (Engine::UIManager* ui = Engine::UIManager::instance())
        if (Engine::Camera* own = GetComponent<Engine::Camera>())
            ui->AddUICamera(own, static_cast<std::uint32_t>(LayerPresets::UIMask()), Engine::Infinity);
    // Done before the first Show, so a menu under this object already has its manager when it is
    // brought in.
    for (Menu* menu : GetComponentsInChildren<Menu>(true)) menu->menuManager = this;
    if (openFirst) Show(pauseMenu.get());
}

void MenuManager::OnDisable() {
    // The routines stop with the object: a change they carried cannot finish, so none is left waiting.
    if (!_changing) return;
    // While _changing is set, Show only queues. Left set here, it would make later requests wait
    // behind a change whose routine is gone.
    _changing = false;
    _pending.reset();
}

void MenuManager::OnDestroy() {
    // Undoes the registration made in Start. The UI manager may already be gone at this point, so
    // it is looked up again.
    if (Engine::UIManager* ui = Engine::UIManager::instance())
        if (const Engine::Camera* own = GetComponent<Engine::Camera>()) ui->RemoveUICamera(own);
}

// ---- Changes ----

void MenuManager::BeginChange(bool hide) {
    // The completion is moved out of its slot as the change starts, so one that is set while the
    // change runs is kept apart from it. Only the slot that fits the direction is taken: a
    // bring-in leaves menuDismissedTempAction waiting for the next hide. The overtaken list starts
    // empty, which is why ApplyRequest adds to it after Show.
    _changing = true;
    _changeIsHide = hide;
    _changeAction = std::exchange(hide ? menuDismissedTempAction : menuBroughtInTempAction, nullptr);
    _changeOvertaken = nullptr;
}

namespace {

// Every completion a request still holds, for the change that replaces it.
MenuManager::Action AllOf(MenuManager::Action overtaken, MenuManager::Action broughtIn,
                          MenuManager::Action dismissed) {
    return Chain(Chain(std::move(overtaken), std::move(broughtIn)), std::move(dismissed));
}

}  // namespace

void MenuManager::FinishChange() {
    // A second call for a change that has already ended does nothing, so the completions cannot
    // run twice.
    if (!_changing) return;
    // All state is moved to locals and the flag cleared before any completion runs. A completion
    // may call Show, and that call must be able to start a change at once and fill these members
    // afresh without this method clearing them afterwards.
    _changing = false;
    Action action = std::exchange(_changeAction, nullptr);
    Action overtaken = std::exchange(_changeOvertaken, nullptr);
    std::optional<Request> pending = std::exchange(_pending, std::nullopt);
    Run(action);
    // Completions of requests this change replaced: their changes never came, and nobody may wait for ever.
    Run(overtaken);
    if (!pending) return;
    if (_changing) {
        // A completion began a newer change: that is the latest request, and the waiting one is overtaken by it.
        _changeOvertaken = Chain(std::move(_changeOvertaken),
                                 AllOf(std::move(pending->overtaken), std::move(pending->broughtIn),
                                       std::move(pending->dismissed)));
        return;
    }
    ApplyRequest(std::move(*pending));
}

void MenuManager::ApplyRequest(Request request) {
    Menu* target = request.menu.get();
    // The running change may have ended on the very menu the waiting request wanted. Show then
    // returns without starting anything and no bring-in or dismissal would run the completion, so
    // it is run here. The completion for the other direction goes back into its slot, ahead of one
    // set since.
    if (target == currentMenu()) {
        // Already where it asked to be: its completion runs now rather than wait for some later change.
        Show(target, request.options);
        Run(target ? request.broughtIn : request.dismissed);
        if (target) menuDismissedTempAction = Chain(std::move(request.dismissed), std::move(menuDismissedTempAction));
        else menuBroughtInTempAction = Chain(std::move(request.broughtIn), std::move(menuBroughtInTempAction));
        Run(request.overtaken);
        return;
    }
    // The completions return to the slots they were taken from because BeginChange, called inside
    // Show, collects them there. The request's own one goes first, as it was set earlier.
    menuBroughtInTempAction = Chain(std::move(request.broughtIn), std::move(menuBroughtInTempAction));
    menuDismissedTempAction = Chain(std::move(request.dismissed), std::move(menuDismissedTempAction));
    Show(target, request.options);
    // This must follow Show, since BeginChange clears _changeOvertaken. If the change has already
    // ended inside Show, there is nothing left to carry these completions, so they run now.
    if (_changing) _changeOvertaken = Chain(std::move(_changeOvertaken), std::move(request.overtaken));
    else Run(request.overtaken);
}

void MenuManager::Hide(const Options& options) { Show(nullptr, options); }

void MenuManager::Show(Menu* toMenu, const Options& optionList) {
    // The loading menu is recognised by its object's name, so renaming that object changes the
    // icon size. The size is set before the checks below and so applies at once, even if the
    // request is queued or asks for the menu already shown.
    const bool large = toMenu && toMenu->sceneObject()->name() != "Loading menu";
    Orvane::SetIconSize(large ? Orvane::IconSize::Large : Orvane::IconSize::Small);
    const std::set<Option> options(optionList.begin(), optionList.end());
    Menu* current = currentMenu();
    DebugUtils::LogDebug("Show menu: ", NameOf(current), " -> ", NameOf(toMenu), "(", OptionNames(optionList), ")");

    if (_changing) {
        // One change at a time: the latest request waits for the running one, with the completions set for it.
        Request request{toMenu, optionList, std::exchange(menuBroughtInTempAction, nullptr),
                        std::exchange(menuDismissedTempAction, nullptr), {}};
        // There is one waiting place. Suppose B is coming in and C and then D are requested: D
        // takes C's place and carries C's completions in overtaken. When B is in, D starts, and
        // C's completions run after D's own once D has ended.
        if (_pending)
            request.overtaken = AllOf(std::move(_pending->overtaken), std::move(_pending->broughtIn),
                                      std::move(_pending->dismissed));
        _pending = std::move(request);
        return;
    }
    // Nothing starts here and the completion slots stay as they are. A caller that wants its
    // completion run for a menu already shown must do it itself, as ShowLoadingScreen and
    // ApplyRequest do.
    if (toMenu == current) return;
    // Kept in a member because the dismissal callbacks and HideRoutine read it later to learn what
    // becomes current; it is null for a hide. A queued request returns above this line and so
    // cannot disturb the running change.
    _beingBroughtInMenu = toMenu;

    if (!toMenu) {
        BeginChange(true);
        if (!OnTitle()) MenuAudio(false);
        // The direct way skips HideRoutine, so it neither fades the still nor restores the cameras
        // and the time scale.
        const bool direct = options.count(Option::DoNotFadeOutBlur) > 0;
        MenuHeading* heading = logoElement.get();
        const bool showing = heading && heading->isLogoOrHeadingActive();
        DebugUtils::LogDebug("logoElement.isLogoOrHeadingActive ", showing ? "True" : "False");
        // The callback may run after the manager is gone, so it holds a reference and tests it
        // when it runs instead of using this. The other callbacks in this file do the same.
        const Engine::Ref<MenuManager> self(this);
        Action dismissal = [self, direct] {
            if (MenuManager* manager = self.get()) {
                if (direct) manager->DismissCurrentMenuDirect();
                else manager->DismissCurrentMenu();
            }
        };
        // A visible logo or heading leaves first and the menu's dismissal starts from its
        // callback. With nothing to wait for, the dismissal starts at once.
        if (showing) heading->DismissAll(std::move(dismissal));
        else dismissal();
        return;
    }

    BeginChange(false);
    // Opening from the game: there is no menu to dismiss and no back-link to record. The backdrop
    // is laid first unless DoNotFadeInBlur asks for the menu alone.
    if (!current) {
        if (!OnTitle() && !toMenu->dontFadeOutMusic) MenuAudio(true);
        if (!options.count(Option::DoNotBringInLogo))
            if (MenuHeading* heading = logoElement.get()) heading->BringIn(nullptr);
        if (options.count(Option::DoNotFadeInBlur)) {
            if (Engine::SceneObject* capture = ObjectOf(_captureEffect.get())) capture->SetActive(false);
            ApplyLogoOptions(options);
            BringInMenuDirect(toMenu);
            return;
        }
        // An inactive manager runs no routine: the menu then comes without a backdrop rather than never.
        if (!StartCoroutine(ShowRoutine(Engine::Ref<Menu>(toMenu)))) BringInMenuDirect(toMenu);
        ApplyLogoOptions(options);
        return;
    }
    SwitchTo(current, toMenu, options);
}

void MenuManager::SwitchTo(Menu* current, Menu* toMenu, const std::set<Option>& options) {
    // The back-link is rewritten only when it differs, so a menu already linked from the current
    // one keeps its linkedFromMenuElement. A menu marked doNotRecordInLinkHistories is skipped:
    // going from A to such a B and on to C links C to A.
    if (!options.count(Option::DoNotRecordHistory) && toMenu->linkedFromMenu.get() != current) {
        toMenu->linkedFromMenu = current->doNotRecordInLinkHistories ? current->linkedFromMenu.get() : current;
        toMenu->linkedFromMenuElement = nullptr;
    }
    // A menu with dontFadeOutMusic, opened from the game, left the audio in its game state. The
    // move into menu mode is made when it is left for another menu.
    if (!OnTitle() && current->dontFadeOutMusic) MenuAudio(true);
    if (!(options.count(Option::DoNotBringInLogo) && toMenu->menuName.empty()))
        if (MenuHeading* heading = logoElement.get()) heading->SetHeadingTextForMenu(nullptr);

    const Engine::Ref<MenuManager> self(this);
    const Engine::Ref<Menu> target(toMenu);
    // The target waits in the slot that FadeBlurEffectSprite runs at its end. The order is: old
    // menu out, fresh capture, still faded in, target in. This test comes first, so it wins if
    // FadeOutBlurOnChange is given as well.
    if (options.count(Option::FadeInBlurredOnChange)) {
        blurEffectTransisionCompleteTempAction = [self, target] {
            if (MenuManager* manager = self.get()) manager->BringInMenuDirect(target.get());
        };
        // Logo options start with the change, before the old menu has left.
        Action capture = [self] {
            if (MenuManager* manager = self.get()) manager->StartCoroutine(manager->CaptureThenRunSlot());
        };
        ApplyLogoOptions(options);
        current->Dismiss(std::move(capture));
        return;
    }
    // Here the target waits for HideRoutine: old menu out, game cameras back on, still faded out,
    // time running, target in. The change was begun as a bring-in, so HideRoutine does not finish
    // it; the target's own bring-in does.
    if (options.count(Option::FadeOutBlurOnChange)) {
        hideRoutineTransisionCompleteTempAction = [self, target] {
            MenuManager* manager = self.get();
            if (!manager) return;
            if (Engine::Camera* camera = manager->_menuCamera.get()) camera->enabled(true);
            manager->BringInMenuDirect(target.get());
        };
        ApplyLogoOptions(options);
        DismissCurrentMenu();
        return;
    }
    // Without a blur option the backdrop stays as it is, and the target comes in as soon as the
    // old menu is out.
    ApplyLogoOptions(options);
    current->Dismiss([self, target] {
        if (MenuManager* manager = self.get()) manager->BringInMenuDirect(target.get());
    });
}

void MenuManager::ApplyLogoOptions(const std::set<Option>& options) {
    MenuHeading* heading = logoElement.get();
    if (!heading) return;
    // Switched on before the test below, whose answer decides between dismissing and bringing in.
    // If both dismiss options are given, the immediate one wins.
    if (options.count(Option::BringInLogo)) heading->sceneObject()->SetActive(true);
    if (heading->isLogoOrHeadingActive()) {
        if (options.count(Option::DismissLogoImmediate)) heading->DismissImmediate();
        else if (options.count(Option::DismissLogo)) heading->DismissAll(nullptr);
    } else if (options.count(Option::BringInLogo)) {
        heading->BringIn(nullptr);
    }
}

// A fade that ran has already taken the slot, so the exchange here finds it empty. Only a fade
// that returned early leaves it filled, and either way the target is brought in once.
Engine::Enumerator MenuManager::CaptureThenRunSlot() {
    Engine::Enumerator capture = ShowRoutine();
    co_yield capture;
    // A backdrop that could not fade (no capture object) still lets the switch go on.
    if (Action slot = std::exchange(blurEffectTransisionCompleteTempAction, nullptr)) slot();
}

void MenuManager::BringInMenuDirect(Menu* menu) {
    DebugUtils::LogDebug("Menu change: ", NameOf(currentMenu()), " -> ", NameOf(menu));
    // The menu becomes current before its bring-in has finished; isChanging() is what tells the
    // two states apart.
    SetCurrentMenu(menu);
    if (Engine::Camera* camera = _menuCamera.get()) camera->enabled(true);
    const Engine::Ref<MenuManager> self(this);
    Action done = [self] {
        MenuManager* manager = self.get();
        if (!manager) return;
        // BeginChange already took the completion set before the change, so this slot holds one
        // set since. It runs first, then FinishChange runs the earlier one.
        Action slot = std::exchange(manager->menuBroughtInTempAction, nullptr);
        Run(slot);
        manager->FinishChange();
    };
    // The callbacks of a switch pass whatever their reference still holds. If that is null, the
    // change ends at once with no menu shown, so its completions and any waiting request still go
    // ahead.
    if (!menu) {
        done();
        return;
    }
    menu->BringIn(std::move(done));
}

void MenuManager::DismissCurrentMenu() {
    DebugUtils::LogDebug("DismissCurrentMenu ", NameOf(currentMenu()));
    const Engine::Ref<MenuManager> self(this);
    Action next = [self] {
        MenuManager* manager = self.get();
        if (!manager) return;
        manager->SetCurrentMenu(manager->beingBroughtInMenu());
        // HideRoutine is what normally finishes a hide. If it cannot be started, the hide is
        // finished here; otherwise _changing would stay set and later requests would queue for
        // ever.
        if (!manager->StartCoroutine(manager->HideRoutine()) && manager->_changeIsHide) manager->FinishChange();
    };
    if (Menu* menu = currentMenu()) menu->Dismiss(std::move(next));
    else next();
}

// Ends the hide as soon as the menu is out. A dismissal completion set during the change runs from
// the slot, before the one FinishChange holds.
void MenuManager::DismissCurrentMenuDirect() {
    DebugUtils::LogDebug("DismissCurrentMenuDirect");
    const Engine::Ref<MenuManager> self(this);
    Action next = [self] {
        MenuManager* manager = self.get();
        if (!manager) return;
        manager->SetCurrentMenu(manager->beingBroughtInMenu());
        Action slot = std::exchange(manager->menuDismissedTempAction, nullptr);
        Run(slot);
        manager->FinishChange();
    };
    if (Menu* menu = currentMenu()) menu->Dismiss(std::move(next));
    else next();
}

void MenuManager::ShowLoadingScreen(Action onFinish, bool showBlurredShot) {
    Menu* loading = loadingMenu.get();
    if (!loading) {
        // No loading screen to wait for: a load that waits on this manager goes on.
        Run(onFinish);
        return;
    }
    // While a change is running this shortcut does not apply, even if the loading menu is current:
    // it may still be coming in or about to leave, so the request has to queue.
    if (loading == currentMenu() && !_changing) {
        // Already in: nothing comes in, so the completion runs now instead of waiting for some later bring-in.
        Show(loading, {});
        Run(onFinish);
        return;
    }
    // Kept beside a completion set earlier, so each caller hears once.
    if (onFinish) menuBroughtInTempAction = Chain(std::move(menuBroughtInTempAction), std::move(onFinish));
    Options options;
    if (showBlurredShot) {
        const GameController* controller = GameController::instance();
        // FadeInBlurredOnChange matters only when another menu is open, since it is read in
        // SwitchTo. With no menu open, Show captures a backdrop anyway. None is a harmless filler
        // in these lists, as no code tests for it.
        const bool freshCapture = !PlayerManager::hasInstance() || CutsceneController::hasInstance() ||
                                  (controller && controller->state() == GameController::State::DisplayScores);
        options = {Option::DismissLogo, freshCapture ? Option::FadeInBlurredOnChange : Option::None,
                   Option::DoNotBringInLogo};
    } else {
        options = {Option::DismissLogo, Option::None, Option::DoNotFadeInBlur, Option::DoNotBringInLogo};
    }
    Show(loading, options);
}

void MenuManager::FadeInBlack(float duration) {
    // The duration is set first so that the bring-in started next uses it. The black menu bypasses
    // Show, so it neither becomes the current menu nor counts as a change.
    MenuPieces::SetFirstAnimationDuration(fadeToBlackOverlay.get(), true, duration);
    if (Menu* menu = fadeToBlackMenu.get()) menu->BringIn(nullptr);
}

void MenuManager::FadeOutBlack(float duration) {
    MenuPieces::SetFirstAnimationDuration(fadeToBlackOverlay.get(), false, duration);
    if (Menu* menu = fadeToBlackMenu.get()) menu->Dismiss(nullptr);
}

void MenuManager::ClearHistory(Menu* menu) {
    Menu* m = menu ? menu : currentMenu();
    while (m) {
        // The next menu is read before the link is cleared, or the chain would be lost. Clearing
        // on the way also ends a loop: with A and B linked to each other, the walk reaches A
        // again, finds no link and stops.
        Menu* next = m->linkedFromMenu.get();
        m->SetLinkedFromMenu(nullptr);
        m = next;
    }
}

// ---- The blurred backdrop ----

Engine::Enumerator MenuManager::ShowRoutine(Engine::Ref<Menu> menuToShow) {
    // The whole routine is awaited, including the switching off of the game cameras after the
    // fade, and only then does the menu start to come in.
    Engine::Enumerator capture = ShowRoutine();
    co_yield capture;
    BringInMenuDirect(menuToShow.get());
}

Engine::Enumerator MenuManager::ShowRoutine() {
    if (Engine::Camera* camera = _menuCamera.get()) camera->enabled(true);
    Engine::Input::cursorLockState(Engine::CursorLockMode::None);
    const std::optional<PlayerCameras> cameras = CamerasOf(_playerIndex);
    if (!cameras) {
        // The title, or a player not spawned: the main camera's view, and the game runs on.
        Engine::Coroutine fade = ShowBlurredShot({Engine::Camera::main()});
        if (fade && !fade.isDone()) co_yield fade;
        co_return;
    }
    const GameSession* session = GameSession::instance();
    // Only a single-player game is frozen; in other modes it runs on behind the menu. HideRoutine
    // sets the scale back to 1.
    if (session && session->gameMode == GameSession::GameMode::SinglePlayer) Engine::Time::timeScale(0);
    Engine::Coroutine fade = ShowBlurredShot({cameras->world.get(), cameras->weapon.get()});
    if (fade && !fade.isDone()) co_yield fade;
    // The cameras go off after the capture, which needs their view, and after the fade, during
    // which the game still shows through the still. Cameras already off are skipped, so a second
    // capture between two menus adds no entry and the first record stays valid for HideRoutine.
    for (Engine::Camera* camera : {cameras->world.get(), cameras->hud.get()}) {
        if (!camera || !camera->enabled()) continue;
        camera->enabled(false);
        _camerasOff.emplace_back(camera);
    }
    // The weapon camera is switched by its object rather than its enabled flag, so it is
    // remembered separately and restored with SetActive. An object already inactive leaves the
    // earlier record alone.
    if (Engine::Camera* weapon = cameras->weapon.get(); weapon && weapon->sceneObject()->activeSelf()) {
        weapon->sceneObject()->SetActive(false);
        _weaponCameraOff = weapon->sceneObject();
    }
}

Engine::Coroutine MenuManager::ShowBlurredShot(std::vector<Engine::Camera*> cameras) {
    std::vector<Engine::Camera*> set;
    for (Engine::Camera* camera : cameras)
        if (camera) set.push_back(camera);
    Engine::GuiSprite* sprite = _captureEffectSprite.get();
    CaptureBlurredShot* capture = _captureEffect.get();
    if (!set.empty() && capture) {
        // If the capture gives no texture, the material and the previous still are left as they
        // were. Otherwise the material is pointed at the new texture before the old one is
        // released.
        if (std::shared_ptr<Engine::Texture> texture = capture->Capture(set)) {
            Engine::Renderer* renderer = sprite ? sprite->renderer() : nullptr;
            if (Engine::Material* material = renderer ? renderer->material() : nullptr)
                material->mainTexture(texture.get());
            // The previous still is let go here; the fallback texture frees nothing.
            _backdropTexture = std::move(texture);
        }
    }
    float w = static_cast<float>(Engine::Screen::width());
    const float h = static_cast<float>(Engine::Screen::height());
    const GameSession* session = GameSession::instance();
    // In split screen the still takes the shape of the player's view, not of the screen. On 1920
    // by 1080, a view of full width and half height gives w = 1920 * 1 / 0.5 = 3840. The tablet
    // layout uses the ratio the other way round. The caller's list is tested because the filtered
    // one may start with another camera.
    if (session && session->numLocalPlayers >= 2 && !cameras.empty() && cameras.front()) {
        const Engine::Rect r = cameras.front()->rect();
        if (session->isTabletSplitScreen()) {
            if (r.width > 0) w = w * r.height / r.width;
        } else if (r.height > 0) {
            w = w * r.width / r.height;
        }
    }
    // The height is fixed and the width follows the ratio, rounded up so that no gap is left at
    // the edge: 1920 by 1080 gives 1365.33, so 1366 by 768. The height test avoids a division by
    // zero.
    if (sprite && h > 0) {
        sprite->SetUVs(Engine::Rect{0, 0, 1, 1});
        sprite->SetSize(std::ceil(w * BackdropHeight / h), BackdropHeight);
    }
    // The object must be on before the fade starts, because FadeBlurEffectSprite returns at once
    // when it is not active in the hierarchy.
    if (Engine::SceneObject* object = ObjectOf(capture)) object->SetActive(true);
    return StartCoroutine(FadeBlurEffectSprite(0, 1));
}

Engine::Enumerator MenuManager::FadeBlurEffectSprite(float fromAlpha, float toAlpha) {
    const Engine::SceneObject* capture = ObjectOf(_captureEffect.get());
    // An early return leaves the completion slot filled; CaptureThenRunSlot picks it up
    // afterwards.
    if (!capture || !capture->activeInHierarchy()) co_return;
    const Engine::Ref<Engine::GuiSprite> sprite(_captureEffectSprite.get());
    auto paint = [&sprite](float alpha) {
        if (Engine::GuiSprite* s = sprite.get()) s->SetColor(Engine::Color{1, 1, 1, alpha});
    };
    if (Engine::GuiSprite* s = sprite.get())
        if (Engine::Renderer* renderer = s->renderer()) renderer->enabled(true);
    paint(fromAlpha);
    float t = 0;
    // Frame times summed in floats fall a hair short of the whole: a fade of exactly its length ends on time.
    constexpr float Done = 1.0f - 1e-4f;
    while (t < Done) {
        // Real time is used because the time scale may be 0 while the backdrop is up. The clock is
        // read on both sides of the yield, so one pass adds one frame's length: at
        // _fadeEffectSpeed 0.5, a frame of 0.1 s adds 0.2 to t, and the fade ends after five such
        // frames.
        const float noted = Engine::Time::realtimeSinceStartup();
        paint(fromAlpha + (toAlpha - fromAlpha) * t);
        co_yield nullptr;
        const float delta = Engine::Time::realtimeSinceStartup() - noted;
        // A speed of zero or less means no fade: the still jumps to its end.
        t = _fadeEffectSpeed > 0 ? t + delta / _fadeEffectSpeed : 1.0f;
    }
    // The loop paints only values before the end, so the exact final alpha is set here.
    paint(toAlpha);
    if (std::fabs(toAlpha) < 1e-5f)
        if (Engine::GuiSprite* s = sprite.get())
            if (Engine::Renderer* renderer = s->renderer()) renderer->enabled(false);
    // Fades in either direction run this slot. It is emptied before the call, so the action may
    // set a new one for the next fade.
    if (Action slot = std::exchange(blurEffectTransisionCompleteTempAction, nullptr)) {
        DebugUtils::LogDebug("Executing blurEffectTransisionCompleteTempAction");
        slot();
    }
}

Engine::Enumerator MenuManager::HideRoutine() {
    DebugUtils::LogDebug("HideRoutine ", NameOf(currentMenu()));
    // Only what the backdrop switched off comes back: a camera the game keeps off for its own reasons stays off.
    if (CamerasOf(_playerIndex)) {
        // The cameras come back before the still fades, so the game is what appears through it.
        for (const Engine::Ref<Engine::Camera>& camera : _camerasOff)
            if (Engine::Camera* live = camera.get()) live->enabled(true);
        if (Engine::SceneObject* weapon = _weaponCameraOff.get()) weapon->SetActive(true);
    }
    // The records are dropped even when no player was found, so a later hide cannot switch on
    // cameras remembered from an earlier backdrop.
    _camerasOff.clear();
    _weaponCameraOff = nullptr;
    const Engine::SceneObject* capture = ObjectOf(_captureEffect.get());
    if (capture && capture->activeInHierarchy()) {
        Engine::Enumerator fade = FadeBlurEffectSprite(1, 0);
        co_yield fade;
    }
    SetCurrentMenu(beingBroughtInMenu());
    // Set after the fade, so a frozen game stays frozen until the still has gone.
    Engine::Time::timeScale(1);
    if (Menu* black = fadeToBlackMenu.get(); black && black->sceneObject()->activeInHierarchy())
        black->Dismiss(nullptr);
    // Read before the slot runs. The slot may finish a switch at once, and FinishChange may then
    // start a waiting hide; reading the flags afterwards would take that new hide for this one and
    // end it too early.
    const bool endsHide = _changing && _changeIsHide;
    if (Action slot = std::exchange(hideRoutineTransisionCompleteTempAction, nullptr)) {
        DebugUtils::LogDebug("executing hideroutine action");
        slot();
    }
    if (endsHide) FinishChange();
}
