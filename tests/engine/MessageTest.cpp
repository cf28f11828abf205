// Messages by method name: who receives them, argument matching and the receiver-required error.
#include <gtest/gtest.h>

#include "Probe.h"
#include "engine/core/Time.h"
#include "engine/testing/EngineTest.h"

using Engine::LogLevel;
using Engine::SceneObject;
using Engine::SendMessageOptions;
using Testing::LoudProbe;
using Testing::Probe;
using Testing::Trace;

namespace {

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
        Trace().clear();
    }

public:
    static Probe* Named(SceneObject* o, const char* label) {
        auto* p = o->AddComponent<Probe>();
        p->label = label;
        return p;
    }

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
             t.child->SetActive(false);
             t.root->BroadcastMessage("OnPing");
             SceneObject::SendMessageToAll("OnPing");
             t.child->SetActive(true);
         },
         {"child:OnDisable", "grandchild:OnDisable", "root:OnPing", "root:OnPing", "child:OnEnable",
          "grandchild:OnEnable"}},
        {"disabled components still receive",
         [](MessageTest& t) {
             t.child->GetComponent<Probe>()->enabled(false);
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
    Probe* other = child->GetComponent<Probe>();
    auto* loud = grandchild->AddComponent<LoudProbe>();
    loud->label = "loud";
    const Case cases[] = {
        {"an int to an int receiver", "OnNumber", 5, {"root:OnNumber 5"}, false},
        {"text to a text receiver", "OnText", "hello", {"root:OnText hello"}, false},
        {"a receiver without a parameter takes any argument", "OnPing", 3.5f, {"root:OnPing"}, false},
        {"a float to an int receiver is refused", "OnNumber", 5.0f, {}, true},
        {"no argument to a receiver that needs one", "OnNumber", {}, {}, true},
        {"an object pointer", "OnObject", child, {"root:OnObject child"}, false},
        {"a component where an object is wanted is refused", "OnObject", other, {}, true},
        {"a ref to a derived type reaches a base receiver", "OnProbe", Engine::Ref<LoudProbe>(loud),
         {"root:OnProbe loud"}, false},
        {"a null object", "OnObject", static_cast<SceneObject*>(nullptr), {"root:OnObject null"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Trace().clear();
        log().Clear();
        root->SendMessage(c.message, c.argument);
        EXPECT_EQ(Trace(), c.expected);
        EXPECT_EQ(log().Count(LogLevel::Error) > 0, c.error);
    }
}

TEST_F(MessageTest, RequiredReceiverLogsWhenNobodyAnswers) {
    root->SendMessage("OnNobody", {}, SendMessageOptions::DontRequireReceiver);
    EXPECT_EQ(log().Count(LogLevel::Error), 0);
    root->SendMessage("OnNobody");
    EXPECT_TRUE(log().Contains("SendMessage OnNobody has no receiver!", LogLevel::Error));
    log().Clear();
    root->BroadcastMessage("OnShout", {}, SendMessageOptions::RequireReceiver);
    EXPECT_TRUE(log().Contains("has no receiver", LogLevel::Error));
}

TEST_F(MessageTest, DerivedTypesAnswerTheirOwnAndTheirBasesMessages) {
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
        if (e != "OnPing") return;
        Engine::Object::Destroy(self.sceneObject()->GetComponents<Probe>()[1]);
        self.sceneObject()->AddComponent<Probe>()->label = "late";
    };
    Trace().clear();
    root->SendMessage("OnPing");
    EXPECT_EQ(Trace(), (std::vector<std::string>{"root:OnPing", "probe:Awake", "probe:OnEnable", "second:OnPing"}))
        << "delivery runs over the components present at the send; a doomed one still answers";
}

TEST_F(MessageTest, AComponentFreedByAnEarlierReceiverIsNotCalled) {
    // Sent from outside any engine call, the first receiver's DestroyImmediate takes effect as soon as its own
    // call returns: before the second receiver's turn.
    Probe* first = root->GetComponent<Probe>();
    auto* second = root->AddComponent<Probe>();
    second->label = "second";
    auto* third = root->AddComponent<Probe>();
    third->label = "third";
    first->onEvent = [second](Probe&, const std::string& e) {
        if (e == "OnPing") Engine::Object::DestroyImmediate(second);
    };
    Trace().clear();
    root->SendMessage("OnPing");
    EXPECT_EQ(Trace(), (std::vector<std::string>{"root:OnPing", "second:OnDisable", "second:OnDestroy",
                                                 "third:OnPing"}));
}
