// Finding components by type: registered types answer from the type tree's numbers, anything else by the language's
// own cast, and both must give what a plain walk with dynamic_cast gives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/testing/EngineTest.h"

using Engine::SceneObject;

namespace {

// An interface with no table: only the language knows who implements it.
class Aimable {
public:
    virtual ~Aimable() = default;
    virtual int aim() const = 0;
};

// A registered abstract base.
class Gun : public Engine::Behaviour {
public:
    // Being pure virtual, this keeps Gun from ever being created on its own, so a look-up by Gun
    // can only be answered with an object of a derived class.
    virtual int rounds() const = 0;
    static const Engine::TypeInfo& Type() {
        // The table is built on the first call to Type() and kept from then on, so each later call
        // hands out a reference to the same object.
        static const auto info = Engine::TypeInfo::Define<Gun, Engine::Behaviour>("LookupGun");
        return info;
    }
};

// Middle of the chain Gun, Rifle, Carbine. A look-up by Rifle must accept this class and Carbine
// but not Sidearm, which shares only the Gun base.
class Rifle : public Gun {
public:
    int rounds() const override { return 30; }
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<Rifle, Gun>("LookupRifle");
        return info;
    }
};

// Deepest type of the chain. It keeps Rifle's rounds() and adds only a table, so what sets it
// apart from a Rifle in these tests is its type alone.
class Carbine : public Rifle {
public:
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<Carbine, Rifle>("LookupCarbine");
        return info;
    }
};

// No table of its own: Sidearm::Type() is Gun's.
class Sidearm : public Gun {
public:
    // A look-up by Sidearm that relied on Sidearm::Type() would really be asking for Gun and would
    // accept a Rifle too. The tests therefore put both on one object and expect the sidearm
    // itself.
    int rounds() const override { return 8; }
};

// Registered, with the component part second, so its Component* and Scope* differ.
class Scope : public Aimable, public Engine::Behaviour {
public:
    int aim() const override { return 1; }
    static const Engine::TypeInfo& Type() {
        // Only Behaviour is named as the base here, so the table says nothing of Aimable. Asking
        // for Aimable has to go through the cast even though Scope is registered.
        static const auto info = Engine::TypeInfo::Define<Scope, Engine::Behaviour>("LookupScope");
        return info;
    }
};

// No table at all.
class Stray : public Engine::Behaviour {};

// Registered, never on the objects below.
class Gauge : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<Gauge, Engine::Behaviour>("LookupGauge");
        return info;
    }
};

// Tables registered only partway through a test.
class LateGun : public Gun {
public:
    // Concrete sibling of Rifle under Gun. Once registered it enlarges Gun's part of the tree,
    // which makes any range remembered for Gun out of date.
    int rounds() const override { return 2; }
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<LateGun, Gun>("LookupLateGun");
        return info;
    }
};

class LateTool : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<LateTool, Engine::Behaviour>("LookupLateTool");
        return info;
    }
};

// What the look-ups answered when they were a walk with dynamic_cast.
template <class T>
T* WalkFirst(const SceneObject* object) {
    // Components are visited in the order the object lists them, and the first match wins. The
    // cast is made from Component*, so it also reaches Aimable, a base that Component knows
    // nothing about, and returns the address of that part of the object.
    for (Engine::Component* c : object->components())
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}
template <class T>
std::vector<T*> WalkAll(const SceneObject* object) {
    // Same cast as WalkFirst, but every match is kept in list order, so comparing whole vectors
    // checks the order as well as the contents.
    std::vector<T*> found;
    for (Engine::Component* c : object->components())
        if (auto* t = dynamic_cast<T*>(c)) found.push_back(t);
    return found;
}

// Registers the types that the tests expect to have tables. LateGun and LateTool are left out here
// because one test registers them itself in the middle of its run.
class ComponentLookupTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        // The base fixture is set up before any type is registered. This runs for every test, so
        // the same types are registered again and again within one process and that must change
        // nothing.
        EngineTest::SetUp();
        Engine::RegisterType<Gun>();
        Engine::RegisterType<Rifle>();
        Engine::RegisterType<Carbine>();
        Engine::RegisterType<Scope>();
        Engine::RegisterType<Gauge>();
    }
};

// One look-up: what it found, what the old walk found, what it should find.
struct Case {
    // Printed when a case fails, since the bare addresses would not tell which look-up went wrong.
    const char* what;
    // Results are held as plain addresses so that look-ups for unrelated types fit in one table.
    // An address is only comparable if it was taken from a T* first, because the parts of one
    // object can lie at different addresses.
    std::function<const void*(const SceneObject*)> lookUp;
    std::function<const void*(const SceneObject*)> walk;
    const void* expected;
};

// Taking expected as const T* makes the compiler convert the pointer to the wanted type before it
// becomes a bare address. First<Gun>(..., rifle) thus stores the address of the rifle's Gun part,
// the same thing the two lambdas return. They capture nothing, as T alone decides what they look
// for.
template <class T>
Case First(const char* what, const T* expected) {
    return {what, [](const SceneObject* o) -> const void* { return o->GetComponent<T>(); },
            [](const SceneObject* o) -> const void* { return WalkFirst<T>(o); }, expected};
}

}  // namespace

// The object lists its transform, then rifle, scope, sidearm, stray and carbine. The rifle stands
// before the other guns, so it is the right answer for Gun and for Behaviour as well as for Rifle.
TEST_F(ComponentLookupTest, FirstComponentOfATypeMatchesTheCastWalk) {
    SceneObject* o = SceneObject::Create("armoury");
    auto* rifle = o->AddComponent<Rifle>();
    auto* scope = o->AddComponent<Scope>();
    auto* sidearm = o->AddComponent<Sidearm>();
    auto* stray = o->AddComponent<Stray>();
    auto* carbine = o->AddComponent<Carbine>();
    rifle->enabled(false);  // disabled components are found all the same

    // The Sidearm row must pass over the rifle although both share Gun's table. The Component row
    // expects the transform, which the object has from the start and which comes before everything
    // added. The two nullptr rows cover a type with a table and one that this fixture does not
    // register.
    const std::vector<Case> cases = {
        First<Rifle>("exact registered type (disabled)", rifle),
        First<Carbine>("registered subtype by its own type", carbine),
        First<Gun>("registered abstract base", rifle),
        First<Sidearm>("class that inherits its base's table", sidearm),
        First<Stray>("class with no table", stray),
        First<Aimable>("interface", static_cast<const Aimable*>(scope)),
        First<Scope>("registered type behind an interface base", scope),
        First<Engine::Behaviour>("engine base", rifle),
        First<Engine::Component>("the root type", o->transform()),
        First<Engine::Transform>("the transform", o->transform()),
        First<Gauge>("registered type not on the object", nullptr),
        First<LateTool>("unregistered type not on the object", nullptr),
    };
    // Each look-up is checked against the answer written by hand and against the walk. The first
    // catches a case where look-up and walk agree on something wrong, the second keeps the table
    // honest about what the cast really gives.
    for (const Case& c : cases) {
        EXPECT_EQ(c.lookUp(o), c.expected) << c.what;
        EXPECT_EQ(c.lookUp(o), c.walk(o)) << c.what;
    }
}

// The single cast hot paths use (the animation graph sorting its nodes) gives dynamic_cast's answer for every pairing
// of a component with a type, the ones a table cannot answer included.
TEST_F(ComponentLookupTest, ACastOfOneComponentAnswersAsDynamicCast) {
    // Six components are added to the transform that is already there, so every type below is
    // tried on seven components.
    SceneObject* o = SceneObject::Create("armoury");
    o->AddComponent<Rifle>();
    o->AddComponent<Scope>();
    o->AddComponent<Sidearm>();
    o->AddComponent<Stray>();
    o->AddComponent<Carbine>();
    o->AddComponent<Gauge>();
    // T appears in none of the parameters and can't be deduced, which is why the calls below spell
    // out operator()<T>. The number of matches is returned so that a cast answering null for
    // everything could not pass unnoticed.
    const auto same = [&]<class T>(const char* type) {
        // A null component must give null. The static_cast gives the null pointer a component
        // type, which a bare nullptr lacks.
        EXPECT_EQ(Engine::ComponentCast<T>(static_cast<Engine::Component*>(nullptr)), nullptr) << type;
        int found = 0;
        for (Engine::Component* c : o->components()) {
            T* expected = dynamic_cast<T*>(c);
            EXPECT_EQ(Engine::ComponentCast<T>(c), expected) << type << " of component " << c->GetInstanceID();
            // The cast is used on const components too, and that path must reach the same object.
            const Engine::Component* constant = c;
            EXPECT_EQ(Engine::ComponentCast<T>(constant), expected) << type << " (const)";
            found += expected != nullptr;
        }
        return found;
    };
    // Rifle, sidearm and carbine are guns. The count for Rifle below is 2 because the carbine is
    // one as well.
    EXPECT_EQ(same.operator()<Gun>("Gun"), 3);
    EXPECT_EQ(same.operator()<Rifle>("Rifle"), 2);
    EXPECT_EQ(same.operator()<Carbine>("Carbine"), 1);
    EXPECT_EQ(same.operator()<Sidearm>("Sidearm"), 1);
    EXPECT_EQ(same.operator()<Scope>("Scope"), 1);
    EXPECT_EQ(same.operator()<Aimable>("Aimable"), 1);
    EXPECT_EQ(same.operator()<Stray>("Stray"), 1);
    EXPECT_EQ(same.operator()<Gauge>("Gauge"), 1);
    EXPECT_EQ(same.operator()<LateTool>("LateTool"), 0);
    // All six added components count, the scope included although its Behaviour part comes second.
    // The transform is a component but no Behaviour.
    EXPECT_EQ(same.operator()<Engine::Behaviour>("Behaviour"), 6);
    EXPECT_EQ(same.operator()<Engine::Transform>("Transform"), 1);
}

TEST_F(ComponentLookupTest, EveryComponentOfATypeInOrder) {
    SceneObject* o = SceneObject::Create("armoury");
    auto* sidearm = o->AddComponent<Sidearm>();  // first, and not registered: the base look-up must still see it
    auto* rifle = o->AddComponent<Rifle>();
    auto* scope = o->AddComponent<Scope>();
    auto* carbine = o->AddComponent<Carbine>();

    EXPECT_EQ(o->GetComponent<Gun>(), sidearm);
    // The result follows the object's component order, not how closely a type matches: the sidearm
    // comes first because it was added first, and the carbine last.
    EXPECT_EQ(o->GetComponents<Gun>(), (std::vector<Gun*>{sidearm, rifle, carbine}));
    EXPECT_EQ(o->GetComponents<Rifle>(), (std::vector<Rifle*>{rifle, carbine}));
    // Storing the scope as Aimable* moves the pointer to its interface part, which is the address
    // the look-up must return.
    EXPECT_EQ(o->GetComponents<Aimable>(), (std::vector<Aimable*>{scope}));
    EXPECT_EQ(o->GetComponents<Engine::Behaviour>(), WalkAll<Engine::Behaviour>(o));
    // A type that is registered but absent gives an empty list.
    EXPECT_TRUE(o->GetComponents<Gauge>().empty());
}

// Widens the look-up from one object to its children, its parents, the whole world and copies. The
// scope sits on the root and both guns on the child, so each search has to leave the object it
// starts from.
TEST_F(ComponentLookupTest, ChildrenParentsSceneAndCopiesFindTheSameComponents) {
    SceneObject* root = SceneObject::Create("root");
    auto* rootScope = root->AddComponent<Scope>();
    SceneObject* child = SceneObject::Create("child");
    child->transform()->SetParent(root->transform());
    auto* childSidearm = child->AddComponent<Sidearm>();
    auto* childRifle = child->AddComponent<Rifle>();

    EXPECT_EQ(root->GetComponentInChildren<Rifle>(), childRifle);
    // The root has no gun, so the search goes on to the child and takes its first one, the
    // sidearm, rather than the rifle that has a table of its own.
    EXPECT_EQ(root->GetComponentInChildren<Gun>(), childSidearm);
    EXPECT_EQ(root->GetComponentsInChildren<Gun>(), (std::vector<Gun*>{childSidearm, childRifle}));
    EXPECT_EQ(child->GetComponentInParent<Scope>(), rootScope);
    EXPECT_EQ(child->GetComponentInParent<Aimable>(), static_cast<Aimable*>(rootScope));
    // Asked of a component instead of an object. Climbing past the root without a match must end
    // in null.
    EXPECT_EQ(childRifle->GetComponentInParent<Gauge>(), nullptr);
    EXPECT_EQ(Engine::FindObjectsOfType<Gun>(), (std::vector<Gun*>{childSidearm, childRifle}));
    EXPECT_EQ(Engine::FindObjectOfType<Scope>(), rootScope);

    // The copy's component at the original's place, not the first of its kind.
    SceneObject* crate = SceneObject::CreateTemplate("crate");
    // The carbine goes in first because it is a Rifle too. Looking up Rifle on the copy would give
    // the carbine at place 1, whereas the counterpart of crateRifle is at place 2, after the
    // transform and the carbine.
    crate->AddComponent<Carbine>();
    auto* crateRifle = crate->AddComponent<Rifle>();
    auto* crateScope = crate->AddComponent<Scope>();
    // Given a component, Instantiate copies the whole object that holds it and returns the
    // matching component of the copy.
    Rifle* copiedRifle = Engine::Instantiate(crateRifle, Engine::Vector3(0, 0, 0), Engine::QuaternionIdentity);
    ASSERT_NE(copiedRifle, nullptr);
    EXPECT_NE(copiedRifle, crateRifle);
    EXPECT_EQ(copiedRifle, copiedRifle->sceneObject()->components()[2]);
    // A copy's components carry their type's number as made ones do, so look-ups on copies need no cast.
    EXPECT_EQ(copiedRifle->typeTreeIndex(), Rifle::Type().treeIndex());
    EXPECT_EQ(copiedRifle->sceneObject()->components()[1]->typeTreeIndex(), Carbine::Type().treeIndex());
    // This makes a second, separate copy. The scope is the fourth component, hence place 3, and it
    // is compared as Component* because that is what the list holds.
    Scope* copiedScope = Engine::Instantiate(crateScope, Engine::Vector3(0, 0, 0), Engine::QuaternionIdentity);
    ASSERT_NE(copiedScope, nullptr);
    EXPECT_EQ(static_cast<Engine::Component*>(copiedScope), copiedScope->sceneObject()->components()[3]);
}

// Follows one object while its components go and come, checking that no look-up keeps an answer
// from an earlier state.
TEST_F(ComponentLookupTest, DestroyedAndLaterAddedComponents) {
    SceneObject* o = SceneObject::Create("armoury");
    auto* rifle = o->AddComponent<Rifle>();
    auto* carbine = o->AddComponent<Carbine>();
    Step();

    // Destroy takes effect at the end of the frame, so the look-up right after it is held to
    // whatever the walk still sees.
    Engine::Object::Destroy(rifle);
    EXPECT_EQ(o->GetComponent<Rifle>(), WalkFirst<Rifle>(o)) << "until the end of the frame";
    Step();
    // With the rifle gone, the carbine is the first Rifle left on the object.
    EXPECT_EQ(o->GetComponent<Rifle>(), carbine);
    // This removal happens inside the call, so the next look-up must already come up empty without
    // a Step.
    Engine::Object::DestroyImmediate(carbine);
    EXPECT_EQ(o->GetComponent<Rifle>(), nullptr);
    EXPECT_EQ(o->GetComponent<Gun>(), nullptr);

    // Added after the object woke: found by its own type and its bases'.
    auto* late = o->AddComponent<Carbine>();
    EXPECT_EQ(o->GetComponent<Rifle>(), late);
    EXPECT_EQ(o->GetComponent<Gun>(), late);
    // Exactly one entry: neither of the destroyed components may still be listed.
    EXPECT_EQ(o->GetComponents<Engine::Behaviour>(), (std::vector<Engine::Behaviour*>{late}));
}

// Types registered after look-ups ran renumber the tree: ranges and numbers taken before must not be used after.
TEST_F(ComponentLookupTest, TypesRegisteredLateAreFoundBeforeAndAfter) {
    // LateTool and LateGun go on the object before the test registers them, so the first round of
    // look-ups must find them without relying on their place in the tree.
    SceneObject* o = SceneObject::Create("shed");
    auto* tool = o->AddComponent<LateTool>();
    auto* lateGun = o->AddComponent<LateGun>();
    auto* rifle = o->AddComponent<Rifle>();
    EXPECT_EQ(o->GetComponent<LateTool>(), tool);
    EXPECT_EQ(o->GetComponent<Gun>(), lateGun);
    EXPECT_EQ(o->GetComponent<Rifle>(), rifle);

    // The version shows whether the two calls below really add something. Registration lasts for
    // the whole process, so when the test is repeated the version stays the same and the rest is
    // skipped.
    const unsigned before = Engine::TypeInfo::registryVersion();
    Engine::RegisterType<LateTool>();
    Engine::RegisterType<LateGun>();
    if (Engine::TypeInfo::registryVersion() == before) GTEST_SKIP() << "registered by an earlier run of this test";

    // The same components are asked for again, although they were made before the tree was
    // renumbered. Gun's range now has to take in LateGun, while Rifle's must still lead to the
    // rifle alone.
    EXPECT_EQ(o->GetComponent<LateTool>(), tool);
    EXPECT_EQ(o->GetComponent<LateGun>(), lateGun);
    EXPECT_EQ(o->GetComponent<Gun>(), lateGun);
    EXPECT_EQ(o->GetComponent<Rifle>(), rifle);
    EXPECT_EQ(o->GetComponents<Gun>(), (std::vector<Gun*>{lateGun, rifle}));
    // An old number read against new ranges could make some other component pass for a Carbine, so
    // an absent type is asked for too.
    EXPECT_EQ(o->GetComponent<Carbine>(), nullptr);
    EXPECT_TRUE(LateGun::Type().IsA(Gun::Type()));
    EXPECT_FALSE(LateGun::Type().IsA(Rifle::Type()));
}

TEST_F(ComponentLookupTest, TreeNumbersNestEachTypesDescendants) {
    const Engine::TypeInfo& gun = Gun::Type();
    const Engine::TypeInfo& rifle = Rifle::Type();
    const Engine::TypeInfo& carbine = Carbine::Type();
    const Engine::TypeInfo& scope = Scope::Type();
    // A zero index ends the test at once, before any range is worked out from it.
    ASSERT_NE(gun.treeIndex(), 0u);
    // A type's descendants fill the half-open range from its index up to index plus size, the type
    // itself included. With index 5 and size 3, the numbers 5, 6 and 7 are inside and 8 is not.
    const auto inside = [](const Engine::TypeInfo& t, const Engine::TypeInfo& of) {
        return t.treeIndex() >= of.treeIndex() && t.treeIndex() < of.treeIndex() + of.treeSize();
    };
    EXPECT_TRUE(inside(carbine, rifle) && inside(rifle, gun) && inside(carbine, gun));
    // Neither a sibling branch nor a base lies inside the range: nesting goes one way only.
    EXPECT_FALSE(inside(scope, gun) || inside(gun, rifle));
    EXPECT_TRUE(inside(gun, Engine::Behaviour::Type()) && inside(scope, Engine::Component::Type()));
    // Gun, Rifle and Carbine make three. It is a lower bound because LateGun adds a fourth once
    // the test above has run in the same process.
    EXPECT_GE(gun.treeSize(), 3u);
    EXPECT_TRUE(carbine.IsA(gun));
    EXPECT_FALSE(gun.IsA(carbine));
    EXPECT_FALSE(scope.IsA(gun));
}

// The look-up over the world answers from lists kept by type: it must give what a walk over every object with
// dynamic_cast gives, in the same order, however the world was built and torn down.
template <class T>
std::vector<T*> WalkWorld(bool includeInactive) {
    // AllSceneComponents sets both the order and the choice of objects, so the comparison covers
    // which objects count as inactive as well as the types.
    std::vector<T*> found;
    for (Engine::Component* c : Engine::AllSceneComponents(includeInactive))
        if (auto* t = dynamic_cast<T*>(c)) found.push_back(t);
    return found;
}

TEST_F(ComponentLookupTest, TheWorldsLookUpByTypeGivesWhatAWalkOverEveryObjectGives) {
    // The world is built unevenly so that the lists by type can't simply follow the order of
    // creation: a child object, an inactive one, a template, a copy, removals and late additions.
    SceneObject* early = SceneObject::Create("early");
    early->AddComponent<Rifle>();
    SceneObject* armoury = SceneObject::Create("armoury");
    armoury->AddComponent<Sidearm>();
    auto* doomedRifle = armoury->AddComponent<Rifle>();
    armoury->AddComponent<Scope>();
    SceneObject* shelf = SceneObject::Create("shelf");
    shelf->transform()->SetParent(armoury->transform());
    shelf->AddComponent<Carbine>();
    SceneObject* locker = SceneObject::Create("locker");
    locker->AddComponent<Carbine>();
    // The locker's carbine must appear only when inactive objects are asked for.
    locker->SetActive(false);
    // A template is not part of the world, so its rifle and scope must stay out of the results.
    // Those of the copy made from it below count.
    SceneObject* crate = SceneObject::CreateTemplate("crate");
    crate->AddComponent<Rifle>();
    crate->AddComponent<Scope>();
    SceneObject* doomed = SceneObject::Create("doomed");
    doomed->AddComponent<Rifle>();
    SceneObject* copy = Engine::Instantiate(crate);
    early->AddComponent<Carbine>();  // made last, on the first object: found with that object, before the others
    Engine::Object::DestroyImmediate(doomedRifle);
    Engine::Object::DestroyImmediate(doomed);
    // Added after the two removals, so the lists must also take new entries once others have been
    // dropped from them.
    armoury->AddComponent<Scope>();
    ASSERT_NE(copy, nullptr);

    for (const bool inactive : {false, true}) {
        SCOPED_TRACE(inactive ? "inactive objects too" : "active objects");
        EXPECT_EQ(Engine::FindObjectsOfType<Gun>(inactive), WalkWorld<Gun>(inactive));
        EXPECT_EQ(Engine::FindObjectsOfType<Rifle>(inactive), WalkWorld<Rifle>(inactive));
        EXPECT_EQ(Engine::FindObjectsOfType<Carbine>(inactive), WalkWorld<Carbine>(inactive));
        EXPECT_EQ(Engine::FindObjectsOfType<Aimable>(inactive), WalkWorld<Aimable>(inactive));
        EXPECT_EQ(Engine::FindObjectsOfType<Scope>(inactive), WalkWorld<Scope>(inactive));
        EXPECT_EQ(Engine::FindObjectsOfType<Engine::Behaviour>(inactive), WalkWorld<Engine::Behaviour>(inactive));
        EXPECT_EQ(Engine::FindObjectsOfType<Engine::Transform>(inactive), WalkWorld<Engine::Transform>(inactive));
        EXPECT_TRUE(Engine::FindObjectsOfType<Gauge>(inactive).empty());
    }
    // Called without an argument, the look-up leaves out the inactive locker. The template's rifle
    // and the two destroyed ones are missing as well.
    EXPECT_EQ(Engine::FindObjectsOfType<Rifle>().size(), 4u) << "early's rifle and carbine, the shelf's carbine, the copy's rifle";
    EXPECT_EQ(Engine::FindObjectOfType<Rifle>(), early->GetComponent<Rifle>());
}
