// The voting screen on the game's menu manager template beside the voting system, host and client: ticks under
// their options with the local one first, moved and dropped as votes change and players leave, votes and options
// that name no position ignored, the players' rows, the voting system's resets and retitling, and a result this peer
// cannot follow ending on an error dialog rather than a screen that waits for ever.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/gui/GuiText.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "menus/DialogController.h"
#include "menus/Menu.h"
#include "menus/MenuHeading.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "menus/MenuManagerPieces.h"
#include "menus/VotingMenuController.h"
#include "multiplayer/MultiplayerView.h"
#include "multiplayer/MultiplayerVotingSystem.h"
#include "player/PlayerColours.h"
#include "tests/game/SessionNetworkTest.h"

namespace {

using Option = MenuManager::MenuChangeOption;
constexpr int VotingViewID = 9;

class VotingScreenTest : public SessionNetworkTest {
protected:
    void SetUp() override {
        SessionNetworkTest::SetUp();
        session->gameMode = GameSession::GameMode::Multiplayer;
        session->connectivity = GameSession::Connectivity::Online;
        // The menus as the game makes them: one manager a local player, copied from the game's template.
        Engine::SceneObject* root = Engine::SceneFile::LoadTemplate("Menus/MenuManager");
        ASSERT_NE(root, nullptr);
        auto* factory = Engine::SceneObject::Create("Menus")->AddComponent<MenuManagerFactory>();
        SetField(*factory, "_menuManagerTemplate", Engine::Ref<MenuManager>(root->GetComponent<MenuManager>()));
        factory->RegenerateMenuManagers(1);
        manager = factory->GetMenuManager(0);
        ASSERT_NE(manager, nullptr);
        screen = manager->votingMenuController.get();
        ASSERT_NE(screen, nullptr) << "the template names its voting screen";
        Engine::SceneObject* object = Engine::SceneObject::Create("MultiplayerVotingSystem");
        votingView = object->AddComponent<MultiplayerView>();
        voting = object->AddComponent<MultiplayerVotingSystem>();
        votingView->observed = voting;
        votingView->viewID(VotingViewID);
        Step(2);
    }

    void ShowScreen() {
        manager->Show(manager->votingMenu.get(), {Option::DoNotFadeInBlur});
        for (int i = 0; i < 120 && (manager->isChanging() || manager->currentMenu() != manager->votingMenu.get()); ++i)
            Step();
        ASSERT_EQ(manager->currentMenu(), manager->votingMenu.get());
    }

    template <class... Args>
    void FromPeer(const PlayerPtr& sender, const std::string& method, Args... arguments) {
        backend.Deliver(CallPacket(*votingView, VotingViewID, method, arguments...), sender);
    }

    // A client's poll as the host replays it: these options, of a map poll or a mode poll.
    void ClientPoll(const std::vector<int>& options, bool mapPoll) {
        FromPeer(hostPeer, "OnRemoteBeginPoll");
        FromPeer(hostPeer, "OnRemoteClearVotingOptions");
        for (const int option : options) FromPeer(hostPeer, "OnRemoteAddVotingOption", std::int32_t{option});
        FromPeer(hostPeer, "OnRemoteVotingOptionsSet");
        FromPeer(hostPeer, "OnRemoteSetPollMode", mapPoll);
    }

    Engine::Transform* Anchor(int position) const {
        return screen->_tickTransformsOnMap[static_cast<std::size_t>(position)].get();
    }
    // Where a player's tick stands: its anchor's position and its place along the anchor, or (-1, 0).
    std::pair<int, float> TickPlace(int player) const {
        const Engine::SceneObject* tick = screen->TickOf(player);
        if (!tick) return {-1, 0};
        for (int position = 0; position < screen->numberOfMaps(); ++position)
            if (tick->transform()->parent() == Anchor(position))
                return {position, tick->transform()->localPosition().x};
        return {-1, 0};
    }
    std::string Dialog() const {
        const DialogController* dialog = manager->dialogController.get();
        return dialog && dialog->Shown() ? MenuPieces::ReadLabel(dialog->_dialogText.get()) : std::string();
    }

    MenuManager* manager = nullptr;
    VotingMenuController* screen = nullptr;
    MultiplayerView* votingView = nullptr;
    MultiplayerVotingSystem* voting = nullptr;
};

TEST_F(VotingScreenTest, TicksStandUnderTheirOptionLocalFirstWhateverTheOrderOfTheVotes) {
    for (const bool localFirst : {true, false}) {
        SCOPED_TRACE(localFirst ? "the local vote first" : "the other vote first");
        AsHost();
        ASSERT_NO_FATAL_FAILURE(ShowScreen());
        voting->BeginPoll();
        ASSERT_EQ(screen->votingOptions().size(), 3u) << "three modes to vote on";
        if (localFirst) screen->Map1Selected();
        FromPeer(joiner, "OnRemoteVote", joiner, std::int32_t{1});
        if (!localFirst) screen->Map1Selected();
        EXPECT_EQ(TickPlace(local->playerIndex), (std::pair<int, float>{1, 0.0f}));
        EXPECT_EQ(TickPlace(joiner->playerIndex), (std::pair<int, float>{1, 60.0f}));
        EXPECT_NE(screen->TickOf(local->playerIndex)->name().find("VoteTickLocal"), std::string::npos)
            << "the local player's tick is made from its own template";
        EXPECT_EQ(screen->TickOf(joiner->playerIndex)->name().find("VoteTickLocal"), std::string::npos);

        // A changed vote moves the same tick; a player who leaves loses it.
        const Engine::Ref<Engine::SceneObject> joinersTick(screen->TickOf(joiner->playerIndex));
        FromPeer(joiner, "OnRemoteVote", joiner, std::int32_t{0});
        EXPECT_EQ(screen->TickOf(joiner->playerIndex), joinersTick.get());
        EXPECT_EQ(TickPlace(joiner->playerIndex), (std::pair<int, float>{0, 0.0f}));
        EXPECT_EQ(TickPlace(local->playerIndex), (std::pair<int, float>{1, 0.0f}));
        backend.Remove(joiner);
        backend.OnPlayerLeftEvent.Invoke(joiner);
        Step();
        EXPECT_EQ(screen->TickOf(joiner->playerIndex), nullptr);
        EXPECT_EQ(joinersTick.get(), nullptr) << "the leaver's tick is destroyed";
        screen->FinishPoll();
        manager->Hide({Option::DoNotFadeOutBlur});
        for (int i = 0; i < 120 && (manager->isChanging() || manager->isOpen()); ++i) Step();
    }
}

TEST_F(VotingScreenTest, VotesAndOptionsThatNameNoPositionAreIgnored) {
    AsClient();
    ASSERT_NO_FATAL_FAILURE(ShowScreen());
    ClientPoll({0, 1}, true);  // a map poll of the two maps
    ASSERT_EQ(screen->votingOptions(), (std::vector<int>{0, 1}));
    EXPECT_FALSE(screen->_mapImages[2]->enabled()) << "a poll of two hides the third picture";
    EXPECT_FALSE(screen->_mapNames[2]->sceneObject()->activeSelf());
    EXPECT_TRUE(screen->_mapNames[1]->sceneObject()->activeSelf());

    // The host relays a vote for a third position the poll does not hold: the voting system keeps it, the screen
    // shows no tick for it.
    FromPeer(hostPeer, "OnRemoteVote", thirdPeer, std::int32_t{2});
    EXPECT_EQ(screen->TickOf(thirdPeer->playerIndex), nullptr);
    EXPECT_TRUE(log().Contains("vote of player 3 for position 2 ignored"));
    struct Case {
        int player;
        int position;
    };
    for (const Case c : {Case{3, -1}, Case{3, 3}, Case{3, 1000}, Case{-1, 0}, Case{32, 0}}) {
        SCOPED_TRACE(std::to_string(c.player) + " for " + std::to_string(c.position));
        screen->MapSelectedBy(c.player, c.position);
        EXPECT_EQ(screen->TickOf(c.player), nullptr);
    }
    FromPeer(hostPeer, "OnRemoteVote", thirdPeer, std::int32_t{1});
    EXPECT_EQ(TickPlace(thirdPeer->playerIndex), (std::pair<int, float>{1, 0.0f})) << "a valid vote still counts";
}

TEST_F(VotingScreenTest, TheVotingSystemClearsTheScreenAtEachPollAndRetitlesItForTheMap) {
    AsHost();
    ASSERT_NO_FATAL_FAILURE(ShowScreen());
    voting->BeginPoll();
    screen->Map0Selected();
    FromPeer(joiner, "OnRemoteVote", joiner, std::int32_t{2});
    ASSERT_NE(screen->TickOf(local->playerIndex), nullptr);
    voting->EndPoll();  // the mode poll ends into the map poll
    ASSERT_TRUE(voting->isMapPoll());
    Step(60);  // the heading's change runs its dismissal and bring-in
    EXPECT_TRUE(screen->shownVotes() && screen->shownVotes()->empty()) << "the map poll starts with no votes";
    EXPECT_EQ(screen->TickOf(local->playerIndex), nullptr);
    EXPECT_EQ(screen->TickOf(joiner->playerIndex), nullptr);
    EXPECT_EQ(manager->logoElement->headingText(), "UI_MULTIPLAYER_VOTE_MAP");
    EXPECT_EQ(screen->votingOptions().size(), 2u) << "the map poll's options: the two maps";
}

TEST_F(VotingScreenTest, PlayerRowsShowNamesWithoutMarkupColoursAndWhoIsStillConnecting) {
    AsHost();
    joiner->name = "RGBA(1,0,0,1)Jo[br]iner<PLAYER>";
    thirdPeer->state = MultiplayerPlayer::ConnectionState::Connecting;
    ASSERT_NO_FATAL_FAILURE(ShowScreen());
    Step();
    const auto row = [this](int index) { return screen->_playerNames[static_cast<std::size_t>(index)]->text(); };
    EXPECT_EQ(row(0), "Local");
    EXPECT_EQ(row(1), "");
    EXPECT_EQ(row(2), "Joiner");
    EXPECT_EQ(row(3), "Connecting..");
    EXPECT_FALSE(screen->playerAvatars[1]->sceneObject()->activeSelf()) << "no session player 1";
    Engine::Material* avatar = screen->playerAvatars[2]->material();
    ASSERT_NE(avatar, nullptr);
    const PlayerColours colours = session->GetMultiplayerColours(joiner);
    EXPECT_EQ(avatar->GetColor("_Color"), colours.primaryColour);
    EXPECT_EQ(avatar->GetColor("_IllumColor"), colours.illuminationColour);
    EXPECT_NE(screen->playerAvatars[2]->sharedMaterial(), screen->playerAvatars[0]->sharedMaterial())
        << "each avatar is coloured on its own";
    // A private room (this client is in no listed room) offers the invite button and no status line.
    EXPECT_TRUE(screen->_inviteButton->sceneObject()->activeSelf());
    EXPECT_FALSE(screen->_status->sceneObject()->activeSelf());
}

TEST_F(VotingScreenTest, AResultNamingNoKnownMapEndsOnAnErrorDialogAndLeavesTheSession) {
    AsClient();
    ASSERT_NO_FATAL_FAILURE(ShowScreen());
    ClientPoll({0, 1}, true);
    FromPeer(hostPeer, "OnRemotePollEnded", std::int32_t{7});
    Step(30);
    EXPECT_EQ(Dialog(), "UI_ERROR_UNKNOWN_MAP");
    EXPECT_EQ(backend.disconnects, 1) << "a peer that cannot follow the host leaves rather than wait alone";
    EXPECT_FALSE(screen->shownVotes().has_value()) << "the screen's poll is closed";
}

TEST_F(VotingScreenTest, AScreenStillShownFifteenSecondsAfterTheMapsResultGivesUp) {
    AsHost();
    // No game starter answers the result here, so the next match never begins loading.
    manager->gameStarter = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowScreen());
    voting->BeginPoll();
    voting->EndPoll();
    voting->EndPoll();  // the map's result
    ASSERT_FALSE(voting->pollIsOpen());
    StepSeconds(14.9f);
    EXPECT_EQ(Dialog(), "") << "the next match may still come";
    EXPECT_EQ(backend.disconnects, 0);
    StepSeconds(0.2f);
    Step(30);
    EXPECT_EQ(Dialog(), "UI_ERROR_UNKNOWN_MAP");
    EXPECT_EQ(backend.disconnects, 1);
}

}  // namespace
