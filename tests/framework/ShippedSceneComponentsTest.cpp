// The small framework and level components the shipped scenes carry, on the scenes as their files hold them: the
// main menu's persistent object holds the quality level and the stepped update that drives the player's animation
// tree in a level; the older menu's name field takes no input; each level's common object holds the pickup
// singleton; E1M2's doors follow the game clock and its exhaust vent keeps blowing while a player stands in it.
#include <gtest/gtest.h>

#include <typeindex>
#include <vector>

#include "../game/CampaignRoadFixture.h"
#include "animation/AnimationTree.h"
#include "engine/animation/Animation.h"
#include "engine/core/Census.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Transform.h"
#include "engine/gui/GuiTextField.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "framework/GameInfo.h"
#include "framework/GameTime.h"
#include "framework/SteppedUpdateManager.h"
#include "framework/UpdateText.h"
#include "menus/MainMenuController.h"
#include "player/AutoExploder.h"
#include "player/Explosion.h"
#include "player/Pickup.h"

using GS = GameController::State;
using Engine::Vector3;

namespace {

// From the title scene of the file into E1M1 in play.
class ShippedPersistentObjectsTest : public CampaignRoadTest {};

TEST_F(ShippedPersistentObjectsTest, TheMainMenuHoldsTheQualityLevelLowOnThisDevice) {
    const GameInfo* info = GameInfo::instance();
    ASSERT_NE(info, nullptr) << "the main menu's persistent object holds the game info";
    EXPECT_EQ(info->qualityLevel, QualityLevel::Low);
}

// The older menu's name field, on the title scene: it shows the stored name, but a tap on it reaches nothing.
TEST_F(ShippedPersistentObjectsTest, TheOlderMenusNameFieldShowsTheNameAndTakesNoInput) {
    const auto menus = Engine::FindObjectsOfType<MainMenuController>();
    ASSERT_EQ(menus.size(), 1u);
    Engine::GuiTextField* field = menus.front()->_playerName.get();
    ASSERT_NE(field, nullptr) << "the scene links the field";
    ASSERT_NE(field->GetComponent<UpdateText>(), nullptr);
    EXPECT_EQ(field->text(), Engine::PlayerPrefs::GetString(MainMenuController::PlayerNameKey));
    EXPECT_FALSE(field->text().empty());
    EXPECT_FALSE(field->controlIsEnabled) << "switched off when it started";
    int taps = 0;
    field->AddInputDelegate([&taps](const Engine::PointerEvent&) { ++taps; });
    field->Tap();
    EXPECT_EQ(taps, 0);
    field->controlIsEnabled = true;
    field->Tap();
    EXPECT_EQ(taps, 1) << "the same tap reaches a field that takes input";
}

TEST_F(ShippedPersistentObjectsTest, TheStepUpdateLastsIntoTheLevelAndDrivesThePlayersAnimationTree) {
    StartNewGameAt("E1M1", false, GameSession::Difficulty::Medium);
    ASSERT_TRUE(StepUntil(GS::Playing, "E1M1"));
    Stepped::SteppedUpdateManager* manager = Stepped::SteppedUpdateManager::instance();
    ASSERT_NE(manager, nullptr) << "the main menu's stepped update survives the level load";

    // Every stepped tree in play ticks through the manager: the player's at least.
    int stepped = 0;
    for (const AnimationTree* tree : Engine::FindObjectsOfType<AnimationTree>())
        stepped += tree->isActiveAndEnabled() && tree->numFramesBetweenUpdates() > 0;
    ASSERT_GE(stepped, 1) << "the player template's animation tree is in play";
    EXPECT_EQ(manager->SteppedUpdateCount(std::type_index(typeid(AnimationTree))), static_cast<std::size_t>(stepped));
}

// The levels as their files hold them, loaded straight.
class ShippedLevelObjectsTest : public GameFlowTest {
protected:
    void TearDown() override {
        GameTime::timeScale(1);
        GameFlowTest::TearDown();
    }

    void Load(const char* scene) {
        Engine::SceneManager::LoadScene(scene);
        Step(2);
    }

    // A body tagged as a player, out of every volume; trigger volumes feel only bodies.
    static Engine::SceneObject* PlayerBody() {
        Engine::SceneObject* body = Engine::SceneObject::Create("PlayerBody");
        body->tag("Player");
        body->transform()->position({0, 1, 0});
        body->AddComponent<Engine::SphereCollider>()->radius(0.4f);
        body->AddComponent<Engine::Rigidbody>()->isKinematic(true);
        return body;
    }
};

TEST_F(ShippedLevelObjectsTest, EachLevelsCommonObjectHoldsOnePickupSingletonThatOutlastsTheNextLevelsCopy) {
    Load("E1M1");
    PickupManager* first = PickupManager::instance();
    ASSERT_NE(first, nullptr) << "E1M1's common object holds the pickup singleton";
    EXPECT_TRUE(first->sceneObject()->transform()->parent() != nullptr &&
                first->sceneObject()->transform()->parent()->sceneObject()->CompareTag("LevelCommon"));

    // The common object survives into E1M2, whose own copy (and its pickup singleton) goes.
    Load("E1M2");
    EXPECT_EQ(PickupManager::instance(), first);
    EXPECT_EQ(Engine::FindObjectsOfType<PickupManager>().size(), 1u);

    for (const char* level : {"E1M3", "MP01"}) {
        Engine::SceneManager::LoadScene(level);
        Step(2);
        EXPECT_EQ(Engine::FindObjectsOfType<PickupManager>().size(), 1u) << level;
    }
}

TEST_F(ShippedLevelObjectsTest, E1M2sDoorsFollowTheGameClock) {
    Load("E1M2");
    std::vector<Engine::Animation*> doors;
    for (const char* name : {"EntranceDoor", "LockedDoor", "ExitDoor"}) {
        Engine::SceneObject* door = Engine::SceneObject::Find(name);
        ASSERT_NE(door, nullptr) << name;
        Engine::Animation* animation = door->GetComponent<Engine::Animation>();
        ASSERT_TRUE(animation && animation->GetClipCount() > 0) << name;
        doors.push_back(animation);
    }

    for (const float scale : {0.5f, 0.0f, 1.0f}) {
        GameTime::timeScale(scale);
        Step();
        for (const Engine::Animation* animation : doors)
            for (const Engine::AnimationState& state : animation->states())
                EXPECT_FLOAT_EQ(state.speed, scale) << state.name << " at game clock scale " << scale;
    }
}

TEST_F(ShippedLevelObjectsTest, E1M2sExhaustVentBlowsInsideItselfWhileAPlayerStandsInIt) {
    Load("E1M2");
    Engine::SceneObject* vent = Engine::SceneObject::Find("ExhaustVent");
    ASSERT_NE(vent, nullptr);
    const AutoExploder* exploder = vent->GetComponent<AutoExploder>();
    const Engine::SphereCollider* volume = vent->GetComponent<Engine::SphereCollider>();
    ASSERT_TRUE(exploder && volume);

    Engine::SceneObject* body = PlayerBody();
    const std::uint64_t before = Engine::Census::Created(Explosion::Type());
    Step(30);
    EXPECT_EQ(Engine::Census::Created(Explosion::Type()), before) << "nobody stands in the vent";

    body->transform()->position(vent->transform()->position());
    Step(40);  // about two thirds of a second: a blast at once, then one each quarter second
    EXPECT_EQ(exploder->playersInside(), 1);
    const std::uint64_t blasts = Engine::Census::Created(Explosion::Type()) - before;
    EXPECT_GE(blasts, 2u);
    for (const Explosion* explosion : Engine::FindObjectsOfType<Explosion>())
        EXPECT_LE(Engine::Distance(explosion->transform()->position(), vent->transform()->position()),
                  volume->worldRadius() + 1e-3f);

    body->transform()->position({0, 1, 0});
    Step(2);
    const std::uint64_t afterLeaving = Engine::Census::Created(Explosion::Type());
    Step(60);
    EXPECT_EQ(exploder->playersInside(), 0);
    EXPECT_EQ(Engine::Census::Created(Explosion::Type()), afterLeaving) << "the vent stops once the player is out";
}

}  // namespace
