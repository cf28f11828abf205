// A match's start report names this peer's room as the service sees it: a listed room is an automatch, a hidden one
// an invitation, and a match outside any room a bot match.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "RoomFixture.h"
#include "engine/platform/AndroidJava.h"
#include "engine/platform/PublisherKit.h"
#include "game/GameController.h"

namespace Testing {
namespace {

class LevelStartRoomKindTest : public RoomFixture {
protected:
    // The first text of the last match-start event the service kit was given.
    static std::string ReportedKind() {
        GameController::ReportLevelStart("MP01");
        const auto calls = Engine::AndroidJava::CallsOf(Engine::PublisherKit::ClassName, "logEvent");
        if (calls.empty() || calls.back().arguments.size() < 5) return "(none)";
        const auto* text = std::get_if<std::string>(&calls.back().arguments[4]);
        return text ? *text : "(not a text)";
    }
};

TEST_F(LevelStartRoomKindTest, TheRoomKindFollowsTheRoomThisPeerIsIn) {
    struct Case {
        const char* what;
        bool listed;
        const char* kind;
    };
    for (const Case c : {Case{"a room open to matchmaking", true, "Automatch"}, Case{"a private room", false, "Invite"}}) {
        SCOPED_TRACE(c.what);
        ScriptedMember& host = Member(std::string("Hoster ") + c.kind);
        const std::string room = c.listed ? "OPEN" : "SHUT";
        host.client().CreateRoom(room, {.maxPlayers = 4, .isVisible = c.listed, .isOpen = true});
        service().Pump();
        backend->JoinNamedRoom(room);
        Step(2);
        ASSERT_TRUE(Engine::RoomService::client().InRoom());
        EXPECT_EQ(ReportedKind(), c.kind);
        backend->Disconnect();
        Step(2);
    }
    EXPECT_EQ(ReportedKind(), "Bot") << "out of every room";
}

}  // namespace
}  // namespace Testing
