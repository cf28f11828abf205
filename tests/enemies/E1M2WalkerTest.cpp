// E1M2's walker encounter played through the game flow: the walker and the flyer stay out of the level until a
// player walks into the hall's south-west corner; the walker's wake then starts the mini-boss music, and its death
// sets off the level's alarm, which opens the locked door; a level restart holds the encounter back again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../game/CampaignRoadFixture.h"
#include "enemies/EncounterTrigger.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyAnimations.h"
#include "enemies/Walker.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/Door.h"
#include "game/GameSession.h"
#include "game/LevelManager.h"
#include "game/MusicManager.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/DamageInfo.h"
#include "player/Player.h"
#include "player/PlayerManager.h"

using Engine::Vector3;

namespace {

class E1M2WalkerTest : public CampaignRoadTest {
protected:
    void SetUp() override {
        CampaignRoadTest::SetUp();
        // The music manager's events pass through here on their way to the sound controller.
        MusicManager::EventSink& sink = MusicManager::fireEvent();
        _sink = sink;
        sink = [this](std::string_view name, int id) {
            music.emplace_back(name);
            return _sink ? _sink(name, id) : id;
        };
    }
    void TearDown() override {
        MusicManager::fireEvent() = _sink;
        CampaignRoadTest::TearDown();
    }

    bool Heard(const std::string& event) const {
        for (const std::string& name : music)
            if (name == event) return true;
        return false;
    }

    template <class Condition>
    bool StepWhileNot(Condition condition, int frames) {
        for (int i = 0; i < frames && !condition(); ++i)
            Step();
        return condition();
    }

    std::vector<std::string> music;

private:
    MusicManager::EventSink _sink;
};

TEST_F(E1M2WalkerTest, TheCornerBringsInTheWalkerWhoseWakeAndDeathAreTheMiniBossMusicAndTheAlarm) {
    GameSession::instance()->SetupSessionForSinglePlayer(GameSession::Difficulty::Medium);
    Starter()->LoadLevel("E1M2");
    ASSERT_TRUE(StepUntil(GameController::State::Playing, "E1M2", 900));

    const EncounterTrigger* corner = Engine::FindObjectOfType<EncounterTrigger>();
    ASSERT_NE(corner, nullptr);
    ASSERT_EQ(corner->_encounterObjects.size(), 2u);
    Engine::SceneObject* walkerObject = corner->_encounterObjects[0].get();
    Engine::SceneObject* flyerObject = corner->_encounterObjects[1].get();
    ASSERT_NE(walkerObject, nullptr);
    ASSERT_NE(flyerObject, nullptr);
    Walker* walker = walkerObject->GetComponent<Walker>();
    ASSERT_NE(walker, nullptr);
    EXPECT_NE(flyerObject->GetComponent<HoverAnimation>(), nullptr);
    ASSERT_NE(corner->GetComponent<WalkerMiniBoss>(), nullptr) << "the corner's volume carries the level's answer";

    // Held back while the player stays away: the level's counts leave them out.
    Step(120);
    EXPECT_FALSE(walkerObject->activeInHierarchy());
    EXPECT_FALSE(flyerObject->activeInHierarchy());
    EXPECT_TRUE(Engine::FindObjectsOfType<Walker>().empty());
    const int placed = LevelManager::instance()->enemiesInLevel;

    Player* player = PlayerManager::instance()->GetLocalPlayer(0);
    ASSERT_NE(player, nullptr);
    Engine::SceneObject* body = player->sceneObject();
    GiveBody(body);
    body->transform()->position(corner->transform()->position() - Vector3(0, 1.5f, 0));
    ASSERT_TRUE(StepWhileNot([&] { return walkerObject->activeInHierarchy(); }, 10)) << "a player in the corner";
    EXPECT_TRUE(flyerObject->activeInHierarchy());
    EXPECT_FALSE(Heard("Music_MiniBoss_Start")) << "the walker is not awake yet";

    // The walker sees the player in its corner and wakes: the mini-boss music stops the level's own.
    ASSERT_TRUE(StepWhileNot([&] { return walker->state() != Walker::State::Idle; }, 300));
    EXPECT_TRUE(Heard("Music_MiniBoss_Start"));
    EXPECT_FALSE(LevelManager::instance()->isAlarmTriggered);

    ActorHealth* health = walkerObject->GetComponent<ActorHealth>();
    const Vector3 at = walkerObject->transform()->position();
    health->InflictDamage(std::make_shared<DamageInfo>(nullptr, body->GetComponent<Actor>(), 10000.0f,
                                                       at - Vector3(2, 0, 0), at, Vector3(1, 0, 0), false, false, 0));
    EXPECT_TRUE(LevelManager::instance()->isAlarmTriggered) << "the walker's death is the alarm";
    Door* locked = Engine::SceneObject::Find("LockedDoor")->GetComponent<Door>();
    EXPECT_TRUE(StepWhileNot([&] { return locked->isOpen(); }, 120)) << "the alarm opens the locked door";

    // A restart brings the level back as it was first played: the encounter held back until a player comes again.
    GameController::instance()->RestartLevel();
    Step(2);
    ASSERT_TRUE(StepUntil(GameController::State::Playing, "E1M2", 900));
    EXPECT_FALSE(walkerObject->activeInHierarchy());
    EXPECT_FALSE(flyerObject->activeInHierarchy());
    EXPECT_FALSE(corner->triggered());
    EXPECT_EQ(LevelManager::instance()->enemiesInLevel, placed);
}

}  // namespace
