// Object pools: hand-out order, growth, shrinking, pool messages, the per-template registry and its report.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/testing/EngineTest.h"
#include "framework/GenericPool.h"
#include "framework/InstantiateOnInstantiate.h"
#include "framework/ObjectPool.h"
#include "framework/PooledObject.h"
#include "framework/SceneObjectPool.h"

using Engine::LogLevel;
using Engine::Ref;
using Engine::SceneObject;
using Engine::Vector3;

namespace {

// Records the pool messages its object receives.
class PoolProbe : public Engine::Behaviour {
public:
    // One list for all probes, so the order in which several objects hear their messages can be
    // compared. It outlives a test, which is why the fixture's SetUp clears it.
    static std::vector<std::string>& Trace() {
        static std::vector<std::string> trace;
        return trace;
    }

    static const Engine::TypeInfo& Type() {
        // The two handlers are private and are reached by the message names given here; a name
        // that differs from the one the pool sends would leave the trace without its line.
        static const auto info = Engine::TypeInfo::Define<PoolProbe, Engine::Behaviour>("PoolProbe")
                                     .Message("OnPoolInstantiate", &PoolProbe::OnPoolInstantiate)
                                     .Message("OnPoolDestroy", &PoolProbe::OnPoolDestroy);
        return info;
    }

private:
    void OnPoolInstantiate() { Trace().push_back("in " + sceneObject()->name()); }
    void OnPoolDestroy() { Trace().push_back("out " + sceneObject()->name()); }
};

class PoolTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::RegisterType<PoolProbe>();
        PoolProbe::Trace().clear();
    }

    // The probe sits on the template, so every clone a pool makes carries its own and reports
    // under its clone's name.
    static SceneObject* Template(const std::string& name) {
        SceneObject* t = SceneObject::CreateTemplate(name);
        t->AddComponent<PoolProbe>();
        return t;
    }

    static std::vector<std::string> ChildNames(const SceneObject* parent) {
        std::vector<std::string> names;
        for (const Engine::Transform* child : parent->transform()->children())
            names.push_back(child->sceneObject()->name());
        return names;
    }

    // The pool root of a template, found under "_Pools".
    static SceneObject* PoolRoot(const std::string& templateName) {
        SceneObject* pools = SceneObject::Find("_Pools");
        if (!pools) return nullptr;
        // Goes by name alone, so templates that share a name in one test cannot be told apart
        // here; tests that need the root use one name per template.
        Engine::Transform* root = pools->transform()->Find(templateName + " Pool");
        return root ? root->sceneObject() : nullptr;
    }

    bool Logged(const std::string& text, LogLevel level) { return log().Contains(text, level); }
};

using Trace = std::vector<std::string>;

}  // namespace

TEST_F(PoolTest, PoolOfThreeWithoutGrowthHandsOutTheOldestUsedItemAgain) {
    // The last argument turns broadcasting of pool messages off, so only the item itself hears
    // them.
    auto pool = SceneObjectPool::CreatePool(Template("Crate"), 3, false);
    std::vector<SceneObject*> items;
    for (int i = 0; i < 4; ++i)
        items.push_back(pool->Instantiate(Vector3(0, 0, 0), Engine::QuaternionIdentity));

    // Clones are numbered from 0 as they are made and the newest waiting one goes first: 2, 1, 0.
    // The fourth call finds nothing waiting and comes back to 2.
    EXPECT_EQ(items[0]->name(), "Crate (Clone) 2") << "the last item made is handed out first";
    EXPECT_EQ(items[3], items[0]) << "the oldest used item is handed out again";
    EXPECT_EQ(PoolProbe::Trace(),
              (Trace{"in Crate (Clone) 2", "in Crate (Clone) 1", "in Crate (Clone) 0", "in Crate (Clone) 2"}))
        << "handed out again without coming back: no OnPoolDestroy";
    EXPECT_TRUE(ChildNames(PoolRoot("Crate")).empty());
}

TEST_F(PoolTest, GrowthAddsTheInitialSizeAndHandsOutTheNewestItem) {
    auto pool = SceneObjectPool::CreatePool(Template("Crate"), 3, false);
    // Growth wins over reuse: with 0 to 2 in use, the fourth call makes 3, 4 and 5, hands out 5
    // and leaves 3 and 4 waiting.
    pool->sizeOnDemand = true;
    SceneObject* fourth = nullptr;
    for (int i = 0; i < 4; ++i)
        fourth = pool->Instantiate(Vector3(0, 0, 0), Engine::QuaternionIdentity);

    EXPECT_EQ(fourth->name(), "Crate (Clone) 5");
    EXPECT_EQ(ChildNames(PoolRoot("Crate")), (std::vector<std::string>{"Crate (Clone) 3", "Crate (Clone) 4"}));
}

TEST_F(PoolTest, HandedOutItemIsPosedSwitchedOnAndAtTheTopOfTheScene) {
    auto pool = SceneObjectPool::CreatePool(Template("Crate"), 2, false);
    SceneObject* root = PoolRoot("Crate");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->transform()->parent(), SceneObject::Find("_Pools")->transform());
    for (const Engine::Transform* waiting : root->transform()->children())
        EXPECT_FALSE(waiting->sceneObject()->activeSelf());

    const Engine::Quaternion turn = Engine::Euler(0, 90, 0);
    SceneObject* item = pool->Instantiate(Vector3(1, 2, 3), turn);
    EXPECT_TRUE(item->activeSelf());
    EXPECT_EQ(item->transform()->parent(), nullptr);
    EXPECT_NEAR(glm::distance(item->transform()->position(), Vector3(1, 2, 3)), 0.0f, 1e-5f);
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1 for a
    // match and the sign is dropped.
    EXPECT_NEAR(std::abs(glm::dot(item->transform()->rotation(), turn)), 1.0f, 1e-5f);
    EXPECT_TRUE(pool->wasUsed());
}

TEST_F(PoolTest, ItemsGivenBackComeOutLastInFirstOut) {
    auto pool = SceneObjectPool::CreatePool(Template("Crate"), 3, false);
    SceneObject* a = pool->Instantiate(Vector3(), Engine::QuaternionIdentity);
    SceneObject* b = pool->Instantiate(Vector3(), Engine::QuaternionIdentity);
    SceneObject* c = pool->Instantiate(Vector3(), Engine::QuaternionIdentity);
    // Drops the three lines of the first hand-outs, so the trace below starts with the items
    // coming back.
    PoolProbe::Trace().clear();

    // a, b and c are clones 2, 1 and 0. Here a goes back before c, so c comes out first and a
    // second.
    pool->Destroy(a);
    pool->Destroy(c);
    EXPECT_FALSE(c->activeSelf());
    EXPECT_EQ(c->transform()->parent(), PoolRoot("Crate")->transform());
    pool->Destroy(c);  // given back twice: it must still wait only once

    EXPECT_EQ(pool->Instantiate(Vector3(), Engine::QuaternionIdentity), c);
    EXPECT_EQ(pool->Instantiate(Vector3(), Engine::QuaternionIdentity), a);
    EXPECT_EQ(PoolProbe::Trace(), (Trace{"out " + a->name(), "out " + c->name(), "in " + c->name(), "in " + a->name()}))
        << "a switched-off item hears no second OnPoolDestroy";
    // b has been out since the start, while c and a were handed out anew, so b is now the oldest
    // in use. A second entry for c would have been taken before it.
    EXPECT_EQ(pool->Instantiate(Vector3(), Engine::QuaternionIdentity), b)
        << "nothing waits any more: the oldest used item, not a second copy of c";
}

TEST_F(PoolTest, ShrinkingTakesWaitingItemsFirstThenTheOldestHandedOut) {
    auto pool = SceneObjectPool::CreatePool(Template("Crate"), 5, false);
    // Refs turn false once their object is gone, which a plain pointer could not tell after the
    // step.
    Ref<SceneObject> older = pool->Instantiate(Vector3(), Engine::QuaternionIdentity);
    Ref<SceneObject> newer = pool->Instantiate(Vector3(), Engine::QuaternionIdentity);
    std::vector<Ref<SceneObject>> waiting;
    for (const Engine::Transform* t : PoolRoot("Crate")->transform()->children())
        waiting.emplace_back(t->sceneObject());
    ASSERT_EQ(waiting.size(), 3u);

    // The size counts waiting and handed-out items together: 5 less the 3 waiting ones leaves
    // exactly the two in use.
    pool->SetPoolSize(2);
    Step();
    for (const auto& item : waiting)
        EXPECT_FALSE(item);
    EXPECT_TRUE(older);
    EXPECT_TRUE(newer);

    pool->SetPoolSize(1);
    Step();
    EXPECT_FALSE(older) << "the older handed-out item goes";
    EXPECT_TRUE(newer);
}

TEST_F(PoolTest, NegativeSizeIsRefusedWithAnError) {
    auto pool = SceneObjectPool::CreatePool(Template("Crate"), 3, false);
    // The refused call must leave the pool as it was, hence the count of 3 waiting items as well
    // as the message.
    pool->SetPoolSize(-1);
    EXPECT_TRUE(Logged("GenericPool: Cannot set pool size to less than zero", LogLevel::Error));
    EXPECT_EQ(PoolRoot("Crate")->transform()->childCount(), 3);
}

TEST_F(PoolTest, PoolMadeWithSizeZeroAnswersNullWithAWarning) {
    for (const bool sizeOnDemand : {false, true}) {
        SCOPED_TRACE(sizeOnDemand ? "growing" : "not growing");
        // Without this the warning of the first round would satisfy the check of the second.
        log().Clear();
        auto pool = SceneObjectPool::CreatePool(Template("Empty"), 0, false);
        // Growing adds the initial size, and with 0 that adds nothing, so both settings end
        // without an item.
        pool->sizeOnDemand = sizeOnDemand;
        EXPECT_EQ(pool->Instantiate(Vector3(), Engine::QuaternionIdentity), nullptr);
        EXPECT_TRUE(Logged("GenericPool: No item to hand out from the pool of Empty", LogLevel::Warning));
        EXPECT_TRUE(PoolProbe::Trace().empty());
    }
}

TEST_F(PoolTest, DestroyedPoolLeavesHandedOutItemsAndDestroysThemWhenTheyComeBack) {
    auto pool = SceneObjectPool::CreatePool(Template("Crate"), 2, false);
    Ref<SceneObject> out = pool->Instantiate(Vector3(), Engine::QuaternionIdentity);
    Ref<SceneObject> root = PoolRoot("Crate");
    Ref<SceneObject> waiting = root->transform()->GetChild(0)->sceneObject();

    pool->DestroyPool();
    Step();
    EXPECT_FALSE(root);
    EXPECT_FALSE(waiting);
    EXPECT_TRUE(out);

    // The destroyed pool still accepts its item: with no root left to wait under, the object is
    // destroyed instead of kept.
    pool->Destroy(out.get());
    Step();
    EXPECT_FALSE(out);
}

TEST_F(PoolTest, PoolMessagesReachTheChildrenOnlyWhenThePoolBroadcasts) {
    for (const bool broadcast : {false, true}) {
        SCOPED_TRACE(broadcast ? "broadcast" : "item alone");
        PoolProbe::Trace().clear();
        SceneObject* t = Template("Turret");
        SceneObject* barrel = SceneObject::CreateTemplate("Barrel");
        // The child has to be in place before CreatePool, which makes its clones at once. It keeps
        // the name Barrel inside the clone, while the clone itself gets a new name.
        barrel->transform()->SetParent(t->transform());
        barrel->AddComponent<PoolProbe>();

        auto pool = SceneObjectPool::CreatePool(t, 1, broadcast);
        SceneObject* item = pool->Instantiate(Vector3(), Engine::QuaternionIdentity);
        pool->Destroy(item);
        // An item hears its message before its child does, so each broadcast puts the parent's
        // line first.
        const Trace expected = broadcast
                                   ? Trace{"in Turret (Clone) 0", "in Barrel", "out Turret (Clone) 0", "out Barrel"}
                                   : Trace{"in Turret (Clone) 0", "out Turret (Clone) 0"};
        EXPECT_EQ(PoolProbe::Trace(), expected);
    }
}

TEST_F(PoolTest, ComponentPoolPosesAndTellsTheComponentsObject) {
    // The template is named by one of its components here; the pool clones the whole object and
    // answers with the clone's component.
    auto* probe = Template("Light")->GetComponent<PoolProbe>();
    auto pool = GenericPool<PoolProbe>::CreatePool(probe, 2);
    PoolProbe* item = pool->Instantiate(Vector3(4, 5, 6), Engine::QuaternionIdentity);
    ASSERT_NE(item, nullptr);
    EXPECT_NE(item, probe);
    EXPECT_EQ(item->sceneObject()->name(), "Light (Clone) 1");
    EXPECT_TRUE(item->sceneObject()->activeSelf());
    EXPECT_EQ(item->transform()->parent(), nullptr);
    EXPECT_NEAR(glm::distance(item->transform()->position(), Vector3(4, 5, 6)), 0.0f, 1e-5f);

    // The component can still be used after it is given back, because its object is only switched
    // off and moved under the root.
    pool->Destroy(item);
    EXPECT_FALSE(item->sceneObject()->activeSelf());
    EXPECT_EQ(item->transform()->parent(), PoolRoot("Light")->transform());
    EXPECT_EQ(PoolProbe::Trace(), (Trace{"in Light (Clone) 1", "out Light (Clone) 1"}));
}

TEST_F(PoolTest, FirstRequestForATemplateMakesItsPoolWithWarnings) {
    struct Case {
        const char* label;
        bool pooledObject;
        int expectedSize;
    };
    // A PooledObject sets the size of the pool; without one the registry makes 10 items.
    const Case cases[] = {{"PooledObject with 3", true, 3}, {"no PooledObject", false, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        log().Clear();
        const std::string name = c.pooledObject ? "Pooled" : "Plain";
        SceneObject* t = Template(name);
        if (c.pooledObject) t->AddComponent<PooledObject>()->initPoolSize = 3;

        SceneObject* item = ObjectPool::Instantiate(t, Vector3(7, 0, 0));
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(Logged("ObjectPool: Instantiating new pool at runtime (" + name + ")" + name + " (SceneObject)",
                           LogLevel::Warning));
        // Expected in one case only: a template with a PooledObject gets the first warning, but
        // not this one.
        EXPECT_EQ(
            Logged("ObjectPool: Instantiating a pooled object without a PooledObejct component attached (" + name + ")",
                   LogLevel::Warning),
            !c.pooledObject);
        // One item is already out, so 2 of 3 or 9 of 10 are left waiting.
        EXPECT_EQ(PoolRoot(name)->transform()->childCount(), c.expectedSize - 1);
        EXPECT_EQ(item->transform()->parent(), nullptr);
        EXPECT_NEAR(item->transform()->position().x, 7.0f, 1e-5f);

        log().Clear();
        // True means the registry already had a pool for the template; the test of unused pools
        // sees the false answer.
        EXPECT_TRUE(ObjectPool::InitPool(t));
        ObjectPool::Instantiate(t);
        EXPECT_EQ(log().Count(LogLevel::Warning), 0) << "the second request finds the pool";
    }
}

TEST_F(PoolTest, RegistryPoolsGrowOnDemand) {
    SceneObject* t = Template("Shell");
    t->AddComponent<PooledObject>()->initPoolSize = 1;
    SceneObject* first = ObjectPool::Instantiate(t);
    // A pool of 1 has nothing waiting at the second request. It grows by one and hands out clone
    // 1, where a pool that does not grow would give clone 0 again.
    SceneObject* second = ObjectPool::Instantiate(t);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->name(), "Shell (Clone) 1");
}

TEST_F(PoolTest, UnusedPoolsAreReportedInOneLineAndForgotten) {
    SceneObject* alpha = Template("Alpha");
    SceneObject* beta = Template("Beta");
    SceneObject* gamma = Template("Gamma");
    for (SceneObject* t : {alpha, beta, gamma})
        ObjectPool::InitPool(t);
    // Handing out one item is enough to make beta's pool count as used; the other two only had
    // their pools made.
    ObjectPool::Instantiate(beta);
    log().Clear();

    ObjectPool::DestroyObjectPool();
    ASSERT_EQ(log().entries().size(), 1u);
    EXPECT_EQ(log().entries()[0].level, LogLevel::Log);
    EXPECT_EQ(log().entries()[0].text, "2 Unused ObjectPools:\nAlpha, Gamma");

    EXPECT_NE(PoolRoot("Alpha"), nullptr) << "the pools' objects stay";
    EXPECT_FALSE(ObjectPool::InitPool(alpha)) << "the registry has forgotten its pools";
}

TEST_F(PoolTest, PooledItemGoesBackToItsPoolEvenAfterTheRegistryForgotIt) {
    SceneObject* t = Template("Rocket");
    t->AddComponent<PooledObject>()->initPoolSize = 2;
    SceneObject* item = ObjectPool::Instantiate(t);
    // From here on the registry cannot lead the item home, so the way back must not depend on it.
    ObjectPool::DestroyObjectPool();

    ObjectPool::Destroy(item);
    EXPECT_FALSE(item->activeSelf());
    EXPECT_EQ(item->transform()->parent(), PoolRoot("Rocket")->transform());
    EXPECT_EQ(PoolProbe::Trace().back(), "out Rocket (Clone) 1");

    Ref<SceneObject> plain = SceneObject::Create("plain");
    ObjectPool::Destroy(plain.get());
    Step();
    EXPECT_FALSE(plain) << "an object from no pool is destroyed";
}

TEST_F(PoolTest, InstantiateUnderAParentOffsetsByTheParentAndBecomesItsChild) {
    SceneObject* t = Template("Lamp");
    t->AddComponent<PooledObject>();
    // The template's own position serves as the offset: (1, 0, 0) plus the parent's (0, 2, 0)
    // gives (1, 2, 0).
    t->transform()->position(Vector3(1, 0, 0));
    const Engine::Quaternion own = Engine::Euler(0, 90, 0);
    const Engine::Quaternion parentTurn = Engine::Euler(30, 0, 0);
    t->transform()->rotation(own);
    SceneObject* parent = SceneObject::Create("parent");
    parent->transform()->SetPositionAndRotation(Vector3(0, 2, 0), parentTurn);

    SceneObject* item = ObjectPool::Instantiate(t, parent->transform());
    EXPECT_EQ(item->transform()->parent(), parent->transform());
    EXPECT_NEAR(glm::distance(item->transform()->position(), Vector3(1, 2, 0)), 0.0f, 1e-5f);
    // The two turns are about different axes, so the order of the product matters: own stands on
    // the left.
    EXPECT_NEAR(std::abs(glm::dot(item->transform()->rotation(), own * parentTurn)), 1.0f, 1e-5f);
}

TEST_F(PoolTest, HandedOutObjectHandsOutItsOwnTemplatesAtItsPose) {
    SceneObject* spark = Template("Spark");
    spark->AddComponent<PooledObject>()->initPoolSize = 2;
    SceneObject* spawner = Template("Spawner");
    spawner->AddComponent<PooledObject>()->initPoolSize = 1;
    // Both entries name one template, so both sparks come from the same pool of two, clone 1
    // before clone 0.
    spawner->AddComponent<InstantiateOnInstantiate>()->_objectsToInstantiate = {spark, spark};

    ObjectPool::Instantiate(spawner, Vector3(3, 0, 0));
    EXPECT_EQ(PoolProbe::Trace(), (Trace{"in Spawner (Clone) 0", "in Spark (Clone) 1", "in Spark (Clone) 0"}));
    SceneObject* made = SceneObject::Find("Spark (Clone) 0");
    ASSERT_NE(made, nullptr);
    // The sparks take x = 3 from the spawner, so it must be at its pose before it hands them out.
    EXPECT_NEAR(made->transform()->position().x, 3.0f, 1e-5f);
}
