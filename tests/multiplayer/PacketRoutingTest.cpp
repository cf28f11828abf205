// Routing received packets to views by id: the backend subscription, registration of view ids, and packets that
// reach no view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MultiplayerFixture.h"
#include "engine/core/Object.h"
#include "framework/DebugUtils.h"

using Testing::Calls;
using Testing::MultiplayerFixture;
using Testing::Packet;
using Testing::TestBackend;

namespace {

// Feeds hand-built call packets into the fixture's backend and checks which view, if any, runs
// them. The fixture supplies a connected backend and a view on the object Crate, registered under
// id 42. Ping builds a packet for any id, backend.Deliver hands it in as if received from a
// player, and the outcome is read from Calls(), which records what the probes ran, and from the
// engine log. A test that switches to a backend of its own has to detach it before that backend is
// destroyed.
class PacketRoutingTest : public MultiplayerFixture {
protected:
    // The method travels as its index cut to 16 bits, not as its name, so the lookup by IndexOf
    // must find OnRemotePing among the known calls.
    std::vector<std::uint8_t> Ping(int viewID) {
        return Packet::Call(viewID, static_cast<std::int16_t>(IndexOf("OnRemotePing"))).bytes();
    }
};

// A backend that is a component, as the room backend is.
class BackendComponent : public Engine::Behaviour, public TestBackend {};

TEST_F(PacketRoutingTest, SwitchingToTheSameBackendTwiceKeepsOneSubscription) {
    Multiplayer::SwitchBackend(&backend);
    Multiplayer::SwitchBackend(&backend);
    backend.Deliver(Ping(ViewID), other);

    // A second subscription would run the call twice for the one packet delivered, giving 2 here.
    EXPECT_EQ(Calls().size(), 1u);
    EXPECT_EQ(backend.PacketReceivedEvent.count(), 1);
}

TEST_F(PacketRoutingTest, TheOldBackendIsLeftAloneAndHeardNoMore) {
    TestBackend next;
    Multiplayer::SwitchBackend(&next);
    // The old backend still raises its event, but nobody listens to it any longer.
    backend.Deliver(Ping(ViewID), other);

    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(backend.PacketReceivedEvent.count(), 0);
    // Switching only unsubscribes: it does not disconnect the backend that is left.
    EXPECT_EQ(backend.state, Multiplayer::ConnectionState::Connected);
    EXPECT_EQ(Multiplayer::backend(), &next);
    Multiplayer::SwitchBackend(nullptr);  // before next goes
}

TEST_F(PacketRoutingTest, ADestroyedBackendComponentReadsAsNone) {
    // The front holds the component as a plain backend pointer, so the engine object's lifetime
    // has to be noticed through it.
    auto* component = Engine::SceneObject::Create("Backend")->AddComponent<BackendComponent>();
    Multiplayer::SwitchBackend(component);
    EXPECT_EQ(Multiplayer::backend(), component);

    Engine::Object::Destroy(component->sceneObject());
    // The destruction takes effect with the frame, so the front is asked only after it.
    Step();
    EXPECT_EQ(Multiplayer::backend(), nullptr);
    EXPECT_EQ(Multiplayer::connectionState(), Multiplayer::ConnectionState::Disconnected);
    EXPECT_FALSE(Multiplayer::isHost());
}

TEST_F(PacketRoutingTest, APacketForAnUnknownViewIsOneEngineLineWhileConnectedAndSilentOtherwise) {
    DebugUtils::enableLogging = false;  // the line goes to the engine's log in every build
    backend.Deliver(Ping(-2), other);
    EXPECT_TRUE(Calls().empty());
    ASSERT_EQ(log().entries().size(), 1u);
    EXPECT_EQ(log().entries()[0].level, Engine::LogLevel::Error);
    // The id is printed signed and then as an unsigned 32-bit number: 4294967296 - 2 = 4294967294.
    EXPECT_EQ(log().entries()[0].text,
              "0: Multiplayer view not found. ID = -2 = 4294967294; Packet type: RPC Payload size: 7");

    log().Clear();
    backend.state = Multiplayer::ConnectionState::Connecting;
    // Id 7 is as unknown as -2 was; the state alone silences the line.
    backend.Deliver(Ping(7), other);
    EXPECT_TRUE(log().entries().empty());
}

TEST_F(PacketRoutingTest, PacketsWithoutAViewIdOrASenderAreDroppedWithOneLine) {
    // Three bytes are too few for an id, even though the first, 0x2A, is 42 in decimal.
    backend.Deliver({0x2A, 0x00, 0x00}, other);
    EXPECT_EQ(Errors(), 1);
    EXPECT_TRUE(log().Contains("is too short for a view id"));

    log().Clear();
    // This packet is whole and names a registered view, so the null sender alone gets it dropped.
    backend.Deliver(Ping(ViewID), nullptr);
    EXPECT_EQ(Errors(), 1);
    EXPECT_TRUE(log().Contains("from an unknown sender dropped"));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(PacketRoutingTest, ChangingTheIdMovesTheRegistration) {
    view->viewID(43);
    EXPECT_TRUE(log().Contains("Changing View ID on Crate\t from 42 to 43"));
    // The old entry must go as the new one is made, or one view would answer to both ids.
    backend.Deliver(Ping(42), other);
    EXPECT_TRUE(Calls().empty());
    backend.Deliver(Ping(43), other);
    EXPECT_EQ(Calls().size(), 1u);
    EXPECT_EQ(MultiplayerView::Find(43), view);
}

TEST_F(PacketRoutingTest, TheFirstViewEnabledUnderAnIdKeepsItUntilItIsDisabled) {
    auto* copy = Engine::SceneObject::Create("Copy");
    // Kept inactive until the id is set, because a view registers when it becomes enabled.
    copy->SetActive(false);
    auto* second = copy->AddComponent<MultiplayerView>();
    copy->AddComponent<Testing::RpcProbe>();
    second->viewID(ViewID);
    copy->SetActive(true);
    EXPECT_EQ(MultiplayerView::Find(ViewID), view);

    view->enabled(false);
    // The id is free now, yet the second view does not inherit it although it is enabled all
    // along.
    EXPECT_EQ(MultiplayerView::Find(ViewID), nullptr);
    backend.Deliver(Ping(ViewID), other);
    EXPECT_TRUE(Calls().empty());

    // Registration is tried only on enabling, so the second view has to go off and on again to
    // take the free id.
    second->enabled(false);
    second->enabled(true);
    backend.Deliver(Ping(ViewID), other);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].object, "Copy");
}

TEST_F(PacketRoutingTest, AViewWithoutAnIdIsReachedByNone) {
    auto* object = Engine::SceneObject::Create("Unnumbered");
    object->AddComponent<MultiplayerView>();
    object->AddComponent<Testing::RpcProbe>();
    // The packet names the very value that an unnumbered view holds, and still finds nothing.
    backend.Deliver(Ping(MultiplayerView::unallocatedID), other);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(PacketRoutingTest, FindOfAnUnknownIdListsTheRegisteredViews) {
    EXPECT_EQ(MultiplayerView::Find(5), nullptr);
    EXPECT_TRUE(log().Contains("Contents of view dictionary:"));
    EXPECT_TRUE(log().Contains("42 : Crate"));
}

TEST_F(PacketRoutingTest, AnIdFromAPeerIsLookedUpWithOneShortLine) {
    log().Clear();
    // Unlike Find, this lookup writes no list of the registered views, so a peer sending wrong ids
    // costs one line each.
    EXPECT_EQ(MultiplayerView::FindReceived(5), nullptr);
    EXPECT_EQ(MultiplayerView::FindReceived(42)->sceneObject()->name(), "Crate");
    EXPECT_TRUE(log().Contains("No view registered under id 5"));
    EXPECT_FALSE(log().Contains("Contents of view dictionary:"));
    EXPECT_FALSE(log().Contains("42 : Crate"));
}

TEST_F(PacketRoutingTest, TheFrontAnswersFromTheBackendAndNeutrallyWithoutOne) {
    EXPECT_TRUE(Multiplayer::isConnected());
    EXPECT_FALSE(Multiplayer::isHost());
    EXPECT_EQ(Multiplayer::hostPlayer(), host);
    EXPECT_EQ(Multiplayer::GetPlayerFromIndex(2), other);
    EXPECT_EQ(Multiplayer::players().size(), 4u);
    EXPECT_EQ(Multiplayer::players().front(), local);
    EXPECT_FALSE(view->isMine());

    // Most answers turn empty, but ownership turns the other way: the view that was not ours a
    // moment ago now is, and player() still gives the local player.
    Multiplayer::SwitchBackend(nullptr);
    EXPECT_EQ(Multiplayer::connectionState(), Multiplayer::ConnectionState::Disconnected);
    EXPECT_EQ(Multiplayer::hostPlayer(), nullptr);
    EXPECT_EQ(Multiplayer::GetPlayerFromIndex(2), nullptr);
    EXPECT_TRUE(Multiplayer::players().empty());
    EXPECT_TRUE(view->isMine());
    EXPECT_EQ(Multiplayer::player(), local);
}

}  // namespace
