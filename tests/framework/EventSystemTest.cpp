// The event bus: filing, triggering by name and by object, argument checks, and changes made during a pass.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/DataAsset.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/testing/EngineTest.h"
#include "framework/EventSystem.h"

using Engine::LogLevel;
using Engine::Ref;
using Engine::SceneObject;

namespace {

// Exercises the event bus by recording which handlers ran and in what order in the list behind
// Heard(). Listener components and one data asset offer their handlers through registered message
// tables; the tests subscribe them, trigger events by name, enumeration value or scene object, and
// compare the list with the expected lines. A listener's hook runs after its line is recorded,
// which lets a test change subscriptions in the middle of a pass. The list is static and outlives
// a test, so SetUp empties it, and looped cases that reuse it clear it again.
enum class Weapon { Fire = 0, Reload = 1 };
// Shares the number 0 with Weapon::Fire, so the two can be told apart as events only by their
// enumeration type.
enum class Door { Open = 0 };

std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
}

// A component listener: each handler records what it heard, then runs the test's hook.
class Listener : public Engine::Behaviour {
public:
    std::string label;
    std::function<void()> hook;

    // Subscriptions look handlers up by these strings, so a handler left out of the table cannot
    // be subscribed. Because this is a member function, it may register the protected handlers.
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<Listener, Engine::Behaviour>("Listener")
                                     .Message("OnPing", &Listener::OnPing)
                                     .Message("OnScore", &Listener::OnScore)
                                     .Message("OnText", &Listener::OnText)
                                     .Message("OnObject", &Listener::OnObject)
                                     .Message("OnWeapon", &Listener::OnWeapon)
                                     .Message("OnFail", &Listener::OnFail);
        return info;
    }

protected:
    void OnPing() { Hear(label); }
    void OnScore(int points) { Hear(label + " " + std::to_string(points)); }
    void OnText(std::string text) { Hear(label + " " + text); }
    void OnObject(SceneObject* go) { Hear(label + " " + (go ? go->name() : "null")); }
    void OnWeapon(EventSystem::EnumValue value) { Hear(label + " " + value.ToString()); }
    // Throws without calling Hear, so a failing handler leaves no line behind.
    void OnFail() { throw std::runtime_error("handler failed"); }

private:
    void Hear(const std::string& what) {
        // Recorded before the hook runs, so this line stands ahead of anything the hook causes to
        // be heard.
        Heard().push_back(what);
        if (hook) hook();
    }
};

// Registers nothing of its own: its handlers are its base's.
class DerivedListener : public Listener {
public:
    static const Engine::TypeInfo& Type() {
        // The table stays empty on purpose: typed delegates find handlers such as OnScore in the
        // base's table, while a lookup by plain string does not.
        static const auto info = Engine::TypeInfo::Define<DerivedListener, Listener>("DerivedListener");
        return info;
    }
};

// A listener that is no component: a data asset.
class AssetListener : public Engine::DataAsset {
public:
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<AssetListener, Engine::DataAsset>("AssetListener")
                                     .Message("OnPing", &AssetListener::OnPing);
        return info;
    }

private:
    void OnPing() { Heard().push_back("asset"); }
};

class EventSystemTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::RegisterType<Listener>();
        Engine::RegisterType<DerivedListener>();
        Engine::RegisterType<AssetListener>();
        // Registration gives the values their names. Without it "Reload" could not appear in the
        // error lines or in what OnWeapon records.
        Engine::TypeInfo::RegisterEnum(
            Engine::EnumInfo::Define<Weapon>("Weapon").Value("Fire", Weapon::Fire).Value("Reload", Weapon::Reload));
        Heard().clear();
    }

    template <class T = Listener>
    static T* Make(const std::string& label, SceneObject* parent = nullptr) {
        SceneObject* go = SceneObject::Create(label);
        if (parent) go->transform()->SetParent(parent->transform());
        auto* listener = go->AddComponent<T>();
        listener->label = label;
        return listener;
    }

    std::string LastError() {
        // Searches from the newest entry back, so errors logged by earlier cases are not picked up
        // when the current one has logged its own. With no error at all the result is an empty
        // string.
        for (auto it = log().entries().rbegin(); it != log().entries().rend(); ++it)
            if (it->level == LogLevel::Error) return it->text;
        return {};
    }
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(EventSystemTest, SubscribingTheSameHandlerTwiceFilesOneRecord) {
    Listener* a = Make("a");
    EventSystem::Subscribe("Ping", a, "OnPing");
    // The plain string and the Action form resolve to the same handler, so the second call adds
    // nothing and one trigger is heard once.
    EventSystem::Subscribe("Ping", a, EventSystem::Action{"OnPing"});
    EXPECT_EQ(EventSystem::GetSubscriptions("Ping").size(), 1u);
    EXPECT_TRUE(log().Contains("go 1", LogLevel::Debug)) << "each filing reports the number of objects with listeners";

    EventSystem::Trigger("Ping");
    EXPECT_EQ(Heard(), Lines{"a"});
}

TEST_F(EventSystemTest, ComponentListenerIsReachedByItsObjectAndOtherListenersOnlyByName) {
    Listener* component = Make("component");
    AssetListener asset;
    EventSystem::Subscribe("Ping", component, "OnPing");
    EventSystem::Subscribe("Ping", &asset, "OnPing");

    const auto listeners = EventSystem::GetListeners("Ping");
    ASSERT_EQ(listeners.size(), 2u);
    // Listeners are returned in the order they subscribed.
    EXPECT_EQ(listeners[0].get(), component);
    EXPECT_EQ(listeners[1].get(), &asset);
    EXPECT_EQ(EventSystem::GetSubscriptions("Ping")[0].sceneObject.get(), component->sceneObject());
    // A data asset belongs to no scene object, so its record holds null and no trigger aimed at an
    // object can reach it.
    EXPECT_EQ(EventSystem::GetSubscriptions("Ping")[1].sceneObject.get(), nullptr);

    EventSystem::Trigger("Ping");
    EventSystem::TriggerOnSceneObject("Ping", component->sceneObject());
    // Being known to the bus is not enough: the object has no subscription to "Other", so this
    // adds no line. The three lines expected below come from the two triggers before it.
    EventSystem::TriggerOnSceneObject("Other", component->sceneObject());
    EXPECT_EQ(Heard(), (Lines{"component", "asset", "component"}));
}

TEST_F(EventSystemTest, MismatchedArgumentsLogTheErrorLineAndFailTheTrigger) {
    struct Case {
        const char* label;
        // EventName accepts a string or an enumeration value, which lets the last case name its
        // event by Weapon::Reload.
        EventSystem::EventName event;
        const char* handler;
        EventSystem::Arguments arguments;
        std::string line;
    };
    const Case cases[] = {
        {"two arguments for one",
         "Score",
         "OnScore",
         {1, 2},
         "Score - Error Triggering Event (Parameter Count Mismatch) - OnScore(int) - Supplied Arguments: int int "},
        {"text for an int",
         "Score",
         "OnScore",
         {std::string("x")},
         "Score - Error Triggering Event (Parameter Type Mismatch) - OnScore(int) - Supplied Arguments: std::string "},
        {"an argument for none",
         "Ping",
         "OnPing",
         {5.0f},
         "Ping - Error Triggering Event (Parameter Count Mismatch) - OnPing(- Supplied Arguments: float "},
        {"none for one, named by an enumeration",
         Weapon::Reload,
         "OnScore",
         {},
         "Reload - Error Triggering Event (Parameter Count Mismatch) - OnScore(int) - Supplied Arguments: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Heard().clear();
        Listener* first = Make("first");
        Listener* second = Make("second");
        EventSystem::Subscribe(c.event, first, c.handler);
        // Filed behind the listener that fails. In the last case it would accept the empty
        // argument list, so a walk that went on would leave "second" in the list.
        EventSystem::Subscribe(c.event, second, "OnPing");

        EXPECT_THROW(EventSystem::Trigger(c.event, c.arguments), std::invalid_argument);
        EXPECT_EQ(LastError(), c.line);
        EXPECT_TRUE(Heard().empty()) << "the failure ends the walk";
        // "Score" is used by two cases. A leftover listener from the first would stand ahead of
        // the new one and fail in its place.
        EventSystem::UnSubscribeAll(c.event);
    }
}

TEST_F(EventSystemTest, FailureInsideAHandlerReachesTheCallerAndEndsTheWalk) {
    EventSystem::Subscribe("Ping", Make("failing"), "OnFail");
    EventSystem::Subscribe("Ping", Make("later"), "OnPing");
    // Drops what subscribing wrote, so the count below covers the trigger alone.
    log().Clear();
    // The handler's own exception type comes through unchanged, unlike an argument mismatch, which
    // the bus reports as std::invalid_argument after logging a line.
    EXPECT_THROW(EventSystem::Trigger("Ping"), std::runtime_error);
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(log().Count(LogLevel::Error), 0) << "no error line for a handler's own failure";
}

TEST_F(EventSystemTest, EnumerationsWithEqualNumbersNameDifferentEvents) {
    Listener* a = Make("a");
    EventSystem::Subscribe(Weapon::Fire, a, "OnPing");
    // Neither call reaches the listener: Door::Open equals Weapon::Fire in number but not in type,
    // and the string "Fire" is a different event from the enumeration value of that name.
    EventSystem::Trigger(Door::Open);
    EventSystem::Trigger("Fire");
    EXPECT_TRUE(Heard().empty());
    EventSystem::Raise(Weapon::Fire);
    // The same distinction holds for triggers aimed at an object, so just the call with
    // Weapon::Fire adds the second "a".
    EventSystem::TriggerOnSceneObject(Door::Open, a->sceneObject());
    EventSystem::TriggerOnSceneObject(Weapon::Fire, a->sceneObject());
    EXPECT_EQ(Heard(), (Lines{"a", "a"}));
}

TEST_F(EventSystemTest, ListenerAddedDuringATriggerIsCalledInTheSamePass) {
    Listener* a = Make("a");
    Listener* b = Make("b");
    Listener* late = Make("late");
    // The walk reads the live list, which grows from two records to three while the first handler
    // runs, so the new one is reached at its end. A handler that keeps subscribing new listeners
    // would therefore prolong the pass.
    a->hook = [late] { EventSystem::Subscribe("Ping", late, "OnPing"); };
    EventSystem::Subscribe("Ping", a, "OnPing");
    EventSystem::Subscribe("Ping", b, "OnPing");
    EventSystem::Trigger("Ping");
    EXPECT_EQ(Heard(), (Lines{"a", "b", "late"}));
}

TEST_F(EventSystemTest, RemovalDuringATriggerPassesOverTheListenerRightBehind) {
    struct Case {
        const char* label;
        std::function<void(Listener* a, Listener* b)> duringA;
        Lines heard;
    };
    // The walk goes by position. With a, b, c at 0, 1, 2, removing a moves b to 0 while the walk
    // goes on to 1 and finds c, so b is missed although still subscribed. Removing b moves c to 1,
    // where it is found. Dropping the whole event leaves the pass under way untouched, so all
    // three are heard.
    const Case cases[] = {
        {"a removes itself", [](Listener* a, Listener*) { EventSystem::UnSubscribe("Ping", a); }, {"a", "c"}},
        {"a removes b", [](Listener*, Listener* b) { EventSystem::UnSubscribe("Ping", b); }, {"a", "c"}},
        {"a removes the event", [](Listener*, Listener*) { EventSystem::UnSubscribeAll("Ping"); }, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Heard().clear();
        Listener* a = Make("a");
        Listener* b = Make("b");
        Listener* last = Make("c");
        // Only a's hook changes anything, so the removal happens while the first record is being
        // called.
        a->hook = [&c, a, b] { c.duringA(a, b); };
        for (Listener* l : {a, b, last})
            EventSystem::Subscribe("Ping", l, "OnPing");
        EventSystem::Trigger("Ping");
        EXPECT_EQ(Heard(), c.heard);
        // Needed because the cases share one event name. After the third case the event is already
        // gone, and the call must accept that too.
        EventSystem::UnSubscribeAll("Ping");
    }
}

TEST_F(EventSystemTest, ObjectTriggerReachesChildrenButNotGrandchildren) {
    Listener* root = Make("root");
    Listener* child = Make("child", root->sceneObject());
    Listener* grandchild = Make("grandchild", child->sceneObject());
    Listener* second = Make("second child", root->sceneObject());
    // Filed in an order unlike the hierarchy. The expected lines show that the object comes first
    // and then its children in sibling order, whatever the order of subscription.
    for (Listener* l : {grandchild, second, child, root})
        EventSystem::Subscribe("Ping", l, "OnPing");

    EventSystem::TriggerOnSceneObjectAndChildren("Ping", root->sceneObject());
    EXPECT_EQ(Heard(), (Lines{"root", "child", "second child"}));
    // A null object is rejected with an exception, not treated as an object without listeners.
    EXPECT_THROW(EventSystem::TriggerOnSceneObject("Ping", nullptr), std::invalid_argument);
}

TEST_F(EventSystemTest, UnSubscribeOfAComponentLeavesItsObjectForEveryEvent) {
    Listener* a = Make("a");
    Listener* b = Make("b");
    EventSystem::Subscribe("Ping", a, "OnPing");
    EventSystem::Subscribe("Other", a, "OnPing");
    EventSystem::Subscribe("Ping", b, "OnPing");

    // Takes the record out of "Ping" and also drops the object from the lookup by object, which is
    // shared by all events. The subscription to "Other" stays on file, so Trigger("Other") still
    // reaches it, but TriggerOnSceneObject does not.
    EventSystem::UnSubscribe("Ping", a);
    EventSystem::Trigger("Ping");
    EventSystem::TriggerOnSceneObject("Other", a->sceneObject());
    EventSystem::Trigger("Other");
    EXPECT_EQ(Heard(), (Lines{"b", "a"})) << "its other subscription is still reached by name only";
}

TEST_F(EventSystemTest, ListingsOfAbsentOrRemovedEventsAreEmpty) {
    // An event that was never filed and one that was removed both give an empty list, so callers
    // need no check beforehand.
    EXPECT_TRUE(EventSystem::GetListeners("Never").empty());
    EXPECT_TRUE(EventSystem::GetSubscriptions(Weapon::Fire).empty());

    Listener* a = Make("a");
    EventSystem::Subscribe("Ping", a, "OnPing");
    EventSystem::UnSubscribeAll("Ping");
    EXPECT_TRUE(EventSystem::GetListeners("Ping").empty());
    EventSystem::Trigger("Ping");
    // The object lookup must forget the event as well; a stale entry there would still call the
    // listener.
    EventSystem::TriggerOnSceneObject("Ping", a->sceneObject());
    EXPECT_TRUE(Heard().empty());
}

TEST_F(EventSystemTest, TypedHandlersAreFoundInTheTableAndPassTheirArgument) {
    DerivedListener* d = Make<DerivedListener>("d");
    SceneObject* target = SceneObject::Create("target");
    // Each delegate type fixes the parameter its handler must take, and the lookup climbs to
    // Listener's table because DerivedListener registers no handlers.
    EventSystem::Subscribe("Score", d, EventSystem::IntParameterDelegate{"OnScore"});
    EventSystem::Subscribe("Text", d, EventSystem::StringParameterDelegate{"OnText"});
    EventSystem::Subscribe("Object", d, EventSystem::SceneObjectParameterDelegate{"OnObject"});
    EventSystem::Subscribe("Weapon", d, EventSystem::EnumParameterDelegate{"OnWeapon"});

    EventSystem::Trigger("Score", {7});
    EventSystem::Trigger("Text", {std::string("hello")});
    EventSystem::Trigger("Object", {target});
    // EnumValue keeps the type along with the number, so the handler can print "Reload" instead of
    // 1.
    EventSystem::Trigger("Weapon", {EventSystem::EnumValue::Of(Weapon::Reload)});
    EXPECT_EQ(Heard(), (Lines{"d 7", "d hello", "d target", "d Reload"}));
}

TEST_F(EventSystemTest, HandlersThatTheTableDoesNotOfferFailTheSubscription) {
    DerivedListener* d = Make<DerivedListener>("d");
    AssetListener asset;
    struct Case {
        const char* label;
        std::function<void()> subscribe;
    };
    // A handler may exist and still be refused. OnPing takes no int and OnScore takes no text, so
    // the delegate forms fail on the signature; the plain string form fails because it searches
    // just the listener's own table. A message taken from another type's table is refused as well.
    const Case cases[] = {
        {"no such handler", [&] { EventSystem::Subscribe("Ping", d, EventSystem::Action{"OnMissing"}); }},
        {"takes no int", [&] { EventSystem::Subscribe("Ping", d, EventSystem::IntParameterDelegate{"OnPing"}); }},
        {"takes no text", [&] { EventSystem::Subscribe("Ping", d, EventSystem::StringParameterDelegate{"OnScore"}); }},
        {"by name: a base's handler", [&] { EventSystem::Subscribe("Ping", d, "OnPing"); }},
        {"a handler of another type",
         [&] { EventSystem::Subscribe("Ping", d, AssetListener::Type().FindMessage("OnPing")); }},
        {"no listener", [&] { EventSystem::Subscribe("Ping", nullptr, "OnPing"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_THROW(c.subscribe(), std::invalid_argument);
    }
    // All six cases aim at "Ping", so this shows that a refused subscription leaves no partial
    // record.
    EXPECT_TRUE(EventSystem::GetSubscriptions("Ping").empty());
}

TEST_F(EventSystemTest, DestroyedListenerIsPassedOver) {
    Listener* gone = Make("gone");
    EventSystem::Subscribe("Ping", gone, "OnPing");
    EventSystem::Subscribe("Ping", Make("stays"), "OnPing");
    Engine::Object::Destroy(gone->sceneObject());
    // Destroy is carried out during the step, so the listener is gone before the trigger. It was
    // never unsubscribed: the bus itself has to skip its record and still reach the one behind it.
    Step();
    EventSystem::Trigger("Ping");
    EXPECT_EQ(Heard(), Lines{"stays"});
}
