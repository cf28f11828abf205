// The game's component types that the census accounts for: the game folders' concrete components, none of the
// engine's, no abstract base, no base that is only ever a base and no record or data asset; and a scene that names
// such a base is refused as for an abstract type.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/SceneFile.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/testing/EngineTest.h"
#include "registration/RegisterGameTypes.h"

namespace {

// Bases the game places only through their subtypes, each with one subtype that a scene does place.
struct BaseCase {
    const char* base;
    const char* placedSubtype;
};
constexpr BaseCase Bases[] = {
    {"AIBase", "EnemyAI"},
    {"Actor", "Enemy"},
    {"AT_Node", "AT_ControlVariables"},
    {"AT_AnimationBase", "AT_Animation"},
    {"AT_ContainerNode", "AT_Blend"},
    {"AT_OutputBasedContainer", "AT_BlendContainer"},
    {"AT_State", "AT_BlendGraph"},
    {"BehaviourBase", nullptr},  // no component of the game derives from it
};

std::string SceneWith(const std::string& type) {
    return R"({"objects": [{"name": "Holder", "components": [{"type": ")" + type + R"("}]}]})";
}

}  // namespace

TEST(GameComponentTypesTest, HoldsTheGamesConcreteComponentsOnly) {
    RegisterGameTypes();  // again: a second call keeps the list the first made
    std::vector<std::string> names;
    for (const Engine::TypeInfo* type : GameComponentTypes()) names.push_back(type->name());
    ASSERT_TRUE(std::is_sorted(names.begin(), names.end()));
    auto has = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) != names.end(); };

    for (const char* game : {"Player", "PlayerManager", "LevelManager", "EnemyAI", "Pickup", "HUD"})
        EXPECT_TRUE(has(game)) << game;
    for (const char* other : {"Transform", "Camera", "Collider", "AudioSource",  // the engine's
                              "DamageReceiver",                                  // an abstract base
                              "LevelMetadata"})                                  // a data asset
        EXPECT_FALSE(has(other)) << other;
    for (const BaseCase& c : Bases) {
        EXPECT_FALSE(has(c.base)) << c.base << " is only ever a base";
        if (c.placedSubtype) {
            EXPECT_TRUE(has(c.placedSubtype)) << c.placedSubtype << ", a subtype of " << c.base;
        }
    }
}

class BaseOnlyTypesTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
    }

    // Loads the text as the scene "Probe", as a level file would be; whether the file was taken.
    bool Build(const std::string& text) {
        bool built = false;
        Engine::SceneManager::Register(
            "Probe", [text, &built] { built = Engine::SceneFile::BuildFromText(text, "Scenes/Probe.json"); });
        Engine::SceneManager::LoadScene("Probe");
        Step();
        return built;
    }
};

// Each base keeps its table (its fields, its place in the type tree) but makes nothing by name, while its subtypes
// are made as before and still count as the base.
TEST_F(BaseOnlyTypesTest, ABaseKeepsItsTableButMakesNothingByName) {
    for (const BaseCase& c : Bases) {
        SCOPED_TRACE(c.base);
        const Engine::TypeInfo* base = Engine::TypeInfo::Find(c.base);
        ASSERT_NE(base, nullptr);
        EXPECT_TRUE(base->isObject());
        EXPECT_FALSE(base->isCreatable());
        EXPECT_EQ(base->CreateObject(), nullptr);
        if (!c.placedSubtype) continue;
        const Engine::TypeInfo* subtype = Engine::TypeInfo::Find(c.placedSubtype);
        ASSERT_NE(subtype, nullptr);
        EXPECT_TRUE(subtype->isCreatable());
        EXPECT_TRUE(subtype->IsA(*base));
        const auto made = subtype->CreateObject();
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(base->IsInstance(*made));
    }
    EXPECT_NE(Engine::TypeInfo::Find("AT_Node")->FindField("m_ParentTree"), nullptr)
        << "a subtype's scene entry still sets the base's fields";
}

// A scene naming a base is refused whole with the abstract type's error; the same scene naming a subtype builds.
TEST_F(BaseOnlyTypesTest, ASceneNamingABaseIsRefused) {
    for (const BaseCase& c : Bases) {
        SCOPED_TRACE(c.base);
        log().Clear();
        EXPECT_FALSE(Build(SceneWith(c.base)));
        EXPECT_TRUE(
            log().Contains(std::string("the type \"") + c.base + "\", which cannot be made", Engine::LogLevel::Error));
        EXPECT_EQ(Engine::SceneObject::Find("Holder"), nullptr) << "nothing of the refused file is left";
        if (!c.placedSubtype) continue;
        EXPECT_TRUE(Build(SceneWith(c.placedSubtype)));
        EXPECT_NE(Engine::SceneObject::Find("Holder"), nullptr);
    }
}
