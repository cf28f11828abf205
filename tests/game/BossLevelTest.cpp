// The boss level's scripted moments as its scene file holds them: the door cinematic the trigger before the boss
// door starts, once per attempt, in a single-player and a co-op game, and the self-destruct sequence's lock on the
// boss door, which a restart takes back.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/rendering/Camera.h"
#include "game/BossLevelScript.h"
#include "game/CinematicPlayer.h"
#include "game/Door.h"
#include "game/GameSession.h"
#include "game/LevelManager.h"
#include "framework/SaveGameManager.h"
#include "player/ActorHealth.h"
#include "player/Player.h"
#include "player/PlayerInfo.h"
#include "player/PlayerManager.h"
#include "player/PlayerMovement.h"
#include "tests/game/CampaignRoadFixture.h"

namespace {

using State = GameController::State;

class BossLevelTest : public CampaignRoadTest {
protected:
    // A new game at the boss level, single-player or co-op with two local players, stepped into its play.
    bool PlayBossLevel(int localPlayers) {
        const bool coop = localPlayers > 1;
        SaveGameManager::instance()->SelectSlot(coop, 0);
        GameSession* session = GameSession::instance();
        if (coop) {
            session->SetupSessionForCoop(GameSession::Difficulty::Medium);
            session->numLocalPlayers = localPlayers;
        } else {
            session->SetupSessionForSinglePlayer(GameSession::Difficulty::Medium);
        }
        Starter()->playingCoop = coop;
        Starter()->LoadLevel("E1M3");
        if (!StepUntil(State::Playing, "E1M3", 900)) return false;
        for (Player* player : PlayerManager::instance()->GetLocalPlayers()) {
            GiveBody(player->sceneObject());
            player->actorHealth->godModeEnabled = true;
        }
        return true;
    }

    static BossLevelScript* Script() { return Engine::FindObjectOfType<BossLevelScript>(); }
    static Door* BossDoor() {
        Engine::SceneObject* object = Engine::SceneObject::Find("BossDoor");
        return object ? object->GetComponent<Door>() : nullptr;
    }
    static Engine::Vector3 PositionOf(const char* name) {
        const Engine::SceneObject* object = Engine::SceneObject::Find(name);
        return object ? object->transform()->position() : Engine::Vector3(1e6f, 0, 0);
    }
    static Engine::Vector3 Flat(Engine::Vector3 v) { return {v.x, 0, v.z}; }

    // Walks the first player into the trigger before the boss door, as the level's own volume starts the cinematic.
    void StepIntoTheDoorTrigger() {
        Player* player = PlayerManager::instance()->GetLocalPlayer(0);
        player->transform()->position(Flat(PositionOf("DoorCinematicTrigger")));
        Step(2);
    }

    // Steps through the whole cinematic: 0.75 s of black, 1 s, the door open 6 s, 2 s after it shuts.
    void StepThroughTheCinematic() { Step(static_cast<int>((0.75f + 1 + 6 + 2) * 60) + 10); }
};

// The trigger before the boss door starts the cinematic, whose cameras and actors the script switched off when it
// woke: the player is hidden and held, one actor and one camera play, the door opens and shuts, and the player comes
// back on the end-of-intro mark. A second arrival in the same attempt does nothing; after a restart it plays again.
TEST_F(BossLevelTest, TheDoorCinematicPlaysOncePerAttempt) {
    ASSERT_TRUE(PlayBossLevel(1));
    BossLevelScript* script = Script();
    ASSERT_NE(script, nullptr);
    CinematicPlayer* actor0 = script->_playerActor[0].get();
    CinematicPlayer* actor1 = script->_playerActor[1].get();
    ASSERT_NE(actor0, nullptr);
    ASSERT_NE(actor1, nullptr);
    EXPECT_FALSE(actor0->sceneObject()->activeSelf());
    EXPECT_FALSE(script->_cinematicCamera01->sceneObject()->activeSelf());

    StepIntoTheDoorTrigger();
    ASSERT_TRUE(script->doorSequenceActivated()) << "the level's trigger sends StartDoorSeqeunce";
    EXPECT_EQ(script->doorSequencesStarted(), 1);
    Player* player = PlayerManager::instance()->GetLocalPlayer(0);
    EXPECT_FALSE(player->GetComponent<PlayerMovement>()->enabled()) << "held while the screen goes black";
    Step(60);
    EXPECT_FALSE(player->sceneObject()->activeSelf()) << "hidden while the actor plays";
    EXPECT_TRUE(actor0->sceneObject()->activeSelf());
    EXPECT_FALSE(actor1->sceneObject()->activeSelf()) << "one player, one actor";
    EXPECT_TRUE(script->_cinematicCamera01->sceneObject()->activeSelf());
    EXPECT_FALSE(script->_cinematicCamera02->sceneObject()->activeSelf());
    Step(60);
    Door* door = BossDoor();
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(door->isOpen());
    EXPECT_TRUE(door->isLocked);

    StepThroughTheCinematic();
    EXPECT_TRUE(player->sceneObject()->activeSelf());
    EXPECT_TRUE(player->GetComponent<PlayerMovement>()->enabled());
    EXPECT_FALSE(actor0->sceneObject()->activeSelf());
    EXPECT_FALSE(script->_cinematicCamera01->sceneObject()->activeSelf());
    EXPECT_LT(Engine::Magnitude(Flat(player->transform()->position()) - Flat(PositionOf("EndOfIntro"))), 0.05f)
        << "a single player stands on the mark";
    EXPECT_FALSE(door->isOpen());

    // Back into the trigger in the same attempt: nothing.
    StepIntoTheDoorTrigger();
    Step(60);
    EXPECT_EQ(script->doorSequencesStarted(), 1);
    EXPECT_TRUE(player->sceneObject()->activeSelf());

    // A restart clears the guard and the boss door's lock; the next arrival plays it again.
    GameController::instance()->RestartLevel();
    ASSERT_TRUE(StepUntil(State::Playing, "E1M3", 900));
    EXPECT_FALSE(script->doorSequenceActivated());
    EXPECT_FALSE(BossDoor()->isLocked) << "the scene's lock, not the one the cinematic set";
    GiveBody(PlayerManager::instance()->GetLocalPlayer(0)->sceneObject());
    StepIntoTheDoorTrigger();
    EXPECT_EQ(script->doorSequencesStarted(), 2);
}

// In a co-op game both players are placed by their local index on the corners of a 1.5 m square around the mark,
// player 0 at its back left, with two actors and two cameras.
TEST_F(BossLevelTest, CoopPlayersEndOnTheCornersAroundTheMark) {
    ASSERT_TRUE(PlayBossLevel(2));
    BossLevelScript* script = Script();
    ASSERT_NE(script, nullptr);
    const auto players = PlayerManager::instance()->GetLocalPlayers();
    ASSERT_EQ(players.size(), 2u);
    StepIntoTheDoorTrigger();
    Step(70);
    EXPECT_TRUE(script->_playerActor[0]->sceneObject()->activeSelf());
    EXPECT_TRUE(script->_playerActor[1]->sceneObject()->activeSelf());
    EXPECT_TRUE(script->_cinematicCamera02->sceneObject()->activeSelf());
    StepThroughTheCinematic();

    const Engine::Transform* mark = Engine::SceneObject::Find("EndOfIntro")->transform();
    struct Case {
        int localIndex;
        Engine::Vector3 local;  // in the mark's frame
    };
    const Case cases[] = {{0, {-0.75f, 0, -0.75f}}, {1, {0.75f, 0, -0.75f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.localIndex);
        const Player* player = PlayerManager::instance()->GetLocalPlayer(c.localIndex);
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->playerInfo->localPlayerIndex, c.localIndex);
        const Engine::Vector3 expected = mark->position() + mark->TransformDirection(c.local);
        EXPECT_LT(Engine::Magnitude(Flat(player->transform()->position()) - Flat(expected)), 0.05f);
        EXPECT_TRUE(player->sceneObject()->activeSelf());
    }
    // Indices 2 and 3 would take the front corners.
    EXPECT_LT(Engine::Magnitude(BossLevelScript::CoopPlacement(*mark, 3) -
                                (mark->position() + mark->TransformDirection({0.75f, 0, 0.75f}))),
              1e-4f);
}

// The self-destruct sequence sets the alarm off, which opens the locked escape door, and locks the boss door shut;
// a restart puts back the boss door's lock as the scene has it.
TEST_F(BossLevelTest, TheCountdownLocksTheBossDoorUntilARestart) {
    ASSERT_TRUE(PlayBossLevel(1));
    BossLevelScript* script = Script();
    ASSERT_NE(script, nullptr);
    Door* door = BossDoor();
    ASSERT_NE(door, nullptr);
    ASSERT_FALSE(door->isLocked);
    script->StartCountdownSeqeunce();
    Step(90);
    EXPECT_TRUE(LevelManager::instance()->isAlarmTriggered);
    Engine::SceneObject* escape = Engine::SceneObject::Find("EscapeDoor");
    ASSERT_NE(escape, nullptr);
    EXPECT_TRUE(escape->GetComponent<Door>()->isOpen()) << "the alarm opened the locked doors";
    EXPECT_TRUE(door->isLocked);
    EXPECT_FALSE(door->isOpen());

    GameController::instance()->RestartLevel();
    ASSERT_TRUE(StepUntil(State::Playing, "E1M3", 900));
    EXPECT_FALSE(BossDoor()->isLocked);
    EXPECT_TRUE(escape->GetComponent<Door>()->isLocked);
}

// A level without a single door: both sequences log that there is no boss door and run on without it; the
// countdown still sets the alarm off and the cinematic gives the player back.
TEST_F(BossLevelTest, BothSequencesRunOnInALevelWithoutDoors) {
    ASSERT_TRUE(PlayBossLevel(1));
    BossLevelScript* script = Script();
    ASSERT_NE(script, nullptr);
    for (Door* door : Engine::FindObjectsOfType<Door>()) Engine::Object::Destroy(door->sceneObject());
    Step();
    ASSERT_EQ(Engine::FindObjectOfType<Door>(), nullptr);
    script->StartCountdownSeqeunce();
    script->StartDoorSeqeunce();
    Step(60);
    EXPECT_TRUE(LevelManager::instance()->isAlarmTriggered);
    StepThroughTheCinematic();
    Player* player = PlayerManager::instance()->GetLocalPlayer(0);
    EXPECT_TRUE(player->sceneObject()->activeSelf());
    EXPECT_TRUE(player->GetComponent<PlayerMovement>()->enabled());
    EXPECT_EQ(LinesContaining("has no door to lock behind the players", Engine::LogLevel::Error), 1);
    EXPECT_EQ(LinesContaining("has no door for its cinematic", Engine::LogLevel::Error), 1);
}

// An actor shows the model of the held weapon's index; an index out of range leaves the shown model as it was.
TEST_F(BossLevelTest, AnActorsWeaponOutOfRangeChangesNothing) {
    ASSERT_TRUE(PlayBossLevel(1));
    CinematicPlayer* actor = Script()->_playerActor[0].get();
    ASSERT_NE(actor, nullptr);
    ASSERT_EQ(actor->_weapons.size(), 4u);
    const auto shown = [actor] {
        std::string models;
        for (const auto& model : actor->_weapons) models += model->activeSelf() ? '1' : '0';
        return models;
    };
    actor->SetWeapon(2);
    EXPECT_EQ(shown(), "0010");
    for (int index : {-1, 4}) {
        SCOPED_TRACE(index);
        actor->SetWeapon(index);
        EXPECT_EQ(shown(), "0010");
    }
}

}  // namespace
