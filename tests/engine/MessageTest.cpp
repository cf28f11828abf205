// Messages by method name: who receives them, argument matching and the receiver-required error.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Probe.h"
#include "engine/core/MessageName.h"
#include "engine/core/Time.h"
#include "engine/testing/EngineTest.h"

using Engine::LogLevel;
using Engine::SceneObject;
using Engine::SendMessageOptions;
using Testing::LoudProbe;
using Testing::Probe;
using Testing::Trace;

namespace {

// Sends messages by name through a chain of three objects, root above child above grandchild, each
// carrying a labelled Probe that writes lines such as "root:OnPing" into one shared trace. A
// typical test clears the trace, sends, and compares the whole list, so order, repeats and silence
// are checked together; refusals are read from the captured log. Later tests bring receiver types
// of their own, register them at the moment the case needs, and read what arrived from their
// fields. Tables of cases reuse the same objects, so a case has to clear the trace and leave the
// chain fit for the next one.
class MessageTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Testing::RegisterProbes();
        Engine::Time::fixedDeltaTime(10.0f);
        root = SceneObject::Create("root");
        child = SceneObject::Create("child");
        grandchild = SceneObject::Create("grandchild");
        child->transform()->SetParent(root->transform());
        grandchild->transform()->SetParent(child->transform());
        Named(root, "root");
        Named(child, "child");
        Named(grandchild, "grandchild");
        // Adding a probe already records its Awake and OnEnable; without this clear they would
        // stand at the head of a test's first list.
        Trace().clear();
    }

public:
    // The label is set only after AddComponent returns, so a new probe's Awake and OnEnable are
    // recorded under its default label, as "probe:Awake" and "probe:OnEnable". Lists that cover an
    // addition during a send expect exactly that.
    static Probe* Named(SceneObject* o, const char* label) {
        auto* p = o->AddComponent<Probe>();
        p->label = label;
        return p;
    }

    // Public because the lambdas in the case tables take a MessageTest&. A TEST_F body belongs to
    // a class derived from the fixture, and C++ does not let it reach protected members through a
    // reference to the base.
    SceneObject* root = nullptr;
    SceneObject* child = nullptr;
    SceneObject* grandchild = nullptr;
};

}  // namespace

TEST_F(MessageTest, ScopesOfDelivery) {
    struct Case {
        const char* name;
        std::function<void(MessageTest&)> send;
        std::vector<std::string> expected;
    };
    // The order within a list is part of the contract: a broadcast goes from the object downwards,
    // an upward send from the object to the root.
    const Case cases[] = {
        {"SendMessage reaches one object", [](MessageTest& t) { t.child->SendMessage("OnPing"); },
         {"child:OnPing"}},
        {"BroadcastMessage reaches the object and its descendants",
         [](MessageTest& t) { t.root->BroadcastMessage("OnPing"); },
         {"root:OnPing", "child:OnPing", "grandchild:OnPing"}},
        {"SendMessageUpwards reaches the object and its ancestors",
         [](MessageTest& t) { t.grandchild->SendMessageUpwards("OnPing"); },
         {"grandchild:OnPing", "child:OnPing", "root:OnPing"}},
        {"the send to all reaches every active object",
         [](MessageTest&) { SceneObject::SendMessageToAll("OnPing"); },
         {"root:OnPing", "child:OnPing", "grandchild:OnPing"}},
        {"inactive objects are skipped",
         [](MessageTest& t) {
             // Switching child off takes grandchild with it, so two OnDisable lines come first.
             // The broadcast and the send to all then reach root alone, which gives root:OnPing
             // twice, one line from each.
             t.child->SetActive(false);
             t.root->BroadcastMessage("OnPing");
             SceneObject::SendMessageToAll("OnPing");
             // Back on before the case ends, since the next case sends to child. This happens
             // within the traced span, hence the two OnEnable lines at the end of the list.
             t.child->SetActive(true);
         },
         {"child:OnDisable", "grandchild:OnDisable", "root:OnPing", "root:OnPing", "child:OnEnable",
          "grandchild:OnEnable"}},
        {"disabled components still receive",
         [](MessageTest& t) {
             // The probe stays disabled afterwards, so a case added below this one would start
             // with child's component off.
             t.child->GetComponent<Probe>()->enabled(false);
             // Drops whatever the switch-off itself recorded, leaving only the answer to the send.
             Trace().clear();
             t.child->SendMessage("OnPing");
         },
         {"child:OnPing"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Trace().clear();
        c.send(*this);
        EXPECT_EQ(Trace(), c.expected);
    }
}

TEST_F(MessageTest, ArgumentsMatchTheReceiversParameter) {
    struct Case {
        const char* name;
        const char* message;
        Engine::Argument argument;
        std::vector<std::string> expected;
        bool error;
    };
    // The two probes made ready here serve as arguments only. They stand on child and grandchild,
    // while the sends go to root alone; a LoudProbe on root would answer OnPing too and add a line
    // to the lists.
    Probe* other = child->GetComponent<Probe>();
    auto* loud = grandchild->AddComponent<LoudProbe>();
    loud->label = "loud";
    // The argument's type decides, with no conversion: 5 gives "root:OnNumber 5", while 5.0f
    // leaves the trace empty and logs an error. The cast on the null object keeps its pointer
    // type, so it counts as an object that is null and is delivered, unlike the empty {} that
    // OnNumber refuses.
    const Case cases[] = {
        {"an int to an int receiver", "OnNumber", 5, {"root:OnNumber 5"}, false},
        {"text to a text receiver", "OnText", "hello", {"root:OnText hello"}, false},
        {"a receiver without a parameter takes any argument", "OnPing", 3.5f, {"root:OnPing"}, false},
        {"nothing to a receiver without a parameter", "OnPing", {}, {"root:OnPing"}, false},
        {"a float to an int receiver is refused", "OnNumber", 5.0f, {}, true},
        {"no argument to a receiver that needs one", "OnNumber", {}, {}, true},
        {"an object pointer", "OnObject", child, {"root:OnObject child"}, false},
        {"a component where an object is wanted is refused", "OnObject", other, {}, true},
        {"a ref to a derived type reaches a base receiver", "OnProbe", Engine::Ref<LoudProbe>(loud),
         {"root:OnProbe loud"}, false},
        {"a null object", "OnObject", static_cast<SceneObject*>(nullptr), {"root:OnObject null"}, false},
    };
    // Each by its text and resolved once, as a call site names it: both check the argument alike.
    for (const bool resolved : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (resolved ? ", resolved" : ", by text"));
            Trace().clear();
            // Cleared for each case, or the error of one refused argument would count against the
            // accepted ones after it.
            log().Clear();
            if (resolved)
                root->SendMessage(Engine::MessageName(c.message), c.argument);
            else
                root->SendMessage(c.message, c.argument);
            EXPECT_EQ(Trace(), c.expected);
            // Compared as yes or no, so the test does not fix how many lines one refusal logs.
            EXPECT_EQ(log().Count(LogLevel::Error) > 0, c.error);
        }
}

TEST_F(MessageTest, RequiredReceiverLogsWhenNobodyAnswers) {
    // The empty {} only fills the argument's place so that the option can be given. The send after
    // it names no option and logs, which shows that a receiver is required by default.
    root->SendMessage("OnNobody", {}, SendMessageOptions::DontRequireReceiver);
    EXPECT_EQ(log().Count(LogLevel::Error), 0);
    root->SendMessage("OnNobody");
    EXPECT_TRUE(log().Contains("SendMessage OnNobody has no receiver!", LogLevel::Error));
    // The text looked for next is also part of the error just logged, so without this clear the
    // broadcast's check would pass on the old line.
    log().Clear();
    // OnShout is answered by LoudProbe, and this chain holds plain probes only, so the broadcast
    // visits three objects and finds nobody.
    root->BroadcastMessage("OnShout", {}, SendMessageOptions::RequireReceiver);
    EXPECT_TRUE(log().Contains("has no receiver", LogLevel::Error));
}

TEST_F(MessageTest, DerivedTypesAnswerTheirOwnAndTheirBasesMessages) {
    // Added after the probe from SetUp, so for OnPing, which both answer, root's line comes before
    // loud's. OnShout belongs to the derived type alone and gives one line.
    auto* loud = root->AddComponent<LoudProbe>();
    loud->label = "loud";
    Trace().clear();
    root->SendMessage("OnShout");
    root->SendMessage("OnPing");
    EXPECT_EQ(Trace(), (std::vector<std::string>{"loud:OnShout", "root:OnPing", "loud:OnPing"}));
}

TEST_F(MessageTest, AReceiverMayDestroyOrAddDuringDelivery) {
    Probe* first = root->GetComponent<Probe>();
    auto* second = root->AddComponent<Probe>();
    second->label = "second";
    first->onEvent = [](Probe& self, const std::string& e) {
        // The hook hears the probe's other events as well; without this test they would destroy
        // and add components too.
        if (e != "OnPing") return;
        // GetComponents lists components in the order they were added, so index 1 is second.
        // Destroy takes effect only at the frame's end, which is why second still answers in this
        // send.
        Engine::Object::Destroy(self.sceneObject()->GetComponents<Probe>()[1]);
        // The new probe is woken at once, under its default label, but the send in progress does
        // not reach it: the list holds its Awake and OnEnable and no "late:OnPing".
        self.sceneObject()->AddComponent<Probe>()->label = "late";
    };
    Trace().clear();
    root->SendMessage("OnPing");
    EXPECT_EQ(Trace(), (std::vector<std::string>{"root:OnPing", "probe:Awake", "probe:OnEnable", "second:OnPing"}))
        << "delivery runs over the components present at the send; a doomed one still answers";
}

namespace {

// A component that answers no message.
class Silent : public Engine::Behaviour {};

}  // namespace

TEST_F(MessageTest, ALoneReceiverIsCalledOnceWhereverItStandsAndWhatItAddsWaitsForTheNextSend) {
    // The receiver among components that do not answer: first after the transform, between them, last.
    struct Case {
        const char* name;
        int before;
        int after;
    };
    // Counts of silent components placed before and after the receiver. With 0 and 2 it follows
    // the transform directly, with 2 and 2 it is enclosed, and with 3 and 0 nothing comes after
    // it.
    const Case cases[] = {{"right after the transform", 0, 2}, {"between others", 2, 2}, {"last", 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* o = SceneObject::Create("lone");
        for (int i = 0; i < c.before; ++i) o->AddComponent<Silent>();
        Probe* lone = Named(o, "lone");
        for (int i = 0; i < c.after; ++i) o->AddComponent<Silent>();
        // The event text includes the argument, so the hook adds a probe on the send of 1 and not
        // on the send of 2. Otherwise the second send would add yet another and its list would
        // grow.
        lone->onEvent = [](Probe& self, const std::string& e) {
            if (e == "OnNumber 1") Named(self.sceneObject(), "added");
        };
        Trace().clear();
        o->SendMessage(Engine::Msg<"OnNumber">, 1);
        EXPECT_EQ(Trace(), (std::vector<std::string>{"lone:OnNumber 1", "probe:Awake", "probe:OnEnable"}))
            << "a receiver added during the send is not called by it";
        Trace().clear();
        o->SendMessage(Engine::Msg<"OnNumber">, 2);
        // The same probe that the first send passed over is now called, after lone, because it was
        // added later.
        EXPECT_EQ(Trace(), (std::vector<std::string>{"lone:OnNumber 2", "added:OnNumber 2"}));
        Engine::Object::DestroyImmediate(o);
    }
}

// An object keeps the receivers its first send of a name found; each change below comes between that send and the
// next, which must see it.
TEST_F(MessageTest, TheReceiversFoundByOneSendFollowTheObjectsChangesBeforeTheNext) {
    struct Case {
        const char* name;
        std::vector<const char*> receivers;  // probes on the object before the first send
        std::function<void(MessageTest&, SceneObject*)> change;
        std::vector<std::string> expected;  // what the second send reaches
    };
    // Looks the probes up when the change runs, since the table is built before any case's object
    // exists. The lambdas below hold this helper by reference, so it has to outlive the loop that
    // calls them.
    const auto probes = [](SceneObject* o) { return o->GetComponents<Probe>(); };
    const Case cases[] = {
        {"a second receiver added", {"first"}, [](MessageTest&, SceneObject* o) { Named(o, "added"); },
         {"first:OnNumber 2", "added:OnNumber 2"}},
        {"a receiver added where nobody answered", {}, [](MessageTest&, SceneObject* o) { Named(o, "added"); },
         {"added:OnNumber 2"}},
        {"the lone receiver destroyed at once", {"first"},
         [&](MessageTest&, SceneObject* o) { Engine::Object::DestroyImmediate(probes(o)[0]); }, {}},
        {"the lone receiver destroyed at the frame's end", {"first"},
         [&](MessageTest& t, SceneObject* o) {
             // Destroy only marks the component; the one frame stepped next is what removes it, so
             // both are needed before the second send.
             Engine::Object::Destroy(probes(o)[0]);
             t.Step(1);
         },
         {}},
        {"the first of two destroyed at once", {"first", "second"},
         [&](MessageTest&, SceneObject* o) { Engine::Object::DestroyImmediate(probes(o)[0]); }, {"second:OnNumber 2"}},
        {"the second of three destroyed at once", {"first", "second", "third"},
         [&](MessageTest&, SceneObject* o) { Engine::Object::DestroyImmediate(probes(o)[1]); },
         {"first:OnNumber 2", "third:OnNumber 2"}},
        {"the lone receiver disabled, which messages still reach", {"first"},
         [&](MessageTest&, SceneObject* o) { probes(o)[0]->enabled(false); }, {"first:OnNumber 2"}},
        {"a component that answers nothing added", {"first"},
         [](MessageTest&, SceneObject* o) { o->AddComponent<Silent>(); }, {"first:OnNumber 2"}},
        {"the object deactivated", {"first"}, [](MessageTest&, SceneObject* o) { o->SetActive(false); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* o = SceneObject::Create("cached");
        for (const char* label : c.receivers) Named(o, label);
        // This send makes the object look up and keep its receivers. A receiver is not required,
        // because one case starts with no probe at all and the error check after the loop covers
        // all cases.
        o->SendMessage(Engine::Msg<"OnNumber">, 1, SendMessageOptions::DontRequireReceiver);
        o->SendMessage("OnPing", {}, SendMessageOptions::DontRequireReceiver);  // another name kept beside it
        c.change(*this, o);
        // Drops the lines of the first send and of the change itself, such as an added probe's
        // Awake. The second send carries 2 instead of 1, so its lines cannot be taken for the
        // first's.
        Trace().clear();
        o->SendMessage(Engine::Msg<"OnNumber">, 2, SendMessageOptions::DontRequireReceiver);
        EXPECT_EQ(Trace(), c.expected);
        Engine::Object::DestroyImmediate(o);
    }
    EXPECT_EQ(log().Count(LogLevel::Error), 0);
}

namespace {

// Answers OnNumber; registered only after its component was made and sent to.
class Latecomer : public Engine::Behaviour {
public:
    // A sum rather than a flag: after sends of 1 and 2, a value of 2 means that only the second
    // arrived, and 3 would mean that both did.
    int heard = 0;
    void OnNumber(int value) { heard += value; }
    // The static local is built once, on the first call, and the same reference is handed out from
    // then on. Having this function does not make the type answer: that takes RegisterType, as the
    // test's first send shows.
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<Latecomer, Engine::Behaviour>("MessageLatecomer")
                                     .Message("OnNumber", &Latecomer::OnNumber);
        return info;
    }
};

}  // namespace

TEST_F(MessageTest, AComponentWhoseTypeRegistersAfterASendAnswersTheNext) {
    SceneObject* o = SceneObject::Create("late");
    auto* late = o->AddComponent<Latecomer>();
    o->SendMessage(Engine::Msg<"OnNumber">, 1, SendMessageOptions::DontRequireReceiver);
    ASSERT_EQ(late->heard, 0) << "an unregistered type answers no message";
    // The object has already been sent OnNumber and found nobody. Registration has to make that
    // finding void, though no component was added or removed in between.
    Engine::RegisterType<Latecomer>();
    o->SendMessage(Engine::Msg<"OnNumber">, 2);
    EXPECT_EQ(late->heard, 2);
    EXPECT_EQ(log().Count(LogLevel::Error), 0);
}

TEST_F(MessageTest, AComponentFreedByAnEarlierReceiverIsNotCalled) {
    // Sent from outside any engine call, the first receiver's DestroyImmediate takes effect as soon as its own
    // call returns: before the second receiver's turn.
    Probe* first = root->GetComponent<Probe>();
    // The three probes answer in the order they were added, so second is still waiting for its
    // turn when first destroys it, and third shows that delivery goes on past the gap.
    auto* second = root->AddComponent<Probe>();
    second->label = "second";
    auto* third = root->AddComponent<Probe>();
    third->label = "third";
    first->onEvent = [second](Probe&, const std::string& e) {
        if (e == "OnPing") Engine::Object::DestroyImmediate(second);
    };
    Trace().clear();
    root->SendMessage("OnPing");
    // second leaves its OnDisable and OnDestroy but no OnPing. With a plain Destroy it would still
    // have answered.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"root:OnPing", "second:OnDisable", "second:OnDestroy",
                                                 "third:OnPing"}));
}

TEST_F(MessageTest, ANameResolvedAtTheCallSiteReachesWhatItsTextReaches) {
    // Each scope sent once by its resolved name and once by its text: the same receivers in the same order.
    struct Case {
        const char* name;
        std::function<void(MessageTest&)> resolved;
        std::function<void(MessageTest&)> byText;
    };
    const Case cases[] = {
        {"to one object", [](MessageTest& t) { t.child->SendMessage(Engine::Msg<"OnNumber">, 7); },
         [](MessageTest& t) { t.child->SendMessage("OnNumber", 7); }},
        {"to an object and its descendants", [](MessageTest& t) { t.root->BroadcastMessage(Engine::Msg<"OnPing">); },
         [](MessageTest& t) { t.root->BroadcastMessage("OnPing"); }},
        {"to an object and its ancestors",
         [](MessageTest& t) { t.grandchild->GetComponent<Probe>()->SendMessageUpwards(Engine::Msg<"OnText">, "up"); },
         [](MessageTest& t) { t.grandchild->GetComponent<Probe>()->SendMessageUpwards("OnText", "up"); }},
        {"to every active object, an inactive one skipped",
         [](MessageTest& t) {
             // With child off, grandchild is inactive too and root alone can answer. The clear
             // after it removes the OnDisable lines, so the comparison is about receivers only.
             t.child->SetActive(false);
             Trace().clear();
             SceneObject::SendMessageToAll(Engine::Msg<"OnObject">, t.root);
         },
         [](MessageTest& t) {
             t.child->SetActive(false);
             Trace().clear();
             SceneObject::SendMessageToAll("OnObject", t.root);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case leaves child off. Switching it on before each of the two runs lets both
        // start from the same state.
        child->SetActive(true);
        Trace().clear();
        c.byText(*this);
        // A copy, because Trace() is the one shared list, and it is cleared before the second run.
        const std::vector<std::string> expected = Trace();
        // Two sends that reached nobody would compare equal; this keeps such a pair from passing.
        ASSERT_FALSE(expected.empty());
        child->SetActive(true);
        Trace().clear();
        c.resolved(*this);
        EXPECT_EQ(Trace(), expected);
    }
}

namespace {

// A receiver type registered only after its message's name was resolved by a send.
class LateListener : public Engine::Behaviour {
public:
    int heard = 0;
    void OnLateNews(int value) { heard += value; }
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<LateListener, Engine::Behaviour>("LateListener")
                                     .Message("OnLateNews", &LateListener::OnLateNews);
        return info;
    }
};

}  // namespace

TEST_F(MessageTest, ANameResolvedBeforeAnyReceiverRegistersFindsTheReceiversRegisteredLater) {
    // The name is resolved here while no type answering it is registered. If that empty result
    // were kept for good, the sends at the end of the test would reach nobody.
    root->SendMessage(Engine::Msg<"OnLateNews">, 1);
    EXPECT_TRUE(log().Contains("SendMessage OnLateNews has no receiver!", LogLevel::Error));
    root->SendMessage(Engine::Msg<"OnLateNews">, 1, SendMessageOptions::DontRequireReceiver);

    Engine::RegisterType<LateListener>();
    auto* listener = child->AddComponent<LateListener>();
    log().Clear();
    child->SendMessage(Engine::Msg<"OnLateNews">, 2);
    child->SendMessage("OnLateNews", 3);
    // 2 from the resolved name and 3 from the text. The two earlier sends of 1 came before the
    // listener existed and add nothing.
    EXPECT_EQ(listener->heard, 5);
    EXPECT_EQ(log().Count(LogLevel::Error), 0);
    // Both ways of naming the message have to give one id, or receivers found under one would be
    // missed under the other.
    EXPECT_EQ(Engine::MessageNameId("OnLateNews"),
              static_cast<const Engine::MessageName&>(Engine::Msg<"OnLateNews">).id());
}

namespace {

struct Hit : Engine::SharedRecord {
    int amount = 0;
};
// Adds no field: its type alone tells it from Hit, which the receiver finds out by a cast.
struct HeavyHit : Hit {};
struct Heal : Engine::SharedRecord {};

// A record sent by value, as the game sends a death.
struct Fall {
    Engine::Ref<Engine::SceneObject> from;
    float height = 0;
};

class HitTaker : public Engine::Behaviour {
public:
    std::vector<std::string> heard;
    void OnHit(std::shared_ptr<Hit> hit) {
        // Null is tested first, since the other two branches read the amount. The cast is tried
        // before the plain case because a HeavyHit is a Hit as well and would otherwise be
        // reported as "hit 9".
        heard.push_back(!hit                                       ? "null"
                        : std::dynamic_pointer_cast<HeavyHit>(hit) ? "heavy " + std::to_string(hit->amount)
                                                                   : "hit " + std::to_string(hit->amount));
        if (hit) hit->amount = -1;  // the receiver changes the sender's record in place
    }
    // std::to_string writes a float with six decimals, so a height of 2.5 is heard as "2.500000".
    // The name is read through from, so the Fall has to carry a living object.
    void OnFall(Fall fall) { heard.push_back("fall from " + fall.from->name() + " " + std::to_string(fall.height)); }
    // The sum folds three coordinates into one number: 1, 2 and 3 give "spot 6.000000".
    void OnSpot(const Engine::Vector3& spot) { heard.push_back("spot " + std::to_string(spot.x + spot.y + spot.z)); }
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<HitTaker, Engine::Behaviour>("HitTaker")
                                     .Message("OnHit", &HitTaker::OnHit)
                                     .Message("OnFall", &HitTaker::OnFall)
                                     .Message("OnSpot", &HitTaker::OnSpot);
        return info;
    }
};

}  // namespace

TEST_F(MessageTest, RecordsAndValuesReachReceiversOfTheirType) {
    Engine::RegisterType<HitTaker>();
    auto* taker = root->AddComponent<HitTaker>();
    auto hit = std::make_shared<Hit>();
    hit->amount = 4;
    auto heavy = std::make_shared<HeavyHit>();
    heavy->amount = 9;
    struct Case {
        const char* name;
        Engine::Argument argument;
        const char* message;
        std::vector<std::string> expected;
        bool error;
    };
    // The arguments share their records with hit and heavy, and OnHit sets the amount to -1. Each
    // record is therefore sent once only; a second send of hit would be heard as "hit -1".
    const Case cases[] = {
        {"a record of the declared type", hit, "OnHit", {"hit 4"}, false},
        {"a derived record reaches a receiver declared with its base", heavy, "OnHit", {"heavy 9"}, false},
        {"a null record", std::shared_ptr<HeavyHit>(), "OnHit", {"null"}, false},
        {"an unrelated record is refused", std::make_shared<Heal>(), "OnHit", {}, true},
        {"a record by value", Fall{child, 2.5f}, "OnFall", {"fall from child 2.500000"}, false},
        {"a vector to a receiver taking a reference", Engine::Vector3(1, 2, 3), "OnSpot", {"spot 6.000000"}, false},
        {"a value of another type is refused", 3, "OnFall", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        taker->heard.clear();
        log().Clear();
        root->SendMessage(c.message, c.argument);
        EXPECT_EQ(taker->heard, c.expected);
        EXPECT_EQ(log().Count(LogLevel::Error) > 0, c.error);
    }
    EXPECT_EQ(hit->amount, -1) << "a record travels by reference: the receiver's change is the sender's";
    log().Clear();
    // The refusal again, this time by resolved name and with text in place of a Fall. The error
    // names both the message and the receiving type.
    root->SendMessage(Engine::Msg<"OnFall">, std::string("down"));
    EXPECT_TRUE(log().Contains("Failed to call OnFall of HitTaker", LogLevel::Error));
}

namespace {

// A derived type with its own receiver of a name its base answers too: only the derived one is called.
class EchoProbe : public Probe {
public:
    // Records a text of its own, so "echo:echo OnPing" in the trace cannot be mistaken for the
    // base's "echo:OnPing".
    void OnPing() { Record("echo OnPing"); }
    static const Engine::TypeInfo& Type() {
        static const auto info =
            Engine::TypeInfo::Define<EchoProbe, Probe>("EchoProbe").Message("OnPing", &EchoProbe::OnPing);
        return info;
    }
};

}  // namespace

TEST_F(MessageTest, ATypesOwnReceiverComesBeforeItsBasesOfTheSameName) {
    Engine::RegisterType<EchoProbe>();
    auto* echo = root->AddComponent<EchoProbe>();
    echo->label = "echo";
    Trace().clear();
    root->SendMessage(Engine::Msg<"OnPing">);
    // EchoProbe declares no OnNumber, so its base's receiver answers for it: an own receiver hides
    // only the base's of the same name.
    root->SendMessage(Engine::Msg<"OnNumber">, 2);
    EXPECT_EQ(Trace(),
              (std::vector<std::string>{"root:OnPing", "echo:echo OnPing", "root:OnNumber 2", "echo:OnNumber 2"}));
}
