// The helpers on scene objects, values and random draws, and the small scene components.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/testing/EngineTest.h"
#include "framework/BehaviourBase.h"
#include "framework/BehaviourExtensions.h"
#include "framework/BuildConfig.h"
#include "framework/BuildPrefs.h"
#include "framework/CreateTemplateOnAwake.h"
#include "framework/GameInfo.h"
#include "framework/GenericExtensions.h"
#include "framework/PlatformSpecific.h"
#include "framework/SceneObjectExtensions.h"

using Engine::Ref;
using Engine::SceneObject;

namespace {

// A purely abstract class without an engine base, the kind of type the interface lookups in these
// tests take as their template argument.
class IDamageable {
public:
    virtual ~IDamageable() = default;
    virtual int Armour() const = 0;
};

// Derives from the engine base first and the interface second, so an IDamageable pointer to a
// crate need not hold the same address as the Crate pointer. The expectations below rely on the
// implicit conversion to IDamageable* before comparing.
class Crate : public Engine::Behaviour, public IDamageable {
public:
    int armour = 1;
    int Armour() const override { return armour; }
};

// A behaviour without the interface, so that the lookups have something to pass over.
class Marker : public Engine::Behaviour {};

// Has a pure virtual method but derives from Behaviour: being abstract is not enough to count as
// an interface.
class AbstractWeapon : public Engine::Behaviour {
public:
    virtual void Fire() = 0;
};

// Settled at compile time, so a change to InterfaceType that accepts or refuses the wrong kind of
// type stops the build instead of failing a test run.
static_assert(InterfaceType<IDamageable>);
static_assert(!InterfaceType<Crate>, "a component is no interface");
static_assert(!InterfaceType<AbstractWeapon>, "an abstract engine type is no interface");
static_assert(!InterfaceType<int>);

class ExtensionsTest : public Engine::Testing::EngineTest {
protected:
    // Builds hierarchies from the top down: the parent must already exist, since its transform is
    // read here without a null check.
    static SceneObject* Child(const std::string& name, SceneObject* parent) {
        SceneObject* go = SceneObject::Create(name);
        go->transform()->SetParent(parent->transform());
        return go;
    }
};

}  // namespace

// The chain is top > middle > self. Self carries a crate of its own throughout, so a search that
// began at the object instead of its parent would return that one and fail each lookup from self.
TEST_F(ExtensionsTest, ComponentInParentsSkipsTheObjectAndTakesTheNearestAncestor) {
    SceneObject* top = SceneObject::Create("top");
    Crate* topCrate = top->AddComponent<Crate>();
    SceneObject* middle = Child("middle", top);
    SceneObject* self = Child("self", middle);
    self->AddComponent<Crate>();

    EXPECT_EQ(SceneObjectExtensions::GetComponentInParents<Crate>(self), topCrate)
        << "the object's own and the parent's lack: the grandparent's";
    // A crate nearer than the grandparent's now exists, so the same call has to change its answer
    // from topCrate to this one.
    Crate* middleCrate = middle->AddComponent<Crate>();
    EXPECT_EQ(SceneObjectExtensions::GetComponentInParents<Crate>(self), middleCrate);
    EXPECT_EQ(SceneObjectExtensions::GetComponentInParents<Crate>(top), nullptr)
        << "no parent: none, even though the object has one";

    // With two crates on one ancestor the list form shows its order: nearest ancestor first and,
    // within one object, the order in which the components were added.
    Crate* secondMiddle = middle->AddComponent<Crate>();
    EXPECT_EQ(SceneObjectExtensions::GetComponentsInParents<Crate>(self),
              (std::vector<Crate*>{middleCrate, secondMiddle, topCrate}));
    EXPECT_TRUE(SceneObjectExtensions::GetComponentsInParents<Crate>(top).empty());
}

// The tree is three levels deep and has two branches, so both the descent and the step to a
// sibling are covered. The unparented object keeps layer 0, which shows that the call stays inside
// the subtree.
TEST_F(ExtensionsTest, LayerIsSetOverTheWholeSubtree) {
    SceneObject* root = SceneObject::Create("root");
    SceneObject* child = Child("child", root);
    SceneObject* grandchild = Child("grandchild", child);
    SceneObject* sibling = Child("sibling", root);
    SceneObject* outside = SceneObject::Create("outside");

    SceneObjectExtensions::SetLayerRecursively(root, 9);
    for (SceneObject* go : {root, child, grandchild, sibling})
        EXPECT_EQ(go->layer(), 9) << go->name();
    EXPECT_EQ(outside->layer(), 0);
}

// Root holds crate, marker, crate; below it are an active child and an inactive one, each with a
// crate. The list forms have to drop the marker, keep the order of adding and leave the inactive
// branch out.
TEST_F(ExtensionsTest, InterfaceLookupsKeepTheBehavioursThatImplementIt) {
    SceneObject* root = SceneObject::Create("root");
    Crate* first = root->AddComponent<Crate>();
    root->AddComponent<Marker>();
    Crate* second = root->AddComponent<Crate>();
    SceneObject* child = Child("child", root);
    Crate* childCrate = child->AddComponent<Crate>();
    SceneObject* hidden = Child("hidden", root);
    hidden->AddComponent<Crate>();
    hidden->SetActive(false);

    EXPECT_EQ(SceneObjectExtensions::GetInterfaces<IDamageable>(root), (std::vector<IDamageable*>{first, second}));
    EXPECT_EQ(SceneObjectExtensions::GetInterfacesInChildren<IDamageable>(root),
              (std::vector<IDamageable*>{first, second, childCrate}))
        << "inactive descendants take no part";
    // With several matches on one object, the single form gives the one added first.
    EXPECT_EQ(SceneObjectExtensions::GetInterface<IDamageable>(root), first);
    EXPECT_EQ(SceneObjectExtensions::GetInterface<IDamageable>(child), childCrate);
    EXPECT_EQ(SceneObjectExtensions::GetInterface<IDamageable>(SceneObject::Create("bare")), nullptr);
    // Here the inactive object is the starting point itself, and its own crate is still not found:
    // being inactive rules out the start as well as descendants.
    EXPECT_EQ(SceneObjectExtensions::GetInterfaceInChildren<IDamageable>(hidden), nullptr);

    // This form takes the object as an argument that may be null, and answers null for it instead
    // of failing.
    EXPECT_EQ(BehaviourExtensions::GetInterfaceComponent<IDamageable>(root), first);
    EXPECT_EQ(BehaviourExtensions::GetInterfaceComponent<IDamageable>(nullptr), nullptr);
}

// The search goes by behaviour, not by object: for each behaviour on an active object it reports
// the interface found on that object. "two" has a Crate and a BehaviourBase, so its one crate is
// listed twice. "plain" has a behaviour but no interface, and "hidden" is inactive, so both add
// nothing.
TEST_F(ExtensionsTest, InterfaceSearchAcrossTheScenesCountsOncePerBehaviour) {
    SceneObject* twoBehaviours = SceneObject::Create("two");
    Crate* crate = twoBehaviours->AddComponent<Crate>();
    twoBehaviours->AddComponent<BehaviourBase>();
    SceneObject* plain = SceneObject::Create("plain");
    plain->AddComponent<Marker>();
    SceneObject* hidden = SceneObject::Create("hidden");
    hidden->AddComponent<Crate>();
    hidden->SetActive(false);

    EXPECT_EQ(BehaviourBase::FindObjectsOfInterface<IDamageable>(), (std::vector<IDamageable*>{crate, crate}));
    // Called on the BehaviourBase, which is no IDamageable itself, the member form finds the crate
    // beside it on the same object.
    EXPECT_EQ(twoBehaviours->GetComponent<BehaviourBase>()->GetInterfaceComponent<IDamageable>(), crate);
}

// The lower bound belongs to the range and the upper one does not: for 5 to 10, 5 is inside and 10
// is outside.
TEST_F(ExtensionsTest, IsBetweenIsHalfOpen) {
    struct Case {
        int actual;
        bool inside;
    };
    // The values sit on both bounds and one step to either side of the range's ends, where a wrong
    // comparison would show.
    const Case cases[] = {{4, false}, {5, true}, {9, true}, {10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.actual);
        EXPECT_EQ(GenericExtensions::IsBetween(c.actual, 5, 10), c.inside);
    }
    // The same check works for types other than numbers that have an ordering, here strings in
    // alphabetical order.
    EXPECT_TRUE(GenericExtensions::IsBetween(std::string("b"), std::string("a"), std::string("c")));
}

TEST_F(ExtensionsTest, IsAnyOfComparesByEqualityAndRefusesAMissingSource) {
    EXPECT_TRUE(GenericExtensions::IsAnyOf(3, 1, 2, 3));
    EXPECT_FALSE(GenericExtensions::IsAnyOf(4, 1, 2, 3));
    // The source is a std::string and the candidates are literals, so the types may differ as long
    // as they can be compared for equality.
    EXPECT_TRUE(GenericExtensions::IsAnyOf(std::string("b"), "a", "b"));
    int x = 0;
    int y = 0;
    EXPECT_TRUE(GenericExtensions::IsAnyOf(&x, &y, &x));
    // A null pointer as the source is an error, not a value that merely matches nothing. The try
    // block is used because the exception's text is checked too: it has to be the argument's name.
    const int* missing = nullptr;
    try {
        GenericExtensions::IsAnyOf(missing, &x);
        ADD_FAILURE() << "a missing source must fail the call";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "source");
    }
}

TEST_F(ExtensionsTest, IsNullOrEmpty) {
    // The cast gives the null a string type, which a bare nullptr lacks. Null and zero length both
    // count as empty; a single space further down does not.
    EXPECT_TRUE(GenericExtensions::IsNullOrEmpty(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(GenericExtensions::IsNullOrEmpty(""));
    EXPECT_TRUE(GenericExtensions::IsNullOrEmpty(std::string()));
    EXPECT_FALSE(GenericExtensions::IsNullOrEmpty(" "));
    EXPECT_FALSE(GenericExtensions::IsNullOrEmpty(std::string("a")));
}

// The expected results are drawn by hand from the shared generator, which is then rewound so that
// the helpers draw the same numbers. This pins down how much each helper consumes: one value() per
// toss, true below 0.5, and one Range over the indices per pick.
TEST_F(ExtensionsTest, EngineFormsDrawFromTheEnginesSharedGenerator) {
    const Engine::Random::State start = Engine::Random::state();
    std::vector<bool> expectedTosses;
    for (int i = 0; i < 20; ++i)
        expectedTosses.push_back(Engine::Random::value() < 0.5f);
    // Drawn after the twenty tosses because OneOf is called at that same point in the second pass;
    // moving either one would compare different draws.
    const int expectedPick = Engine::Random::Range(0, 3);

    Engine::Random::state(start);
    std::vector<bool> tosses;
    // A new Engine::Random is passed on each turn, yet the sequence goes on from toss to toss,
    // since the object selects the shared generator and holds no position of its own.
    for (int i = 0; i < 20; ++i)
        tosses.push_back(GenericExtensions::CoinToss(Engine::Random{}));
    EXPECT_EQ(tosses, expectedTosses);
    // Both outcomes have to occur, so twenty identical results cannot pass as a match.
    EXPECT_NE(std::count(tosses.begin(), tosses.end(), true), 0);
    EXPECT_NE(std::count(tosses.begin(), tosses.end(), false), 0);
    const std::vector<std::string> things{"a", "b", "c"};
    EXPECT_EQ(GenericExtensions::OneOf(Engine::Random{}, things), things[static_cast<std::size_t>(expectedPick)]);

    // Nothing can be picked from an empty list, and both the engine form and the standard form
    // report that with out_of_range.
    const std::vector<int> none;
    EXPECT_THROW(GenericExtensions::OneOf(Engine::Random{}, none), std::out_of_range);
    std::mt19937 rng(7);
    EXPECT_THROW(GenericExtensions::OneOf(rng, none), std::out_of_range);
}

// Two generators with the same seed are driven in lockstep. The results agree in each round only
// while the helpers draw from the generator they are given and take the same amount from both.
TEST_F(ExtensionsTest, StandardFormsUseTheGivenGenerator) {
    std::mt19937 first(42);
    std::mt19937 second(42);
    const std::vector<int> things{10, 20, 30, 40};
    std::vector<int> picks;
    for (int i = 0; i < 20; ++i) {
        const bool toss = GenericExtensions::CoinToss(first);
        EXPECT_EQ(GenericExtensions::CoinToss(second), toss);
        const int pick = GenericExtensions::OneOf(first, things);
        EXPECT_EQ(GenericExtensions::OneOf(second, things), pick);
        picks.push_back(pick);
    }
    // At least one of the twenty picks has to be the first or last element, which catches an index
    // range that leaves out both ends.
    EXPECT_GT(std::count(picks.begin(), picks.end(), 10) + std::count(picks.begin(), picks.end(), 40), 0);
}

TEST_F(ExtensionsTest, ShuffleIsARepeatablePermutationOnTheSharedGenerator) {
    // Filled in ascending order, so sorting a shuffled copy gives this vector back exactly when no
    // element was lost or doubled.
    std::vector<int> original(20);
    for (int i = 0; i < 20; ++i)
        original[static_cast<std::size_t>(i)] = i;

    // Kept from before the first shuffle, so that the replay below can start from the same point.
    const Engine::Random::State start = Engine::Random::state();
    std::vector<int> once = original;
    GenericExtensions::Shuffle(once);
    std::vector<int> sorted = once;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, original) << "a permutation";
    EXPECT_NE(once, original);

    std::vector<int> next = original;
    GenericExtensions::Shuffle(next);
    EXPECT_NE(next, once) << "a call right after another draws on, it does not start from the same seed";

    Engine::Random::state(start);
    std::vector<int> replay = original;
    GenericExtensions::Shuffle(replay);
    EXPECT_EQ(replay, once) << "the same generator state gives the same order";

    // Each vector is taken by value because Shuffle works in place. With nothing to reorder, the
    // generator must stay where it was, or later draws would shift.
    for (std::vector<int> small : {std::vector<int>{}, std::vector<int>{5}}) {
        const Engine::Random::State before = Engine::Random::state();
        const std::vector<int> copy = small;
        GenericExtensions::Shuffle(small);
        EXPECT_EQ(small, copy);
        EXPECT_EQ(Engine::Random::state(), before) << "0 or 1 elements draw nothing";
    }
}

// Position, scale and rotation are treated differently. The gun template has position (5,5,5),
// scale 3 and a turn of 45, and its owner stands at (1,2,3) turned by 90, so each expectation
// tells the template's value from the owner's.
TEST_F(ExtensionsTest, TemplateCopyBecomesAChildAtTheOriginWithScaleOne) {
    SceneObject* gun = SceneObject::CreateTemplate("Gun");
    gun->transform()->SetPositionAndRotation(Engine::Vector3(5, 5, 5), Engine::Euler(0, 45, 0));
    gun->transform()->localScale(Engine::Vector3(3, 3, 3));
    SceneObject* holder = SceneObject::CreateTemplate("Holder");
    // Set on the template, so the field is already filled when the instantiated copy wakes.
    holder->AddComponent<CreateTemplateOnAwake>()->_templateToCreate = gun;

    SceneObject* owner = Engine::Instantiate(holder, Engine::Vector3(1, 2, 3), Engine::Euler(0, 90, 0));
    ASSERT_EQ(owner->transform()->childCount(), 1);
    Engine::Transform* copy = owner->transform()->GetChild(0);
    EXPECT_EQ(copy->sceneObject()->name(), "Gun (Clone)");
    EXPECT_NEAR(glm::distance(copy->position(), Engine::Vector3(1, 2, 3)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(copy->localScale(), Engine::Vector3(1, 1, 1)), 0.0f, 1e-6f);
    // q and -q describe the same rotation, hence the absolute value. A copy that turned with its
    // owner would stand at 135, and the dot product would be about 0.71 instead of 1.
    EXPECT_NEAR(std::abs(glm::dot(copy->rotation(), Engine::Euler(0, 45, 0))), 1.0f, 1e-5f)
        << "the copy keeps its world rotation";

    // Without a template the owner is still instantiated; it gets no child and a warning is
    // logged.
    SceneObject* empty = SceneObject::CreateTemplate("Empty");
    empty->AddComponent<CreateTemplateOnAwake>();
    EXPECT_EQ(Engine::Instantiate(empty)->transform()->childCount(), 0);
    EXPECT_TRUE(log().Contains("CreateTemplateOnAwake: no template to create", Engine::LogLevel::Warning));
}

// The template asks for High, but the instance has to read Low once it has been instantiated. The
// null check is an ASSERT because the next line dereferences the instance.
TEST_F(ExtensionsTest, GameInfoOnADeviceIsAlwaysLow) {
    SceneObject* t = SceneObject::CreateTemplate("GameInfo");
    t->AddComponent<GameInfo>()->qualityLevel = QualityLevel::High;
    Engine::Instantiate(t);
    ASSERT_NE(GameInfo::instance(), nullptr);
    EXPECT_EQ(GameInfo::instance()->qualityLevel, QualityLevel::Low);
}

namespace {

class ExtensionsPlatformTest : public Engine::Testing::EngineTest {
protected:
    // The base fixture is set up first. The registered types are the ones that the JSON written by
    // UseBuild names, plus the item type of its list.
    void SetUp() override {
        EngineTest::SetUp();
        Engine::RegisterType<BuildConfig::Item>();
        Engine::RegisterType<BuildConfig>();
        Engine::RegisterType<BuildPrefs>();
    }

    // The build settings the test runs with; none at all when platform is null.
    void UseBuild(const char* platform, bool consoleBuild) {
        const auto resources = dataFolder() / "assets" / "Resources";
        std::filesystem::create_directories(resources);
        // Old settings are removed before the early return, so a case with a null platform does
        // not read those of the case before it. Removing a file that does not exist is no error.
        std::filesystem::remove(resources / "BuildPrefs.json");
        std::filesystem::remove(resources / "Build.json");
        Engine::Resources::SetRoot(dataFolder() / "assets");
        if (!platform) return;
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before anything loads it. "Build" is the name of the second file without its
        // extension.
        std::ofstream(resources / "BuildPrefs.json") << R"({"type": "BuildPrefs", "_currentConfig": "Build"})";
        std::ofstream(resources / "Build.json")
            << R"({"type": "BuildConfig", "_name": "Test", "_items": [{"key": "platform", "val": ")" << platform
            << R"("}, {"key": "isConsoleBuild", "val": ")" << (consoleBuild ? "True" : "False") << R"("}]})";
    }
};

}  // namespace

// The table shows which flag counts where. On OUYA it is _ouya, and _android is ignored; on other
// platforms, and without build settings, it is _android, and _ouya is ignored. A console build
// also needs _console.
TEST_F(ExtensionsPlatformTest, HidesOrDestroysOnBuildsThatDoNotWantIt) {
    struct Case {
        const char* label;
        const char* platform;  // null: no build settings at all
        bool consoleBuild;
        bool android, ouya, console, destroy;
        bool staysOn;
    };
    const Case cases[] = {
        {"every flag on, console", "OUYA", true, true, true, true, false, true},
        {"OUYA unwanted on OUYA", "OUYA", false, true, false, true, false, false},
        {"OUYA unwanted on OUYA, destroyed", "OUYA", false, true, false, true, true, false},
        {"Android unwanted on OUYA", "OUYA", false, false, true, true, false, true},
        {"Android unwanted on another platform", "Android", false, false, true, true, false, false},
        {"OUYA unwanted on another platform", "", false, true, false, true, false, true},
        {"console unwanted on a console build", "Android", true, true, true, false, false, false},
        {"console unwanted on another build", "Android", false, true, true, false, false, true},
        {"Android unwanted without build settings", nullptr, false, false, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from a restarted engine, and its settings are written before the
        // component is created.
        Restart();
        UseBuild(c.platform, c.consoleBuild);
        SceneObject* go = SceneObject::Create("Specific");
        // The object is inactive while the component is added and its flags are filled in; the
        // check runs when it is activated below. Added to an active object, the component would
        // test its default flags.
        go->SetActive(false);
        auto* specific = go->AddComponent<PlatformSpecific>();
        specific->_android = c.android;
        specific->_ouya = c.ouya;
        specific->_console = c.console;
        specific->_destroySceneObject = c.destroy;
        // Off in each case, including those where the object stays on, so neither flag may take
        // the object away on these builds.
        specific->_webPlayer = false;
        specific->_iOS = false;
        // Taken before activation, because the object may be destroyed afterwards and the raw
        // pointer could then no longer be used.
        Ref<SceneObject> ref(go);
        go->SetActive(true);
        // Gives a requested destruction the frame it needs to take effect before the reference is
        // read.
        Step();
        EXPECT_EQ(ref && ref->activeSelf(), c.staysOn);
        // Hidden and destroyed are told apart here: an unwanted object without the destroy flag is
        // inactive but still exists.
        EXPECT_EQ(ref == nullptr, c.destroy && !c.staysOn);
    }
}

// The check belongs to each activation, not just the first: the object goes off again both times,
// within the SetActive call itself and without a frame passing.
TEST_F(ExtensionsPlatformTest, SwitchedOnAgainItTestsAgain) {
    UseBuild("Android", false);
    SceneObject* go = SceneObject::Create("Specific");
    go->SetActive(false);
    auto* specific = go->AddComponent<PlatformSpecific>();
    specific->_android = false;
    go->SetActive(true);
    EXPECT_FALSE(go->activeSelf());
    go->SetActive(true);
    EXPECT_FALSE(go->activeSelf());
}
