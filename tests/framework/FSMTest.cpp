// The enum-keyed state machine: listener order and re-entrant changes, and the driver's frame-by-frame behaviour as
// a table of traces.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Census.h"
#include "engine/core/Coroutine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/testing/EngineTest.h"
#include "framework/FSM.h"

using Engine::Enumerator;
using Engine::SceneObject;

namespace {

// A, B and C get routine factories in Owner::Awake. Off gets none, which makes it the state for
// testing a machine with nothing to run.
enum class State { A, B, C, Off };

// The switch has no default, so compilers can warn when an enumerator is added but not handled;
// the final return serves values outside the enum.
const char* Name(State s) {
    switch (s) {
        case State::A: return "A";
        case State::B: return "B";
        case State::C: return "C";
        case State::Off: return "Off";
    }
    return "?";
}

using Machine = FSM<State>;
using Lines = std::vector<std::string>;

// Kept outside the owner, so what a destroyed owner recorded can still be read.
Lines& Trace() {
    // One list shared by all tests in the process, so each run has to clear it before its owner is
    // created.
    static Lines trace;
    return trace;
}

// What one step of a scripted state routine does after it has been recorded.
enum class Yield { Frame, Seconds, Finish, Nested, Routine, DestroyOwner };
// The defaults describe a plain step that changes no state and waits one frame. Inside the
// fixtures, Step() with parentheses is the engine fixture's frame advance, not this type.
struct Step {
    Yield yield = Yield::Frame;
    std::optional<State> set = std::nullopt;  // written to the machine before yielding
    float seconds = 0;
};
// A state routine runs its script, then yields a frame at a time for ever.
using Script = std::vector<Step>;

// An owner built as every owner of the game builds its machine: the machine and its factories on waking, the driver
// started on itself when it starts. Routines and listeners record (frame, event) lines.
class Owner : public Engine::Behaviour {
public:
    Machine stateMachine{State::A};
    // Looked up when a routine is made, not on waking, so a test can fill it after AddComponent
    // and before the first frame.
    std::map<State, Script> scripts;
    // Holds a delegate so that a test can later assign a copy of the very same factory.
    Machine::UpdateDelegate savedFactory;

    void Mark(const std::string& event) { Trace().push_back(std::to_string(Engine::Time::frameCount()) + " " + event); }

    // The factories are ordinary functions, not coroutines. Make records its line as soon as the
    // driver calls one, while the body of Run waits for its first resume: hence "1 make A1" and
    // then "2 A1.0".
    Enumerator ARoutine() { return Make(State::A, "A"); }
    Enumerator BRoutine() { return Make(State::B, "B"); }
    Enumerator CRoutine() { return Make(State::C, "C"); }
    // Runs state A's script but is a different method with its own label and run count, so the
    // trace shows which factory was used.
    Enumerator OtherARoutine() { return Make(State::A, "other A"); }

    void OnStateEnter(State from, State to) { Mark(std::string("enter ") + Name(from) + ">" + Name(to)); }
    void OnStateExit(State from, State to) { Mark(std::string("exit ") + Name(from) + ">" + Name(to)); }

    // The restart of the enemy brains: back to the first state, every routine stopped, a new driver.
    void Restart() {
        // The change comes first, so its exit and enter lines precede the new routine's. Stopping
        // has to come before starting, or the new driver would be stopped as well. The driver runs
        // at once up to its first yield, so "make A2" falls in the same frame.
        stateMachine.state(State::A);
        StopAllCoroutines();
        StartCoroutine(stateMachine.UpdateRoutine());
    }

    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<Owner, Engine::Behaviour>("FSMTestOwner");
        return info;
    }

protected:
    // The fresh machine is assigned first, since the assignment would discard factories and
    // listeners installed earlier. This runs during AddComponent, so actions listed for frame 0
    // can already replace factories.
    void Awake() override {
        stateMachine = Machine(State::A);
        stateMachine.onStateUpdate[State::A] = {this, &Owner::ARoutine};
        stateMachine.onStateUpdate[State::B] = {this, &Owner::BRoutine};
        stateMachine.onStateUpdate[State::C] = {this, &Owner::CRoutine};
        stateMachine.onStateExit += {this, &Owner::OnStateExit};
        stateMachine.onStateEnter += {this, &Owner::OnStateEnter};
    }
    // Runs in the first frame, which is why the traces open with "1 make A1" and not with frame 0.
    void Start() override { StartCoroutine(stateMachine.UpdateRoutine()); }

private:
    // Runs are counted per label from 1, so a routine that is made again shows up as A2 while one
    // that goes on stays A1. A state without a script gets an empty one and just yields frame by
    // frame.
    Enumerator Make(State state, std::string label) {
        const int run = ++_runs[label];
        const std::string name = label + std::to_string(run);
        Mark("make " + name);
        return Run(scripts[state], name);
    }

    // The parameters are taken by value because the coroutine outlives the call that made it;
    // references could dangle by the first resume.
    Enumerator Run(Script script, std::string name) {
        for (std::size_t i = 0;; ++i) {
            Mark(name + "." + std::to_string(i));
            // Past the end of the script the default step applies, so the loop ends only through
            // Finish or when the routine is dropped.
            const Step step = i < script.size() ? script[i] : Step{};
            // Done before any yield, so the listeners' lines follow this step's own line in the
            // same frame.
            if (step.set) stateMachine.state(*step.set);
            // Returning instead of yielding hands control back to the driver within the same
            // resume, so the next routine can be made in this frame.
            if (step.yield == Yield::Finish) co_return;
            // The owner lives on until the end of the frame, so the code carries on to the plain
            // yield below; the routine is not resumed after that.
            if (step.yield == Yield::DestroyOwner) Engine::Object::Destroy(sceneObject());
            if (step.yield == Yield::Seconds) {
                co_yield Engine::WaitForSeconds(step.seconds);
            } else if (step.yield == Yield::Nested) {
                // Yielding an enumerator runs it in place of this routine, which goes on in the
                // frame where the inner one ends: with two frames from frame 2, that is frame 4.
                co_yield Frames(name + " nested", 2);
            } else if (step.yield == Yield::Routine) {
                // Unlike the nested form this is a coroutine of its own: its first line is
                // recorded during StartCoroutine, before the yield that waits for it.
                Engine::Coroutine helper = StartCoroutine(Frames(name + " helper", 1));
                co_yield helper;
            } else {
                co_yield nullptr;
            }
        }
    }

    // The end line comes one resume after the last numbered one. Started in frame 2 with count 2,
    // it records .0 in frame 2, .1 in frame 3 and the end in frame 4.
    Enumerator Frames(std::string name, int count) {
        for (int i = 0; i < count; ++i) {
            Mark(name + "." + std::to_string(i));
            co_yield nullptr;
        }
        Mark(name + " end");
    }

    std::map<std::string, int> _runs;
};

// Something done to the owner from outside, after the given frame (0: before the first).
struct Action {
    int after;
    std::function<void(Owner&)> act;
};

// One row of the table. The name becomes part of the test's name, so it must be unique and made of
// letters, digits and underscores. The expected lines are the whole trace, so an extra line fails
// just like a missing one.
struct TraceCase {
    const char* name;
    std::map<State, Script> scripts;
    std::vector<Action> actions;
    int frames;
    Lines expected;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const TraceCase& c, std::ostream* os) { *os << c.name; }

void Set(Owner& o, State s) { o.stateMachine.state(s); }

// An action "after 2" runs before the third step, so its lines still carry frame 2. The driver
// notices a change only when it next resumes. If A1 sets B in frame 2 and yields, B1 is made in
// frame 3 and takes its first step in frame 4; if A1 finishes instead, B1 is made in frame 2 and
// steps in frame 3.
const TraceCase traceCases[] = {
    {"NoEnterForTheInitialStateAndItsRoutineStepsOneFrameAfterTheDriverStarts",
     {},
     {},
     3,
     {"1 make A1", "2 A1.0", "3 A1.1"}},
    {"WritingTheCurrentStateLeavesTheRoutineUndisturbed",
     {},
     {{2, [](Owner& o) { Set(o, State::A); }}},
     4,
     {"1 make A1", "2 A1.0", "3 A1.1", "4 A1.2"}},
    {"AToBAndBackBetweenResumesContinuesTheFirstRoutine",
     {},
     {{2,
       [](Owner& o) {
           // Both changes are announced, giving four listener lines, but by the driver's next
           // resume the state is A again, so A1 goes on with "3 A1.1".
           Set(o, State::B);
           Set(o, State::A);
       }}},
     4,
     {"1 make A1", "2 A1.0", "2 exit A>B", "2 enter A>B", "2 exit B>A", "2 enter B>A", "3 A1.1", "4 A1.2"}},
    {"ARoutineThatSetsAStateAndYieldsGivesTheNewRoutineItsFirstStepTwoFramesLater",
     {{State::A, {{Yield::Frame, State::B}}}},
     {},
     5,
     {"1 make A1", "2 A1.0", "2 exit A>B", "2 enter A>B", "3 make B1", "4 B1.0", "5 B1.1"}},
    {"ARoutineThatSetsAStateAndFinishesHasTheNewRoutineMadeInTheSameResume",
     {{State::A, {{Yield::Finish, State::B}}}},
     {},
     4,
     {"1 make A1", "2 A1.0", "2 exit A>B", "2 enter A>B", "2 make B1", "3 B1.0", "4 B1.1"}},
    {"ARoutineThatFinishesWhileItsStateLastsIsMadeAgain",
     {{State::A, {{Yield::Frame}, {Yield::Finish}}}},
     {},
     6,
     {"1 make A1", "2 A1.0", "3 A1.1", "3 make A2", "4 A2.0", "5 A2.1", "5 make A3", "6 A3.0"}},
    // 3 s from frame 2 run out at frame 182: 180 frames of 1/60 s.
    {"AWaitOfThreeSecondsRunsOutBeforeAChangeIsNoticed",
     {{State::A, {{Yield::Seconds, std::nullopt, 3.0f}}}},
     {{10, [](Owner& o) { Set(o, State::B); }}},
     183,
     {"1 make A1", "2 A1.0", "10 exit A>B", "10 enter A>B", "182 make B1", "183 B1.0"}},
    {"ANestedRoutineRunsInPlaceAndTheStateRoutineGoesOnAfterIt",
     {{State::A, {{Yield::Nested}}}},
     {},
     5,
     {"1 make A1", "2 A1.0", "2 A1 nested.0", "3 A1 nested.1", "4 A1 nested end", "4 A1.1", "5 A1.2"}},
    {"ANestedRoutineRunsOutBeforeAChangeIsNoticed",
     {{State::A, {{Yield::Nested}}}},
     {{2, [](Owner& o) { Set(o, State::B); }}},
     5,
     {"1 make A1", "2 A1.0", "2 A1 nested.0", "2 exit A>B", "2 enter A>B", "3 A1 nested.1",
      "4 A1 nested end", "4 make B1", "5 B1.0"}},
    {"AWaitForAnotherRoutineEndsWhenThatRoutineDoes",
     {{State::A, {{Yield::Routine}}}},
     {},
     4,
     {"1 make A1", "2 A1.0", "2 A1 helper.0", "3 A1 helper end", "3 A1.1", "4 A1.2"}},
    {"AStateWithoutAFactoryIdlesUntilItEnds",
     {{State::A, {{Yield::Frame, State::Off}}}},
     {{5, [](Owner& o) { Set(o, State::B); }}},
     7,
     {"1 make A1", "2 A1.0", "2 exit A>Off", "2 enter A>Off", "5 exit Off>B", "5 enter Off>B", "6 make B1",
      "7 B1.0"}},
    {"ANullFactoryForTheCurrentStateDropsItsRoutineAndIdles",
     {},
     {{2, [](Owner& o) { o.stateMachine.onStateUpdate[State::A] = nullptr; }},
      {4, [](Owner& o) { o.stateMachine.onStateUpdate[State::A] = {&o, &Owner::ARoutine}; }}},
     6,
     {"1 make A1", "2 A1.0", "5 make A2", "6 A2.0"}},
    {"RemovingTheCurrentStatesEntryActsAsANullFactory",
     {},
     {{2, [](Owner& o) { o.stateMachine.onStateUpdate.erase(State::A); }},
      {4, [](Owner& o) { o.stateMachine.onStateUpdate[State::A] = {&o, &Owner::ARoutine}; }}},
     6,
     {"1 make A1", "2 A1.0", "5 make A2", "6 A2.0"}},
    {"ANewFactoryOfTheSameMethodIsTheSameFactory",
     {},
     {{2, [](Owner& o) { o.stateMachine.onStateUpdate[State::A] = Machine::UpdateDelegate(&o, &Owner::ARoutine); }}},
     4,
     {"1 make A1", "2 A1.0", "3 A1.1", "4 A1.2"}},
    {"AFactoryOfAnotherMethodReplacesTheRunningRoutine",
     {},
     {{2, [](Owner& o) { o.stateMachine.onStateUpdate[State::A] = {&o, &Owner::OtherARoutine}; }}},
     4,
     {"1 make A1", "2 A1.0", "3 make other A1", "4 other A1.0"}},
    {"AStateSharingTheRunningFactoryStillGetsAFreshRoutine",
     {},
     {{0, [](Owner& o) { o.stateMachine.onStateUpdate[State::B] = {&o, &Owner::ARoutine}; }},
      {2, [](Owner& o) { Set(o, State::B); }}},
     4,
     {"1 make A1", "2 A1.0", "2 exit A>B", "2 enter A>B", "3 make A2", "4 A2.0"}},
    {"ACopyOfALambdaFactoryIsTheSameFactory",
     {},
     {{0,
       [](Owner& o) {
           // Lambdas cannot be compared with each other, so the delegate is stored once and
           // copied: copies count as the same factory and A1 goes on. The next case writes the
           // same lambda out twice, which counts as two factories and gives "3 make A2".
           o.savedFactory = [&o] { return o.ARoutine(); };
           o.stateMachine.onStateUpdate[State::A] = o.savedFactory;
       }},
      {2, [](Owner& o) { o.stateMachine.onStateUpdate[State::A] = o.savedFactory; }}},
     4,
     {"1 make A1", "2 A1.0", "3 A1.1", "4 A1.2"}},
    {"ANewLambdaFactoryReplacesTheRunningRoutine",
     {},
     {{0, [](Owner& o) { o.stateMachine.onStateUpdate[State::A] = [&o] { return o.ARoutine(); }; }},
      {2, [](Owner& o) { o.stateMachine.onStateUpdate[State::A] = [&o] { return o.ARoutine(); }; }}},
     4,
     {"1 make A1", "2 A1.0", "3 make A2", "4 A2.0"}},
    {"ClearingEnabledLetsTheRoutineRunAndStartsNothingUntilItIsSetAgain",
     {{State::A, {{Yield::Frame}, {Yield::Finish}}}},
     {{2, [](Owner& o) { o.stateMachine.enabled = false; }},
      {4, [](Owner& o) { Set(o, State::B); }},
      {5, [](Owner& o) { o.stateMachine.enabled = true; }}},
     7,
     {"1 make A1", "2 A1.0", "3 A1.1", "4 exit A>B", "4 enter A>B", "6 make B1", "7 B1.0"}},
    {"RestartingTheDriverAbandonsTheRunningRoutine",
     {},
     {{2, [](Owner& o) { Set(o, State::B); }}, {3, [](Owner& o) { o.Restart(); }}},
     5,
     {"1 make A1", "2 A1.0", "2 exit A>B", "2 enter A>B", "3 make B1", "3 exit B>A", "3 enter B>A", "3 make A2",
      "4 A2.0", "5 A2.1"}},
    {"ASecondDriverRunsItsOwnCopyOfTheStateRoutine",
     {},
     {{1, [](Owner& o) { o.StartCoroutine(o.stateMachine.UpdateRoutine()); }}},
     3,
     {"1 make A1", "1 make A2", "2 A1.0", "2 A2.0", "3 A1.1", "3 A2.1"}},
    {"TheDriverStopsWhenItsOwnStateRoutineDestroysTheOwner",
     {{State::A, {{Yield::Frame}, {Yield::DestroyOwner}}}},
     {},
     6,
     {"1 make A1", "2 A1.0", "3 A1.1"}},
};

class FSMTrace : public Engine::Testing::EngineTest, public ::testing::WithParamInterface<TraceCase> {
protected:
    // Registers Owner before a test adds one, and empties the shared trace so that lines from the
    // previous case do not appear in this one.
    void SetUp() override {
        EngineTest::SetUp();
        Engine::RegisterType<Owner>();
        Trace().clear();
    }
};

}  // namespace

TEST_P(FSMTrace, MatchesFrameByFrame) {
    const TraceCase& c = GetParam();
    // The reference turns null when the owner is destroyed, which the loop checks before it
    // applies an action.
    Engine::Ref<Owner> owner(SceneObject::Create("owner")->AddComponent<Owner>());
    owner->scripts = c.scripts;
    // Actions run before the step, so "after 0" precedes the first frame. The last frame number
    // tried is frames - 1; an action listed for a later one would not run.
    for (int frame = 0; frame < c.frames; ++frame) {
        for (const Action& a : c.actions)
            if (a.after == frame && owner) a.act(*owner);
        Step();
    }
    EXPECT_EQ(Trace(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(FSM, FSMTrace, ::testing::ValuesIn(traceCases),
                         [](const ::testing::TestParamInfo<TraceCase>& info) { return std::string(info.param.name); });

namespace {

class FSMTest : public Engine::Testing::EngineTest {};

// Listeners that record what they hear and what the machine reads meanwhile, and may change the state themselves.
struct Listening {
    // Starts in A with four listeners already attached by the constructor, so tests change the
    // state directly and need neither an owner nor a driver.
    Machine machine{State::A};
    Lines heard;
    // Called after the line has been recorded, so the lines of a change made here follow the line
    // of the listener that made it.
    std::function<void(Listening&, const char*, State, State)> react;

    // Adds the state the machine reads at that moment, which shows whether the new value has been
    // stored yet.
    void Hear(const char* who, State from, State to) {
        heard.push_back(std::string(who) + " " + Name(from) + ">" + Name(to) + " reads " + Name(machine.state()));
        if (react) react(*this, who, from, to);
    }
    void Exit1(State from, State to) { Hear("exit1", from, to); }
    void Exit2(State from, State to) { Hear("exit2", from, to); }
    void Enter1(State from, State to) { Hear("enter1", from, to); }
    void Enter2(State from, State to) { Hear("enter2", from, to); }

    // The listeners hold this object's address, so it must stay where it was built; a copy's
    // machine would still report to the original.
    Listening() {
        machine.onStateExit += {this, &Listening::Exit1};
        machine.onStateExit += {this, &Listening::Exit2};
        machine.onStateEnter += {this, &Listening::Enter1};
        machine.onStateEnter += {this, &Listening::Enter2};
    }
};

}  // namespace

TEST_F(FSMTest, AChangeCallsExitListenersThenStoresThenCallsEnterListenersInOrderAdded) {
    Listening l;
    EXPECT_EQ(l.machine.state(), State::A);
    // Writing the state the machine already has calls no listener.
    l.machine.state(State::A);
    EXPECT_TRUE(l.heard.empty()) << "the current value is no change";
    l.machine.state(State::C);
    EXPECT_EQ(l.heard, (Lines{"exit1 A>C reads A", "exit2 A>C reads A", "enter1 A>C reads C", "enter2 A>C reads C"}));

    l.heard.clear();
    // A listener is recognised by its object and method, so an equal delegate built on the spot
    // removes the one added in the constructor. One exit and one enter listener remain.
    l.machine.onStateEnter -= Machine::StateListener(&l, &Listening::Enter1);
    l.machine.onStateExit -= Machine::StateListener(&l, &Listening::Exit2);
    l.machine.state(State::B);
    EXPECT_EQ(l.heard, (Lines{"exit1 C>B reads C", "enter2 C>B reads B"}))
        << "a new delegate of the same method removes the listener";
}

// The inner change to C runs to its end while the outer one is still calling exit listeners. The
// outer change then goes on with exit2, which already reads C, and stores B over it, so the
// machine ends in B.
TEST_F(FSMTest, AChangeFromAnExitListenerRunsWholeAndIsThenOverwritten) {
    Listening l;
    l.react = [](Listening& self, const char* who, State from, State to) {
        // Reacting to A>B alone keeps this from recursing: during the inner A>C the machine still
        // reads A, so setting C again would start yet another change.
        if (std::string(who) == "exit1" && from == State::A && to == State::B) self.machine.state(State::C);
    };
    l.machine.state(State::B);
    EXPECT_EQ(l.heard, (Lines{"exit1 A>B reads A", "exit1 A>C reads A", "exit2 A>C reads A", "enter1 A>C reads C",
                              "enter2 A>C reads C", "exit2 A>B reads C", "enter1 A>B reads B", "enter2 A>B reads B"}));
    EXPECT_EQ(l.machine.state(), State::B);
}

// Here B is already stored when the listener asks for C, so the inner change goes from B and its
// result lasts. Enter2 is still told of A>B afterwards, although the machine then reads C.
TEST_F(FSMTest, AChangeFromAnEnterListenerLeavesTheRemainingListenersHearingTheOuterChange) {
    Listening l;
    l.react = [](Listening& self, const char* who, State from, State to) {
        if (std::string(who) == "enter1" && from == State::A && to == State::B) self.machine.state(State::C);
    };
    l.machine.state(State::B);
    EXPECT_EQ(l.heard, (Lines{"exit1 A>B reads A", "exit2 A>B reads A", "enter1 A>B reads B", "exit1 B>C reads B",
                              "exit2 B>C reads B", "enter1 B>C reads C", "enter2 B>C reads C", "enter2 A>B reads C"}));
    EXPECT_EQ(l.machine.state(), State::C);
}

TEST_F(FSMTest, TheDriverStopsWithItsOwnersObjectAndNeverStepsAgain) {
    // Needed here because this fixture, unlike FSMTrace, does not register the owner type.
    Engine::RegisterType<Owner>();
    struct Case {
        const char* name;
        std::function<void(Owner&)> act;
    };
    const Case cases[] = {
        {"destroyed", [](Owner& o) { Engine::Object::Destroy(o.sceneObject()); }},
        {"deactivated", [](Owner& o) { o.sceneObject()->SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases expect the same trace starting at frame 1, so the frame count has to start
        // over, and the trace is emptied along with it.
        Restart();
        Trace().clear();
        Engine::Ref<Owner> owner(SceneObject::Create("owner")->AddComponent<Owner>());
        Step(2);
        c.act(*owner);
        owner->stateMachine.state(State::B);  // still readable until the end of the frame
        Step(3);
        // Null after destruction, so this block applies to the deactivated owner. Activating it
        // again must not start a new driver, and the two extra frames give one the time to show
        // itself.
        if (owner) {
            owner->sceneObject()->SetActive(true);
            Step(2);
        }
        EXPECT_EQ(Trace(), (Lines{"1 make A1", "2 A1.0", "2 exit A>B", "2 enter A>B"}))
            << "no new routine is made and reactivation does not bring the driver back";
    }
}

// The census of acts hears each state a machine enters, the first one when its driver starts, under the owner the
// state factories belong to; a machine no owner has installed factories on is nobody's and is not counted.
TEST_F(FSMTest, TheCensusOfActsHearsEachStateEnteredUnderTheMachinesOwner) {
    Engine::RegisterType<Owner>();
    // Static so that the callback lambda can use it without a capture; it is therefore cleared by
    // hand in case the test runs more than once in a process.
    static std::vector<std::string> heard;
    heard.clear();
    Engine::Census::StartActs([](const SceneObject& object) { return object.name(); },
                              [](const Engine::Object& owner, const Engine::EnumInfo*, std::int64_t state) {
                                  // The owner arrives as a plain engine object, and the cast to a
                                  // component gives access to the scene object whose name goes
                                  // into the record.
                                  const auto* component = dynamic_cast<const Engine::Component*>(&owner);
                                  heard.push_back(component->sceneObject()->name() + " " +
                                                  Name(static_cast<State>(state)));
                              });
    Owner* owner = SceneObject::Create("owner")->AddComponent<Owner>();
    // Has no factories and so no owner: its change to B below must leave no entry.
    Machine unowned{State::A};
    // The first frame starts the driver, and with it comes "owner A", although no listener is
    // called for an initial state.
    Step(1);
    owner->stateMachine.state(State::C);
    owner->stateMachine.state(State::C);  // no change
    unowned.state(State::B);
    Engine::Census::StopActs();
    owner->stateMachine.state(State::B);  // not counted: the census is off
    // Two entries from five events: the start and the change to C count, while the repeated C, the
    // unowned machine and the change after stopping do not.
    EXPECT_EQ(heard, (std::vector<std::string>{"owner A", "owner C"}));
}
