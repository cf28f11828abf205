// The logo and heading above the menus, and the modal dialog, on the game's manager template.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/DialogController.h"
#include "menus/MenuHeading.h"
#include "menus/MenuManagerPieces.h"
#include "tests/menus/MenuManagerFixture.h"

namespace {

using Option = MenuManager::MenuChangeOption;

// Drives the menu heading and the modal dialog on a manager placed from the fixture's template,
// calling them directly and reading their state back. Completions and reactions add to captured
// counters, so one that is lost or runs twice fails as plainly as a wrong state. OpenManager gets
// past the manager's opening and empties the fixture's log of menu changes, so a later comparison
// of that log holds only what the test did. The heading table places and destroys a manager for
// each row instead, so no row inherits the state of another.
class HeadingAndDialogTest : public MenuManagerFixture {
protected:
    MenuManager* OpenManager() {
        MenuManager* manager = PlaceManager();
        Step();
        StepRealSeconds(0.6f);
        // Cleared only after the wait: an opening change logged later than this would turn up in
        // the list that the dialog test compares exactly.
        changes.clear();
        return manager;
    }
};

TEST_F(HeadingAndDialogTest, TheHeadingFollowsEachTextChangeAndRunsItsCompletionOnce) {
    enum class Start { Nothing, Logo, HeadingA };
    struct Case {
        const char* name;
        // The state prepared before the counted call: as placed, with the logo in, or with the
        // heading UI_A in.
        Start start;
        const char* text;
        bool logo;  // which of the two is in afterwards
        // The heading's text read back at the end. Bringing in the logo does not clear it: from
        // UI_A, an empty name shows the logo and the text still reads UI_A.
        const char* label;
    };
    const Case cases[] = {
        {"an empty name brings the logo", Start::Nothing, "", true, ""},
        {"a name brings the heading", Start::Nothing, "UI_A", false, "UI_A"},
        {"an empty name with the logo in keeps it", Start::Logo, "", true, ""},
        {"a name sends the logo away for the heading", Start::Logo, "UI_A", false, "UI_A"},
        {"an empty name sends the heading away for the logo", Start::HeadingA, "", true, "UI_A"},
        {"the same name keeps the heading", Start::HeadingA, "UI_A", false, "UI_A"},
        {"another name replaces the heading", Start::HeadingA, "UI_B", false, "UI_B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuManager* manager = PlaceManager();
        MenuHeading* heading = manager->logoElement.get();
        ASSERT_NE(heading, nullptr);
        // The loop steps no frame before its checks, so the heading's object is switched on by
        // hand.
        heading->sceneObject()->SetActive(true);
        if (c.start == Start::Logo) heading->ShowLogo(nullptr);
        if (c.start == Start::HeadingA) heading->SetHeadingText("UI_A", nullptr);
        int finished = 0;
        heading->SetHeadingText(c.text, [&finished] { ++finished; });
        // Checked straight after the call, with no frame between: the completion has to run within
        // SetHeadingText, even when the text keeps what is already in.
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(heading->logoBroughtIn(), c.logo);
        EXPECT_EQ(heading->headingBroughtIn(), !c.logo);
        EXPECT_EQ(heading->isLogoActive(), c.logo) << "never both";
        EXPECT_EQ(heading->isHeadingActive(), !c.logo);
        EXPECT_EQ(heading->headingText(), c.label);
        Engine::Object::Destroy(manager->sceneObject());
        Step();
    }
}

TEST_F(HeadingAndDialogTest, AMenuThatHidesLogoAndHeadingSendsThemAwayAndNothingToSendStillFinishes) {
    MenuManager* manager = OpenManager();
    MenuHeading* heading = manager->logoElement.get();
    manager->Show(manager->scoreMenu.get());
    // The heading must be in at this point, or finding it gone under the loading menu would prove
    // nothing.
    ASSERT_TRUE(heading->isHeadingActive());
    EXPECT_EQ(heading->headingText(), "UI_SCORES");
    manager->Show(manager->loadingMenu.get());
    EXPECT_FALSE(heading->isLogoOrHeadingActive()) << "the loading menu hides both";
    int finished = 0;
    heading->DismissAll([&finished] { ++finished; });
    EXPECT_EQ(finished, 1) << "nothing to dismiss: a hide waiting on it goes on";
}

TEST_F(HeadingAndDialogTest, AProgressDialogIsReplacedInPlaceByAnErrorAndBackReturnsUnderTheFirst) {
    MenuManager* manager = OpenManager();
    DialogController* dialog = manager->dialogController.get();
    ASSERT_NE(dialog, nullptr);
    Menu* dialogMenu = dialog->_dialogMenu.get();
    ASSERT_NE(dialogMenu, nullptr);

    dialog->ShowDialog("UI_WAITING", DialogController::DialogType::None);
    ASSERT_EQ(manager->currentMenu(), dialogMenu);
    EXPECT_EQ(dialogMenu->linkedFromMenu.get(), manager->pauseMenu.get());
    EXPECT_FALSE(dialog->_okButton->activeSelf());
    EXPECT_FALSE(dialog->_backButton->activeSelf());

    // Shown while the dialog's own menu is current, so only its contents change. The link back has
    // to stay on the pause menu; linked to itself, the dialog could not be left with Back. The
    // empty braces give neither button a reaction.
    dialog->ShowDialog("UI_ERROR", DialogController::DialogType::OkBack, {}, {}, "UI_RETRY");
    EXPECT_EQ(manager->currentMenu(), dialogMenu);
    EXPECT_TRUE(dialog->_okButton->activeInHierarchy());
    EXPECT_TRUE(dialog->_backButton->activeInHierarchy());
    EXPECT_EQ(MenuPieces::ReadLabel(dialog->_dialogText.get()), "UI_ERROR");
    EXPECT_EQ(MenuPieces::ReadLabel(dialog->_okText.get()), "UI_RETRY");
    EXPECT_EQ(dialogMenu->linkedFromMenu.get(), manager->pauseMenu.get()) << "not linked back to itself";

    dialog->BackPressed();
    EXPECT_EQ(manager->currentMenu(), manager->pauseMenu.get());
    EXPECT_FALSE(dialog->Shown());
    // Two dialogs but one change in and one out: the second ShowDialog adds no entry.
    EXPECT_EQ(changes, (std::vector<std::string>{"PauseMenu -> DialogMenu", "DialogMenu -> PauseMenu"}));
}

TEST_F(HeadingAndDialogTest, AReactionRunsOnceAndADialogOverNoMenuClosesTheMenus) {
    MenuManager* manager = OpenManager();
    DialogController* dialog = manager->dialogController.get();
    int reacted = 0;
    dialog->ShowDialog("UI_QUESTION", DialogController::DialogType::Ok, [&reacted] { ++reacted; });
    dialog->BackPressed();
    EXPECT_TRUE(dialog->Shown()) << "Back is off in an OK dialog";
    // The first press uses up the reaction and leaves closing to it. As this reaction closes
    // nothing, the dialog stays, and the next press finds no reaction left and goes back to the
    // pause menu.
    dialog->OkPressed();
    EXPECT_EQ(reacted, 1);
    EXPECT_TRUE(dialog->Shown()) << "the reaction left the dialog up";
    dialog->OkPressed();
    EXPECT_EQ(reacted, 1);
    EXPECT_EQ(manager->currentMenu(), manager->pauseMenu.get()) << "a second press closes it";

    // With the menus hidden first, the dialog has no menu to link back to, so its OK closes the
    // manager where it went back to the pause menu above.
    manager->Hide({Option::DoNotFadeOutBlur});
    dialog->ShowDialog("UI_NOTICE", DialogController::DialogType::Ok, {}, {}, "UI_DIALOG_OK", "UI_DIALOG_BACK",
                       DialogController::TextAlignment::Left, Option::DoNotFadeInBlur);
    ASSERT_TRUE(dialog->Shown());
    EXPECT_EQ(dialog->_dialogMenu->linkedFromMenu.get(), nullptr);
    dialog->OkPressed();
    EXPECT_FALSE(manager->isOpen());
}

}  // namespace
