// Receiving remote calls: the sender seen by the handler, the callers' rules, and hostile packets dropped whole.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "MultiplayerFixture.h"

using Testing::Calls;
using Testing::MultiplayerFixture;
using Testing::Packet;
using Testing::PlayerPtr;

namespace {

// Hands packets to the backend as if a chosen player had sent them, then checks which handlers
// ran, which sender they saw and what was logged. A packet carries a 32-bit view id, a call bit, a
// 16-bit method index and the arguments in parameter order. The index is a position in the view's
// method list, so the tests look it up by name. Recorded calls and log entries pile up across
// deliveries, so the looping tests clear both before each packet.
class RemoteCallReceiveTest : public MultiplayerFixture {
protected:
    // The method index travels in 16 bits, so the looked-up position is narrowed here before it
    // goes into a packet.
    std::int16_t Index(const std::string& name) { return static_cast<std::int16_t>(IndexOf(name)); }

    // A whole OnRemoteEverything call with the given player index, vector and text.
    Packet Everything(std::int32_t playerIndex, Engine::Vector3 v, const std::string& text) {
        // The fields must follow the handler's parameter order, since nothing in the packet names
        // or separates them. The rotation is the identity, sent as x, y, z, w, hence the 1 in
        // fourth place. Only the player, vector and text vary between tests.
        return Packet::Call(ViewID, Index("OnRemoteEverything"))
            .Bit(true)
            .Bits(0x41, 16)
            .Int16(-7)
            .Int32(99)
            .Float(0.25f)
            .Float(v.x)
            .Float(v.y)
            .Float(v.z)
            .Float(0)
            .Float(0)
            .Float(0)
            .Float(1)
            .Int32(playerIndex)
            .Text(text);
    }
};

TEST_F(RemoteCallReceiveTest, HandlerReadsTheSenderWhileItRuns) {
    backend.Deliver(Packet::Call(ViewID, Index("OnRemotePing")).bytes(), other);

    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].sender, other);
    // The sender is set only while a handler runs, so a handler that needs it later has to copy
    // it, as the recorded call did.
    EXPECT_EQ(MultiplayerView::sender(), nullptr);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(RemoteCallReceiveTest, SentBytesRunTheSameCallOnTheReceiver) {
    const Engine::Quaternion rotation(0.5f, 0.5f, -0.5f, 0.5f);
    // Mask 0101 holds the local bit and player 2, so one call both runs here and leaves as bytes.
    // The arguments sit at the edges of their types: the lowest 16-bit and 32-bit integers,
    // negative zero and a three-byte UTF-8 character.
    view->RPC("OnRemoteEverything", 0b0101u, false, u'\u20AC', std::int16_t{-32768}, -2147483647 - 1, -0.0f,
              Engine::Vector3(1e-3f, -2, 3e9f), rotation, other, "\xE2\x82\xAC and more");
    ASSERT_EQ(Calls().size(), 1u);
    ASSERT_EQ(backend.sent.size(), 1u);

    // The captured bytes come back as if from the host, so equal call texts show that reading
    // undoes writing, while the sender is the one of the delivery.
    backend.Deliver(backend.sent[0].bytes, host);
    ASSERT_EQ(Calls().size(), 2u);
    EXPECT_EQ(Calls()[1].call, Calls()[0].call);
    EXPECT_EQ(Calls()[1].sender, host);
}

TEST_F(RemoteCallReceiveTest, NestedCallsRestoreTheOuterSender) {
    backend.Deliver(Packet::Call(ViewID, Index("OnRemoteRelay")).bytes(), other);

    ASSERT_EQ(CallTexts(), (std::vector<std::string>{"OnRemoteRelay()", "OnRemotePing()", "OnRemoteRelayDone()"}));
    EXPECT_EQ(Calls()[0].sender, other);
    // The relay handler's own call runs here with the local player as sender. Afterwards the
    // sender must return to the outer one, not to null, or the last recorded call would lose it.
    EXPECT_EQ(Calls()[1].sender, local);
    EXPECT_EQ(Calls()[2].sender, other);
}

TEST_F(RemoteCallReceiveTest, CallsFromSendersTheMethodRefusesAreDroppedBeforeTheHandlerRuns) {
    // Remote 1 is the host and, from the moment the view woke, its owner.
    struct Case {
        std::string label;
        std::string method;
        PlayerPtr from;
        bool runs;
    };
    const std::vector<Case> cases = {
        {"host-only from the host", "OnRemoteHostOnly", host, true},
        {"host-only from a client", "OnRemoteHostOnly", other, false},
        {"host-only from one still waiting", "OnRemoteHostOnly", waiting, false},
        {"owner-only from the owner", "OnRemoteOwnerOnly", host, true},
        {"owner-only from another", "OnRemoteOwnerOnly", other, false},
        {"anyone's from one still waiting", "OnRemotePing", waiting, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Calls().clear();
        log().Clear();
        // The arguments are complete for the method called, so a refusal can come only from the
        // caller rule and not from a short packet.
        Packet packet = Packet::Call(ViewID, Index(c.method));
        if (c.method == "OnRemoteHostOnly") packet.Int32(4);
        if (c.method == "OnRemoteOwnerOnly") packet.Bit(true);
        backend.Deliver(packet.bytes(), c.from);
        EXPECT_EQ(Calls().size(), c.runs ? 1u : 0u);
        EXPECT_EQ(Errors(), c.runs ? 0 : 1);
        if (!c.runs) {
            EXPECT_TRUE(log().Contains(" only; dropped the call of player ", Engine::LogLevel::Error));
        }
    }
}

TEST_F(RemoteCallReceiveTest, OwnerOnlyFollowsTheViewsOwner) {
    view->owner(other);
    const auto packet = Packet::Call(ViewID, Index("OnRemoteOwnerOnly")).Bit(false).bytes();
    // The same bytes come from both players, so only the sender decides. Being the host gives no
    // right to an owner-only method once the view belongs to another.
    backend.Deliver(packet, host);
    backend.Deliver(packet, other);

    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].sender, other);
}

TEST_F(RemoteCallReceiveTest, HostilePacketsAreDroppedWholeWithOneLineAndNoHandlerRun) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const auto setMode = Index("OnRemoteSetMode");
    // The two overloads share a name and sit side by side in the list; the lookup gives the first,
    // and the float one follows it.
    const auto pairFloat = static_cast<std::int16_t>(Index("OnRemotePair") + 1);
    struct Case {
        std::string label;
        std::vector<std::uint8_t> bytes;
        std::string line;
    };
    // The limits lie just inside these values. The list has 12 methods, so index 12 is the first
    // one out. The two-integer call needs 64 argument bits and gets 52. Modes end at 2 and the
    // text at 8 bytes, so 3 and the nine-byte text fail. Surplus counts in whole bytes: a call
    // without parameters fills 49 bits, or 7 bytes, and an extra integer makes it 81 bits, or 11
    // bytes, which leaves 4.
    const std::vector<Case> cases = {
        {"only a view id", Packet().Int32(ViewID).bytes(), "ends before its kind"},
        {"no method index", Packet().Int32(ViewID).Bit(true).bytes(), "ends before its method index"},
        {"a negative method index", Packet::Call(ViewID, -1).bytes(), "RPC Error: Method index -1 out of range"},
        {"a method index past the list", Packet::Call(ViewID, 12).bytes(), "RPC Error: Method index 12 out of range"},
        {"a truncated argument", Packet::Call(ViewID, Index("OnRemotePair")).Int32(1).Bits(7, 20).bytes(),
         "Arguments of OnRemotePair from player 2 are short or out of range"},
        {"an enumeration past its members", Packet::Call(ViewID, setMode).Int32(3).Text("ok").bytes(),
         "Parameter 0 of OnRemoteSetMode from player 2 out of range"},
        {"a negative enumeration", Packet::Call(ViewID, setMode).Int32(-1).Text("ok").bytes(),
         "Parameter 0 of OnRemoteSetMode from player 2 out of range"},
        {"a text past its declared length", Packet::Call(ViewID, setMode).Int32(1).Text("ninebytes").bytes(),
         "Parameter 1 of OnRemoteSetMode from player 2 out of range"},
        {"a text count past the packet", Packet::Call(ViewID, setMode).Int32(1).Int32(1000).Bits('A', 8).bytes(),
         "Arguments of OnRemoteSetMode from player 2 are short or out of range"},
        {"a negative text count", Packet::Call(ViewID, setMode).Int32(1).Int32(-5).Int32(0).bytes(),
         "Arguments of OnRemoteSetMode from player 2 are short or out of range"},
        {"a player index past 31", Packet::Call(ViewID, Index("OnRemotePlayer")).Int32(40).bytes(),
         "Arguments of OnRemotePlayer from player 2 are short or out of range"},
        {"a player index below -1", Packet::Call(ViewID, Index("OnRemotePlayer")).Int32(-2).bytes(),
         "Arguments of OnRemotePlayer from player 2 are short or out of range"},
        {"a float that is not a number", Packet::Call(ViewID, pairFloat).Int32(1).Float(nan).bytes(),
         "Arguments of OnRemotePair from player 2 are short or out of range"},
        {"an infinite vector component", Everything(1, Engine::Vector3(0, infinity, 0), "x").bytes(),
         "Arguments of OnRemoteEverything from player 2 are short or out of range"},
        {"a parameter type with no reading", Packet::Call(ViewID, Index("OnRemoteDouble")).Int32(0).Int32(0).bytes(),
         "RPC Error: Parameter type double unsupported"},
        {"a byte past the arguments", Packet::Call(ViewID, setMode).Int32(2).Text("ok").Bits(0, 8).bytes(),
         "Call of OnRemoteSetMode from player 2 holds 1 byte past its arguments"},
        {"a call with no parameters and more", Packet::Call(ViewID, Index("OnRemotePing")).Int32(5).bytes(),
         "Call of OnRemotePing from player 2 holds 4 bytes past its arguments"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Calls().clear();
        log().Clear();
        backend.Deliver(c.bytes, other);
        EXPECT_TRUE(Calls().empty());
        EXPECT_EQ(Errors(), 1);
        // Counting entries of every level shows that a bad packet costs one log line in total, not
        // one error among other lines.
        EXPECT_EQ(log().entries().size(), 1u);
        EXPECT_TRUE(log().Contains(c.line, Engine::LogLevel::Error));
    }
    // The view still takes a good call after all of them.
    backend.Deliver(Packet::Call(ViewID, setMode).Int32(2).Text("eightchr").bytes(), other);
    EXPECT_EQ(CallTexts(), (std::vector<std::string>{"OnRemoteSetMode(2, eightchr)"}));
}

TEST_F(RemoteCallReceiveTest, APlayerIndexNobodyHasReadsAsNoPlayerAndTheRestStillReads) {
    // Index 9 lies within 0 to 31 but belongs to nobody. Unlike 40, it does not drop the call: the
    // handler gets a null player, recorded as -1, and one error is logged. The text after it
    // proves that reading went on at the right bit.
    backend.Deliver(Everything(9, Engine::Vector3(1, 2, 3), "after").bytes(), other);

    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_NE(Calls()[0].call.find(", -1, after)"), std::string::npos) << Calls()[0].call;
    EXPECT_TRUE(log().Contains("Serialize read a null player!", Engine::LogLevel::Error));
    EXPECT_EQ(Errors(), 1);
}

TEST_F(RemoteCallReceiveTest, ABaseMethodRunsOnTheDerivedComponentAndASecondComponentsOnItsOwn) {
    backend.Deliver(Packet::Call(ViewID, Index("OnRemoteBaseCall")).bytes(), other);
    backend.Deliver(Packet::Call(ViewID, Index("OnRemoteSecond")).bytes(), other);

    ASSERT_EQ(CallTexts(), (std::vector<std::string>{"OnRemoteBaseCall()", "OnRemoteSecond()"}));
    // One view id serves both components; the method index alone leads each call to the component
    // that has the method.
    EXPECT_EQ(Calls()[0].component, probe);
    EXPECT_EQ(Calls()[1].component, networked->GetComponent<Testing::SecondProbe>());
}

}  // namespace
