// The campaign's second and third levels as their scene files hold them, played through the game flow: E1M2's
// fight, its end switch opening the locked door to its exit, and the boss level's end, the boss's death opening
// the way out and the exit leading on to the end of the episode.
#include <algorithm>
#include <string>
#include <vector>

#include "audio/SoundController.h"
#include "audio/TovikSoundManager.h"
#include "enemies/AINodeMap.h"
#include "enemies/AINodePath.h"
#include "enemies/CustomAINode.h"
#include "enemies/Enemy.h"
#include "enemies/EnemySpawner.h"
#include "enemies/ServerBoss.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "framework/SaveGameManager.h"
#include "framework/TriggerTracker.h"
#include "game/AlarmSiren.h"
#include "game/BossLevelScript.h"
#include "game/Door.h"
#include "game/EndOfLevelController.h"
#include "game/EndSwitch.h"
#include "game/LevelExit.h"
#include "game/LevelManager.h"
#include "game/LevelMetadata.h"
#include "game/MusicManager.h"
#include "game/SecretDoor.h"
#include "player/ActorHealth.h"
#include "player/Pickup.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "tests/game/CampaignRoadFixture.h"

namespace {

using State = GameController::State;
using BossState = ServerBoss::State;

class CampaignLevelsTest : public CampaignRoadTest {
protected:
    void TearDown() override {
        if (_listening) MusicManager::fireEvent() = _previousSink;
        CampaignRoadTest::TearDown();
    }

    // Records every music event the music manager fires, passing each on to the sound controller as before.
    void ListenToMusic() {
        MusicManager::EventSink& sink = MusicManager::fireEvent();
        _previousSink = sink;
        _listening = true;
        sink = [this](std::string_view name, int id) {
            music.emplace_back(name);
            return _previousSink ? _previousSink(name, id) : id;
        };
    }

    // Starts a single-player game in a selected slot at the level and steps into its play.
    Player* PlayLevel(const std::string& level) {
        SaveGameManager::instance()->SelectSlot(false, 0);
        GameSession::instance()->SetupSessionForSinglePlayer(GameSession::Difficulty::Medium);
        Starter()->LoadLevel(level);
        if (!StepUntil(State::Playing, level, 900)) return nullptr;
        Player* player = PlayerManager::instance()->GetLocalPlayer(0);
        if (player) GiveBody(player->sceneObject());
        return player;
    }

    static Engine::Vector3 PositionOf(const char* name) {
        const Engine::SceneObject* object = Engine::SceneObject::Find(name);
        return object ? object->transform()->position() : Engine::Vector3(1e6f, 0, 0);
    }
    static Engine::Vector3 Floor(const Engine::Vector3& at) { return {at.x, 0, at.z}; }
    static AINodeMap::NodePtr NodeAt(const Engine::Vector3& at) {
        const AINodeMap* map = AINodeMap::instance();
        return map ? map->GetClosestNode(at) : nullptr;
    }
    static Door* DoorNamed(const char* name) {
        Engine::SceneObject* object = Engine::SceneObject::Find(name);
        return object ? object->GetComponent<Door>() : nullptr;
    }
    // Whether the level's current path (the navigation arrow's) leads to its goal from the node nearest the point.
    static bool CurrentPathLeadsFrom(const Engine::Vector3& at) {
        const LevelManager* level = LevelManager::instance();
        const AINodePath* path = level ? level->GetCurrentPath() : nullptr;
        const auto node = NodeAt(at);
        return path && node && path->GetCost(node).has_value();
    }

    std::vector<std::string> music;

private:
    MusicManager::EventSink _previousSink;
    bool _listening = false;
};

TEST_F(CampaignLevelsTest, E1M2HoldsItsFightItsItemsAndASecret) {
    ASSERT_NE(PlayLevel("E1M2"), nullptr);
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 0);
    const LevelManager* level = LevelManager::instance();
    ASSERT_NE(level, nullptr);
    // Three troopers stand in the level and two spawners hold two more each; four pickups, one behind the secret.
    EXPECT_EQ(std::ranges::count_if(Engine::FindObjectsOfType<Enemy>(), [](const Enemy* e) { return !e->spawnedFrom; }),
              3);
    EXPECT_EQ(level->enemiesInLevel, 7);
    EXPECT_EQ(level->itemsInLevel, 4);
    EXPECT_EQ(level->secretsInLevel, 1);

    const auto spawners = Engine::FindObjectsOfType<EnemySpawner>();
    ASSERT_EQ(spawners.size(), 2u);
    EXPECT_EQ(std::ranges::count_if(spawners, [](const EnemySpawner* s) { return s->_isLocked; }), 1)
        << "one spawner waits for the alarm";

    // The secret area holds a pickup, and its grid node stays closed while the wall stands.
    const SecretDoor* wall = Engine::FindObjectOfType<SecretDoor>();
    ASSERT_NE(wall, nullptr);
    const Engine::Collider* area = wall->_triggerTracker->sceneObject()->GetComponent<Engine::Collider>();
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(std::ranges::any_of(Engine::FindObjectsOfType<Pickup>(), [area](const Pickup* pickup) {
        return area->bounds().Contains(pickup->transform()->position());
    }));
    EXPECT_TRUE(wall->_customAINode->aiNode()->closed);

    // E1M2 is no copy of E1M1: its switch, locked door and exit stand elsewhere.
    EXPECT_EQ(Floor(PositionOf("LockedDoor")), Engine::Vector3(8, 0, 14));
    EXPECT_EQ(Floor(PositionOf("EndSwitch")), Engine::Vector3(-8, 0, 35));
}

// The end switch at the west corridor's end sets the alarm off, which opens the locked door to the east wing, wakes
// the ambush and turns the level's path to the exit; the player walks out into E1M3.
TEST_F(CampaignLevelsTest, E1M2sSwitchOpensTheWayToItsExitAndTheExitLeadsToTheBoss) {
    Player* player = PlayLevel("E1M2");
    ASSERT_NE(player, nullptr);
    player->actorHealth->godModeEnabled = true;
    Door* locked = DoorNamed("LockedDoor");
    ASSERT_NE(locked, nullptr);
    const auto doorNode = NodeAt(locked->transform()->position());
    ASSERT_NE(doorNode, nullptr);
    const Engine::Vector3 start = PositionOf("SpawnPoint");
    ASSERT_TRUE(CurrentPathLeadsFrom(start)) << "the arrow leads from the elevator to the switch";
    EXPECT_TRUE(doorNode->closed);
    EXPECT_FALSE(AINodePath(NodeAt(PositionOf("LevelExit")), false).GetCost(NodeAt(start)));

    // Into the switch's volume.
    player->transform()->position(Floor(PositionOf("EndSwitch")) + Engine::Vector3(0, 0, -0.5f));
    Step(2);
    const EndSwitch* endSwitch = Engine::FindObjectOfType<EndSwitch>();
    ASSERT_TRUE(endSwitch->isPressed());
    EXPECT_FALSE(LevelManager::instance()->isAlarmTriggered) << "half a second before the alarm";
    Step(32);
    ASSERT_TRUE(LevelManager::instance()->isAlarmTriggered);
    EXPECT_TRUE(locked->isOpen());
    EXPECT_FALSE(doorNode->closed);
    EXPECT_TRUE(Engine::FindObjectOfType<AlarmSiren>()->isActivated);
    for (const EnemySpawner* spawner : Engine::FindObjectsOfType<EnemySpawner>())
        EXPECT_FALSE(spawner->_isLocked) << spawner->sceneObject()->name();
    EXPECT_TRUE(CurrentPathLeadsFrom(player->transform()->position())) << "the arrow now leads to the exit";

    // Out through the exit elevator and on, past the end-of-level screen, into the boss level.
    player->transform()->position(Floor(PositionOf("LevelExit")));
    ASSERT_TRUE(StepUntil(State::DisplayScores, "E1M2", 600));
    EndOfLevelController* endOfLevel = Manager(0)->endOfLevelController.get();
    for (int i = 0; i < 60 && !endOfLevel->isShowingEndOfLevelScreen(); ++i) Step();
    ASSERT_TRUE(endOfLevel->isShowingEndOfLevelScreen());
    // The screen moves on by itself once its rank icon is in.
    ASSERT_TRUE(StepUntil(State::Starting, "E1M3", 300));
    EXPECT_EQ(SaveGameManager::instance()->currentSingleplayerSave()->currentLevel, "E1M3");
}

// The boss level's end: the server's death runs its dying sequence and the escape music, the countdown's alarm
// opens the escape door while the boss door shuts behind the players, and the exit ends the episode at the title.
TEST_F(CampaignLevelsTest, TheBossesDeathOpensTheWayOutAndTheExitEndsTheEpisode) {
    ListenToMusic();
    Player* player = PlayLevel("E1M3");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 0);
    ServerBoss* boss = Engine::FindObjectOfType<ServerBoss>();
    ASSERT_NE(boss, nullptr);
    Door* escape = DoorNamed("EscapeDoor");
    Door* bossDoor = DoorNamed("BossDoor");
    ASSERT_TRUE(escape && bossDoor);
    ASSERT_NE(LevelManager::GetDoorWithTag("Entrance"), nullptr);
    ASSERT_NE(LevelManager::GetDoorWithTag("Exit"), nullptr);
    const auto escapeNode = NodeAt(escape->transform()->position());
    const auto arena = NodeAt({0, 0, 8});
    const auto exitNode = NodeAt(PositionOf("LevelExit"));
    ASSERT_TRUE(escapeNode && arena && exitNode);
    EXPECT_TRUE(escape->isLocked);
    EXPECT_TRUE(escapeNode->closed);
    EXPECT_FALSE(AINodePath(exitNode, false).GetCost(arena)) << "the way out is shut while the boss lives";
    EXPECT_TRUE(AINodePath(arena, false).GetCost(NodeAt(PositionOf("SpawnPoint"))))
        << "the way in runs from the elevator through the boss door";

    // Through the boss door into the wake volume; the server wakes, and dies.
    player->transform()->position({0, 0, 2});
    for (int i = 0; i < 60 * 20 && boss->state() != BossState::Spawning; ++i) Step();
    ASSERT_EQ(boss->state(), BossState::Spawning);
    boss->KillServer();
    const BossLevelScript* script = Engine::FindObjectOfType<BossLevelScript>();
    ASSERT_NE(script, nullptr);
    for (int i = 0; i < 60 * 30 && boss->state() != BossState::Dead; ++i) Step();
    ASSERT_EQ(boss->state(), BossState::Dead);
    EXPECT_TRUE(player->actorHealth->godModeEnabled);
    EXPECT_TRUE(boss->_damagedStateMesh->activeSelf()) << "the wreck stands where the server was";
    EXPECT_FALSE(boss->_hitBox->enabled());
    EXPECT_EQ(script->countdownsStarted(), 1);
    const auto bossMusic = std::ranges::find(music, "Music_Boss_Start");
    const auto escapeMusic = std::ranges::find(music, "Music_Boss_Escape_Start");
    ASSERT_NE(bossMusic, music.end());
    ASSERT_NE(escapeMusic, music.end());
    EXPECT_LT(bossMusic, escapeMusic);
    // The escape music is what the sound manager plays now.
    const MusicManager* musicManager = MusicManager::instance();
    ASSERT_NE(musicManager, nullptr);
    const AudioChannelPtr channel = SoundController::GetAudioChannel(musicManager->musicId());
    const Engine::AudioSource* source = channel ? channel->m_source.get() : nullptr;
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->isPlaying());
    ASSERT_NE(source->clip, nullptr);
    EXPECT_EQ(source->clip->name(), "Music_Boss_Escape");
    EXPECT_EQ(LinesContaining("Couldn't find sound", Engine::LogLevel::Warning), 0);

    // The countdown: the alarm opens the escape door, and the boss door is locked shut behind the players.
    Step(60 * 2);
    ASSERT_TRUE(LevelManager::instance()->isAlarmTriggered);
    EXPECT_TRUE(escape->isOpen());
    EXPECT_FALSE(escapeNode->closed);
    EXPECT_TRUE(bossDoor->isLocked);
    EXPECT_FALSE(bossDoor->isOpen());
    const auto bossDoorNode = NodeAt(bossDoor->transform()->position());
    ASSERT_NE(bossDoorNode, nullptr);
    EXPECT_TRUE(bossDoorNode->closed) << "nothing walks back through the boss door shut behind the players";
    EXPECT_TRUE(CurrentPathLeadsFrom({0, 0, 8})) << "the arrow leads out of the server room to the exit";
    const auto beyondEndSwitch = NodeAt(PositionOf("EndSwitch"));
    ASSERT_NE(beyondEndSwitch, nullptr);
    EXPECT_TRUE(AINodePath(exitNode, false).GetCost(beyondEndSwitch)) << "the corridor leads on to the exit";

    // The exit ends the level; the episode's last entry takes the player back to the title, with no error and the
    // slot still at the boss level.
    player->transform()->position(Floor(PositionOf("LevelExit")));
    for (int i = 0; i < 60 * 20 && Scene() != "MainMenu"; ++i) Step();
    EXPECT_EQ(Scene(), "MainMenu");
    EXPECT_FALSE(GameController::hasInstance()) << "the level's persistent object went with the level";
    EXPECT_EQ(LinesContaining("Finished the game on Medium difficulty", Engine::LogLevel::Log), 1);
    EXPECT_EQ(LinesContaining("has no entry after it", Engine::LogLevel::Error), 0);
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 0);
    EXPECT_EQ(SaveGameManager::instance()->currentSingleplayerSave()->currentLevel, "E1M3");
    Step(10);
    EXPECT_FALSE(Starter()->isLoading);
}

// The metadata's entry after the boss level names the title scene: it stands for the episode's end, and a slot that
// names it, forged or from a later game, is no game to continue.
TEST_F(CampaignLevelsTest, TheEpisodesEndIsNoLevelToContinueAt) {
    const LevelMetadata* metadata = LevelMetadata::instance();
    ASSERT_NE(metadata, nullptr);
    const auto last = metadata->GetNextLevel(metadata->GetCurrentLevel("E1M3"));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->sceneName, metadata->titleScreenSceneName);
    EXPECT_TRUE(last->isCutscene) << "the end-of-level screens give way to the episode's end";
    EXPECT_EQ(metadata->GetNextLevel(last), nullptr);

    ASSERT_NE(PlayLevel("E1M1"), nullptr);
    const auto save = SaveGameManager::instance()->GetSingleplayerSaveGame(0);
    ASSERT_NE(save, nullptr);
    save->currentLevel = metadata->titleScreenSceneName;
    Starter()->LoadTitleScreen(false);
    for (int i = 0; i < 300 && (Scene() != "MainMenu" || Starter()->isLoading); ++i) Step();
    ASSERT_EQ(Scene(), "MainMenu");
    log().Clear();
    Starter()->LoadSinglePlayerGame(0);
    EXPECT_EQ(LinesContaining("holds no game to continue", Engine::LogLevel::Error), 1);
    EXPECT_EQ(LinesContaining("Loading level MainMenu", Engine::LogLevel::Log), 0);
}

}  // namespace
