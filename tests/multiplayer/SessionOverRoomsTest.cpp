// A session over the room backend end to end: a scripted host writes a remote call with the game's own buffer code,
// the front routes it to the view with its sender, and the caller rule holds against a member that forges it.
#include <gtest/gtest.h>

#include "RoomFixture.h"
#include "RpcTestTypes.h"
#include "multiplayer/MultiplayerBuffer.h"
#include "multiplayer/MultiplayerView.h"

namespace Testing {
namespace {

class SessionOverRoomsTest : public RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        RegisterRpcTestTypes();
        Calls().clear();
        auto* crate = Engine::SceneObject::Create("Crate");
        view = crate->AddComponent<MultiplayerView>();
        view->observed = crate->AddComponent<RpcProbe>();
        view->viewID(42);
    }

    std::vector<std::uint8_t> HostOnlyCall(std::int32_t value) {
        int index = -1;
        const auto& methods = view->remoteMethods();
        for (std::size_t i = 0; i < methods.size(); ++i)
            if (methods[i].info->name == "OnRemoteHostOnly") index = static_cast<int>(i);
        MultiplayerBuffer buffer;
        std::int32_t id = 42;
        bool isRemoteCall = true;
        auto method = static_cast<std::int16_t>(index);
        buffer.Serialize(id);
        buffer.Serialize(isRemoteCall);
        buffer.Serialize(method);
        buffer.Serialize(value);
        return buffer.data();
    }

    MultiplayerView* view = nullptr;
};

TEST_F(SessionOverRoomsTest, AHostsCallReachesTheViewWithItsSenderAndAForgedOneIsDropped) {
    ScriptedMember& host = ConnectedToScriptedHost(1);
    ScriptedMember& mallory = Joined("Mallory", "ROOM");
    host.Send(Code(Msg::BroadcastPlayerAdded), Record(mallory.actorNumber(), "Mallory", 2, 3),
              EventReceivers::Actors({LocalActor()}));
    Step(1);
    const auto me = EventReceivers::Actors({LocalActor()});
    mallory.Send(Code(Msg::DataPacket), HostOnlyCall(5), me);
    host.Send(Code(Msg::DataPacket), HostOnlyCall(7), me);
    Step(1);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].call, "OnRemoteHostOnly(7)");
    EXPECT_EQ(Name(Calls()[0].sender), "Hoster#0");
}

TEST_F(SessionOverRoomsTest, TruncatedAndOversizedPacketsChangeNothing) {
    ScriptedMember& host = ConnectedToScriptedHost(1);
    const auto me = EventReceivers::Actors({LocalActor()});
    std::vector<std::uint8_t> call = HostOnlyCall(7);
    std::vector<std::uint8_t> truncated(call.begin(), call.begin() + 5);
    std::vector<std::uint8_t> huge(70000, 0xFF);
    host.Send(Code(Msg::DataPacket), truncated, me);
    host.Send(Code(Msg::DataPacket), huge, me);
    host.Send(Code(Msg::DataPacket), std::vector<std::uint8_t>{}, me);
    Step(1);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(backend->connectionState(), Multiplayer::ConnectionState::Connected);
}

}  // namespace
}  // namespace Testing
