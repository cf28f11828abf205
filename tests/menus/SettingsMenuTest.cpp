// The settings and controls menus of the menu manager template, opened from the title's main menu: showing them
// writes nothing, each change is written to the player's settings record, the effect-volume sample plays at most
// once in 0.2 s of real time, and a second local player edits its own record without the first player's rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "audio/TovikSoundManager.h"
#include "engine/audio/AudioLog.h"
#include "engine/core/Time.h"
#include "framework/GlobalSaveData.h"
#include "framework/SaveGameManager.h"
#include "game/GameSession.h"
#include "menus/Menu.h"
#include "menus/MenuElement.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "menus/PauseMenuController.h"
#include "menus/SettingsMenuController.h"
#include "menus/TitleMenu.h"
#include "menus/TwoDimentionalSlider.h"
#include "tests/menus/TitleScreensFixture.h"

namespace {

class SettingsMenuTest : public TitleScreensTest {
protected:
    static SettingsMenuController* Settings(int index) {
        MenuManager* manager = Manager(index);
        return manager ? manager->GetComponentInChildren<SettingsMenuController>(true) : nullptr;
    }
    // Opens the settings menu by the main menu's settings item, as Cross on it does.
    static MenuElement* SettingsItem(int index) {
        for (MenuElement* item : Manager(index)->pauseMenu->SortedMenuElements())
            if (item->sceneObject()->name() == "Settings") return item;
        return nullptr;
    }
    static std::shared_ptr<GlobalSaveData> Record(int index) {
        return SaveGameManager::instance()->globalSaveData[static_cast<std::size_t>(index)];
    }
    static std::shared_ptr<GlobalSaveData> Stored() { return GlobalSaveData::Load(SaveGameManager::globalSaveSlot); }
    static int SamplesPlayed() {
        int played = 0;
        for (const auto& entry : Engine::AudioLog::entries()) played += entry.clip == "Found_Secret";
        return played;
    }
};

// The record's values go into the items before the listeners are attached: showing the menu stores nothing.
TEST_F(SettingsMenuTest, ShowingTheSettingsWritesNothingAndEachChangeIsStored) {
    Settle();
    SettingsMenuController* settings = Settings(0);
    ASSERT_NE(settings, nullptr);
    const std::shared_ptr<GlobalSaveData> before = Stored();
    const auto record = Record(0);
    record->lookSensitivity = 45;
    record->invertAim = true;
    record->brightness = 0.8f;
    record->quality = 3;
    SettingsItem(0)->OnPressedIndirectly();
    Settle();
    ASSERT_EQ(Manager(0)->currentMenu(), settings->_settingsMenu.get());
    EXPECT_EQ(settings->_lookSensitivity->intValue(), 45);
    EXPECT_TRUE(settings->_invertAim->booleanValue());
    EXPECT_EQ(settings->_brightness->intValue(), 80);
    EXPECT_EQ(settings->_qualityValue->intValue(), 3);
    const std::shared_ptr<GlobalSaveData> after = Stored();
    EXPECT_EQ(static_cast<bool>(after), static_cast<bool>(before));
    if (after) {
        EXPECT_NE(after->lookSensitivity, 45) << "showing stored the record";
    }

    // Brightness 140 on the item is 1.4 in the record, stored at once.
    settings->_brightness->intValue(140);
    ASSERT_TRUE(Stored());
    EXPECT_FLOAT_EQ(Record(0)->brightness, 1.4f);
    EXPECT_FLOAT_EQ(Stored()->brightness, 1.4f);
    settings->_autoAim->booleanValue(!record->autoAim);
    EXPECT_EQ(Stored()->autoAim, record->autoAim);

    // Hidden, the menu lets go of its items: a change made then is not written.
    settings->_settingsMenu->PerformBackAction();
    Settle();
    ASSERT_NE(Manager(0)->currentMenu(), settings->_settingsMenu.get());
    settings->_lookSensitivity->intValue(20);
    EXPECT_EQ(Record(0)->lookSensitivity, 45);
}

// Stepping the effect volume quickly: the level follows every step, the sample plays at most once in 0.2 s of
// real time.
TEST_F(SettingsMenuTest, TheVolumeSamplePlaysAtMostOncePerFifthOfASecond) {
    Settle();
    SettingsMenuController* settings = Settings(0);
    SettingsItem(0)->OnPressedIndirectly();
    Settle();
    MenuElement* sound = settings->_soundVolume.get();
    sound->intValue(2);
    StepSeconds(0.25f);  // the sample last played at the clock's start
    Engine::AudioLog::Clear();
    struct Step_ {
        float after;  // real seconds since the last step
        int played;   // samples played so far
    };
    const Step_ steps[] = {{0, 1}, {0.1f, 1}, {0.05f, 1}, {0.1f, 2}, {0.3f, 3}};
    int value = 2;
    for (const Step_& step : steps) {
        SCOPED_TRACE(value);
        if (step.after > 0) StepSeconds(step.after);
        sound->intValue(++value);
        EXPECT_FLOAT_EQ(TovikSoundManager::instance()->SoundLevel(), sound->percentageValue());
        EXPECT_EQ(SamplesPlayed(), step.played);
    }
}

// A second local player's settings menu holds no music, sound, quality or brightness rows, and its changes go into
// its own record.
TEST_F(SettingsMenuTest, ASecondPlayerEditsItsOwnRecordWithoutTheSharedRows) {
    Settle();
    GameSession::instance()->numLocalPlayers = 2;
    MenuManagerFactory::instance()->RegenerateMenuManagers(-1);
    Step(3);
    ASSERT_NE(Manager(1), nullptr);
    SettingsMenuController* second = Settings(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->playerIndex(), 1);
    Manager(1)->Show(second->_settingsMenu.get());
    Settle();
    for (const auto* row : {&second->_musicElement, &second->_soundElement, &second->_qualityElement,
                            &second->_brightnessElement, &second->_controllerConfigElement})
        EXPECT_FALSE((*row)->elementEnabled()) << (*row)->sceneObject()->name();
    EXPECT_TRUE(second->_layoutMenuElementBase->elementEnabled());
    const int first = Record(0)->lookSensitivity;
    second->_lookSensitivity->intValue(first == 50 ? 60 : 50);
    EXPECT_EQ(Record(1)->lookSensitivity, second->_lookSensitivity->intValue());
    EXPECT_EQ(Record(0)->lookSensitivity, first);
}

// The fixed move stick's toggle shows or hides its slider at once; restoring the default positions puts both
// sliders at the middle, which the record takes and stores when the menu is hidden.
TEST_F(SettingsMenuTest, TheControlsPlaceTheTouchButtonsAndRestoreTheirDefaults) {
    Settle();
    SettingsMenuController* settings = Settings(0);
    Record(0)->fireButtonOffset = {30, 20};
    Record(0)->moveStickOffset = {-40, 10};
    Record(0)->useStaticMoveStick = false;
    SettingsItem(0)->OnPressedIndirectly();
    Settle();
    for (MenuElement* item : settings->_settingsMenu->SortedMenuElements())
        if (item->sceneObject()->name() == "Controls") item->OnPressedIndirectly();
    Settle();
    ASSERT_EQ(Manager(0)->currentMenu(), settings->_controlsMenu.get());
    EXPECT_FALSE(settings->_moveButtonSlider->sceneObject()->activeSelf());
    settings->_useStaticMoveControlToggle->booleanValue(true);
    EXPECT_TRUE(settings->_moveButtonSlider->sceneObject()->activeSelf());
    EXPECT_TRUE(Stored()->useStaticMoveStick);

    settings->RestoreDefaultSliderPositions();
    EXPECT_EQ(Record(0)->fireButtonOffset, Engine::Vector2(0, 0));
    EXPECT_EQ(Record(0)->moveStickOffset, Engine::Vector2(0, 0));
    EXPECT_NE(Stored()->fireButtonOffset, Engine::Vector2(0, 0)) << "the offsets are stored as the menu goes";
    settings->_controlsMenu->PerformBackAction();
    Settle();
    EXPECT_EQ(Stored()->fireButtonOffset, Engine::Vector2(0, 0));
}

}  // namespace

// Split screen runs a quality level below the stored one, so the quality row, which shows and sets the stored
// level, is left out of the settings menu while two local players play; with one it is there for player 1.
TEST_F(SettingsMenuTest, TheQualityRowIsLeftOutInSplitScreenAndItsNeighboursCloseUp) {
    Settle();
    for (const int players : {1, 2}) {
        SCOPED_TRACE(std::to_string(players) + " local players");
        GameSession::instance()->numLocalPlayers = players;
        MenuManagerFactory::instance()->RegenerateMenuManagers(-1);
        Step(3);
        for (int index = 0; index < players; ++index) {
            SCOPED_TRACE("player " + std::to_string(index + 1));
            SettingsMenuController* settings = Settings(index);
            ASSERT_NE(settings, nullptr);
            Manager(index)->Show(settings->_settingsMenu.get());
            Settle();
            ASSERT_EQ(Manager(index)->currentMenu(), settings->_settingsMenu.get());
            std::vector<std::string> names;
            for (const MenuElement* item : settings->_settingsMenu->SortedMenuElements())
                names.push_back(item->sceneObject()->name());
            EXPECT_EQ(std::count(names.begin(), names.end(), "Quality"), players == 1 ? 1 : 0);
            EXPECT_EQ(settings->_qualityElement->sceneObject()->activeSelf(), players == 1);
            if (index == 0) {
                const MenuElement* below = settings->_autoAim->GetSelectableElementInDirection(MenuDirection::Down);
                ASSERT_NE(below, nullptr);
                EXPECT_EQ(below->sceneObject()->name(), players == 1 ? "Quality" : "Brightness");
            }
            Manager(index)->Hide();
            Settle();
        }
    }
}

// Leaving the settings menu takes its items away from the bottom up, one every 0.03 s of real time.
TEST_F(SettingsMenuTest, LeavingTheSettingsTakesTheItemsAwayFromTheBottomUp) {
    Settle();
    SettingsMenuController* settings = Settings(0);
    ASSERT_NE(settings, nullptr);
    SettingsItem(0)->OnPressedIndirectly();
    Settle();
    Menu* menu = settings->_settingsMenu.get();
    ASSERT_EQ(Manager(0)->currentMenu(), menu);
    const std::vector<MenuElementBase*> pieces = menu->orderedMenuElements();
    ASSERT_GE(pieces.size(), 3u);
    for (const MenuElementBase* piece : pieces) ASSERT_TRUE(piece->BroughtIn) << piece->sceneObject()->name();

    menu->PerformBackAction();
    const float start = Engine::Time::realtimeSinceStartup();
    std::vector<float> goneAt(pieces.size(), -1);
    for (int frame = 0; frame < 120; ++frame) {
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (goneAt[i] < 0 && !pieces[i]->BroughtIn) goneAt[i] = Engine::Time::realtimeSinceStartup() - start;
        Step();
    }
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        SCOPED_TRACE(pieces[i]->sceneObject()->name());
        ASSERT_GE(goneAt[i], 0) << "every item was taken away";
        EXPECT_GT(goneAt[i], goneAt[i + 1]) << "an item goes after the one below it";
    }
    EXPECT_GE(goneAt.front() - goneAt.back(), 0.03f * static_cast<float>(pieces.size() - 1) - 0.001f);
    Settle();
    EXPECT_EQ(Manager(0)->currentMenu(), Manager(0)->pauseMenu.get());
}
