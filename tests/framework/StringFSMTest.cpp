// The string-keyed state machine: its first state, changes and their callback, refusals and the update gate.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/testing/EngineTest.h"
#include "framework/StringFSM.h"

namespace {

class StringFSMTest : public Engine::Testing::EngineTest {
protected:
    // Adds states whose update callbacks record "<name> <timeDelta>", and a change callback recording "a->b".
    void AddStates(const std::vector<std::string>& names) {
        // Each callback copies its name because it outlives this loop, and captures the fixture to
        // reach the shared list.
        for (const std::string& name : names)
            machine.AddState(name, [this, name](float timeDelta) {
                // The delta is recorded in whole hundredths, so 0.25 becomes "A 25" and the texts
                // do not depend on how a float prints.
                heard.push_back(name + " " + std::to_string(static_cast<int>(timeDelta * 100)));
            });
    }
    void ListenToChanges() {
        machine.stateChangeDel = [this](const std::string& previous, const std::string& next) {
            // Recording the current state inside the callback pins the order: "A->B while A" means
            // the callback runs before the machine moves to B.
            heard.push_back(previous + "->" + next + " while " + machine.currentState());
        };
    }

    StringFSM machine;
    std::vector<std::string> heard;
};

}  // namespace

TEST_F(StringFSMTest, ANewMachineHasNoStateAndUpdatesNothing) {
    EXPECT_EQ(machine.currentState(), "");
    EXPECT_TRUE(machine.enabled);
    machine.Update(0.5f);
    // The current state is also the empty text, yet the call still warns, since no state of that
    // name was added.
    machine.SetState("");
    EXPECT_EQ(machine.currentState(), "");
    EXPECT_TRUE(log().Contains("FSM: Trying to set state that doesn't exist: ", Engine::LogLevel::Warning));
}

TEST_F(StringFSMTest, TheFirstStateAddedBecomesCurrentWithoutACallback) {
    // Listening starts before the states are added, so a callback fired by the first AddState
    // would be caught.
    ListenToChanges();
    AddStates({"A", "B"});
    EXPECT_EQ(machine.currentState(), "A");
    EXPECT_TRUE(heard.empty());
    machine.Update(0.25f);
    EXPECT_EQ(heard, std::vector<std::string>{"A 25"});
}

TEST_F(StringFSMTest, ChangesAndRefusalsByTable) {
    struct Case {
        const char* name;
        bool enabled;
        std::string target;
        std::string currentAfter;
        std::vector<std::string> heard;  // after SetState(target) then Update(0.5)
        bool warned;
    };
    // Setting the current state again fires no callback but still updates. Disabling stops only
    // Update: the change to B and its callback still happen.
    const Case cases[] = {
        {"to another state", true, "B", "B", {"A->B while A", "B 50"}, false},
        {"to the current state", true, "A", "A", {"A 50"}, false},
        {"to an unknown state", true, "C", "A", {"A 50"}, true},
        {"while disabled", false, "B", "B", {"A->B while A"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh machine is needed for each row because adding "A" a second time would throw.
        machine = StringFSM();
        heard.clear();
        log().Clear();
        AddStates({"A", "B"});
        ListenToChanges();
        machine.enabled = c.enabled;

        machine.SetState(c.target);
        machine.Update(0.5f);
        EXPECT_EQ(machine.currentState(), c.currentAfter);
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(log().Contains("FSM: Trying to set state that doesn't exist: " + c.target, Engine::LogLevel::Warning),
                  c.warned);
    }
}

TEST_F(StringFSMTest, ADuplicateNameIsRaisedToTheCallerAndLeavesTheMachineUnchanged) {
    AddStates({"A", "B"});
    // Moving to B first means the failed add is checked against a state other than the one the
    // first AddState selects.
    machine.SetState("B");
    EXPECT_THROW(machine.AddState("B", [this](float) { heard.push_back("replacement"); }), std::invalid_argument);
    EXPECT_EQ(machine.currentState(), "B");
    machine.Update(0.1f);
    EXPECT_EQ(heard, std::vector<std::string>{"B 10"}) << "the first state of that name keeps its callback";
}

TEST_F(StringFSMTest, AStateWithoutAnUpdateCallbackUpdatesNothing) {
    machine.AddState("Idle", nullptr);
    machine.Update(1);
    EXPECT_EQ(machine.currentState(), "Idle");

    FSMState record("Run", [this](float timeDelta) { heard.push_back("Run " + std::to_string(int(timeDelta))); });
    EXPECT_EQ(record.name, "Run");
    record.Update(2);
    FSMState(std::string("Empty"), nullptr).Update(2);
    EXPECT_EQ(heard, std::vector<std::string>{"Run 2"});
}

TEST_F(StringFSMTest, AChangeMadeFromTheChangeCallbackIsOverriddenByTheOuterOne) {
    AddStates({"A", "B", "C"});
    machine.stateChangeDel = [this](const std::string& previous, const std::string& next) {
        heard.push_back(previous + "->" + next);
        // The outer call to B fires the callback while A is still current. The inner call
        // therefore reports A->C and sets C, then the outer call resumes and sets B. Only B
        // triggers the inner call, so the recursion ends after one level.
        if (next == "B") machine.SetState("C");
    };
    machine.SetState("B");
    EXPECT_EQ(heard, (std::vector<std::string>{"A->B", "A->C"}));
    EXPECT_EQ(machine.currentState(), "B");
}

TEST_F(StringFSMTest, ACopiedMachineKeepsItsOwnCurrentState) {
    AddStates({"A", "B"});
    // The copied callbacks still hold the fixture's address, so updating the copy writes into the
    // same list.
    StringFSM copy = machine;
    machine.SetState("B");
    EXPECT_EQ(copy.currentState(), "A");
    copy.Update(0.5f);
    EXPECT_EQ(heard, std::vector<std::string>{"A 50"});
}
