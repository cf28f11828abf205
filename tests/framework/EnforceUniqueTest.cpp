// Unique scene objects: the first copy takes the unique name and its template children, later copies remove
// themselves, across scene loads with and without persistence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/testing/EngineTest.h"
#include "framework/EnforceUnique.h"
#include "framework/FrameworkTypes.h"

using Engine::Quaternion;
using Engine::Ref;
using Engine::SceneManager;
using Engine::SceneObject;
using Engine::Vector3;

namespace {

using Templates = std::vector<Ref<SceneObject>>;

// Sets a field as a scene file does, through the registration table.
template <class V>
void SetField(EnforceUnique* component, const char* name, V value) {
    // The field is found by its registered name and its address is cast to V, which is deduced
    // from the argument. Nothing checks that V is the field's real type, so callers must pass
    // exactly that type: a bool for the flag, a Templates for the list.
    const Engine::FieldInfo* field = EnforceUnique::Type().FindField(name);
    // ASSERT_NE returns from this function on failure, so a misspelled name never leads to a null
    // dereference. The caller still carries on, with the field unset.
    ASSERT_NE(field, nullptr) << name;
    *static_cast<V*>(field->addressInObject(component)) = std::move(value);
}

// Waking reads both fields, so they have to be set before the component wakes. Scene builders and
// templates allow for that; anywhere else the object must be inactive when it is passed in.
EnforceUnique* AddUnique(SceneObject* object, bool dontDestroyOnLoad, Templates templates) {
    auto* unique = object->AddComponent<EnforceUnique>();
    SetField(unique, "_dontDestroyOnLoad", dontDestroyOnLoad);
    SetField(unique, "_templatesToLoad", std::move(templates));
    return unique;
}

std::vector<std::string> ChildNames(const SceneObject* object) {
    std::vector<std::string> names;
    // Lists direct children in sibling order, so an expected list checks the order of creation as
    // well as the names.
    for (const Engine::Transform* child : object->transform()->children()) names.push_back(child->sceneObject()->name());
    return names;
}

class EnforceUniqueTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        // The base goes first so that an engine exists before templates are put into its store. A
        // test that calls Restart has to repeat MakeTemplates itself, but not the type
        // registration.
        EngineTest::SetUp();
        Framework::RegisterTypes();
        MakeTemplates();
    }

    // Templates live in the asset store; each fresh engine needs its own.
    void MakeTemplates() {
        SceneObject* light = SceneObject::CreateTemplate("Light");
        // The position differs from the keeper's (10, 0, 0) and the rotation is not the identity,
        // so a child placed by local instead of world pose would be noticed.
        light->transform()->position(Vector3(1, 2, 3));
        light->transform()->rotation(Engine::AngleAxis(90.0f, Vector3(0, 1, 0)));
        SceneObject* sound = SceneObject::CreateTemplate("Sound");
        sound->transform()->position(Vector3(0, 0, 5));
        templates = {light, sound};
        made.clear();
    }

    // A scene holding one "Keeper" at (10, 0, 0); each copy woken is kept in made.
    void RegisterLevel(bool dontDestroyOnLoad) {
        // The builder runs on each load of the scene, after this method has returned. It therefore
        // copies the flag, but reaches templates and made through the fixture, which must outlive
        // it.
        SceneManager::Register("Level", [this, dontDestroyOnLoad] {
            SceneObject* keeper = SceneObject::Create("Keeper");
            keeper->transform()->position(Vector3(10, 0, 0));
            AddUnique(keeper, dontDestroyOnLoad, templates);
            // Loads append in order: made[0] comes from the first load and made[1] from the
            // second.
            made.emplace_back(keeper);
        });
    }

    Templates templates;
    std::vector<Ref<SceneObject>> made;
};

}  // namespace

TEST_F(EnforceUniqueTest, TheFirstCopyTakesTheUniqueNameAndItsTemplateChildrenInTheirWorldPose) {
    RegisterLevel(false);
    SceneManager::LoadScene("Level");
    Step();
    ASSERT_EQ(made.size(), 1u);
    SceneObject* keeper = made[0];
    EXPECT_EQ(keeper->name(), "Keeper (Unique)");
    EXPECT_EQ(SceneObject::Find("Keeper (Unique)"), keeper);
    EXPECT_EQ(ChildNames(keeper), (std::vector<std::string>{"Light (Clone)", "Sound (Clone)"})) << "in list order";
    const Engine::Transform* light = keeper->transform()->GetChild(0);
    EXPECT_NEAR(glm::distance(light->position(), Vector3(1, 2, 3)), 0.0f, 1e-5f);
    // The world position stays that of the template, so the local one is offset by the parent: 1 -
    // 10 = -9 on x.
    EXPECT_NEAR(glm::distance(light->localPosition(), Vector3(-9, 2, 3)), 0.0f, 1e-5f);
    // A quaternion and its negative describe the same rotation, hence the absolute value: a dot
    // product of 1 or -1 is a match.
    EXPECT_NEAR(std::abs(glm::dot(light->rotation(), templates[0]->transform()->rotation())), 1.0f, 1e-5f);
    EXPECT_TRUE(light->sceneObject()->activeInHierarchy());
    EXPECT_EQ(keeper->scene().name(), "Level");
}

TEST_F(EnforceUniqueTest, ASceneLoadedTwiceKeepsOneSetWithPersistenceAndMakesANewOneWithout) {
    struct Case {
        const char* name;
        bool dontDestroyOnLoad;
    };
    for (const Case c : {Case{"persistent", true}, Case{"not persistent", false}}) {
        SCOPED_TRACE(c.name);
        // A persistent keeper from the first case would otherwise still hold the unique name when
        // the second case loads its scene.
        Restart();
        MakeTemplates();
        RegisterLevel(c.dontDestroyOnLoad);
        SceneManager::LoadScene("Level");
        Step();
        ASSERT_EQ(made.size(), 1u);
        // Refs, not raw pointers, because either object may be destroyed by the second load and a
        // Ref then tests false.
        Ref<SceneObject> first = made[0];
        Ref<SceneObject> firstChild = first->transform()->GetChild(0)->sceneObject();
        EXPECT_EQ(first->scene().name(), c.dontDestroyOnLoad ? "DontDestroyOnLoad" : "Level");

        // The duplicate as it stands once the scene has woken, before its destruction is carried out.
        struct Seen {
            bool exists = false, active = true;
            std::string name;
            int children = -1;
        } seen;
        // Added after the first load, so it observes the second. It takes its snapshot while the
        // duplicate still exists; after the Step below the object is gone and its name, active
        // flag and child count could no longer be read.
        SceneManager::sceneLoaded().AddListener([this, &seen](Engine::Scene, Engine::LoadSceneMode) {
            if (made.size() < 2 || !made[1]) return;
            seen = {true, made[1]->activeSelf(), made[1]->name(), made[1]->transform()->childCount()};
        });
        SceneManager::LoadScene("Level");
        Step();
        ASSERT_EQ(made.size(), 2u);
        Ref<SceneObject> second = made[1];
        if (c.dontDestroyOnLoad) {
            EXPECT_TRUE(first);
            EXPECT_EQ(first->transform()->childCount(), 2);
            ASSERT_TRUE(seen.exists) << "removed after its waking step, not inside it";
            EXPECT_FALSE(seen.active) << "switched off at once";
            EXPECT_EQ(seen.name, "Keeper") << "the duplicate keeps its name";
            EXPECT_EQ(seen.children, 0) << "no second set of children";
            EXPECT_FALSE(second) << "destroyed before the next frame begins";
            EXPECT_EQ(Engine::FindObjectsOfType<EnforceUnique>().size(), 1u);
            EXPECT_EQ(SceneObject::Find("Keeper (Unique)"), first.get());
        } else {
            // The first keeper leaves with its scene, so the name is free again and the second
            // copy may claim it.
            EXPECT_FALSE(first) << "unloaded with its scene";
            EXPECT_FALSE(firstChild) << "its children went with it";
            ASSERT_TRUE(second);
            EXPECT_EQ(second->name(), "Keeper (Unique)");
            EXPECT_TRUE(second->activeSelf());
            EXPECT_EQ(ChildNames(second), (std::vector<std::string>{"Light (Clone)", "Sound (Clone)"}));
            // One more frame shows that no delayed destruction was pending for the new copy.
            Step();
            EXPECT_TRUE(second);
        }
    }
}

TEST_F(EnforceUniqueTest, AnInactiveNamesakeDoesNotCountAndAnEmptyListMakesNoChildren) {
    SceneObject* sleeping = SceneObject::Create("Keeper (Unique)");
    sleeping->SetActive(false);
    SceneObject* keeper = SceneObject::Create("Keeper");
    keeper->SetActive(false);  // the fields are set before it wakes, as a scene sets them
    AddUnique(keeper, false, {});
    // Waking happens inside this call, so the name and child count can be checked without a Step.
    // The sleeping object already bears the unique name, yet the keeper is not treated as a
    // duplicate.
    keeper->SetActive(true);
    EXPECT_EQ(keeper->name(), "Keeper (Unique)");
    EXPECT_TRUE(keeper->activeSelf());
    EXPECT_EQ(keeper->transform()->childCount(), 0);
    EXPECT_EQ(sleeping->name(), "Keeper (Unique)");
    Step();
    EXPECT_NE(SceneObject::Find("Keeper (Unique)"), nullptr);
}

TEST_F(EnforceUniqueTest, CopiesOfATemplateCarryItsFieldsAndTheSecondRemovesItself) {
    SceneObject* keeperTemplate = SceneObject::CreateTemplate("Keeper");
    AddUnique(keeperTemplate, true, {templates[0]});
    // Copies wake during Instantiate. The first adds its suffix to the name the copy was given,
    // making "Keeper (Clone) (Unique)"; the second finds that name taken, switches itself off at
    // once and is destroyed by the Step below.
    Ref<SceneObject> first = Engine::Instantiate(keeperTemplate, Vector3(0), Quaternion(1, 0, 0, 0));
    Ref<SceneObject> second = Engine::Instantiate(keeperTemplate, Vector3(0), Quaternion(1, 0, 0, 0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name(), "Keeper (Clone) (Unique)");
    EXPECT_EQ(first->scene().name(), "DontDestroyOnLoad");
    EXPECT_EQ(ChildNames(first), (std::vector<std::string>{"Light (Clone)"}));
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->activeSelf());
    EXPECT_EQ(second->transform()->childCount(), 0);
    Step();
    EXPECT_FALSE(second);
    EXPECT_TRUE(first);
    EXPECT_EQ(keeperTemplate->name(), "Keeper") << "the template itself never woke";
}

TEST_F(EnforceUniqueTest, AMissingTemplateIsLoggedAndTheOthersAreStillMade) {
    SceneObject* keeper = SceneObject::Create("Keeper");
    keeper->SetActive(false);
    // The null entry comes first, so the valid one is reached only if the loop goes on past it.
    AddUnique(keeper, false, {nullptr, templates[1]});
    keeper->SetActive(true);
    EXPECT_EQ(ChildNames(keeper), (std::vector<std::string>{"Sound (Clone)"}));
    EXPECT_TRUE(log().Contains("a template to load is missing", Engine::LogLevel::Warning));
}
