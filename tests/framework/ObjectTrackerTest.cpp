// The object tracker: tracked copies and removals, their undo on a restart, reuse of parked copies, and Clear.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/testing/EngineTest.h"
#include "framework/ObjectTracker.h"

using Engine::Object;
using Engine::Quaternion;
using Engine::Ref;
using Engine::SceneObject;
using Engine::Vector3;

namespace {

// Exercises the object tracker's whole cycle: making copies, removing them or level objects, and
// then undoing that with Reset or forgetting it with Clear. Probe components write what they hear
// into one static list, so its order shows the order of messages and switching; tests empty it
// just before the action they watch. Destruction waits for the end of a frame, so objects are held
// in Refs, which turn null when the object dies, and Step is called before checking that something
// is gone.
std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
}

// Records the tracker's messages and its switching on and off.
class TrackedProbe : public Engine::Behaviour {
public:
    // Registered as a field, so a copy's probe reports under its template's label.
    std::string label = "probe";
    std::function<void(TrackedProbe&)> onRestart;  // not registered, so not copied

    void OnRestartLevel() {
        Trace().push_back(label + ":OnRestartLevel");
        // The hook runs after the trace entry is written. It is empty unless a test sets it, and
        // calling an empty std::function would throw.
        if (onRestart) onRestart(*this);
    }
    // Notes the active state at the moment of the message, which shows whether it came before the
    // switch-off.
    void OnTrackedDestroy() {
        Trace().push_back(label + ":OnTrackedDestroy" + (sceneObject()->activeInHierarchy() ? " while active" : ""));
    }

    // Built on the first call and kept. The message names given here are how the handlers are
    // found, so they must match the names the tracker sends.
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<TrackedProbe, Engine::Behaviour>("TrackedProbe")
                                     .Field("label", &TrackedProbe::label)
                                     .Message("OnRestartLevel", &TrackedProbe::OnRestartLevel)
                                     .Message("OnTrackedDestroy", &TrackedProbe::OnTrackedDestroy);
        return info;
    }

protected:
    void OnEnable() override { Trace().push_back(label + ":OnEnable"); }
    void OnDisable() override { Trace().push_back(label + ":OnDisable"); }
};

class ObjectTrackerTest : public Engine::Testing::EngineTest {
protected:
    // The base set-up runs first. The trace is static and outlasts a test, so it is emptied here.
    void SetUp() override {
        EngineTest::SetUp();
        Engine::RegisterType<TrackedProbe>();
        Trace().clear();
    }

    static SceneObject* WithProbe(SceneObject* object, const std::string& label) {
        // The label is set after the component is added, so an OnEnable that runs inside
        // AddComponent is traced as "probe". Tests that compare the trace clear it after building
        // their objects.
        object->AddComponent<TrackedProbe>()->label = label;
        return object;
    }

    // A stored template with a child, each carrying a probe.
    static SceneObject* MakeTemplate(const std::string& name) {
        SceneObject* root = WithProbe(SceneObject::CreateTemplate(name), name);
        SceneObject* child = WithProbe(SceneObject::CreateTemplate(name + " part"), name + " part");
        child->transform()->SetParent(root->transform(), false);
        return root;
    }

    // Asks for the instance on each call, so no pointer is kept across a new engine run.
    static SceneObject* TrackerObject() { return ObjectTracker::instance()->sceneObject(); }

    // Keeps the order of the children, and the tests compare that order too.
    static std::vector<std::string> GroupNames() {
        std::vector<std::string> names;
        for (const Engine::Transform* child : TrackerObject()->transform()->children())
            names.push_back(child->sceneObject()->name());
        return names;
    }

    // Gives an empty string for an object without a parent.
    static std::string ParentName(const SceneObject* object) {
        const Engine::Transform* parent = object->transform()->parent();
        return parent ? parent->sceneObject()->name() : "";
    }
};

void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

// A quaternion and its negative describe the same rotation, so the sign of the dot product is
// dropped. For unit quaternions the result is the cosine of half the angle between them, so 1e-5
// allows a difference of about half a degree.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b) {
    EXPECT_NEAR(std::abs(Engine::Dot(a, b)), 1.0f, 1e-5f);
}

}  // namespace

TEST_F(ObjectTrackerTest, CopiesAreMadeAtThePoseGivenUnderCreatedObjectsOfThePersistentTracker) {
    SceneObject* rocket = MakeTemplate("Rocket");
    const Vector3 position(3, 1, -2);
    const Quaternion rotation = Engine::Euler(0, 90, 0);

    SceneObject* copy = ObjectTracker::TrackedInstantiate(rocket, position, rotation);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Rocket (Clone)");
    EXPECT_TRUE(copy->activeInHierarchy());
    ExpectNear(copy->transform()->position(), position);
    ExpectSameRotation(copy->transform()->rotation(), rotation);
    EXPECT_EQ(ParentName(copy), "Created objects");
    // Both groups are there although no copy has been parked yet.
    EXPECT_EQ(GroupNames(), (std::vector<std::string>{"Pooled objects", "Created objects"}));
    EXPECT_EQ(ParentName(TrackerObject()), "_Singletons");

    // Without a pose the copy goes to the origin, whatever pose the earlier copy was given.
    SceneObject* atOrigin = ObjectTracker::TrackedInstantiate(rocket);
    ExpectNear(atOrigin->transform()->position(), Vector3(0, 0, 0));
    ExpectSameRotation(atOrigin->transform()->rotation(), Quaternion(1, 0, 0, 0));
}

TEST_F(ObjectTrackerTest, MissingTemplatesAndObjectsAreWarnedAboutAndChangeNothing) {
    SceneObject* doomed = WithProbe(SceneObject::Create("doomed"), "doomed");
    // No frame is stepped in this test, so the object is marked for destruction but its pointer
    // can still be read below.
    Object::Destroy(doomed);
    Trace().clear();

    EXPECT_EQ(ObjectTracker::TrackedInstantiate(nullptr, Vector3(1, 2, 3), Quaternion(1, 0, 0, 0)), nullptr);
    EXPECT_TRUE(log().Contains("TrackedInstantiate: Template was null", Engine::LogLevel::Warning));
    ObjectTracker::TrackedDestroy(nullptr);
    ObjectTracker::TrackedDestroy(doomed);
    EXPECT_TRUE(log().Contains("TrackedDestroy: Object was null", Engine::LogLevel::Warning));
    // One warning comes from the null template and two from TrackedDestroy, for null and for the
    // doomed object.
    EXPECT_EQ(log().Count(Engine::LogLevel::Warning), 3) << "an object going at the end of the frame counts as gone";
    EXPECT_TRUE(doomed->activeSelf());
    // Neither the removal message nor a switch-off reached the doomed object.
    EXPECT_TRUE(Trace().empty());
}

TEST_F(ObjectTrackerTest, ACopyRemovedThroughTheTrackerIsDestroyedOrParkedAndResetHasNothingToUndo) {
    struct Case {
        const char* name;
        bool allowPooling;
        bool templateDestroyed;
        bool parked;
    };
    const Case cases[] = {
        {"reuse off", false, false, false},
        {"reuse on", true, false, true},
        {"reuse on, template gone", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts a new engine run for each case by hand, so that copies, records and settings of
        // one case do not reach the next. The last run is left for the test framework to tear
        // down.
        TearDown();
        SetUp();
        ObjectTracker::instance()->allowPooling = c.allowPooling;
        // A live scene object as the template, so that it can be destroyed.
        SceneObject* original = WithProbe(SceneObject::Create("Shell"), "Shell");
        Ref<SceneObject> copy = ObjectTracker::TrackedInstantiate(original, Vector3(1, 0, 0), Quaternion(1, 0, 0, 0));
        // No frame passes before the next call, so the template is still pending destruction and
        // must already count as gone: its copy is destroyed rather than parked.
        if (c.templateDestroyed) Object::Destroy(original);

        ObjectTracker::TrackedDestroy(copy);
        ASSERT_TRUE(copy) << "destruction waits for the end of the frame";
        Step();
        EXPECT_EQ(copy != nullptr, c.parked);
        if (c.parked) {
            EXPECT_FALSE(copy->activeSelf());
            EXPECT_EQ(ParentName(copy), "Pooled objects");
        }

        // The copy was taken off the list of made objects when it was removed, so a parked one
        // must survive this.
        ObjectTracker::Reset();
        Step();
        EXPECT_EQ(copy != nullptr, c.parked) << "the copy no longer counts as made";
        // There is no template left to copy from in this case.
        if (c.templateDestroyed) continue;

        Ref<SceneObject> again = ObjectTracker::TrackedInstantiate(original, Vector3(0, 0, 5), Quaternion(1, 0, 0, 0));
        // With reuse off the old Ref is null and the new copy is not, so they differ; with reuse
        // on both are the same object.
        EXPECT_EQ(again == copy, c.parked);
        EXPECT_TRUE(again->activeInHierarchy());
    }
}

TEST_F(ObjectTrackerTest, ALevelObjectHearsOnTrackedDestroyWithItsChildrenBeforeItIsSwitchedOff) {
    Ref<SceneObject> door = WithProbe(SceneObject::Create("door"), "door");
    WithProbe(SceneObject::Create("panel"), "panel")->transform()->SetParent(door->transform());
    // Drops the entries made while the two objects were built.
    Trace().clear();

    ObjectTracker::TrackedDestroy(door);
    // Both messages come before both switch-offs, and the parent comes before its child each time.
    // Switching off first would lose the "while active" part.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"door:OnTrackedDestroy while active",
                                                 "panel:OnTrackedDestroy while active", "door:OnDisable",
                                                 "panel:OnDisable"}));
    EXPECT_FALSE(door->activeSelf());
    // Gives a pending destruction the chance to happen, so the next check means something.
    Step();
    EXPECT_NE(door, nullptr) << "a level object is switched off, not destroyed";
}

TEST_F(ObjectTrackerTest, ALevelObjectRemovedTwiceIsSwitchedOnOncePerEntryAndSilently) {
    SceneObject* crate = WithProbe(SceneObject::Create("crate"), "crate");
    ObjectTracker::TrackedDestroy(crate);
    // The object is already off, yet this second removal must do no harm when undone.
    ObjectTracker::TrackedDestroy(crate);
    Trace().clear();

    ObjectTracker::Reset();
    EXPECT_TRUE(crate->activeSelf());
    // Switching on an object that is already active brings no second OnEnable, so two removals
    // leave one entry.
    EXPECT_EQ(Trace(), std::vector<std::string>{"crate:OnEnable"}) << "no message goes with the reactivation";

    // Switched off by hand, not through the tracker; a leftover record would switch it on again.
    crate->SetActive(false);
    ObjectTracker::Reset();
    EXPECT_FALSE(crate->activeSelf()) << "Reset emptied the records";
}

TEST_F(ObjectTrackerTest, ResetDestroysWhatWasMadeAndSwitchesOnWhatWasRemovedInOneRestart) {
    SceneObject* rocket = MakeTemplate("Rocket");
    SceneObject* barrel = WithProbe(SceneObject::Create("barrel"), "barrel");
    SceneObject* enemy = WithProbe(SceneObject::Create("enemy"), "enemy");
    // The three copies meet different fates: the first stays alive, the second is removed through
    // the tracker, and the third is destroyed without the tracker being told.
    std::vector<Ref<SceneObject>> copies;
    for (int i = 0; i < 3; ++i)
        copies.emplace_back(ObjectTracker::TrackedInstantiate(rocket, Vector3(float(i), 0, 0), Quaternion(1, 0, 0, 0)));
    ObjectTracker::TrackedDestroy(copies[1]);
    ObjectTracker::TrackedDestroy(barrel);
    ObjectTracker::TrackedDestroy(enemy);
    Object::Destroy(copies[2]);  // destroyed by other means
    // By now the third copy is really gone, so Reset meets a record whose object no longer exists.
    Step();
    Trace().clear();

    ObjectTracker::Reset();
    EXPECT_TRUE(copies[0]) << "copies go at the end of the frame";
    EXPECT_TRUE(barrel->activeSelf());
    EXPECT_TRUE(enemy->activeSelf());
    Step();
    // The second copy is gone as well, which shows that copies are not parked unless reuse is
    // switched on.
    for (const auto& copy : copies) EXPECT_EQ(copy, nullptr);
    // The restart message belongs to handing out a parked copy; Reset itself must not send it.
    for (const std::string& line : Trace()) EXPECT_EQ(line.find("OnRestartLevel"), std::string::npos) << line;
}

TEST_F(ObjectTrackerTest, AReusedCopyIsSwitchedOnToldToRestartMovedAndHasItsAutoPlayersRestarted) {
    ObjectTracker::instance()->allowPooling = true;
    // Both clips loop, so neither can run out during the test and be taken for one that was
    // stopped.
    Engine::AnimationClip idle("Idle", 10, Engine::WrapMode::Loop);
    Engine::AnimationClip wave("Wave", 10, Engine::WrapMode::Loop);
    SceneObject* blast = MakeTemplate("Blast");
    SceneObject* part = blast->transform()->GetChild(0)->sceneObject();
    part->AddComponent<Engine::ParticleSystem>();
    auto* manual = part->AddComponent<Engine::ParticleSystem>();
    // The first system keeps the default and starts by itself, while this one has to be started by
    // hand.
    manual->playOnAwake = false;
    auto* player = part->AddComponent<Engine::Animation>();
    player->clip = &idle;

    Ref<SceneObject> copy = ObjectTracker::TrackedInstantiate(blast, Vector3(1, 1, 1), Quaternion(1, 0, 0, 0));
    SceneObject* copyPart = copy->transform()->GetChild(0)->sceneObject();
    // The order is the one in which the systems were added: index 0 starts by itself, index 1 does
    // not.
    auto systems = copyPart->GetComponents<Engine::ParticleSystem>();
    auto* copyPlayer = copyPart->GetComponent<Engine::Animation>();
    // Added to the copy alone, so that the handler below can play it by name.
    copyPlayer->AddClip(&wave);
    systems[1]->Play();
    // Thirty frames bring the hand-started system to 0.5 seconds, the time it must still show
    // after being parked and reused.
    Step(30);
    ObjectTracker::TrackedDestroy(copy);
    Step();

    // The message comes after the switch-on and before the move; a handler that plays another clip is overruled.
    Vector3 heardAt(-1, -1, -1);
    bool heardActive = false;
    // Set on the copy because the hook is not carried over from the template. It captures locals
    // by reference, so it must not be called after this test ends.
    copy->GetComponent<TrackedProbe>()->onRestart = [&](TrackedProbe& probe) {
        heardAt = probe.transform()->position();
        heardActive = probe.sceneObject()->activeInHierarchy();
        copyPlayer->Play("Wave");
    };
    Trace().clear();
    const Vector3 position(-4, 2, 8);
    const Quaternion rotation = Engine::Euler(0, 180, 0);
    SceneObject* reused = ObjectTracker::TrackedInstantiate(blast, position, rotation);

    ASSERT_EQ(reused, copy);
    // The whole object is switched on before the first restart message goes out, so a handler can
    // count on active children.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"Blast:OnEnable", "Blast part:OnEnable", "Blast:OnRestartLevel",
                                                 "Blast part:OnRestartLevel"}));
    EXPECT_TRUE(heardActive);
    // The handler still sees the first pose; the new one is applied after it returns.
    ExpectNear(heardAt, Vector3(1, 1, 1));
    ExpectNear(reused->transform()->position(), position);
    ExpectSameRotation(reused->transform()->rotation(), rotation);
    EXPECT_TRUE(systems[0]->isPlaying());
    EXPECT_FLOAT_EQ(systems[0]->time(), 0) << "the auto-playing system starts over";
    EXPECT_TRUE(systems[1]->isPlaying());
    EXPECT_NEAR(systems[1]->time(), 0.5f, 1e-4f) << "one that does not play on its own is left alone";
    // The handler started "Wave", and the tracker then restarted the player's own clip over it.
    EXPECT_TRUE(copyPlayer->IsPlaying("Idle"));
    EXPECT_FALSE(copyPlayer->IsPlaying("Wave"));
    // A reused copy stays in the pool's group, so the parent does not tell whether a copy is in
    // use.
    EXPECT_EQ(ParentName(reused), "Pooled objects");

    ObjectTracker::Reset();
    Step();
    EXPECT_EQ(copy, nullptr) << "handed out again, it is destroyed by Reset, not parked";
}

TEST_F(ObjectTrackerTest, AParkedCopyDestroyedByOtherMeansIsPassedOver) {
    // Runs the same steps with the parked copy fully destroyed and with its destruction still
    // pending, where the Ref is not null yet.
    for (const bool frameEnded : {true, false}) {
        SCOPED_TRACE(frameEnded ? "destroyed" : "destruction pending");
        TearDown();
        SetUp();
        ObjectTracker::instance()->allowPooling = true;
        SceneObject* shell = MakeTemplate("Shell");
        Ref<SceneObject> first = ObjectTracker::TrackedInstantiate(shell);
        Ref<SceneObject> second = ObjectTracker::TrackedInstantiate(shell);
        ObjectTracker::TrackedDestroy(first);
        ObjectTracker::TrackedDestroy(second);
        // The copy is already parked, and the tracker is not told that it goes.
        Object::Destroy(first);
        if (frameEnded) Step();

        // The first copy was parked earlier but is dead or dying, so the second is handed out.
        EXPECT_EQ(ObjectTracker::TrackedInstantiate(shell), second.get());
        // The pool has nothing usable left, so a new copy is made and goes to the other group.
        Ref<SceneObject> fresh = ObjectTracker::TrackedInstantiate(shell);
        EXPECT_NE(fresh, first);
        EXPECT_NE(fresh, second);
        EXPECT_EQ(ParentName(fresh), "Created objects");
    }
}

TEST_F(ObjectTrackerTest, AnObjectMadeAfterACopyDiedIsNotMistakenForIt) {
    ObjectTracker::instance()->allowPooling = true;
    SceneObject* shell = SceneObject::CreateTemplate("Shell");
    Ref<SceneObject> copy = ObjectTracker::TrackedInstantiate(shell);
    // Frees the copy at once and without the tracker, which may still hold a record of it.
    Object::DestroyImmediate(copy);
    // Made right after the dead copy was freed, it is likely to take its address and may take its slot.
    Ref<SceneObject> newcomer = SceneObject::Create("newcomer");

    // A tracker that matched by address alone could take this for its dead copy and, with reuse
    // on, move it to the pool. It must be treated as a level object and just switched off.
    ObjectTracker::TrackedDestroy(newcomer);
    Step();
    ASSERT_NE(newcomer, nullptr);
    EXPECT_EQ(ParentName(newcomer), "") << "a level object stays where it is";
    ObjectTracker::Reset();
    EXPECT_TRUE(newcomer->activeSelf());
    // The pool must not hand it out as a copy of the template either.
    EXPECT_NE(ObjectTracker::TrackedInstantiate(shell), newcomer);
}

TEST_F(ObjectTrackerTest, ClearDestroysTheGroupsWithTheirCopiesAndForgetsTheRecords) {
    ObjectTracker::instance()->allowPooling = true;
    SceneObject* shell = MakeTemplate("Shell");
    Ref<SceneObject> made = ObjectTracker::TrackedInstantiate(shell);
    Ref<SceneObject> parked = ObjectTracker::TrackedInstantiate(shell);
    ObjectTracker::TrackedDestroy(parked);
    SceneObject* wall = SceneObject::Create("wall");
    ObjectTracker::TrackedDestroy(wall);
    // Clear builds new groups with the same names, so a Ref to the old one is needed to tell them
    // apart.
    Ref<SceneObject> oldPool = TrackerObject()->transform()->Find("Pooled objects")->sceneObject();

    ObjectTracker::Clear();
    Step();
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(parked, nullptr);
    EXPECT_EQ(oldPool, nullptr);
    // After the frame just the new pair remains, and the loop below checks that both are empty.
    EXPECT_EQ(GroupNames(), (std::vector<std::string>{"Pooled objects", "Created objects"}));
    for (const Engine::Transform* group : TrackerObject()->transform()->children())
        EXPECT_EQ(group->childCount(), 0);
    // Clear drops the record without undoing the removal, so the wall stays off.
    EXPECT_FALSE(wall->activeSelf());

    ObjectTracker::Reset();
    EXPECT_FALSE(wall->activeSelf()) << "Reset after Clear does nothing";
    Ref<SceneObject> next = ObjectTracker::TrackedInstantiate(shell);
    // A reused copy would sit under "Pooled objects", so the parent shows that this one is new.
    EXPECT_EQ(ParentName(next), "Created objects") << "no parked copy is left to reuse";
}

TEST_F(ObjectTrackerTest, CopiesOutlastASceneLoadUntilClearAndDeadLevelEntriesAreSkipped) {
    Engine::SceneManager::Register("Level", [] { SceneObject::Create("pillar"); });
    Engine::SceneManager::Register("Other", [] {});
    Engine::SceneManager::LoadScene("Level");
    // Lets the scene load take effect before the pillar is looked up.
    Step();
    SceneObject* shell = MakeTemplate("Shell");
    Ref<SceneObject> copy = ObjectTracker::TrackedInstantiate(shell);
    Ref<SceneObject> pillar = SceneObject::Find("pillar");
    ASSERT_TRUE(pillar);
    // Leaves a record for an object that the next scene load will destroy.
    ObjectTracker::TrackedDestroy(pillar);

    Engine::SceneManager::LoadScene("Other");
    Step();
    EXPECT_EQ(pillar, nullptr) << "a removed level object goes with its scene";
    ASSERT_TRUE(copy);
    // A further frame shows that the copy was not merely waiting to be destroyed with the old
    // scene.
    Step();
    EXPECT_TRUE(copy);

    ObjectTracker::Clear();
    Step();
    EXPECT_EQ(copy, nullptr);
    // The pillar died while it was on record, and neither Clear nor this call may log an error
    // over it.
    ObjectTracker::Reset();
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 0);
}
