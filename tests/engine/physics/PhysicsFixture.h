// The physics tests' fixture: one fixed step per frame, a level built from boxes and spheres in one call each, and
// a behaviour that records the trigger, contact and controller calls it receives.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Layers.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/testing/EngineTest.h"

namespace PhysicsTesting {

constexpr float FixedStep = 0.02f;  // seconds: the fixed step, and the frame time, so each frame runs one step

// The list is a function-local static in an inline function, so each file that includes this
// header shares the same one. It outlives a single test, and it comes back by reference so that a
// test can clear it halfway through.
inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Records "<label> <call> <other object>" for each physics call on its object.
class Recorder : public Engine::Behaviour {
public:
    std::string label = "recorder";
    // Holds -1 until a first call arrives, which tells "not called yet" apart from a frame time of
    // zero.
    float deltaTimeSeen = -1;  // Time::deltaTime() inside the latest call

    static const Engine::TypeInfo& Type() {
        static const auto info =
            Engine::TypeInfo::Define<Recorder, Engine::Behaviour>("PhysicsRecorder").Field("label", &Recorder::label);
        return info;
    }

protected:
    void OnTriggerEnter(Engine::Collider* other) override { Record("TriggerEnter", other); }
    void OnTriggerStay(Engine::Collider* other) override { Record("TriggerStay", other); }
    void OnTriggerExit(Engine::Collider* other) override { Record("TriggerExit", other); }
    void OnCollisionEnter(const Engine::Collision& c) override { Record("CollisionEnter", c.collider()); }
    void OnCollisionStay(const Engine::Collision& c) override { Record("CollisionStay", c.collider()); }
    void OnCollisionExit(const Engine::Collision& c) override { Record("CollisionExit", c.collider()); }
    void OnControllerColliderHit(const Engine::ControllerColliderHit& hit) override {
        Record("ControllerHit", hit.collider());
    }

private:
    // Tests compare these lines as whole strings, such as "player ControllerHit wall", so a change
    // to the spacing or the order of the parts breaks their expectations. The time is read here
    // because it is wanted as it stands during the call.
    void Record(const char* call, const Engine::Collider* other) {
        deltaTimeSeen = Engine::Time::deltaTime();
        Calls().push_back(label + " " + call + " " + (other ? other->sceneObject()->name() : "null"));
    }
};

// Matches the full text, label and other object's name included, and counts since the list was
// last cleared.
inline int Count(const std::string& call) {
    int n = 0;
    for (const auto& c : Calls())
        if (c == call) ++n;
    return n;
}

class PhysicsTest : public Engine::Testing::EngineTest {
protected:
    // Set in the constructor because GoogleTest runs it before SetUp, so the frame time is in
    // place when EngineTest::SetUp starts.
    PhysicsTest() { settings.frameTime = FixedStep; }

    // The base class goes first, then the fixture puts its own types, layers and step on top. The
    // calls are cleared because the list still holds what the previous test recorded.
    void SetUp() override {
        EngineTest::SetUp();
        Engine::RegisterType<Recorder>();
        Engine::Layers::ResetToDefaults();
        Engine::Time::fixedDeltaTime(FixedStep);
        Calls().clear();
    }
    void TearDown() override {
        EngineTest::TearDown();
        // Layers are reset on the way out as well, so a suite without this fixture does not
        // inherit a test's changes.
        Engine::Layers::ResetToDefaults();
    }

    // The position is the box's centre, so a box 1 high at y = -0.5 has its top at 0. The
    // dimensions go to the collider and leave the transform's scale alone, which lets a test
    // change either one separately.
    static Engine::BoxCollider* Box(const std::string& name, const Engine::Vector3& position,
                                    const Engine::Vector3& size,
                                    const Engine::Quaternion& rotation = Engine::QuaternionIdentity) {
        Engine::SceneObject* o = Engine::SceneObject::Create(name);
        o->transform()->SetPositionAndRotation(position, rotation);
        auto* box = o->AddComponent<Engine::BoxCollider>();
        box->size(size);
        return box;
    }
    static Engine::SphereCollider* Sphere(const std::string& name, const Engine::Vector3& position, float radius) {
        Engine::SceneObject* o = Engine::SceneObject::Create(name);
        o->transform()->position(position);
        auto* sphere = o->AddComponent<Engine::SphereCollider>();
        sphere->radius(radius);
        return sphere;
    }
    // Listens on the object that owns the given component. The label is the caller's choice and
    // need not match the object's name.
    static Recorder* Record(Engine::Component* on, const std::string& label) {
        auto* r = on->sceneObject()->AddComponent<Recorder>();
        r->label = label;
        return r;
    }
};

}  // namespace PhysicsTesting
