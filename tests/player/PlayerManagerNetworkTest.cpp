// The registry's remote calls over the backend double: their wire places, a forged spawn notice, and the
// game-state request logged under the caller's real name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/testing/EngineTest.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerView.h"
#include "player/PlayerInfo.h"
#include "player/PlayerManager.h"
#include "tests/multiplayer/MultiplayerFixture.h"

namespace {

using PlayerPtr = std::shared_ptr<MultiplayerPlayer>;

// Feeds hand-built packets to a PlayerManager and checks what its remote calls do to the player
// record and the log. The fixture connects the peers first, then puts the manager on one scene
// object with a host-owned view. Each packet is addressed by that view's ID and a method index,
// and is delivered with a chosen sender, so the player named in the payload can differ from the
// peer that sent it.
class PlayerManagerNetworkTest : public Engine::Testing::EngineTest, protected Testing::ConnectedPeers {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Connect();
        Engine::SceneObject* common = Engine::SceneObject::Create("LevelCommon");
        view = common->AddComponent<MultiplayerView>();
        view->viewID(ViewID);
        view->owner(host);
        manager = common->AddComponent<PlayerManager>();
        // The spawn notice names this view, so a record left empty cannot be put down to an ID
        // that matches nothing.
        Engine::SceneObject* target = Engine::SceneObject::Create("Other view");
        target->AddComponent<MultiplayerView>()->viewID(TargetViewID);
        Step(1);
    }

    void TearDown() override {
        Disconnect();
        EngineTest::TearDown();
    }

    // A call carries the method's position in the view's list, not its name; an unlisted name
    // gives -1.
    std::int16_t Index(const std::string& name) const {
        const auto& methods = view->remoteMethods();
        for (std::size_t i = 0; i < methods.size(); ++i)
            if (methods[i].info->name == name) return static_cast<std::int16_t>(i);
        return -1;
    }

    static constexpr int ViewID = 2;
    static constexpr int TargetViewID = 30;
    MultiplayerView* view = nullptr;
    PlayerManager* manager = nullptr;
};

// Since calls travel by index, inserting or reordering a remote would change what an index means
// to a peer.
TEST_F(PlayerManagerNetworkTest, TheRemoteCallsKeepTheirWireOrder) {
    std::vector<std::string> names;
    for (const Engine::RemoteInfo* remote : PlayerManager::Type().AllRemotes()) names.push_back(remote->name);
    EXPECT_EQ(names, (std::vector<std::string>{"OnPlayerSpawned", "OnReceiveGameStateRequest"}));
}

// Neither the host nor a forger re-points the local record at another view; the forger's call is refused first.
TEST_F(PlayerManagerNetworkTest, ASpawnNoticeChangesNoRecord) {
    const std::shared_ptr<PlayerInfo> record = manager->GetLocalPlayerInfo(0);
    ASSERT_NE(record, nullptr);
    for (const PlayerPtr& sender : {other, host}) {
        // Clearing per sender keeps the forger's lines out of the host's count.
        log().Clear();
        Testing::Packet call = Testing::Packet::Call(ViewID, Index("OnPlayerSpawned"));
        call.Int32(local->playerIndex).Int32(TargetViewID);
        backend.Deliver(call.bytes(), sender);
        EXPECT_EQ(record->playerObject, nullptr) << sender->playerIndex;
        // One warning passes for other (true == true) but fails for host (true == false).
        EXPECT_EQ(log().Count(Engine::LogLevel::Error) + log().Count(Engine::LogLevel::Warning) > 0, sender == other)
            << "only the forged call is refused, with a line";
    }
}

TEST_F(PlayerManagerNetworkTest, AGameStateRequestIsLoggedUnderTheCallersName) {
    // The names differ so that the logged one shows whether it came from the sender or from the
    // index in the payload.
    other->name = "Caller";
    local->name = "Named in the call";
    Testing::Packet call = Testing::Packet::Call(ViewID, Index("OnReceiveGameStateRequest"));
    call.Int32(local->playerIndex);
    backend.Deliver(call.bytes(), other);
    EXPECT_TRUE(log().Contains("Received game state request from Caller and replying with none"));
}

}  // namespace
