// The fixture of the title's screens: the campaign road's title scene from its file, stepped until the title's main
// menu is in on player 1's manager, and a step that waits for every menu change to finish.
#pragma once

#include <gtest/gtest.h>

#include "menus/MenuManager.h"
#include "menus/TitleMenu.h"
#include "tests/game/CampaignRoadFixture.h"

class TitleScreensTest : public CampaignRoadTest {
protected:
    void SetUp() override {
        CampaignRoadTest::SetUp();
        WaitForTitle();
    }
    // Frames until the title's main menu is in on player 1's manager.
    void WaitForTitle() {
        for (int i = 0; i < 600 && !(TitleMenu::hasInstance() && Manager(0) && Manager(0)->isOpen() && MenusSettled());
             ++i)
            Step();
        ASSERT_TRUE(Manager(0) && Manager(0)->isOpen()) << "the title's main menu never came in";
    }
    // Frames until every manager's change has finished, failing after ten seconds of them.
    void Settle() {
        int frames = 0;
        do {
            Step();
        } while (!MenusSettled() && ++frames < 600);
        EXPECT_TRUE(MenusSettled()) << "a menu change never finished";
    }
};
