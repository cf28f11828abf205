// A session over the room backend end to end: a scripted host writes a remote call with the game's own buffer code,
// the front routes it to the view with its sender, and the caller rule holds against a member that forges it.
#include <gtest/gtest.h>

#include "RoomFixture.h"
#include "RpcTestTypes.h"
#include "multiplayer/MultiplayerBuffer.h"
#include "multiplayer/MultiplayerSerializable.h"
#include "multiplayer/MultiplayerView.h"

namespace Testing {
namespace {

// Runs packets through the room service into real views, with scripted members standing in for the
// other peers. The fixture makes a crate whose view observes a probe, and a remote call that gets
// through shows up in the shared Calls() list, which SetUp empties. A derived fixture adds a
// second view that carries plain state. Its tests send or receive numbered frames, with and
// without delivery faults. A member's Send has no effect on the views until a later Step pumps the
// service.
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

    // A packet's start: the view id and the remote-call bit.
    static MultiplayerBuffer Started(std::int32_t id, bool isRemoteCall) {
        // Every packet built here starts this way, so later fields begin at bit 33 and are not
        // byte aligned. Serialize takes its argument by reference for both reading and writing,
        // which is why callers hand it locals and not constants.
        MultiplayerBuffer buffer;
        buffer.Serialize(id);
        buffer.Serialize(isRemoteCall);
        return buffer;
    }

    std::vector<std::uint8_t> HostOnlyCall(std::int32_t value) {
        // The wire names a method by its position in the view's own list, so the helper looks the
        // position up by name. If the name is missing, the index stays -1 and the packet names no
        // method.
        int index = -1;
        const auto& methods = view->remoteMethods();
        for (std::size_t i = 0; i < methods.size(); ++i)
            if (methods[i].info->name == "OnRemoteHostOnly") index = static_cast<int>(i);
        MultiplayerBuffer buffer = Started(42, true);
        // The width matters: the index travels as 16 bits, and serializing the int itself would
        // shift the argument behind it.
        auto method = static_cast<std::int16_t>(index);
        buffer.Serialize(method);
        buffer.Serialize(value);
        return buffer.data();
    }

    MultiplayerView* view = nullptr;
};

TEST_F(SessionOverRoomsTest, AHostsCallReachesTheViewWithItsSenderAndAForgedOneIsDropped) {
    ScriptedMember& host = ConnectedToScriptedHost(1);
    ScriptedMember& mallory = Joined("Mallory", "ROOM");
    // The host announces Mallory as a player first, so her forged call comes from a known
    // participant and is judged by the caller rule.
    host.Send(Code(Msg::BroadcastPlayerAdded), Record(mallory.actorNumber(), "Mallory", 2, 3),
              EventReceivers::Actors({LocalActor()}));
    Step(1);
    const auto me = EventReceivers::Actors({LocalActor()});
    // The forged call goes first and carries 5 where the host's carries 7, so the one recorded
    // call tells whose packet ran.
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
    // The whole call takes 32 + 1 + 16 + 32 = 81 bits, or 11 bytes. Five bytes hold the 33 bits of
    // the start and 7 of the method index, so the cut falls inside the index.
    std::vector<std::uint8_t> truncated(call.begin(), call.begin() + 5);
    std::vector<std::uint8_t> huge(70000, 0xFF);
    host.Send(Code(Msg::DataPacket), truncated, me);
    host.Send(Code(Msg::DataPacket), huge, me);
    host.Send(Code(Msg::DataPacket), std::vector<std::uint8_t>{}, me);
    Step(1);
    EXPECT_TRUE(Calls().empty());
    // Bad packets from the host must not cost the session either, so the connection is checked as
    // well as the calls.
    EXPECT_EQ(backend->connectionState(), Multiplayer::ConnectionState::Connected);
}

TEST_F(SessionOverRoomsTest, AStreamOfPacketsForUnknownViewsLogsOnceASecond) {
    ScriptedMember& host = ConnectedToScriptedHost(1);
    const MultiplayerBuffer buffer = Started(5000, false);
    // Errors logged while connecting would spoil the exact counts below.
    log().Clear();
    for (int i = 0; i < 40; ++i)
        host.Send(Code(Msg::DataPacket), buffer.data(), EventReceivers::Actors({LocalActor()}));
    Step(1);
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 1);
    // This passes the one-second limit, so the next packet logs again. The log is not cleared in
    // between, so the total becomes 2.
    StepSeconds(1.2f);
    host.Send(Code(Msg::DataPacket), buffer.data(), EventReceivers::Actors({LocalActor()}));
    Step(1);
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 2);
}

// A state carrier that keeps each value it applies, in order, so a test can check the whole
// history and not just the last value.
class Body : public Engine::Behaviour, public MultiplayerSerializable {
public:
    std::int32_t value = 0;
    std::vector<std::int32_t> applied;
    void OnSerializeMultiplayerView(MultiplayerBuffer& buffer) override {
        // Reading goes into a local, so a packet that runs out leaves value and applied as they
        // were. When writing, the local simply carries the current value out.
        std::int32_t v = value;
        buffer.Serialize(v);
        if (buffer.isWriting() || buffer.readFailed()) return;
        value = v;
        applied.push_back(v);
    }
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<Body, Engine::Behaviour>("SyncBody");
        return info;
    }
};

class SyncOverRoomsTest : public SessionOverRoomsTest {
protected:
    // The base SetUp must run first, since it brings up the room fixture. Body is registered
    // before a component of that type is added.
    void SetUp() override {
        SessionOverRoomsTest::SetUp();
        Engine::RegisterType<Body>();
        auto* object = Engine::SceneObject::Create("Body");
        bodyView = object->AddComponent<MultiplayerView>();
        body = object->AddComponent<Body>();
        bodyView->observed = body;
        bodyView->viewID(90);
    }
    // The frame number sits between the start and the value, as Unreliable mode expects; the other
    // modes have no such byte.
    static std::vector<std::uint8_t> Frame(std::uint8_t frame, std::int32_t value) {
        MultiplayerBuffer buffer = Started(90, false);
        buffer.Serialize(frame);
        buffer.Serialize(value);
        return buffer.data();
    }
    MultiplayerView* bodyView = nullptr;
    Body* body = nullptr;
};

struct FaultCase {
    const char* name;
    Engine::InProcessRoomService::UnreliableFaults faults;
};

class SyncUnderFaultsTest : public SyncOverRoomsTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SyncUnderFaultsTest, TheCopyOnlyEverMovesForward) {
    ScriptedMember& host = ConnectedToScriptedHost(1);
    bodyView->stateSynchronization = ViewSyncMode::Unreliable;
    // State is accepted from the view's owner alone, so without this the host's frames would all
    // be refused.
    bodyView->owner(backend->hostPlayer());
    service().unreliable = GetParam().faults;
    // A fixed seed makes the same packets drop or repeat on each run.
    service().faultSeed(7);
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 5; ++i) {
            // Numbers run from 0 to 19 over four rounds (round 2, i 3 gives 13) and serve as both
            // frame and value. Rising values therefore prove rising frames, and 19 is far from the
            // 8-bit wrap.
            const int n = round * 5 + i;
            host.Send(Code(Msg::DataPacket), Frame(static_cast<std::uint8_t>(n), n),
                      EventReceivers::Actors({LocalActor()}), false);
        }
        Step(1);
    }
    // Without this check a run in which nothing arrived would pass the loop below with no
    // comparison made.
    ASSERT_FALSE(body->applied.empty());
    for (std::size_t i = 1; i < body->applied.size(); ++i) EXPECT_GT(body->applied[i], body->applied[i - 1]);
    EXPECT_LE(body->applied.back(), 19);
}

// The empty faults are the baseline. The name becomes part of the test's name, so it must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Faults, SyncUnderFaultsTest,
                         ::testing::Values(FaultCase{"Clean", {}}, FaultCase{"Dropped", {.dropRate = 0.5f}},
                                           FaultCase{"Duplicated", {.duplicateRate = 1}},
                                           FaultCase{"Reordered", {.reorder = true}},
                                           FaultCase{"Everything", {.dropRate = 0.3f, .duplicateRate = 0.5f,
                                                                    .reorder = true, .delayPumps = 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SyncOverRoomsTest, ReliableOnChangeReachesTheOthersOncePerChange) {
    Host();
    ScriptedMember& ann = Joined("Ann", "ROOM");
    Step(1);
    ann.Send(Code(Msg::RequestJoin), std::int32_t{1}, EventReceivers::MasterClient());
    Step(1);
    bodyView->owner(local);
    bodyView->stateSynchronization = ViewSyncMode::ReliableOnChange;
    // Twenty frames span several send turns, yet the unchanged value goes out once. The change to
    // 4 then adds the second packet.
    Step(20);
    body->value = 4;
    Step(20);
    const auto packets = ann.EventsOf(Code(Msg::DataPacket));
    ASSERT_EQ(packets.size(), 2u);
    MultiplayerBuffer reader(std::get<std::vector<std::uint8_t>>(packets[1].content));
    std::int32_t id = 0, value = 0;
    bool isRemoteCall = true;
    reader.Serialize(id);
    reader.Serialize(isRemoteCall);
    // The value follows the start directly, because this mode writes no frame number.
    reader.Serialize(value);
    EXPECT_EQ(id, 90);
    EXPECT_EQ(value, 4);
}

}  // namespace
}  // namespace Testing
