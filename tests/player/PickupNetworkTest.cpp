// Pickups between peers, over the backend double: requests that name a player view the sender does not own,
// confirmations from anyone but the pickup's owner, amounts above the configured reward, and the requester's path.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "PickupFixture.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerView.h"
#include "tests/multiplayer/MultiplayerFixture.h"

using Testing::Packet;
using Testing::PlayerPtr;

namespace {

// Puts this peer on either side of a pickup's request and confirmation. Calls are packed by hand
// and delivered through the backend double as if a chosen peer had sent them, and the answers are
// read from the list of packets this peer sent. Three players have views owned by the other
// participant, the host and this peer, so a test can pair a sender with a player that is not its
// own. The owner passed to SharedPickup decides the role: with the local player this peer answers
// requests, with the host it asks and waits.
class PickupNetworkTest : public Testing::PickupFixture, protected Testing::ConnectedPeers {
protected:
    static constexpr int PickupView = 60;
    static constexpr int OthersPlayerView = 70;
    static constexpr int HostsPlayerView = 71;
    static constexpr int LocalPlayerView = 72;

    void SetUp() override {
        // Comes first because it registers the player types that the three players below are built
        // from.
        PickupFixture::SetUp();
        Connect();
        GameSession* session = MakeSession(GameSession::GameMode::Multiplayer, GameSession::Difficulty::Medium);
        session->connectivity = GameSession::Connectivity::Online;
        othersPlayer = NetworkedPlayer("Others", OthersPlayerView, other);
        hostsPlayer = NetworkedPlayer("Hosts", HostsPlayerView, host);
        localPlayer = NetworkedPlayer("Local", LocalPlayerView, local);
    }

    void TearDown() override {
        Disconnect();
        PickupFixture::TearDown();
    }

    Player* NetworkedPlayer(const std::string& name, int viewID, const PlayerPtr& owner) {
        Player* player = MakePlayer(name);
        auto* view = player->sceneObject()->AddComponent<MultiplayerView>();
        // The id and the owner are set before the message goes out, so a component that receives
        // it finds the view complete.
        view->viewID(viewID);
        view->owner(owner);
        player->sceneObject()->SendMessage("OnMultiplayerInstantiate", owner);
        return player;
    }

    Pickup* SharedPickup(const PlayerPtr& owner) {
        Pickup* pickup = MakePickup(Pickup::RewardType::Ammo, Slot(localPlayer, 1), true);
        auto* view = pickup->sceneObject()->GetComponent<MultiplayerView>();
        view->viewID(PickupView);
        view->owner(owner);
        Step(1);
        // Drops whatever was sent up to now, so a test that expects one packet counts only what
        // its own calls caused.
        backend.sent.clear();
        return pickup;
    }

    // The position in the type's list of remotes is the number that travels in the packet. An
    // unlisted name gives -1.
    static std::int16_t Index(const std::string& name) {
        const auto remotes = Pickup::Type().AllRemotes();
        for (std::size_t i = 0; i < remotes.size(); ++i)
            if (remotes[i]->name == name) return static_cast<std::int16_t>(i);
        return -1;
    }

    void Request(int playerView, const PlayerPtr& from) {
        // The player view is only a claim inside the packet, while the sender is handed over
        // separately, which lets a test make the two disagree.
        backend.Deliver(Packet::Call(PickupView, Index("OnPickupRequested")).Int32(playerView).bytes(), from);
    }
    void Confirm(int playerView, int ammo, const PlayerPtr& from) {
        backend.Deliver(Packet::Call(PickupView, Index("OnRemoteWasPickedUp")).Int32(playerView).Int32(ammo).bytes(),
                        from);
    }

    Player* othersPlayer = nullptr;
    Player* hostsPlayer = nullptr;
    Player* localPlayer = nullptr;
};

// The indices are part of the message format: a peer that declared the two remotes the other way
// round would take a request for a confirmation.
TEST_F(PickupNetworkTest, RemoteCallsTravelInDeclarationOrder) {
    EXPECT_EQ(Index("OnPickupRequested"), 0);
    EXPECT_EQ(Index("OnRemoteWasPickedUp"), 1);
}

TEST_F(PickupNetworkTest, OwnerRefusesARequestForAPlayerTheSenderDoesNotOwn) {
    Pickup* pickup = SharedPickup(local);
    Request(OthersPlayerView, host);  // the host claims the other participant's player
    EXPECT_TRUE(pickup->canPickup());
    EXPECT_TRUE(backend.sent.empty());
    Request(999, other);  // no such view
    EXPECT_TRUE(pickup->canPickup());
    EXPECT_TRUE(backend.sent.empty());

    // The same player view as in the first request, now sent by its owner, so the refusal above
    // can only be due to the sender.
    Request(OthersPlayerView, other);
    EXPECT_FALSE(pickup->canPickup()) << "consumed here for the other participant's copy";
    EXPECT_EQ(backend.sent.size(), 1u) << "the confirmation goes out to every peer";
    backend.sent.clear();
    Request(OthersPlayerView, other);
    EXPECT_TRUE(backend.sent.empty()) << "a request for a taken pickup is ignored";
}

TEST_F(PickupNetworkTest, ConfirmationIsAcceptedOnlyFromTheOwnerAndNeverRaisesTheReward) {
    Pickup* pickup = SharedPickup(host);
    Confirm(LocalPlayerView, 20, other);  // forged: the other participant does not own the pickup
    EXPECT_TRUE(pickup->canPickup());
    EXPECT_EQ(localPlayer->inventory->GetAmmoCount(Slot(localPlayer, 1)), 0);

    // Far above the configured 20. Both the pickup's reward and the ammunition that arrives must
    // come out at 20.
    Confirm(LocalPlayerView, 1000000, host);
    EXPECT_FALSE(pickup->canPickup());
    EXPECT_EQ(pickup->rewardedAmmo(), 20);
    EXPECT_EQ(localPlayer->inventory->GetAmmoCount(Slot(localPlayer, 1)), 20) << "clamped to the configured reward";
}

TEST_F(PickupNetworkTest, ConfirmedAmountsMayLowerTheRewardButNotBelowNothing) {
    struct Case {
        int sent;
        int given;
    };
    for (const Case& c : {Case{5, 5}, Case{-30, 0}, Case{20, 20}}) {
        SCOPED_TRACE(c.sent);
        Pickup* pickup = SharedPickup(host);
        // One player serves the three cases, so without the reset the 5 from the first case would
        // still be there when the second expects 0.
        localPlayer->inventory->SetAmmoCount(Slot(localPlayer, 1), 0);
        Confirm(LocalPlayerView, c.sent, host);
        EXPECT_EQ(localPlayer->inventory->GetAmmoCount(Slot(localPlayer, 1)), c.given);
        // Removed at once because the next pass creates another pickup with the same view id.
        Engine::Object::DestroyImmediate(pickup->sceneObject());
    }
}

TEST_F(PickupNetworkTest, RequesterAsksTheOwnerAndWaitsForItsAnswer) {
    Pickup* pickup = SharedPickup(host);
    pickup->OnPlayerEntered(*localPlayer);
    EXPECT_TRUE(pickup->canPickup()) << "not taken until the owner confirms";
    EXPECT_EQ(localPlayer->inventory->GetAmmoCount(Slot(localPlayer, 1)), 0);
    ASSERT_EQ(backend.sent.size(), 1u);
    // The request is addressed to the host alone, as the pickup's owner, and not to the whole
    // room.
    EXPECT_EQ(backend.sent[0].mask, MultiplayerView::CreateTargetPlayersMask({host}));
}

TEST_F(PickupNetworkTest, OwnerTakesItLocallyAndTellsTheOthers) {
    Pickup* pickup = SharedPickup(local);
    pickup->OnPlayerEntered(*localPlayer);
    EXPECT_FALSE(pickup->canPickup());
    EXPECT_EQ(localPlayer->inventory->GetAmmoCount(Slot(localPlayer, 1)), 20);
    EXPECT_EQ(backend.sent.size(), 1u);
    EXPECT_FALSE(pickup->CanReward(*othersPlayer)) << "a network copy never takes a reward itself";
}

}  // namespace
