// Sending remote calls: the wire order of the methods, the packet layout, the target masks, the local run and the
// calls that must not leave this peer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MultiplayerFixture.h"
#include "engine/core/Object.h"
#include "framework/DebugUtils.h"

using Testing::Calls;
using Testing::MultiplayerFixture;
using Testing::Packet;
using Testing::PlayerPtr;
using Testing::RpcProbe;

namespace {

// Makes calls through the view and checks the three things a call can leave behind: a packet with
// its target mask in the backend, a handler run on this peer, and log lines. A call finds its
// method by name and argument types, writes the arguments, turns the target into a mask with one
// bit per player index, and runs the handler here when the mask holds the local bit. The local
// player is 0, the host 1, another client 2, and player 3 is waiting to join. Tests that loop
// clear packets, calls and log as needed, since all three pile up.
class RemoteCallSendTest : public MultiplayerFixture {};

TEST_F(RemoteCallSendTest, WireOrderIsTheTablesOwnMethodsThenTheBasesThenTheNextComponents) {
    std::vector<std::string> names;
    for (const auto& method : view->remoteMethods())
        names.push_back(method.info->name);
    // A method's position here is the index sent on the wire, so both peers need the same order,
    // and moving an entry changes which method a packet calls. The repeated name is a pair of
    // overloads, each with an index of its own.
    const std::vector<std::string> expected = {"OnRemotePing",       "OnRemoteHostOnly", "OnRemoteOwnerOnly",
                                               "OnRemoteEverything", "OnRemoteSetMode",  "OnRemotePair",
                                               "OnRemotePair",       "OnRemoteDouble",   "OnRemotePlayer",
                                               "OnRemoteRelay",      "OnRemoteBaseCall", "OnRemoteSecond"};
    EXPECT_EQ(names, expected);
}

TEST_F(RemoteCallSendTest, CallIsTheViewIdTheCallBitTheMethodIndexAndTheArguments) {
    view->RPC("OnRemoteHostOnly", other, -1);

    ASSERT_EQ(backend.sent.size(), 1u);
    // id 42 in 32 bits; bit 32 set; index 1 in bits 33-48; -1 in bits 49-80; 81 bits make 11 bytes.
    const std::vector<std::uint8_t> expected = {0x2A, 0x00, 0x00, 0x00, 0x03, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0x01};
    EXPECT_EQ(backend.sent[0].bytes, expected);
    EXPECT_EQ(backend.sent[0].mask, 0b0100u);
    EXPECT_TRUE(backend.sent[0].reliable);
}

TEST_F(RemoteCallSendTest, EveryArgumentTypeTravelsInItsEncodingInParameterOrder) {
    // Four different components make any swap between the constructor's order and the wire's show
    // up in the bytes.
    const Engine::Quaternion rotation(0.5f, 0.1f, 0.2f, 0.3f);  // w first in the constructor, x first on the wire
    view->RPC("OnRemoteEverything", other, true, u'\u00E9', std::int16_t{-3}, 123456, 1.5f, Engine::Vector3(1, 2, 3),
              rotation, host, "h\xC3\xA9");

    ASSERT_EQ(backend.sent.size(), 1u);
    // The expected packet is put together field by field, without the view's own writing code, so
    // a changed encoding cannot pass by agreeing with itself.
    const auto expected = Packet::Call(ViewID, static_cast<std::int16_t>(IndexOf("OnRemoteEverything")))
                              .Bit(true)
                              .Bits(0xE9, 16)
                              .Int16(-3)
                              .Int32(123456)
                              .Float(1.5f)
                              .Float(1)
                              .Float(2)
                              .Float(3)
                              .Float(0.1f)
                              .Float(0.2f)
                              .Float(0.3f)
                              .Float(0.5f)
                              .Int32(1)  // the host's player index
                              .Text("h\xC3\xA9")
                              .bytes();
    EXPECT_EQ(backend.sent[0].bytes, expected);
}

TEST_F(RemoteCallSendTest, EachTargetGivesItsMaskAndRunsHereWhenItHoldsTheLocalParticipant) {
    // Local 0 and remotes 1 (the host) and 2 are connected; 3 waits to join.
    struct Case {
        std::string label;
        std::function<void()> call;
        std::uint32_t mask;
        bool runsHere;
    };
    // The All and Others modes take in connected players only, so bit 3 stays clear: 0111 and
    // 0110. A mask or player list given by the caller is used as it stands, and may include the
    // waiting player.
    const std::vector<Case> cases = {
        {"All", [&] { view->RPC("OnRemotePing", RemoteCallMode::All); }, 0b0111, true},
        {"Others", [&] { view->RPC("OnRemotePing", RemoteCallMode::Others); }, 0b0110, false},
        {"Server from a client", [&] { view->RPC("OnRemotePing", RemoteCallMode::Server); }, 0b0010, false},
        {"one participant", [&] { view->RPC("OnRemotePing", other); }, 0b0100, false},
        {"the local participant", [&] { view->RPC("OnRemotePing", local); }, 0b0001, true},
        {"a mask", [&] { view->RPC("OnRemotePing", 0b1010u); }, 0b1010, false},
        {"a mask with the local bit", [&] { view->RPC("OnRemotePing", 0b1001u); }, 0b1001, true},
        {"a listed set",
         [&] {
             // Players 2 and 3 give 0100 and 1000, together 1100; the null entry adds no bit.
             view->RPC("OnRemotePing", MultiplayerView::CreateTargetPlayersMask({other, waiting, nullptr}));
         },
         0b1100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        backend.sent.clear();
        Calls().clear();
        c.call();
        // One packet reaches the backend whatever the target, even when the mask holds nothing but
        // the local bit.
        ASSERT_EQ(backend.sent.size(), 1u);
        EXPECT_EQ(backend.sent[0].mask, c.mask);
        ASSERT_EQ(Calls().size(), c.runsHere ? 1u : 0u);
        if (c.runsHere) {
            EXPECT_EQ(Calls()[0].sender, local);
        }
    }
    EXPECT_EQ(Errors(), 0);
}

TEST_F(RemoteCallSendTest, TheHostCallingServerRunsItHereOnly) {
    // With the local player as host, the Server mode resolves to bit 0, and the host-only rule
    // lets the run on this peer through.
    backend.host = local;
    view->RPC("OnRemoteHostOnly", RemoteCallMode::Server, 5);

    ASSERT_EQ(backend.sent.size(), 1u);
    EXPECT_EQ(backend.sent[0].mask, 0b0001u);  // the local bit, which the backend delivers to nobody
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].call, "OnRemoteHostOnly(5)");
}

TEST_F(RemoteCallSendTest, AllFromAParticipantStillWaitingToJoinReachesTheConnectedOthersOnly) {
    // The state has to change before the call, because the mask is worked out from the connection
    // states at that moment. The local bit drops out of 0111, and with it the run here.
    local->state = MultiplayerPlayer::ConnectionState::WaitingToJoin;
    view->RPC("OnRemotePing", RemoteCallMode::All);

    ASSERT_EQ(backend.sent.size(), 1u);
    EXPECT_EQ(backend.sent[0].mask, 0b0110u);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(RemoteCallSendTest, ScopeFiltersWhatLeavesButNotWhatRunsHere) {
    view->SetScope(other, false);
    view->RPC("OnRemotePing", other);
    view->RPC("OnRemotePing", RemoteCallMode::All);

    ASSERT_EQ(backend.sent.size(), 2u);
    // Taking player 2 out of scope clears bit 2: 0100 becomes 0 and 0111 becomes 0011. A call left
    // with no receivers is still handed to the backend, with an empty mask.
    EXPECT_EQ(backend.sent[0].mask, 0u);
    EXPECT_EQ(backend.sent[1].mask, 0b0011u);
    // The single run comes from the second call, whose mask holds the local bit; the first was
    // aimed at player 2 alone.
    EXPECT_EQ(Calls().size(), 1u);
    EXPECT_TRUE(log().Contains("Scope of Crate for 2 set to False"));
}

TEST_F(RemoteCallSendTest, LocalRunHappensInsideTheCallWithTheLocalSender) {
    EXPECT_EQ(MultiplayerView::sender(), nullptr);
    view->RPC("OnRemoteHostOnly", RemoteCallMode::All, 3);  // this peer is not the host: refused here
    view->RPC("OnRemotePing", RemoteCallMode::All);

    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].call, "OnRemotePing()");
    EXPECT_EQ(Calls()[0].sender, local);
    // The sender is back to null after a refused run and a completed one, so code outside a
    // handler cannot mistake itself for one.
    EXPECT_EQ(MultiplayerView::sender(), nullptr);
}

TEST_F(RemoteCallSendTest, ThisPeersOwnRunFollowsTheCallerRuleOfTheMethod) {
    // The view belongs to the host (remote 1) and this peer is a client.
    view->RPC("OnRemoteHostOnly", RemoteCallMode::All, 1);
    // Both calls carry the right arguments, so the two errors come from the caller rules: this
    // peer is neither host nor owner. The refusal stops only the local run, and both packets still
    // leave.
    view->RPC("OnRemoteOwnerOnly", RemoteCallMode::All, true);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(backend.sent.size(), 2u);  // the receivers judge for themselves
    EXPECT_EQ(Errors(), 2);

    // Becoming host and owner lifts both refusals. No call was recorded before this point, so the
    // final list holds just these two runs; the boolean shows as 1.
    backend.host = local;
    view->owner(local);
    view->RPC("OnRemoteHostOnly", RemoteCallMode::All, 1);
    view->RPC("OnRemoteOwnerOnly", RemoteCallMode::All, true);
    EXPECT_EQ(CallTexts(), (std::vector<std::string>{"OnRemoteHostOnly(1)", "OnRemoteOwnerOnly(1)"}));
}

TEST_F(RemoteCallSendTest, ArgumentsMustHaveExactlyTheParameterTypes) {
    view->RPC("OnRemotePair", local, 1, 2);
    // The argument types choose the overload: a float as second argument picks the float version,
    // where an int picks the integer one.
    view->RPC("OnRemotePair", local, 1, 2.0f);
    // A plain int serves for the mode, which travels as a 32-bit integer, and a string literal
    // serves for the text.
    view->RPC("OnRemoteSetMode", local, 1, "text literal");
    EXPECT_EQ(CallTexts(), (std::vector<std::string>{"OnRemotePair(1, 2)", "OnRemotePairFloat(1, 2)",
                                                     "OnRemoteSetMode(1, text literal)"}));
    // Bytes 0 to 3 hold the view id, and the lowest bit of byte 4 is the call bit. Shifting it out
    // leaves the low seven bits of the index, enough for this short list: index 6 gives 0x0D, and
    // 13 shifted right by one is 6.
    EXPECT_EQ(backend.sent[1].bytes[4] >> 1, IndexOf("OnRemotePair") + 1);  // the second overload's index
}

TEST_F(RemoteCallSendTest, CallsThatFindNoMethodOrCannotBeWrittenLeaveNothingAndRunNothing) {
    struct Case {
        std::string label;
        std::function<void()> call;
        std::vector<std::string> lines;  // in order
    };
    // A null argument has no type to match, so it logs its own line and then the failed lookup. A
    // double matches neither overload, as no conversion to int or float is tried. The call with
    // 1.0 does find its method and fails at writing, which must come before the local run, or the
    // handler would have run. Most cases target All so that a stray run here would be recorded.
    const std::vector<Case> cases = {
        {"a missing argument",
         [&] { view->RPC("OnRemoteHostOnly", RemoteCallMode::All, nullptr); },
         {"Parameter 0 was null", "RPC Error: OnRemoteHostOnly does not have RPC attribute"}},
        {"a null player",
         [&] { view->RPC("OnRemotePlayer", RemoteCallMode::All, PlayerPtr{}); },
         {"Parameter 0 was null", "RPC Error: OnRemotePlayer does not have RPC attribute"}},
        {"an int and a double for two ints",
         [&] { view->RPC("OnRemotePair", RemoteCallMode::All, 1, 2.0); },
         {"RPC Error: OnRemotePair does not have RPC attribute"}},
        {"too few arguments",
         [&] { view->RPC("OnRemoteHostOnly", RemoteCallMode::All); },
         {"RPC Error: OnRemoteHostOnly does not have RPC attribute"}},
        {"an unknown name",
         [&] { view->RPC("OnRemoteNothing", RemoteCallMode::All); },
         {"RPC Error: OnRemoteNothing does not have RPC attribute"}},
        {"a type with no encoding",
         [&] { view->RPC("OnRemoteDouble", RemoteCallMode::All, 1.0); },
         {"RPC Error: OnRemoteDouble cannot serialize type double"}},
        {"a mode outside the three",
         [&] { view->RPC("OnRemotePing", static_cast<RemoteCallMode>(7)); },
         {"RPC mode 7 not supported!"}},
        {"no target player", [&] { view->RPC("OnRemotePing", PlayerPtr{}); }, {"Target player is null!"}},
        {"no known host",
         [&] {
             // Nothing puts the host back, so this case stands last; one added after it would run
             // without a known host.
             backend.host = nullptr;
             view->RPC("OnRemotePing", RemoteCallMode::Server);
         },
         {"Tried to send OnRemotePing to host, but host was not found"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        backend.sent.clear();
        Calls().clear();
        log().Clear();
        c.call();
        EXPECT_TRUE(backend.sent.empty());
        EXPECT_TRUE(Calls().empty());
        const auto& entries = log().entries();
        // The sizes must agree before the loop indexes both lists, and the exact count also rules
        // out extra log lines.
        ASSERT_EQ(entries.size(), c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(entries[i].level, Engine::LogLevel::Error);
            EXPECT_NE(entries[i].text.find(c.lines[i]), std::string::npos) << entries[i].text;
        }
    }
}

TEST_F(RemoteCallSendTest, SendingSideErrorsADeveloperMustSeeReachTheEngineLogWithLoggingOff) {
    // The switch goes off before the first call, so whatever still arrives in the log does not
    // depend on it.
    DebugUtils::enableLogging = false;
    view->RPC("OnRemoteNothing", RemoteCallMode::All);
    view->RPC("OnRemoteDouble", RemoteCallMode::All, 1.0);
    backend.host = nullptr;
    view->RPC("OnRemotePing", RemoteCallMode::Server);
    view->RPC("OnRemotePing", PlayerPtr{});  // a development line only

    // Three of the four failures count: no such method, a type without encoding and no known host.
    // The null target is silent with logging off.
    EXPECT_EQ(Errors(), 3);
    EXPECT_TRUE(log().Contains("does not have RPC attribute", Engine::LogLevel::Error));
    EXPECT_TRUE(log().Contains("cannot serialize type", Engine::LogLevel::Error));
    EXPECT_TRUE(log().Contains("host was not found", Engine::LogLevel::Error));
}

TEST_F(RemoteCallSendTest, AMethodRunsOnEveryComponentOfItsTypeButALocalCallOnTheObservedOneOnly) {
    // The second probe has to exist before the view is added, because the view gathers its method
    // list at that point and would not know a later component.
    auto* second = networked->AddComponent<RpcProbe>();
    MultiplayerView* fresh = networked->AddComponent<MultiplayerView>();  // gathers its list with both probes
    // Observing the second probe tells the two kinds of call apart: RPC runs the method on both
    // probes in component order, while LocalRPC picks this one alone.
    fresh->observed = second;

    fresh->RPC("OnRemotePing", local);
    ASSERT_EQ(Calls().size(), 2u);
    EXPECT_EQ(Calls()[0].component, probe);
    EXPECT_EQ(Calls()[1].component, second);

    Calls().clear();
    backend.sent.clear();
    fresh->LocalRPC("OnRemoteBaseCall");
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].component, second);
    EXPECT_EQ(Calls()[0].sender, local);
    // A local call hands nothing to the backend, yet its handler still sees the local player as
    // sender.
    EXPECT_TRUE(backend.sent.empty());
}

TEST_F(RemoteCallSendTest, OfflineAllAndServerRunHereAndOthersDoesNothing) {
    // Without a backend this peer counts as the view's owner, and it also passes the host-only
    // rule, so the calls below run without errors.
    Multiplayer::SwitchBackend(nullptr);
    EXPECT_TRUE(view->isMine());

    view->RPC("OnRemoteHostOnly", RemoteCallMode::All, 1);
    view->RPC("OnRemoteHostOnly", RemoteCallMode::Server, 2);
    view->RPC("OnRemoteHostOnly", RemoteCallMode::Others, 3);

    // The values 1 and 2 show which calls ran. The third, aimed at others, has nobody to reach and
    // ends without a run, a packet or an error.
    EXPECT_EQ(CallTexts(), (std::vector<std::string>{"OnRemoteHostOnly(1)", "OnRemoteHostOnly(2)"}));
    EXPECT_TRUE(backend.sent.empty());
    EXPECT_EQ(Errors(), 0);
}

}  // namespace
