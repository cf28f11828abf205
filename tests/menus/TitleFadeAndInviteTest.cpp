// The loaded title's colour fade and its invitation dialog: coming back to the main menu fades the model to player
// 1's default colours, arriving after one second and holding there; an invitation that comes in the title's first
// second is asked about only after it, and the dialog's Back declines it while OK follows it into its room.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/gui/GuiText.h"
#include "engine/network/InProcessRoomService.h"
#include "engine/network/RoomService.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "game/GameSession.h"
#include "menus/DialogController.h"
#include "menus/Menu.h"
#include "menus/MenuElement.h"
#include "menus/MenuManager.h"
#include "menus/MultiplayMenuController.h"
#include "menus/PauseMenuController.h"
#include "menus/TitleMenu.h"
#include "tests/game/CampaignRoadFixture.h"

namespace {

class TitleFadeAndInviteTest : public CampaignRoadTest {
protected:
    // Frames until the title's main menu is in and settled.
    void WaitForMainMenu() {
        for (int i = 0; i < 1200 && !(TitleMenu::hasInstance() && Manager(0) && Manager(0)->isOpen() &&
                                      Manager(0)->currentMenu() == Manager(0)->pauseMenu.get() && MenusSettled());
             ++i)
            Step();
        ASSERT_EQ(Manager(0)->currentMenu(), Manager(0)->pauseMenu.get()) << "the title's main menu never came in";
    }
    void Settle() {
        for (int i = 0; i < 600 && !MenusSettled(); ++i)
            Step();
    }
    static Engine::Material* ModelMaterial() {
        Engine::SceneObject* holder = TitleMenu::instance()->player1MaterialHolder.get();
        Engine::Renderer* renderer = holder ? holder->GetComponent<Engine::Renderer>() : nullptr;
        return renderer ? renderer->material() : nullptr;
    }
    static Engine::Color Primary() { return ModelMaterial()->GetColor("_Color"); }
    static float Distance(const Engine::Color& a, const Engine::Color& b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
    std::string Shown() const {
        const DialogController* dialog = Manager(0)->dialogController.get();
        return dialog && dialog->Shown() ? dialog->dialogText() : "none";
    }
    // What the dialog's message label shows on screen.
    std::string ShownText() const {
        const DialogController* dialog = Manager(0)->dialogController.get();
        const Engine::SceneObject* label = dialog ? dialog->_dialogText.get() : nullptr;
        const Engine::GuiText* text = label ? label->GetComponentInChildren<Engine::GuiText>(true) : nullptr;
        return text ? text->text() : "";
    }
    // The invitation's question, naming the friend who sent it.
    static constexpr const char* FriendAsks = "#!Friend has invited you to a multiplayer game.";
};

// The main menu's coming back (here from the multiplayer hub) starts the fade; the model was given other colours
// meanwhile, as the colour sliders would.
TEST_F(TitleFadeAndInviteTest, TheMainMenuFadesTheModelToTheDefaultColoursInOneSecondAndHoldsThem) {
    WaitForMainMenu();
    MenuManager* manager = Manager(0);
    PauseMenuController* pause = manager->pauseMenu->GetComponent<PauseMenuController>();
    ASSERT_NE(pause, nullptr);
    ASSERT_NE(ModelMaterial(), nullptr) << "the title's model carries a material";
    Step(2);
    pause->multiplayerButton->OnPressedIndirectly();
    Settle();
    ASSERT_NE(manager->currentMenu(), manager->pauseMenu.get());
    StepSeconds(0.5f);
    Step(90);  // the hub's own fade has ended

    const Engine::Color target = TitleMenu::GetPlayerColours(-1).primaryColour;
    PlayerColours red;
    red.primaryColour = Engine::Color{1, 0, 0, 1};
    red.secondaryColour = red.illuminationColour = red.primaryColour;
    TitleMenu::instance()->SetPlayerColour(-1, red);
    ASSERT_GT(Distance(Primary(), target), 0.3f) << "the default colour must differ from red for the test to tell";

    manager->Show(manager->pauseMenu.get());
    Step();
    const float start = Engine::Time::time();
    const float full = Distance(red.primaryColour, target);
    while (Engine::Time::time() - start < 0.5f)
        Step();
    const float halfway = Distance(Primary(), target);
    EXPECT_GT(halfway, 0.2f * full) << "half a second in, the colour is still on its way";
    EXPECT_LT(halfway, 0.8f * full);
    while (Engine::Time::time() - start < 1.05f)
        Step();
    EXPECT_LT(Distance(Primary(), target), 0.02f) << "after one second the colour has arrived";
    while (Engine::Time::time() - start < 2.0f)
        Step();
    EXPECT_LT(Distance(Primary(), target), 0.02f) << "and it holds after the fade's 1.4 s";
}

// The invitation comes with the title's first frames; the title asks about it only once a second has passed since
// the load. Back declines it; a second invitation's OK follows it into its room.
TEST_F(TitleFadeAndInviteTest, AnEarlyInvitationIsAskedAboutAfterTheFirstSecondAndBackDeclinesWhileOkJoins) {
    Engine::InProcessRoomService& service = Engine::RoomService::inProcess();
    Engine::ScriptedMember host(service, "Friend");
    host.client().ConnectUsingSettings();
    service.Pump();
    host.client().CreateRoom("PALS", {.maxPlayers = 4, .isVisible = false, .isOpen = true});
    service.Pump();
    ASSERT_TRUE(host.client().InRoom());
    ASSERT_LT(Engine::Time::timeSinceLevelLoad(), TitleMenu::InviteDelay) << "the invitation must come early";
    ASSERT_TRUE(host.client().SendInvitation(Engine::RoomService::client().nickname(), "PALS"));

    float askedAt = -1;
    for (int i = 0; i < 600 && askedAt < 0; ++i) {
        Step();
        if (Shown() == FriendAsks) askedAt = Engine::Time::timeSinceLevelLoad();
    }
    ASSERT_GE(askedAt, 0) << "the title never asked about the invitation";
    EXPECT_GT(askedAt, TitleMenu::InviteDelay);
    EXPECT_LT(askedAt, TitleMenu::InviteDelay + 0.5f);
    DialogController* dialog = Manager(0)->dialogController.get();
    EXPECT_EQ(dialog->dialogType(), DialogController::DialogType::OkBack);
    EXPECT_EQ(ShownText(), "Friend has invited you to a multiplayer game.") << "the dialog names who invited";

    dialog->BackPressed();
    StepSeconds(0.5f);
    Step(30);
    EXPECT_EQ(GameSession::instance()->inviteStatus(), GameSession::InviteStatus::None);
    EXPECT_FALSE(Engine::RoomService::client().InRoom()) << "a declined invitation joins nothing";
    EXPECT_NE(Shown(), FriendAsks);

    ASSERT_TRUE(host.client().SendInvitation(Engine::RoomService::client().nickname(), "PALS"));
    for (int i = 0; i < 120 && Shown() != FriendAsks; ++i)
        Step();
    ASSERT_EQ(Shown(), FriendAsks);
    dialog->OkPressed();
    bool connecting = false;
    for (int i = 0; i < 600 && !Engine::RoomService::client().InRoom(); ++i) {
        Step();
        connecting |= Shown() == "UI_MULTIPLAYER_CONNECTING";
    }
    EXPECT_TRUE(connecting) << "following the invitation shows the connecting dialog";
    ASSERT_TRUE(Engine::RoomService::client().InRoom());
    EXPECT_EQ(Engine::RoomService::client().currentRoom()->name, "PALS");
    EXPECT_EQ(GameSession::instance()->connectivity, GameSession::Connectivity::Online);
}

}  // namespace
