// The menu manager on the game's template: the change options of Show and Hide, the loading screen's completion,
// the one-shot slots, changes asked for while one runs, and the factory's managers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/gui/GuiPanel.h"
#include "engine/gui/GuiSprite.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Renderer.h"
#include "game/GameSession.h"
#include "menus/MenuElement.h"
#include "menus/DialogController.h"
#include "menus/MenuHeading.h"
#include "menus/MenuManagerFactory.h"
#include "rendering/CaptureBlurredShot.h"
#include "tests/menus/MenuManagerFixture.h"

namespace {

using Option = MenuManager::MenuChangeOption;

// Drives the game's own menu manager frame by frame and checks what can be seen from outside: the
// shown menu, the back-links, the time scale, the backdrop, the icon calls and the recorded
// changes. Many tests begin with OpenManager, which gets the first menu in and clears what that
// recorded; those about a first show still under way use PlaceManager and step on their own. Where
// no frame is stepped between a call and its checks, the change has to finish inside the call. The
// factory tests load the title scene instead and ask the factory for its managers.
class MenuManagerTest : public MenuManagerFixture {
protected:
    // A placed manager once its first menu, the pause menu, is in over the backdrop.
    MenuManager* OpenManager() {
        MenuManager* manager = PlaceManager();
        Step();
        // The backdrop's fade lasts more than 0.4 and less than 0.55 seconds, as the next test
        // pins down, so 0.6 seconds, 36 frames, are enough to bring the pause menu in.
        StepRealSeconds(0.6f);
        changes.clear();
        // The recorded icon calls are counted, not cleared, so a test skips this many entries to
        // see the ones it caused itself.
        iconsBefore = IconSizes().size();
        return manager;
    }

    // Reads both switches the backdrop depends on: the capture object has to be active together
    // with its parents, and the sprite needs a renderer that is enabled. A sprite without a
    // renderer counts as not showing.
    static bool BackdropShowing(const MenuManager& manager) {
        const Engine::SceneObject* capture = manager._captureEffect->sceneObject();
        const Engine::Renderer* renderer = manager._captureEffectSprite->renderer();
        return capture->activeInHierarchy() && renderer && renderer->enabled();
    }

    std::size_t iconsBefore = 0;
};

TEST_F(MenuManagerTest, AManagerPlacedWithoutAFactoryServesPlayerOneAndOpensItsFirstMenuOverTheBackdrop) {
    MenuManager* manager = PlaceManager();
    ASSERT_NE(manager, nullptr);
    // The index stays at -1 until the first frame, in which a manager that was given none takes 0.
    EXPECT_EQ(manager->playerIndex(), -1);
    Step();
    EXPECT_EQ(manager->playerIndex(), 0);
    EXPECT_FALSE(manager->isOpen()) << "the backdrop fades in before the menu comes";
    EXPECT_TRUE(manager->_captureEffect->sceneObject()->activeSelf());
    // These 24 frames are too few for the fade and the 9 that follow take it past its end, which
    // is what bounds its length for the waits in the other tests.
    StepRealSeconds(0.4f);
    EXPECT_FALSE(manager->isOpen());
    StepRealSeconds(0.15f);
    ASSERT_TRUE(manager->isOpen());
    EXPECT_EQ(manager->currentMenu(), manager->pauseMenu.get());
    EXPECT_TRUE(manager->pauseMenu->sceneObject()->activeSelf());
    EXPECT_FLOAT_EQ(manager->_captureEffectSprite->color().a, 1.0f);
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f) << "with no player nothing is paused";
    EXPECT_EQ(changes, (std::vector<std::string>{"none -> PauseMenu"}));
    for (Menu* menu : manager->GetComponentsInChildren<Menu>(true)) EXPECT_EQ(menu->menuManager.get(), manager);
}

TEST_F(MenuManagerTest, ShowAndHideFollowTheirOptions) {
    struct Case {
        const char* name;
        const char* target;  // empty: hide
        MenuManager::Options options;
        float seconds;        // real time stepped after the call
        const char* current;  // empty: closed
        const char* link;     // the target's back-link afterwards
        bool timeScaleRestored;
        bool backdropShowing;
        const char* icon;
    };
    // Every row starts afresh from the pause menu with the time scale at 0. A row with 0 seconds
    // steps no frame, so its whole change must be done when Show returns; 0.55 seconds leave room
    // for one fade of the backdrop.
    const Case cases[] = {
        {"a switch links back to the menu it left", "ScoreMenu", {}, 0, "ScoreMenu", "PauseMenu", false, true,
         "Large"},
        {"a switch without history leaves the link", "ScoreMenu", {Option::DoNotRecordHistory}, 0, "ScoreMenu", "",
         false, true, "Large"},
        {"the loading menu asks for the small icon", "Loading menu", {}, 0, "Loading menu", "PauseMenu", false, true,
         "Small"},
        {"a fresh capture comes between the two menus", "ScoreMenu", {Option::FadeInBlurredOnChange}, 0.55f,
         "ScoreMenu", "PauseMenu", false, true, "Large"},
        {"the game view comes back between the two menus", "ScoreMenu", {Option::FadeOutBlurOnChange}, 0.55f,
         "ScoreMenu", "PauseMenu", true, false, "Large"},
        {"a hide restores the game view", "", {}, 0.55f, "", "", true, false, "Small"},
        {"a direct hide leaves time scale and backdrop", "", {Option::DoNotFadeOutBlur}, 0, "", "", false, true,
         "Small"},
        {"showing the shown menu changes nothing", "PauseMenu", {}, 0, "PauseMenu", "", false, true, "Large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuManager* manager = OpenManager();
        Menu* target = *c.target ? MenuOf(*manager, c.target) : nullptr;
        // A null target is right just for the rows that name none. Without this check a path that
        // no longer matches the template would turn a show into a hide, because Show with a null
        // menu hides.
        ASSERT_EQ(target == nullptr, *c.target == 0);
        Engine::Time::timeScale(0);  // stands for a paused game, to see what restores it
        manager->Show(target, c.options);
        StepRealSeconds(c.seconds);
        EXPECT_EQ(Name(manager->currentMenu()), *c.current ? c.current : "none");
        // The link is compared when a menu other than the pause menu was asked for. The hides have
        // no target to read, and the last row's link text is not used.
        if (target && target != manager->pauseMenu.get()) {
            EXPECT_EQ(Name(target->linkedFromMenu.get()), *c.link ? c.link : "none");
        }
        EXPECT_FLOAT_EQ(Engine::Time::timeScale(), c.timeScaleRestored ? 1.0f : 0.0f);
        EXPECT_EQ(BackdropShowing(*manager), c.backdropShowing);
        const std::vector<std::string> icons = IconSizes();
        // The calls of earlier rows are still in the list, so the comparison starts at the count
        // OpenManager took. One entry is expected even for the row that shows the menu already
        // shown.
        EXPECT_EQ(std::vector<std::string>(icons.begin() + static_cast<long>(iconsBefore), icons.end()),
                  std::vector<std::string>{c.icon})
            << "every call sets the icon, once";
        // True for the last row alone: in the two hides the target and the current menu are both
        // null, but the pause menu is not.
        if (target == manager->currentMenu() && target == manager->pauseMenu.get()) {
            EXPECT_TRUE(changes.empty());
        }
        // The next row opens its manager at the normal time scale and without the old one in the
        // scene; the step gives the destruction its frame.
        Engine::Time::timeScale(1);
        Engine::Object::Destroy(manager->sceneObject());
        Step();
    }
}

TEST_F(MenuManagerTest, ASwitchAwayFromADialogLinksPastItAndAnElementLinkIsKept) {
    MenuManager* manager = OpenManager();
    Menu* pause = manager->pauseMenu.get();
    Menu* dialog = MenuOf(*manager, "Dialog/DialogMenu");
    Menu* score = MenuOf(*manager, "ScoreMenu");
    ASSERT_TRUE(dialog && dialog->doNotRecordInLinkHistories);
    // Both switches finish within their calls, so the score menu really comes in from the dialog.
    // The dialog is marked as not to be recorded, so the link has to name the menu before it.
    manager->Show(dialog);
    manager->Show(score);
    EXPECT_EQ(score->linkedFromMenu.get(), pause) << "going back from the score menu skips the dialog";

    // A back-link that already points at the menu left keeps the element that was pressed.
    manager->Show(pause, {Option::DoNotRecordHistory});
    score->linkedFromMenu = pause;
    Engine::SceneObject* pressedObject = Engine::SceneObject::Create("Pressed");
    pressedObject->transform()->SetParent(pause->transform());
    MenuElement* pressed = pressedObject->AddComponent<MenuElement>();
    // The link and the element belong together. Recording the switch again would set the same menu
    // but could drop the element, so the next Show must leave the pair alone when the link already
    // names the menu being left.
    score->linkedFromMenuElement = pressed;
    manager->Show(score);
    EXPECT_EQ(score->linkedFromMenuElement.get(), pressed);
    manager->ClearHistory();
    EXPECT_EQ(score->linkedFromMenu.get(), nullptr);
    EXPECT_EQ(score->linkedFromMenuElement.get(), nullptr);
}

TEST_F(MenuManagerTest, TheLoadingScreensCompletionRunsOnceAndAtOnceWhenTheLoadingMenuIsIn) {
    MenuManager* manager = OpenManager();
    int first = 0;
    // With false the loading menu replaces the pause menu within the call, and the completion has
    // already run when it returns.
    manager->ShowLoadingScreen([&first] { ++first; }, false);
    EXPECT_EQ(manager->currentMenu(), manager->loadingMenu.get());
    EXPECT_EQ(first, 1);
    // The loading menu goes and comes back through plain shows. A count that stays at 1 proves
    // that the completion was used up by its first run.
    manager->Show(manager->scoreMenu.get());
    manager->Show(manager->loadingMenu.get());
    EXPECT_EQ(first, 1) << "a later bring-in does not run it again";

    int again = 0;
    manager->ShowLoadingScreen([&again] { ++again; }, true);
    EXPECT_EQ(again, 1) << "the loading menu is in already: nothing comes in, so the completion runs now";
    manager->Show(manager->scoreMenu.get());
    EXPECT_EQ(again, 1);

    // Asked while the first menu's backdrop still fades in: it waits for that change, then comes in once.
    Engine::Object::Destroy(manager->sceneObject());
    Step();
    MenuManager* fresh = PlaceManager();
    Step();
    int waited = 0;
    // The request finds the first show half done. The first 0.6 seconds finish that fade and bring
    // in the pause menu with the count still 0; the next 0.6 cover the second fade, after which
    // the loading menu is in and the count is 1.
    fresh->ShowLoadingScreen([&waited] { ++waited; }, true);
    StepRealSeconds(0.6f);
    EXPECT_EQ(fresh->currentMenu(), fresh->pauseMenu.get());
    EXPECT_EQ(waited, 0) << "with no player the loading screen comes over a fresh capture of its own";
    StepRealSeconds(0.6f);
    EXPECT_EQ(fresh->currentMenu(), fresh->loadingMenu.get());
    EXPECT_EQ(waited, 1);
    // Another second with nothing asked for would expose a completion that runs twice.
    StepRealSeconds(1.0f);
    EXPECT_EQ(waited, 1);
}

TEST_F(MenuManagerTest, AChangeAskedForDuringAChangeWaitsForItAndTheLatestWins) {
    MenuManager* manager = PlaceManager();
    Step();  // the first show's backdrop is fading in
    ASSERT_TRUE(manager->isChanging());
    int scoreIn = 0, hidden = 0;
    // Each slot is filled just before the call it belongs to, so the two counters tell the show's
    // completion from the hide's even though both calls have to wait.
    manager->menuBroughtInTempAction = [&scoreIn] { ++scoreIn; };
    manager->Show(manager->scoreMenu.get());
    manager->menuDismissedTempAction = [&hidden] { ++hidden; };
    // This hide needs no fade of its own, so it can follow the first show within the same 0.6
    // seconds. It takes the place of the waiting score menu, which is why the changes hold two
    // entries and not three.
    manager->Hide({Option::DoNotFadeOutBlur});
    EXPECT_FALSE(manager->isOpen());
    StepRealSeconds(0.6f);
    EXPECT_EQ(changes, (std::vector<std::string>{"none -> PauseMenu", "PauseMenu -> none"}))
        << "the hide, asked last, follows the running show; the score menu, asked between, never comes";
    EXPECT_FALSE(manager->isOpen());
    EXPECT_FALSE(manager->isChanging());
    EXPECT_EQ(scoreIn, 1) << "the overtaken request's completion still runs, once";
    EXPECT_EQ(hidden, 1);
    // Both slots must be empty by now; more frames may not run either action again.
    StepRealSeconds(0.6f);
    EXPECT_EQ(scoreIn, 1);
    EXPECT_EQ(hidden, 1);
}

TEST_F(MenuManagerTest, ASlotReArmedWhileItsActionRunsKeepsTheNewAction) {
    for (const bool broughtIn : {true, false}) {
        SCOPED_TRACE(broughtIn ? "menuBroughtInTempAction" : "menuDismissedTempAction");
        MenuManager* manager = OpenManager();
        // A pointer to member lets the same steps run on both slots, first the one for a menu
        // coming in, then the one for a menu going out.
        MenuManager::Action MenuManager::*slot =
            broughtIn ? &MenuManager::menuBroughtInTempAction : &MenuManager::menuDismissedTempAction;
        int outer = 0, inner = 0;
        // The action refills its own slot while it is being run. A manager that emptied the slot
        // after the call would wipe out the new action, so the slot has to be emptied before the
        // action is called.
        manager->*slot = [manager, slot, &outer, &inner] {
            ++outer;
            manager->*slot = [&inner] { ++inner; };
        };
        // Makes the change that fires the slot under test without a fade, so no frames are needed.
        // The bring-in pass swaps the pause and score menus; the dismiss pass closes and reopens
        // the pause menu.
        const auto change = [manager, broughtIn](bool open) {
            if (broughtIn) manager->Show(open ? manager->scoreMenu.get() : manager->pauseMenu.get());
            else if (open) manager->Show(manager->pauseMenu.get(), {Option::DoNotFadeInBlur});
            else manager->Hide({Option::DoNotFadeOutBlur});
        };
        // In the bring-in pass this shows the menu already shown, which must not use up the slot,
        // and the score menu on the next line fires it. In the dismiss pass the hide fires it
        // here. Either way the outer action runs once in this pair and the inner one waits.
        change(false);
        change(true);
        EXPECT_EQ(outer, 1);
        EXPECT_EQ(inner, 0);
        // In both passes this call brings in or dismisses a menu, so the stored inner action runs
        // now, and the last call finds nothing left to run.
        change(false);
        change(true);
        EXPECT_EQ(outer, 1);
        EXPECT_EQ(inner, 1) << "the action stored during the run is the next one";
        Engine::Object::Destroy(manager->sceneObject());
        Step();
    }
}

TEST_F(MenuManagerTest, TheFadeToBlackTakesTheDurationItIsGivenOnRealTime) {
    MenuManager* manager = OpenManager();
    Menu* black = manager->fadeToBlackMenu.get();
    ASSERT_NE(black, nullptr);
    // At a time scale of 0 a fade driven by game time would stand still, so the progress below can
    // come from real time alone.
    Engine::Time::timeScale(0);
    manager->FadeInBlack(1.0f);
    EXPECT_TRUE(black->sceneObject()->activeSelf());
    // Half a second is where a fade of the panel's own length would be over; still being in
    // transition shows that the given duration was used. The next 0.55 seconds bring the total to
    // 1.05, just past the end.
    StepRealSeconds(0.5f);
    EXPECT_TRUE(black->isTransitioning()) << "one second, not the panel's half";
    StepRealSeconds(0.55f);
    EXPECT_FALSE(black->isTransitioning());
    manager->FadeOutBlack(0.2f);
    StepRealSeconds(0.25f);
    EXPECT_FALSE(black->sceneObject()->activeSelf());
    EXPECT_NE(manager->currentMenu(), black) << "never the current menu";
    Engine::Time::timeScale(1);
}

// A piece of a menu already faded out, or on its way out, stays out when the whole menu fades, and one switched off
// mid-way holds the menu up no longer: the end-of-level screen's loading text, faded as the continue button comes in,
// is not played again from full over the button as the screen goes, while the button fades out with the screen.
TEST_F(MenuManagerTest, APieceAlreadyFadingOutStaysOutWhenItsMenuFades) {
    struct Case {
        const char* name;
        float fadedFor;  // seconds of real time the loading text fades on its own before the screen goes (of 0.2)
        bool hidden;     // its object is switched off then
    };
    // The fade lasts 0.2 seconds, so 0.5 is well past its end and 0.1 stops it about half-way.
    const Case cases[] = {{"faded out", 0.5f, false}, {"half-way out", 0.1f, false}, {"switched off half-way", 0.1f, true}};
    MenuManager* manager = OpenManager();
    ASSERT_NE(manager, nullptr);
    Menu* screen = MenuOf(*manager, "EndOfLevel/EndOfLevelMenu");
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen, manager->endOfLevelMenu.get());
    auto* loading = ObjectOf(*manager, "EndOfLevel/EndOfLevelMenu/Loading")->GetComponent<MenuElement>();
    auto* next = ObjectOf(*manager, "EndOfLevel/EndOfLevelMenu/Continue")->GetComponent<MenuElement>();
    ASSERT_TRUE(loading && next);
    ASSERT_TRUE(loading->GetComponent<Engine::GuiPanel>() && next->GetComponent<Engine::GuiPanel>()) << "both fade";
    // What a player sees of a piece: nothing while its object is off, else its panel's fade.
    const auto seen = [](const MenuElement* piece) {
        return piece->sceneObject()->activeInHierarchy() ? piece->GetComponent<Engine::GuiPanel>()->alpha() : 0.0f;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // As the screen comes: the loading text in, the continue button not yet.
        loading->sceneObject()->SetActive(true);
        loading->elementEnabled(true);
        loading->BringInImmediate();
        next->elementEnabled(false);
        manager->Show(screen, {});
        // One second covers the slowest start: after the first row the manager is closed, so the
        // backdrop has to fade in before the screen does.
        StepRealSeconds(1.0f);
        ASSERT_EQ(manager->currentMenu(), screen);
        ASSERT_FLOAT_EQ(seen(loading), 1.0f);
        // The level is loaded: the loading text fades as the continue button comes in, and stays in the menu.
        loading->Dismiss({});
        next->elementEnabled(true);
        next->sceneObject()->SetActive(true);
        next->BringIn({});
        StepRealSeconds(c.fadedFor);
        if (c.hidden) loading->sceneObject()->SetActive(false);
        // The faded text must still be among the menu's elements when the screen goes. If it were
        // not, the hide would pass it by and the loop below would prove nothing about it.
        const std::vector<MenuElementBase*> listed = screen->orderedMenuElements();
        ASSERT_NE(std::find(listed.begin(), listed.end(), loading), listed.end()) << "the loading text is listed";

        float was = seen(loading);
        bool buttonFaded = false;  // the button was seen part-way out
        manager->Hide({});
        int frames = 0;
        // The limit of 120 frames, two seconds, turns a screen that never goes away into a failed
        // check instead of an endless loop.
        for (; frames < 120 && screen->sceneObject()->activeSelf(); ++frames) {
            StepSeconds(1.0f / 60.0f);
            const float now = seen(loading);
            // Comparing with the previous frame allows the text to go on fading or stay where it
            // is, but catches any rise, even one that lasts a single frame.
            EXPECT_LE(now, was) << "the loading text came back, frame " << frames;
            was = now;
            const float button = seen(next);
            // Stays true once the button has been seen strictly between 0 and 1; a button that
            // vanished at once would never set it.
            buttonFaded = buttonFaded || (button > 0 && button < 1);
        }
        EXPECT_FALSE(screen->sceneObject()->activeSelf()) << "the screen went";
        EXPECT_GT(frames, 1) << "the screen fades out over frames";
        EXPECT_TRUE(buttonFaded) << "the continue button fades with the screen";
        EXPECT_FLOAT_EQ(was, 0.0f);
        // The screen's object goes off before the manager need be closed, so the backdrop gets
        // time to finish before the next row shows the screen again.
        StepRealSeconds(1.0f);
        EXPECT_FALSE(manager->isOpen());
    }
}

TEST_F(MenuManagerTest, TheStillKeepsTheViewsShapeAtAHeightOf768) {
    struct Case {
        int players;
        Engine::Rect viewport;
        float width;
    };
    // The widths follow 1920 times the viewport's height over its width, scaled to 768 and rounded
    // up: 960 x 768 / 1080 = 682.67 gives 683, and 3840 x 768 / 1080 = 2730.67 gives 2731.
    const Case cases[] = {
        {1, {0, 0, 1, 1}, 1366},        // 1920 x 1080: ceil(1920 x 768 / 1080)
        {2, {0, 0.5f, 1, 0.5f}, 683},   // a tablet split's view one wide and half high: 960 wide
        {2, {0, 0, 0.5f, 1}, 2731},     // half wide and whole high, drawn turned: 3840 wide
    };
    Engine::Screen::SetResolution(1920, 1080);
    Engine::SceneObject::Create("GameSession")->AddComponent<GameSession>();  // the title's session, for the count
    MenuManager* manager = OpenManager();
    Engine::Camera* camera = Engine::SceneObject::Create("Player Camera")->AddComponent<Engine::Camera>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // The count and the viewport go in before the shot, because the sprite's size is checked
        // right after the call, with no frame in between.
        GameSession::instance()->numLocalPlayers = c.players;
        camera->rect(c.viewport);
        const Engine::Coroutine fade = manager->ShowBlurredShot({camera, nullptr});
        EXPECT_TRUE(fade) << "the fade-in starts";
        EXPECT_FLOAT_EQ(manager->_captureEffectSprite->width(), c.width);
        EXPECT_FLOAT_EQ(manager->_captureEffectSprite->height(), 768.0f);
        EXPECT_EQ(manager->_captureEffectSprite->uvRect().width, 1.0f);
        // Lets the fade end before the next row takes its shot, since the rows share one manager
        // and one camera.
        StepRealSeconds(0.55f);
        EXPECT_FLOAT_EQ(manager->_captureEffectSprite->color().a, 1.0f) << "ends exactly at its alpha";
    }
    GameSession::instance()->numLocalPlayers = 1;
}

// Runs the tests in the title scene, whose factory makes the managers. The base set-up comes first
// so that the change recorder is in place before the scene loads; otherwise the title's first
// change would be missed.
class MenuManagerFactoryTest : public MenuManagerFixture {
protected:
    void SetUp() override {
        MenuManagerFixture::SetUp();
        Engine::SceneManager::LoadScene("MainMenu");
        Step(2);
    }
};

TEST_F(MenuManagerFactoryTest, RegeneratingMakesKeepsAndDestroysManagers) {
    MenuManagerFactory* factory = MenuManagerFactory::instance();
    ASSERT_NE(factory, nullptr);
    ASSERT_EQ(factory->Count(), 1) << "the title's factory made player 1's manager from its template";
    MenuManager* first = factory->GetMenuManager(0);

    GameSession::instance()->numLocalPlayers = 4;
    // Going from one to four must add three managers and leave the first untouched, so pointers
    // that others hold to it stay good.
    factory->RegenerateMenuManagers(4);
    ASSERT_EQ(factory->Count(), 4);
    EXPECT_EQ(factory->GetMenuManager(0), first) << "a kept manager is the same one";
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const MenuManager* manager = factory->GetMenuManager(i);
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->playerIndex(), i);
        const Engine::Vector3 at = manager->transform()->position();
        // The managers stand 5000 apart by index, so the fourth is at x = 15000, all at the same
        // height.
        EXPECT_FLOAT_EQ(at.x, 5000.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(at.y, 2000.0f);
        EXPECT_EQ(manager->transform()->parent(), factory->transform());
    }
    const Engine::Rect quarter = factory->GetMenuManager(0)->_menuCamera->rect();
    // A quarter of the screen has an area of 0.25; the limit of 0.3 leaves some room but rules out
    // a half.
    EXPECT_LT(quarter.width * quarter.height, 0.3f) << "four players share the screen";

    // The reference reads as null once its object is destroyed, whereas a plain pointer could not
    // be checked after that.
    const Engine::Ref<MenuManager> third(factory->GetMenuManager(2));
    GameSession::instance()->numLocalPlayers = 2;
    factory->RegenerateMenuManagers(2);
    Step();
    EXPECT_EQ(factory->Count(), 2);
    EXPECT_EQ(factory->GetMenuManager(2), nullptr);
    EXPECT_EQ(third.get(), nullptr) << "the dropped managers' objects are destroyed";
    const Engine::Rect half = factory->GetMenuManager(0)->_menuCamera->rect();
    // The area is 0.5 whether the screen is split across or down, so the check holds for either
    // layout.
    EXPECT_NEAR(half.width * half.height, 0.5f, 1e-4f) << "the kept managers' viewports are refitted";

    factory->RegenerateMenuManagers(0);
    EXPECT_EQ(factory->Count(), 0);
    // Starts from no managers at all, with the session still at two players: the number made comes
    // from the argument, and 7 is cut to 4.
    factory->RegenerateMenuManagers(7);
    EXPECT_EQ(factory->Count(), 4) << "no more than four";
}

TEST_F(MenuManagerFactoryTest, TheTitleShowsItsMainMenuThroughPlayerOnesManager) {
    MenuManager* manager = MenuManagerFactory::instance()->GetMenuManager(0);
    ASSERT_NE(manager, nullptr);
    // A few frames are enough here because no backdrop has to fade in before the menu.
    Step(3);
    ASSERT_NE(manager->currentMenu(), nullptr);
    EXPECT_EQ(manager->currentMenu(), manager->pauseMenu.get()) << "the title's main menu is the pause menu";
    EXPECT_EQ(changes, (std::vector<std::string>{"none -> PauseMenu"}));
    EXPECT_FALSE(manager->_captureEffect->sceneObject()->activeSelf()) << "the title's menu has no backdrop";
    EXPECT_TRUE(manager->logoElement->isLogoOrHeadingActive());
    EXPECT_EQ(manager->logoElement->headingText(), "") << "a menu without a name shows the logo";
}

}  // namespace
