// Which behaviours get FixedUpdate, Update and LateUpdate: the calls their type overrides, found when the type is
// registered, and every call for a type that is not registered. The physics calls are found the same way.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/testing/EngineTest.h"

using Engine::FrameCall;
using Engine::PhysicsCall;

namespace {

// Checks which engine calls reach a behaviour, first through the bits in its type's table and then
// through a real frame. The small types here override calls in different ways: publicly
// registered, private, inherited from an unlisted class or from a registered base, or never
// registered at all. In the frame test their overrides append to this one log, so its order is the
// order of dispatch. The log outlives each test, and SetUp has to clear it.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

class Quiet : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<Quiet, Engine::Behaviour>("DispatchQuiet");
        return info;
    }

protected:
    // Start is not one of the per-frame calls, so this type's frame bits stay 0 although it does
    // override something.
    void Start() override { Calls().push_back("Quiet Start"); }
};

class LateOnly : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<LateOnly, Engine::Behaviour>("DispatchLateOnly");
        return info;
    }

protected:
    void LateUpdate() override { Calls().push_back("LateOnly LateUpdate"); }
};

// An override the registration cannot name: it must still be called.
class PrivateUpdate : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<PrivateUpdate, Engine::Behaviour>("DispatchPrivateUpdate");
        return info;
    }

private:
    void Update() override { Calls().push_back("PrivateUpdate Update"); }
};

// A class between Behaviour and the registered type, itself not registered, overrides the call.
class UnlistedMiddle : public Engine::Behaviour {
protected:
    // Logs name(), because the class that overrides the call is not the one that gets created; the
    // entry reads "leaf FixedUpdate".
    void FixedUpdate() override { Calls().push_back(name() + " FixedUpdate"); }
};

class Leaf : public UnlistedMiddle {
public:
    static const Engine::TypeInfo& Type() {
        // Names Behaviour as the base and skips UnlistedMiddle. Looking only at the registered
        // bases would miss the override, so it has to be found from Leaf itself.
        static const auto info = Engine::TypeInfo::Define<Leaf, Engine::Behaviour>("DispatchLeaf");
        return info;
    }
};

// A registered base's override reaches a registered type that adds nothing.
class Base : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<Base, Engine::Behaviour>("DispatchBase");
        return info;
    }

protected:
    void Update() override { Calls().push_back(name() + " Update"); }
};

class Derived : public Base {
public:
    static const Engine::TypeInfo& Type() {
        // Here the base is a registered type with its own Update, and Derived must report that bit
        // without overriding anything.
        static const auto info = Engine::TypeInfo::Define<Derived, Base>("DispatchDerived");
        return info;
    }
};

// Never registered: it gets every call.
class Unregistered : public Engine::Behaviour {
protected:
    // This class has no Type() of its own and inherits Behaviour's, whose table lists no calls.
    // The engine must not take that as a reason to leave these out.
    void FixedUpdate() override { Calls().push_back("Unregistered FixedUpdate"); }
    void Update() override { Calls().push_back("Unregistered Update"); }
    void LateUpdate() override { Calls().push_back("Unregistered LateUpdate"); }
};

// The physics calls, overridden in the same ways.
class StaysOnly : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<StaysOnly, Engine::Behaviour>("DispatchStaysOnly");
        return info;
    }

protected:
    // The body is empty because the physics types are never created here; only their table bits
    // are checked.
    void OnTriggerStay(Engine::Collider*) override {}
};

class PrivateHit : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<PrivateHit, Engine::Behaviour>("DispatchPrivateHit");
        return info;
    }

private:
    void OnControllerColliderHit(const Engine::ControllerColliderHit&) override {}
};

class ContactsBase : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<ContactsBase, Engine::Behaviour>("DispatchContactsBase");
        return info;
    }

protected:
    // Enter and Exit without Stay, so the table has to hold the two bits separately and not one
    // bit for all collision calls.
    void OnCollisionEnter(const Engine::Collision&) override {}
    void OnCollisionExit(const Engine::Collision&) override {}
};

class ContactsDerived : public ContactsBase {
public:
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<ContactsDerived, ContactsBase>("DispatchContactsDerived");
        return info;
    }
};

class UnlistedEnter : public Engine::Behaviour {
protected:
    void OnTriggerEnter(Engine::Collider*) override {}
};

class EnterLeaf : public UnlistedEnter {
public:
    static const Engine::TypeInfo& Type() {
        // The physics counterpart of Leaf: the base it names leaves out UnlistedEnter, where the
        // override is.
        static const auto info = Engine::TypeInfo::Define<EnterLeaf, Engine::Behaviour>("DispatchEnterLeaf");
        return info;
    }
};

}  // namespace

namespace {

class DispatchTest : public Engine::Testing::EngineTest {
protected:
    // Types are registered after the engine's own SetUp. Unregistered is left out on purpose,
    // since the frame test relies on the engine not knowing it.
    void SetUp() override {
        EngineTest::SetUp();
        Engine::RegisterType<Quiet>();
        Engine::RegisterType<LateOnly>();
        Engine::RegisterType<PrivateUpdate>();
        Engine::RegisterType<Leaf>();
        Engine::RegisterType<Base>();
        Engine::RegisterType<Derived>();
        Calls().clear();
    }
};

}  // namespace

// Combines the calls into one mask to compare with the table's. An empty list gives 0, and naming
// the same call twice changes nothing.
constexpr unsigned Bits(std::initializer_list<FrameCall> calls) {
    unsigned bits = 0;
    for (FrameCall c : calls) bits |= static_cast<unsigned>(c);
    return bits;
}

TEST_F(DispatchTest, TheTableNamesTheCallsATypeOverrides) {
    struct Case {
        const Engine::TypeInfo& type;
        unsigned calls;
    };
    // Whole masks are compared, so a bit too many fails just as a missing one does. Behaviour
    // itself must give 0: its own default versions do not count as overrides.
    const Case cases[] = {
        {Engine::Behaviour::Type(), 0},
        {Quiet::Type(), 0},
        {LateOnly::Type(), Bits({FrameCall::LateUpdate})},
        {PrivateUpdate::Type(), Bits({FrameCall::Update})},
        {Leaf::Type(), Bits({FrameCall::FixedUpdate})},
        {Derived::Type(), Bits({FrameCall::Update})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.name());
        EXPECT_EQ(c.type.frameCalls(), c.calls);
    }
}

TEST_F(DispatchTest, TheTableNamesThePhysicsCallsATypeOverrides) {
    // The same folding as Bits, for the separate PhysicsCall enum.
    const auto bits = [](std::initializer_list<PhysicsCall> calls) {
        unsigned b = 0;
        for (PhysicsCall c : calls) b |= static_cast<unsigned>(c);
        return b;
    };
    struct Case {
        const Engine::TypeInfo& type;
        unsigned calls;
    };
    // The three types without physics overrides must give 0 even though Derived has a frame call:
    // the two masks are independent.
    const Case cases[] = {
        {Engine::Behaviour::Type(), 0},
        {Quiet::Type(), 0},
        {Derived::Type(), 0},
        {StaysOnly::Type(), bits({PhysicsCall::TriggerStay})},
        {PrivateHit::Type(), bits({PhysicsCall::ControllerColliderHit})},
        {ContactsBase::Type(), bits({PhysicsCall::CollisionEnter, PhysicsCall::CollisionExit})},
        {ContactsDerived::Type(), bits({PhysicsCall::CollisionEnter, PhysicsCall::CollisionExit})},
        {EnterLeaf::Type(), bits({PhysicsCall::TriggerEnter})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.name());
        EXPECT_EQ(c.type.physicsCalls(), c.calls);
    }
}

TEST_F(DispatchTest, EachBehaviourGetsTheCallsItsTypeOverridesInCreationOrder) {
    Engine::Time::fixedDeltaTime(0.016f);  // one fixed step in the first frame of 1/60 s
    // The components are added in the order the log is expected to show within each call, so
    // moving one of these lines changes the expected list.
    Engine::SceneObject* o = Engine::SceneObject::Create("o");
    o->AddComponent<Quiet>();
    o->AddComponent<Unregistered>();
    o->AddComponent<LateOnly>();
    o->AddComponent<PrivateUpdate>();
    // The name is set before the first step, so it is already there when FixedUpdate logs it.
    o->AddComponent<Leaf>()->name("leaf");
    o->AddComponent<Derived>()->name("derived");
    Step(1);
    // Start comes first, then all FixedUpdates, all Updates and all LateUpdates. Unregistered,
    // made second, appears in each of the three groups ahead of the types made after it. A fixed
    // step of 0.016 s fits once into a frame of about 0.0167 s, hence a single round of
    // FixedUpdate.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Quiet Start", "Unregistered FixedUpdate", "leaf FixedUpdate",
                                                 "Unregistered Update", "PrivateUpdate Update", "derived Update",
                                                 "Unregistered LateUpdate", "LateOnly LateUpdate"}))
        << "each call's list holds the overriding behaviours in the order they were made";
}
