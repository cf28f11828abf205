// A view's state sync: the send rate, each mode's packets, the frame window of Unreliable mode, reliable packets only
// on change, and state accepted only from the view's owner and only whole.
#include <gtest/gtest.h>

#include "MultiplayerFixture.h"
#include "multiplayer/MultiplayerSerializable.h"

namespace Testing {
namespace {

// Drives one view's state sync over the backend double, with no room service involved. The probe
// writes a number and a position and counts each whole record it applies. For the sending side a
// test makes the local player the owner, steps the clock and inspects backend.sent. For the
// receiving side it makes another player the owner and delivers bytes built by State, which takes
// effect within the call. Mode and owner are set in each test before any stepping or delivery.
class SyncProbe : public Engine::Behaviour, public MultiplayerSerializable {
public:
    std::int32_t value = 0;
    Engine::Vector3 position{};
    int applied = 0;

    void OnSerializeMultiplayerView(MultiplayerBuffer& buffer) override {
        // Both fields are read into locals and stored together, so a record that ends inside the
        // position does not leave a new value beside an old position.
        std::int32_t v = value;
        Engine::Vector3 p = position;
        buffer.Serialize(v);
        buffer.Serialize(p);
        if (buffer.isWriting() || buffer.readFailed()) return;
        value = v;
        position = p;
        ++applied;
    }

    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<SyncProbe, Engine::Behaviour>("SyncProbe");
        return info;
    }
};

class StateSyncTest : public MultiplayerFixture {
protected:
    static constexpr int BodyID = 77;

    void SetUp() override {
        MultiplayerFixture::SetUp();
        Engine::RegisterType<SyncProbe>();
        auto* body = Engine::SceneObject::Create("Body");
        bodyView = body->AddComponent<MultiplayerView>();
        sync = body->AddComponent<SyncProbe>();
        bodyView->observed = sync;
        bodyView->viewID(BodyID);
        Step(1);
        // The first step may send something of its own. Clearing here lets the tests count packets
        // from zero and match a packet's place in the list with its frame number.
        backend.sent.clear();
    }

    // A sync packet as the owner would write it.
    static std::vector<std::uint8_t> State(std::int32_t value, int frame = -1) {
        // Built with the Packet helper and not the view's own writer, so the layout is checked
        // independently. A negative frame leaves the 8-bit number out, which suits
        // UnreliableNoFrame; the position is always 1, 2, 3.
        Packet p;
        p.Int32(BodyID).Bit(false);
        if (frame >= 0) p.Bits(static_cast<std::uint32_t>(frame), 8);
        p.Int32(value).Float(1).Float(2).Float(3);
        return p.bytes();
    }

    MultiplayerView* bodyView = nullptr;
    SyncProbe* sync = nullptr;
};

// Frame numbers in order of arrival, and those of them the view should apply.
struct WindowCase {
    std::vector<int> frames;
    std::vector<int> accepted;
};

class FrameWindowTest : public StateSyncTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(FrameWindowTest, LateFramesAreDropped) {
    bodyView->stateSynchronization = ViewSyncMode::Unreliable;
    bodyView->owner(host);
    std::vector<int> accepted;
    for (int frame : GetParam().frames) {
        // A refused frame leaves no mark on the probe, so the counter is compared around each
        // delivery. The value equals the frame number and so names the frame that was applied.
        const int before = sync->applied;
        backend.Deliver(State(frame, frame), host);
        if (sync->applied > before) accepted.push_back(sync->value);
    }
    EXPECT_EQ(accepted, GetParam().accepted);
}

// The cases fit one rule: a frame is dropped when it lies 0 to 127 below the last accepted one. So
// 10 after 10 and 9 after 10 are dropped, and 1 after 128 is 127 below and dropped, while 1 after
// 129 is 128 below and accepted. 5 after 250 is 245 below and counts as the number having wrapped.
// 250 after 5 is simply higher and passes.
INSTANTIATE_TEST_SUITE_P(Frames, FrameWindowTest,
                         ::testing::Values(WindowCase{{10, 10, 9, 11}, {10, 11}}, WindowCase{{250, 5}, {250, 5}},
                                           WindowCase{{5, 250}, {5, 250}}, WindowCase{{0, 128, 1}, {0, 128}}, WindowCase{{129, 1}, {129, 1}},
                                           WindowCase{{3, 2, 1, 0, 4}, {3, 4}}));

TEST_F(StateSyncTest, UnreliableSendsNumberedFramesAtTwentyASecond) {
    bodyView->stateSynchronization = ViewSyncMode::Unreliable;
    bodyView->owner(local);
    // Gets past the first send, so the second measured below starts in a steady rhythm.
    StepSeconds(0.1f);
    const std::size_t before = backend.sent.size();
    Step(60);
    const std::size_t inASecond = backend.sent.size() - before;
    EXPECT_GE(inASecond, 19u) << "every third frame of a 60 Hz clock";
    EXPECT_LE(inASecond, 21u);
    // Includes the packets sent before the measured second. Numbering starts at 0, and about 22
    // packets stay well below the wrap at 256, so the index can be compared directly.
    for (std::size_t i = 0; i < backend.sent.size(); ++i) {
        const auto& sent = backend.sent[i];
        EXPECT_FALSE(sent.reliable);
        EXPECT_EQ(sent.mask, MultiplayerView::GetOtherPlayersMask());
        MultiplayerBuffer reader(sent.bytes);
        std::int32_t id = 0;
        bool isRemoteCall = true;
        std::uint8_t frame = 0;
        reader.Serialize(id);
        reader.Serialize(isRemoteCall);
        reader.Serialize(frame);
        EXPECT_EQ(id, BodyID);
        EXPECT_FALSE(isRemoteCall);
        EXPECT_EQ(frame, i);
    }
}

// A view made without the network (a plain copy of a template) has no id and no copy elsewhere: it sends nothing.
TEST_F(StateSyncTest, AViewWithoutAnIdSendsNoState) {
    auto* loose = Engine::SceneObject::Create("Loose");
    auto* looseView = loose->AddComponent<MultiplayerView>();
    looseView->observed = loose->AddComponent<SyncProbe>();
    looseView->stateSynchronization = ViewSyncMode::Unreliable;
    looseView->owner(local);
    // The view with an id sends in the same run, so silence from the loose one cannot come from a
    // clock or backend that sends nothing at all.
    bodyView->stateSynchronization = ViewSyncMode::Unreliable;
    bodyView->owner(local);
    Step(60);
    ASSERT_FALSE(backend.sent.empty()) << "the view with an id still sends";
    for (const auto& sent : backend.sent) {
        MultiplayerBuffer reader(sent.bytes);
        std::int32_t id = 0;
        reader.Serialize(id);
        EXPECT_EQ(id, BodyID);
    }
}

// The running clock's float loses the size of a frame in a long match; the rate must not.
TEST_F(StateSyncTest, TheRateHoldsAfterTwoHoursOfPlay) {
    bodyView->stateSynchronization = ViewSyncMode::Unreliable;
    bodyView->owner(local);
    // 432,000 frames at 60 Hz are 7,200 seconds. Near that value neighbouring floats lie about
    // 0.0005 apart, against a frame of 0.0167, so differences taken from a float clock drift.
    Step(2 * 60 * 60 * 60);
    const std::size_t before = backend.sent.size();
    Step(60);
    const std::size_t inASecond = backend.sent.size() - before;
    EXPECT_GE(inASecond, 19u);
    EXPECT_LE(inASecond, 21u);
}

TEST_F(StateSyncTest, ReliableOnChangeSendsOnlyWhatChanged) {
    bodyView->stateSynchronization = ViewSyncMode::ReliableOnChange;
    bodyView->owner(local);
    // Half a second holds about ten send turns, but the state stays the same after the first one.
    Step(30);
    ASSERT_EQ(backend.sent.size(), 1u);
    EXPECT_TRUE(backend.sent[0].reliable);
    sync->value = 5;
    Step(30);
    ASSERT_EQ(backend.sent.size(), 2u);
    bodyView->SetScope(other, false);  // the same bytes to other players count as new
    Step(30);
    EXPECT_EQ(backend.sent.size(), 3u);
}

// Two separate reasons for silence, checked by one expectation at the end: first the mode is on
// but the host owns the view, then the view is ours but the mode is off.
TEST_F(StateSyncTest, NothingIsSentWhenOffOrNotOurs) {
    bodyView->stateSynchronization = ViewSyncMode::Unreliable;
    bodyView->owner(host);
    Step(30);
    bodyView->owner(local);
    // No step runs between taking ownership and switching off, so the view never gets a turn to
    // send while both conditions hold.
    bodyView->stateSynchronization = ViewSyncMode::Off;
    Step(30);
    EXPECT_TRUE(backend.sent.empty());
}

TEST_F(StateSyncTest, StateFromAnyoneButTheOwnerIsDropped) {
    bodyView->stateSynchronization = ViewSyncMode::UnreliableNoFrame;
    bodyView->owner(host);
    // The record is well formed and differs from the accepted one below in its sender alone, so
    // the refusal can be due to nothing else.
    backend.Deliver(State(9), other);
    EXPECT_EQ(sync->applied, 0);
    EXPECT_TRUE(log().Contains("who does not own it"));
    backend.Deliver(State(9), host);
    EXPECT_EQ(sync->value, 9);
    EXPECT_EQ(sync->position, Engine::Vector3(1, 2, 3));
}

TEST_F(StateSyncTest, AShortStatePacketChangesNothing) {
    bodyView->stateSynchronization = ViewSyncMode::UnreliableNoFrame;
    bodyView->owner(host);
    std::vector<std::uint8_t> bytes = State(9);
    // The full packet is 32 + 1 + 32 + 96 = 161 bits, or 21 bytes. The 17 left still hold the
    // whole value and two floats but just 7 bits of the third, so the value 9 is readable and must
    // still not be applied.
    bytes.resize(bytes.size() - 4);
    backend.Deliver(bytes, host);
    EXPECT_EQ(sync->applied, 0);
    EXPECT_EQ(sync->value, 0);
    EXPECT_TRUE(log().Contains("is short"));
}

}  // namespace
}  // namespace Testing
