// The service kit hears of the rooms this peer enters: a hidden room it created or joined, and a room open to
// matchmaking entered either way.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "RoomFixture.h"
#include "engine/platform/AndroidJava.h"
#include "engine/platform/PublisherKit.h"

namespace Testing {
namespace {

// Observes the backend at the far end of the chain: the publisher kit turns an event into a Java
// call, and the Android layer records that call, which the tests read back.
class RoomKitEventsTest : public RoomFixture {
protected:
    static std::vector<std::string> RoomEvents() {
        std::vector<std::string> types;
        for (const auto& call : Engine::AndroidJava::CallsOf(Engine::PublisherKit::ClassName, "logEvent")) {
            // A call without arguments, or whose first argument is not a string, gives null and is
            // skipped. Other event types are filtered out too, so the comparisons check just the
            // number and order of these three.
            const auto* type = call.arguments.empty() ? nullptr : std::get_if<std::string>(&call.arguments[0]);
            if (type && (*type == "Room Created" || *type == "Room Joined" || *type == "Automatch Joined"))
                types.push_back(*type);
        }
        return types;
    }
};

// The creator enters its own room as well, so the exact comparison also shows that no "Room
// Joined" follows.
TEST_F(RoomKitEventsTest, CreatingAHiddenRoomSendsRoomCreated) {
    backend->CreateNamedRoom("room");
    Step(3);
    EXPECT_EQ(RoomEvents(), std::vector<std::string>{"Room Created"});
}

// Both rounds join by code, so the event must depend on the room's visibility and not on the call
// used to enter.
TEST_F(RoomKitEventsTest, JoiningSendsRoomJoinedForAHiddenRoomAndAutomatchJoinedForAnOpenOne) {
    struct Case {
        bool listed;
        const char* event;
    };
    for (const Case c : {Case{false, "Room Joined"}, Case{true, "Automatch Joined"}}) {
        SCOPED_TRACE(c.event);
        // Without this the second round would still find the first round's event.
        Engine::AndroidJava::ClearCalls();
        ScriptedMember& host = Member(std::string("Host ") + c.event);
        // The first host stays in members through the second round, so each round uses a code of
        // its own.
        const std::string room = c.listed ? "OPEN" : "SHUT";
        host.client().CreateRoom(room, {.maxPlayers = 4, .isVisible = c.listed, .isOpen = true});
        service().Pump();
        backend->JoinNamedRoom(room);
        Step(3);
        EXPECT_EQ(RoomEvents(), std::vector<std::string>{c.event});
        // Leaves the room and lets the service finish the disconnection, so that the next round
        // starts without a session.
        backend->Disconnect();
        Step(2);
    }
}

}  // namespace
}  // namespace Testing
