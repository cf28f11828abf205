// Scene singletons, self-creating singletons under the "_Singletons" holder, and plain singletons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SingletonTestTypes.h"
#include "engine/core/Application.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/EngineTest.h"
#include "framework/Singleton.h"

using Engine::Object;
using Engine::Ref;
using Engine::SceneObject;
using Testing::AutoAlpha;
using Testing::AutoBeta;
using Testing::SetUps;
using Testing::TestManager;

namespace {

// Exercises three kinds of singleton through their visible effects: which pointer instance()
// gives, which objects exist after a frame, and which names the set-up log SetUps() holds.
// Object::Destroy takes full effect only at the end of a frame, so many tests act, check the state
// in between, call Step() and check again. SetUps() is shared by all tests in the process, so the
// fixture empties it before each one. Self-creating types live as children of one holder object,
// which the helpers inspect by child order and by count.
class SingletonTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Testing::RegisterSingletonTestTypes();
        // Leftover names from an earlier test would break the exact list comparisons below.
        SetUps().clear();
    }

    // Keeps the order of the children, which the tests compare too: a child made later is expected
    // further back.
    static std::vector<std::string> ChildNames(const SceneObject* holder) {
        std::vector<std::string> names;
        for (const Engine::Transform* child : holder->transform()->children())
            names.push_back(child->sceneObject()->name());
        return names;
    }

    static int ObjectsNamed(const std::string& name) {
        int count = 0;
        // Counts each match, where Find would give a single object and hide a second holder of the
        // same name.
        for (const auto* t : Engine::FindObjectsOfType<Engine::Transform>(true))
            count += t->sceneObject()->name() == name;
        return count;
    }
};

// Reads a self-creating singleton from its destruction step, as teardown code might.
class ShutdownReader : public Engine::Behaviour {
public:
    // The results are static because the component that writes them is destroyed before the test
    // reads them.
    static inline bool ran = false;
    static inline AutoAlpha* seen = nullptr;
    static inline bool holderFound = false;

    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<ShutdownReader, Engine::Behaviour>("ShutdownReader");
        return info;
    }

protected:
    void OnDestroy() override {
        ran = true;
        seen = AutoAlpha::instance();
        holderFound = SceneObject::Find("_Singletons") != nullptr;
    }
};

// Gives the duplicate's object a second component, so that the object holds more than the manager
// that is refused.
class Bystander : public Engine::Behaviour {};

// A value other than 0 marks an instance as used, which lets a test tell a fresh one from the old
// one.
struct Tally : Singleton<Tally> {
    int value = 0;
};

}  // namespace

TEST_F(SingletonTest, DuplicateSceneSingletonRemovesItsWholeObjectAndSkipsItsSetUp) {
    TestManager* first = SceneObject::Create("first")->AddComponent<TestManager>();
    SceneObject* second = SceneObject::Create("second");
    second->AddComponent<Bystander>();
    second->AddComponent<TestManager>();
    // Taken before the object goes: a Ref turns false once its object is gone, whereas the raw
    // pointer would dangle after Step().
    Ref<SceneObject> duplicate(second);

    EXPECT_EQ(TestManager::instance(), first);
    EXPECT_TRUE(duplicate) << "the duplicate's object goes at the end of the frame, not at once";
    EXPECT_TRUE(duplicate->isDestroyed());
    Step();
    EXPECT_FALSE(duplicate);
    EXPECT_EQ(TestManager::instance(), first);
    // The duplicate woke as well, but "second" is absent because its Awake returned before
    // recording.
    EXPECT_EQ(SetUps(), std::vector<std::string>{"first"});
}

TEST_F(SingletonTest, SceneSingletonIsNeverCreatedByReading) {
    EXPECT_EQ(TestManager::instance(), nullptr);
    EXPECT_FALSE(TestManager::hasInstance());
    EXPECT_TRUE(Engine::FindObjectsOfType<TestManager>().empty());
}

TEST_F(SingletonTest, DestroyedSceneSingletonReadsNullAndALaterOneRegisters) {
    SceneObject* first = SceneObject::Create("first");
    first->AddComponent<TestManager>();
    Object::Destroy(first);
    // Checked before Step(), while the object still exists but is already marked for destruction.
    EXPECT_FALSE(TestManager::hasInstance()) << "one that is going counts as gone";
    Step();
    EXPECT_EQ(TestManager::instance(), nullptr);

    TestManager* later = SceneObject::Create("later")->AddComponent<TestManager>();
    EXPECT_EQ(TestManager::instance(), later);
    EXPECT_EQ(SetUps(), (std::vector<std::string>{"first", "later"}));
}

TEST_F(SingletonTest, ManagerWokenWhileTheRegisteredOneIsGoingKeepsTheRegistration) {
    SceneObject* old = SceneObject::Create("old");
    old->AddComponent<TestManager>();
    Object::Destroy(old);
    // Woken between Destroy and Step(), so the replacement is registered first and the old
    // manager's destruction step runs afterwards.
    TestManager* replacement = SceneObject::Create("replacement")->AddComponent<TestManager>();
    Step();
    EXPECT_EQ(TestManager::instance(), replacement) << "the old one's destruction step must not clear the new one";
    EXPECT_NE(SceneObject::Find("replacement"), nullptr);
}

TEST_F(SingletonTest, TwoSelfCreatingTypesShareOnePersistentHolder) {
    EXPECT_FALSE(AutoAlpha::hasInstance());
    // Must come before the first instance() call, which makes the holder.
    EXPECT_EQ(SceneObject::Find("_Singletons"), nullptr) << "hasInstance never creates";

    AutoAlpha* alpha = AutoAlpha::instance();
    AutoBeta* beta = AutoBeta::instance();
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(AutoAlpha::instance(), alpha);
    // An instance is already there, so this must add neither a child nor a second "AutoBeta" entry
    // to SetUps().
    AutoBeta::EnsureInstanceExists();

    SceneObject* holder = SceneObject::Find("_Singletons");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(ObjectsNamed("_Singletons"), 1);
    EXPECT_EQ(ChildNames(holder), (std::vector<std::string>{"AutoAlpha", "AutoBeta"}));
    EXPECT_EQ(alpha->transform()->parent(), holder->transform());
    EXPECT_EQ(holder->scene().name(), "DontDestroyOnLoad");
    EXPECT_EQ(SetUps(), (std::vector<std::string>{"AutoAlpha", "AutoBeta"})) << "each set itself up once, on waking";
}

TEST_F(SingletonTest, DestroyingTheComponentRemovesItsChildAndTheNextReadMakesAFreshOne) {
    AutoAlpha* alpha = AutoAlpha::instance();
    AutoBeta::instance();
    Ref<SceneObject> child(alpha->sceneObject());
    // Destroys the component alone, yet its child object is expected to go as well; the holder and
    // AutoBeta's child stay.
    Object::Destroy(alpha);
    Step();
    EXPECT_FALSE(child);
    EXPECT_FALSE(AutoAlpha::hasInstance());

    AutoAlpha* fresh = AutoAlpha::instance();
    ASSERT_NE(fresh, nullptr);
    // The order shows that the child is new: it was AutoAlpha, AutoBeta at first, and the fresh
    // AutoAlpha is appended behind AutoBeta.
    EXPECT_EQ(ChildNames(SceneObject::Find("_Singletons")), (std::vector<std::string>{"AutoBeta", "AutoAlpha"}));
}

TEST_F(SingletonTest, ReadInTheFrameItsComponentIsDestroyedLeavesOneChild) {
    AutoAlpha* alpha = AutoAlpha::instance();
    Object::Destroy(alpha);
    // The old component is still awaiting destruction here, so this read has to make a new one
    // instead of returning it.
    AutoAlpha* fresh = AutoAlpha::instance();
    ASSERT_NE(fresh, nullptr);
    Ref<AutoAlpha> freshRef(fresh);
    Step();
    EXPECT_EQ(AutoAlpha::instance(), freshRef.get());
    // Two entries named AutoAlpha would mean that the old child had outlived its component.
    EXPECT_EQ(ChildNames(SceneObject::Find("_Singletons")), std::vector<std::string>{"AutoAlpha"})
        << "the replaced one's object goes with it";
}

TEST_F(SingletonTest, SelfCreatingTypePlacedInASceneRegistersWhereItStands) {
    AutoAlpha* placed = SceneObject::Create("placed")->AddComponent<AutoAlpha>();
    EXPECT_EQ(AutoAlpha::instance(), placed);
    // A placed instance satisfies the read above, so no holder is needed.
    EXPECT_EQ(SceneObject::Find("_Singletons"), nullptr);

    // A second placed one is treated like a duplicate scene singleton: its whole object goes at
    // the end of the frame.
    SceneObject* second = SceneObject::Create("second");
    second->AddComponent<AutoAlpha>();
    Ref<SceneObject> duplicate(second);
    Step();
    EXPECT_FALSE(duplicate);
    EXPECT_EQ(AutoAlpha::instance(), placed);
}

TEST_F(SingletonTest, NothingIsCreatedWhileTheEngineShutsDownOrIsStopped) {
    ShutdownReader::ran = false;
    // Starts at the opposite of the expected result, so the false below can only come from
    // OnDestroy having run and written it.
    ShutdownReader::holderFound = true;
    Engine::RegisterType<ShutdownReader>();
    SceneObject::Create("reader")->AddComponent<ShutdownReader>();
    Step();

    Engine::EngineLoop::Shutdown();
    EXPECT_TRUE(ShutdownReader::ran);
    EXPECT_EQ(ShutdownReader::seen, nullptr);
    EXPECT_FALSE(ShutdownReader::holderFound);

    // This is the second refused read; the first was in ShutdownReader's OnDestroy. Together they
    // must leave one warning, which is what the loop counts.
    EXPECT_EQ(AutoAlpha::instance(), nullptr) << "no engine running";
    int warnings = 0;
    for (const auto& e : log().entries())
        warnings +=
            e.level == Engine::LogLevel::Warning && e.text.find("AutoAlpha is not created") != std::string::npos;
    EXPECT_EQ(warnings, 1) << "the refusal is logged once";
}

TEST_F(SingletonTest, PlainSingletonIsMadeOnceAndAfreshForEachEngineRun) {
    Tally::instance().value = 5;
    // Compares addresses, so both calls must give the same object and not just equal values.
    EXPECT_EQ(&Tally::instance(), &Tally::instance());
    EXPECT_EQ(Tally::instance().value, 5);
    Restart();
    // The 5 written before Restart() is gone, since the new engine run gets a new Tally with its
    // default value.
    EXPECT_EQ(Tally::instance().value, 0);
}
