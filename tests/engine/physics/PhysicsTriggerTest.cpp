// Trigger and contact calls at the fixed step: their edges, who receives them, and pairs ended by a collider leaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/core/Ref.h"
#include "engine/physics/CapsuleCollider.h"

using Engine::Physics;
using Engine::Rigidbody;
using Engine::SceneObject;
using Engine::Vector3;
using PhysicsTesting::Calls;
using PhysicsTesting::Count;
using PhysicsTesting::PhysicsTest;
using PhysicsTesting::Recorder;

namespace {

// Drives small scenes through fixed steps and checks which trigger and contact calls come out, how
// often and in what order. Most tests place shapes, attach recorders with Record, step, then read
// the shared log behind Calls(), where an entry names the receiver, the call and the other
// collider, as in "volume TriggerEnter ball". A recorder has to be attached before the step whose
// calls it should log. Counts are totals since the log was last cleared, so the two tests that run
// a table of scenes clear it for each scene. Ball supplies a moving body and Volume a trigger
// without one.
class PhysicsTriggerTest : public PhysicsTest {
protected:
    // A weightless ball that flies at a constant speed.
    static Rigidbody* Ball(const std::string& name, const Vector3& position, const Vector3& velocity) {
        Engine::SphereCollider* sphere = Sphere(name, position, 0.25f);
        auto* body = sphere->sceneObject()->AddComponent<Rigidbody>();
        // Without gravity the given velocity is the whole motion, so a zero velocity leaves the
        // ball hovering where it was placed.
        body->useGravity(false);
        body->velocity(velocity);
        return body;
    }
    static Engine::BoxCollider* Volume(const std::string& name, const Vector3& position, const Vector3& size) {
        Engine::BoxCollider* box = Box(name, position, size);
        box->isTrigger(true);
        return box;
    }
    // Position of the first matching entry in the log, or -1 when there is none. As -1 sorts
    // before any real position, an order check built on it needs a count check beside it.
    static std::ptrdiff_t IndexOf(const std::string& call) {
        auto it = std::find(Calls().begin(), Calls().end(), call);
        return it == Calls().end() ? -1 : it - Calls().begin();
    }
};

// A behaviour of a type no table registers: the physics finds it by a cast instead of its table.
class Unlisted : public Engine::Behaviour {
public:
    // Plain counters instead of log entries, so the calls to this type are checked apart from
    // those a Recorder receives.
    int enters = 0, stays = 0;

protected:
    void OnTriggerEnter(Engine::Collider*) override { ++enters; }
    void OnTriggerStay(Engine::Collider*) override { ++stays; }
};

}  // namespace

// The surfaces touch when the ball's centre is 1 + 0.25 from the volume's. From -3 that is 1.75 m
// to the near side and 4.25 m to the far side, or 17.5 and 42.5 steps of 0.1 m.
TEST_F(PhysicsTriggerTest, ABodyCrossingATriggerOverManyStepsEntersOnceAndLeavesOnce) {
    Recorder* volume = Record(Volume("volume", {0, 0, 0}, {2, 2, 2}), "volume");
    Recorder* ball = Record(Ball("ball", {-3, 0, 0}, {5, 0, 0}), "ball");
    Step(60);  // 0.1 a step: inside from about step 18 to step 43

    EXPECT_EQ(Count("volume TriggerEnter ball"), 1);
    EXPECT_EQ(Count("volume TriggerExit ball"), 1);
    EXPECT_EQ(Count("ball TriggerEnter volume"), 1);
    EXPECT_EQ(Count("ball TriggerExit volume"), 1);
    // Enter takes the first step inside and exit the first one outside, which leaves about 24
    // steps for stay. The bounds allow a few steps either way without accepting a stay that comes
    // every other step.
    const int stays = Count("volume TriggerStay ball");
    EXPECT_GT(stays, 20);
    EXPECT_LT(stays, 30);
    // These are first occurrences, which is enough for the order because enter and exit were each
    // counted once above.
    const auto enter = IndexOf("volume TriggerEnter ball"), exit = IndexOf("volume TriggerExit ball");
    const auto firstStay = IndexOf("volume TriggerStay ball");
    EXPECT_LT(enter, firstStay);
    EXPECT_LT(firstStay, exit);
    EXPECT_FLOAT_EQ(volume->deltaTimeSeen, PhysicsTesting::FixedStep) << "inside a physics call the frame time is the step";
    EXPECT_FLOAT_EQ(ball->deltaTimeSeen, PhysicsTesting::FixedStep);
    EXPECT_TRUE(std::none_of(Calls().begin(), Calls().end(),
                             [](const std::string& c) { return c.find("Collision") != std::string::npos; }))
        << "a trigger makes no contact";
}

// Three receivers for one overlap: a disabled behaviour on the trigger, one on the collider's own
// object, and one on the parent object that holds the body. None of them may be skipped or called
// twice.
TEST_F(PhysicsTriggerTest, TriggerCallsReachDisabledBehavioursAndTheBodysObject) {
    Engine::BoxCollider* volume = Volume("volume", {0, 0, 0}, {2, 2, 2});
    Record(volume, "volume")->enabled(false);
    // The ball's collider sits on a child of the body's object.
    SceneObject* carrier = SceneObject::Create("carrier");
    carrier->AddComponent<Rigidbody>()->useGravity(false);
    Record(carrier->transform(), "carrier");
    Engine::SphereCollider* ball = Sphere("ball", {0, 0, 0}, 0.25f);
    ball->transform()->SetParent(carrier->transform(), false);
    Record(ball, "ball");
    Step(2);
    // The collider has no body of its own, so it has to find the one on its parent; the carrier's
    // call below depends on that link.
    EXPECT_EQ(ball->attachedRigidbody(), carrier->GetComponent<Rigidbody>());
    EXPECT_EQ(Count("volume TriggerEnter ball"), 1);
    EXPECT_EQ(Count("ball TriggerEnter volume"), 1);
    EXPECT_EQ(Count("carrier TriggerEnter volume"), 1);
}

// All three shapes overlap but none has a Rigidbody. This is why the other tests give one side a
// body or a controller.
TEST_F(PhysicsTriggerTest, NothingThatMovesOnItsOwnMeansNoTriggerPair) {
    Record(Volume("volume", {0, 0, 0}, {2, 2, 2}), "volume");
    Box("crate", {0, 0, 0}, {1, 1, 1});
    Volume("other volume", {0.5f, 0, 0}, {1, 1, 1});
    Step(5);
    EXPECT_TRUE(Calls().empty()) << "two static colliders, triggers or not, make no pair";
}

TEST_F(PhysicsTriggerTest, AColliderLeavingATriggerFromInsideGivesItsExitWhileItCanBeRead) {
    struct Case {
        const char* name;
        std::function<void(SceneObject* ball, Engine::Collider* collider)> leave;
        // Steps to run after `leave` before the exit is checked. With 0 the exit has to come out
        // of the leaving call itself; Destroy is deferred, so its cases get one step.
        int framesToTakeEffect;
    };
    const Case cases[] = {
        {"collider disabled", [](SceneObject*, Engine::Collider* c) { c->enabled(false); }, 0},
        {"object deactivated", [](SceneObject* o, Engine::Collider*) { o->SetActive(false); }, 0},
        {"parent deactivated",
         [](SceneObject* o, Engine::Collider*) { o->transform()->parent()->sceneObject()->SetActive(false); }, 0},
        {"object destroyed", [](SceneObject* o, Engine::Collider*) { Engine::Object::Destroy(o); }, 1},
        {"object destroyed at once", [](SceneObject* o, Engine::Collider*) { Engine::Object::DestroyImmediate(o); }, 0},
        {"collider destroyed", [](SceneObject*, Engine::Collider* c) { Engine::Object::Destroy(c); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts over with an empty log, so the counts of 1 below cannot include calls
        // from the case before.
        Restart();
        Calls().clear();
        Record(Volume("volume", {0, 0, 0}, {2, 2, 2}), "volume");
        SceneObject* holder = SceneObject::Create("holder");
        Rigidbody* body = Ball("ball", {0, 0, 0}, {0, 0, 0});
        // The holder exists for the "parent deactivated" case, which reaches it through the ball's
        // parent.
        body->transform()->SetParent(holder->transform());
        // A Ref can be compared with null after its object is destroyed, which the last check of
        // the case does; a raw pointer would dangle there.
        Engine::Ref<Engine::Collider> ball = body->GetComponent<Engine::Collider>();
        Step(2);
        ASSERT_EQ(Count("volume TriggerEnter ball"), 1);

        c.leave(body->sceneObject(), ball.get());
        Step(c.framesToTakeEffect);
        EXPECT_EQ(Count("volume TriggerExit ball"), 1) << "the receiver read the leaving collider's name";
        // Further steps must neither repeat the exit nor find the pair again and enter it a second
        // time.
        Step(3);
        EXPECT_EQ(Count("volume TriggerExit ball"), 1);
        EXPECT_EQ(Count("volume TriggerEnter ball"), 1);
        // Disabling and deactivating leave the collider alive, while the three destroying cases
        // end it. Two of those are known by their one-step delay; the immediate one has a delay of
        // 0 like the disabling cases, so it is picked out by name.
        const bool gone = c.framesToTakeEffect > 0 || std::string(c.name) == "object destroyed at once";
        EXPECT_EQ(ball == nullptr, gone);
    }
}

TEST_F(PhysicsTriggerTest, AReceiverThatDestroysTheOtherColliderAtOnceEndsThePairForEveryone) {
    // Destroys the other side in the middle of handing out the enter call, while the Recorder
    // added after it is still waiting for its turn.
    struct Destroyer : Engine::Behaviour {
    protected:
        void OnTriggerEnter(Engine::Collider* other) override { Engine::Object::DestroyImmediate(other->sceneObject()); }
    };
    Engine::BoxCollider* volume = Volume("volume", {0, 0, 0}, {2, 2, 2});
    volume->sceneObject()->AddComponent<Destroyer>();
    Record(volume, "volume");  // after the destroyer: its enter call would come too late
    Engine::Ref<Rigidbody> ball = Ball("ball", {0, 0, 0}, {0, 0, 0});
    Step(2);
    EXPECT_EQ(ball, nullptr);
    // The whole log is compared, so an extra call fails too. The exit is sent from inside
    // DestroyImmediate, and the recorder's own enter is then dropped because the ball is gone;
    // that leaves an exit without a logged enter.
    EXPECT_EQ(Calls(), std::vector<std::string>{"volume TriggerExit ball"})
        << "the exit reaches everyone while the ball can be read; nothing reaches anyone once it is gone";
}

TEST_F(PhysicsTriggerTest, ADisabledTriggerEndsItsPairsOnBothSides) {
    Engine::BoxCollider* volume = Volume("volume", {0, 0, 0}, {2, 2, 2});
    Record(volume, "volume");
    Record(Ball("ball", {0, 0, 0}, {0, 0, 0}), "ball");
    Step(1);
    // No step runs between this line and the checks, so both exits have to be sent by the
    // disabling itself.
    volume->enabled(false);
    EXPECT_EQ(Count("volume TriggerExit ball"), 1);
    EXPECT_EQ(Count("ball TriggerExit volume"), 1);
    volume->enabled(true);
    Step(1);
    // The first enter came before the trigger was disabled. Enabling it starts a new pair although
    // the ball never moved, which makes two in total.
    EXPECT_EQ(Count("ball TriggerEnter volume"), 2);
}

TEST_F(PhysicsTriggerTest, LayersTheMatrixSeparatesMakeNeitherTriggerPairsNorContacts) {
    Physics::IgnoreLayerCollision(8, 9);
    Engine::BoxCollider* volume = Volume("volume", {0, 0, 0}, {2, 2, 2});
    // The layers are set before the first step; otherwise the overlap could be taken as a pair
    // while both objects still had their default layer.
    volume->sceneObject()->layer(9);
    Record(volume, "volume");
    Rigidbody* ball = Ball("ball", {0, 0, 0}, {0, 0, 0});
    ball->sceneObject()->layer(8);
    Step(2);
    EXPECT_TRUE(Calls().empty());

    // A falling crate on layer 8 passes through a floor on layer 9 and lands on one of layer 0.
    Box("ghost floor", {5, 0, 0}, {4, 1, 4})->sceneObject()->layer(9);
    Box("floor", {5, -10, 0}, {4, 1, 4});
    Engine::BoxCollider* crate = Box("crate", {5, 3, 0}, {1, 1, 1});
    crate->sceneObject()->layer(8);
    crate->sceneObject()->AddComponent<Rigidbody>();
    Record(crate, "crate");
    Step(150);
    // Floor centre at -10, plus half the floor's height and half the crate's, puts the resting
    // centre at -9. The fall of 12 m takes about 78 steps, so 150 leave time to settle.
    EXPECT_NEAR(crate->transform()->position().y, -10 + 0.5f + 0.5f, 0.02f);
    EXPECT_EQ(Count("crate CollisionEnter ghost floor"), 0);
    EXPECT_EQ(Count("crate CollisionEnter floor"), 1);

    // Once the layers collide again, the same crate dropped again lands on the upper floor.
    Physics::IgnoreLayerCollision(8, 9, false);
    // Moving the body back up does not stop it, so the velocity is cleared as well to make the
    // second drop start from rest.
    crate->GetComponent<Rigidbody>()->position({5, 3, 0});
    crate->GetComponent<Rigidbody>()->velocity({0, 0, 0});
    Step(150);
    EXPECT_NEAR(crate->transform()->position().y, 0.5f + 0.5f, 0.02f);
    // The total is still 0 from the first drop, so this one enter belongs to the second.
    EXPECT_EQ(Count("crate CollisionEnter ghost floor"), 1);
}

TEST_F(PhysicsTriggerTest, AFallingBodyTouchesTheFloorOnceAndLeavesItWhenLifted) {
    Record(Box("floor", {0, 0, 0}, {10, 1, 10}), "floor");
    Engine::BoxCollider* crate = Box("crate", {0, 3, 0}, {1, 1, 1});
    auto* body = crate->sceneObject()->AddComponent<Rigidbody>();
    body->mass(2);
    Record(crate, "crate");

    // Copies the collision's values during the enter call so that they can be checked after the
    // steps. The initial values would fail the checks below if the call never came.
    struct Seen : Engine::Behaviour {
        Vector3 relativeVelocity{0, 0, 0};
        Vector3 normal{0, 0, 0};
        Vector3 impulse{0, 0, 0};
        Engine::Collider* other = nullptr;
        int contacts = 0;

    protected:
        void OnCollisionEnter(const Engine::Collision& c) override {
            relativeVelocity = c.relativeVelocity;
            normal = c.GetContact(0).normal;
            impulse = c.impulse;
            other = c.collider();
            contacts = c.contactCount();
        }
    };
    auto* seen = crate->sceneObject()->AddComponent<Seen>();
    // The crate's underside starts at 2.5 and the floor's top is at 0.5. That fall takes about 32
    // steps, and the rest are spent lying on the floor, well over the 20 stays asked for.
    Step(100);
    EXPECT_EQ(Count("crate CollisionEnter floor"), 1);
    EXPECT_EQ(Count("floor CollisionEnter crate"), 1);
    EXPECT_GT(Count("crate CollisionStay floor"), 20);
    EXPECT_EQ(Count("crate CollisionExit floor"), 0);
    EXPECT_EQ(seen->other->sceneObject()->name(), "floor");
    EXPECT_GT(seen->contacts, 0);
    EXPECT_NEAR(seen->normal.y, 1, 1e-3f) << "from the floor toward the crate";
    // Falling 2 m (less the contact's slack) gives about sqrt(2 g h) = 6.3 m/s; the floor is still, so relative to
    // the crate it comes up at that speed, and the floor pushes the crate up.
    EXPECT_NEAR(seen->relativeVelocity.y, 6.2f, 0.3f);
    EXPECT_GT(seen->impulse.y, 0);
    EXPECT_NEAR(crate->transform()->position().y, 1, 0.02f);

    // The crate is placed 4 m clear of the floor in one go, so a single step is enough to find the
    // contact gone and tell both sides.
    body->position({0, 5, 0});
    Step(1);
    EXPECT_EQ(Count("crate CollisionExit floor"), 1);
    EXPECT_EQ(Count("floor CollisionExit crate"), 1);
}

// Overlap alone decides a trigger pair: for each pair of shapes, a visitor 1 cm into the trigger's volume enters it,
// and one 1 cm clear of it does not, whichever of the two is the trigger and whatever its shape.
TEST_F(PhysicsTriggerTest, APairEntersWhenItsShapesOverlapAndNotWhenTheyAreApart) {
    struct Case {
        const char* name;
        // Makes the trigger at the origin and returns the collider.
        std::function<Engine::Collider*()> trigger;
        // Makes the visitor, a kinematic body or a controller, centred on the x axis at x.
        std::function<Engine::Collider*(float x)> visitor;
        float touching;  // the visitor's x at which the surfaces touch
    };
    // Gives the visitor the body that a pair needs. Being kinematic, it stays where it was placed,
    // so the 1 cm gap or overlap still holds in the second step. It returns its argument so that
    // it can wrap a shape as it is made.
    auto kinematic = [](Engine::Collider* c) {
        c->sceneObject()->AddComponent<Rigidbody>()->isKinematic(true);
        return c;
    };
    const Case cases[] = {
        {"box trigger, sphere visitor", [] { return Volume("volume", {0, 0, 0}, {2, 2, 2}); },
         [&](float x) { return kinematic(Sphere("visitor", {x, 0, 0}, 0.5f)); }, 1.5f},
        {"box trigger, box visitor turned 45 degrees", [] { return Volume("volume", {0, 0, 0}, {2, 2, 2}); },
         [&](float x) {
             // A unit box turned by 45 degrees points an edge at the trigger. That edge is half a
             // diagonal from the centre, sqrt(0.5) or about 0.707, so the surfaces touch at 1.707
             // instead of 1.5.
             return kinematic(Box("visitor", {x, 0, 0}, {1, 1, 1}, Engine::AngleAxis(45, {0, 1, 0})));
         },
         1 + std::sqrt(0.5f)},
        {"box trigger, a controller's capsule", [] { return Volume("volume", {0, 0, 0}, {2, 2, 2}); },
         [](float x) {
             SceneObject* o = SceneObject::Create("visitor");
             o->transform()->position({x, 0, 0});
             // This visitor gets no Rigidbody: the controller alone has to be enough to make a
             // pair with a trigger.
             auto* cc = o->AddComponent<Engine::CharacterController>();
             cc->radius(0.4f);
             cc->height(2);
             return static_cast<Engine::Collider*>(cc);
         },
         1.4f},
        {"sphere trigger, box visitor",
         [] {
             Engine::SphereCollider* s = Sphere("volume", {0, 0, 0}, 1);
             s->isTrigger(true);
             return static_cast<Engine::Collider*>(s);
         },
         [&](float x) { return kinematic(Box("visitor", {x, 0, 0}, {1, 1, 1})); }, 1.5f},
        {"sphere trigger, sphere visitor",
         [] {
             Engine::SphereCollider* s = Sphere("volume", {0, 0, 0}, 1);
             s->isTrigger(true);
             return static_cast<Engine::Collider*>(s);
         },
         [&](float x) { return kinematic(Sphere("visitor", {x, 0, 0}, 0.25f)); }, 1.25f},
        {"box trigger, a lying capsule beside its face",
         [] { return Volume("volume", {0, 0, 0}, {2, 2, 2}); },
         [&](float x) {
             SceneObject* o = SceneObject::Create("visitor");
             o->transform()->position({x, 0, 0});
             auto* capsule = o->AddComponent<Engine::CapsuleCollider>();
             // The capsule lies along z, so its radius faces the box and the surfaces touch at 1 +
             // 0.3. Lying along x it would reach 0.75 and already overlap at that distance.
             capsule->direction(2);
             capsule->radius(0.3f);
             capsule->height(1.5f);
             return kinematic(capsule);
         },
         1.3f},
        {"box trigger, sphere off its corner", [] { return Volume("volume", {0, 0, 0}, {2, 2, 2}); },
         [&](float x) {
             // x is the distance of the sphere's surface from the corner (1, 1, 1) along the diagonal, plus 0.5.
             const Vector3 out = Vector3(1, 1, 1) / std::sqrt(3.0f);
             // At x = 0.51 the sphere is 1 cm clear of the corner, yet its bounding box still
             // overlaps the trigger: the centre is at about 1.294 on each axis, and 0.5 less is
             // 0.794, below 1. A test of bounding boxes alone would wrongly enter here.
             return kinematic(Sphere("visitor", Vector3(1, 1, 1) + out * x, 0.5f));
         },
         0.5f},
        {"box visitor that is the trigger, sphere in a plain kinematic body",
         [] { return Sphere("volume", {0, 0, 0}, 1); },
         [&](float x) {
             // Here the roles are swapped: the moving visitor is the trigger, and the recorded
             // "volume" is a plain sphere without a body. It must receive the same calls.
             Engine::BoxCollider* b = Box("visitor", {x, 0, 0}, {1, 1, 1});
             b->isTrigger(true);
             return kinematic(b);
         },
         1.5f},
    };
    for (const Case& c : cases) {
        for (const float offset : {-0.01f, 0.01f}) {
            SCOPED_TRACE(std::string(c.name) + (offset < 0 ? ", 1 cm in" : ", 1 cm apart"));
            Calls().clear();
            Engine::Collider* trigger = c.trigger();
            Record(trigger, "volume");
            // For the first case this gives x = 1.49, which overlaps by 1 cm, and then x = 1.51,
            // which is clear by 1 cm.
            Engine::Collider* visitor = c.visitor(c.touching + offset);
            // The first step gives the enter and the second one stay, hence exactly one of each
            // when the shapes overlap.
            Step(2);
            EXPECT_EQ(Count("volume TriggerEnter visitor"), offset < 0 ? 1 : 0);
            EXPECT_EQ(Count("volume TriggerStay visitor"), offset < 0 ? 1 : 0);
            // Both objects go at once, because the next round builds new ones with the same names
            // around the same origin. Exits sent by this are wiped when that round clears the log.
            Engine::Object::DestroyImmediate(trigger->sceneObject());
            Engine::Object::DestroyImmediate(visitor->sceneObject());
        }
    }
}

// The calls find an object's behaviours through their types' tables, and through a cast for a type no table lists.
TEST_F(PhysicsTriggerTest, TriggerCallsReachBehavioursOfListedAndUnlistedTypes) {
    Engine::BoxCollider* volume = Volume("volume", {0, 0, 0}, {2, 2, 2});
    Record(volume, "volume");
    auto* unlisted = volume->sceneObject()->AddComponent<Unlisted>();
    // Makes sure the type really has no table; with one, the counts below would no longer exercise
    // the cast.
    ASSERT_EQ(unlisted->typeInfo(), nullptr);
    Ball("ball", {0, 0, 0}, {0, 0, 0});
    Step(3);
    EXPECT_EQ(Count("volume TriggerEnter ball"), 1);
    // Of three steps the first gives the enter, which leaves two for stay. The unlisted type must
    // see the same numbers.
    EXPECT_EQ(Count("volume TriggerStay ball"), 2);
    EXPECT_EQ(unlisted->enters, 1);
    EXPECT_EQ(unlisted->stays, 2);
}

// That holds only while every registered component type's table reaches Behaviour exactly when the type is one: a
// table whose base skipped it would lose its type's calls.
TEST_F(PhysicsTriggerTest, EveryRegisteredComponentTypesTableKnowsWhetherItIsABehaviour) {
    const Engine::TypeInfo& behaviour = Engine::Behaviour::Type();
    int components = 0;
    for (const Engine::TypeInfo* type : Engine::TypeInfo::Registered()) {
        // Types that cannot be created offer no object to cast, so they are passed over.
        if (!type->isCreatable()) continue;
        std::unique_ptr<Engine::Object> made = type->CreateObject();
        auto* component = dynamic_cast<Engine::Component*>(made.get());
        if (!component) continue;
        ++components;
        // The language's own cast is the reference, and the table has to agree in both directions:
        // a behaviour must not be missed, and another component must not be taken for one.
        EXPECT_EQ(dynamic_cast<Engine::Behaviour*>(component) != nullptr, type->IsA(behaviour)) << type->name();
    }
    // With an empty or nearly empty registry the loop would pass without having compared much, so
    // a minimum number of components is required.
    EXPECT_GT(components, 50) << "the game's component types are registered";
}
