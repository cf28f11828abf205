// The level manager and the music cues on small hand-built levels: right-angle turns, spawn points, the alarm,
// and the sound events each situation fires.
#include <string>
#include <vector>

#include "audio/SoundController.h"
#include "enemies/AINodeMap.h"
#include "enemies/AINodeMapData.h"
#include "enemies/AINodePath.h"
#include "enemies/Enemy.h"
#include "enemies/EnemySpawner.h"
#include "enemies/Turret.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "framework/FrameworkTypes.h"
#include "framework/LayerPresets.h"
#include "game/AlarmSiren.h"
#include "game/Door.h"
#include "game/EndSwitch.h"
#include "game/LevelExit.h"
#include "game/GameController.h"
#include "game/GameSession.h"
#include "game/LevelManager.h"
#include "game/MusicManager.h"
#include "game/SecretDoor.h"
#include "menus/Menu.h"
#include "menus/MenuManager.h"
#include "player/ActorHealth.h"
#include "player/Pickup.h"
#include "player/Player.h"
#include "player/PlayerInfo.h"
#include "player/PlayerManager.h"
#include "multiplayer/PlayerBot.h"
#include "tests/enemies/NavigationFixture.h"
#include "tests/game/GameFlowTest.h"

namespace {

// Builds small levels from tagged objects and checks what LevelManager makes of them: spawn
// points, totals, paths and the alarm, along with the names of the events MusicManager fires. The
// tests place their objects first and then call Reset, which reads the level as it stands at that
// moment. Music events go through a replaceable hook, which SetUp points at a list in the fixture
// and TearDown points back at the sound controller. LevelPathTest adds a corridor of nodes and a
// match controller that can be held in one state.
class LevelManagerTest : public GameFlowTest {
protected:
    void SetUp() override {
        GameFlowTest::SetUp();
        music = Engine::SceneObject::Create("Music")->AddComponent<MusicManager>();
        // The hook is shared state outside the fixture, and this lambda holds the fixture's
        // address, so it must not outlive the test. The name is copied into a string because a
        // view does not own its characters.
        MusicManager::fireEvent() = [this](std::string_view name, int) {
            fired.emplace_back(name);
            // Starts hand out new ids, stops and fades end with none, as the sound controller does.
            return name.ends_with("_Start") ? ++nextId : -1;
        };
        level = Engine::SceneObject::Create("LevelCommon")->AddComponent<LevelManager>();
    }

    void TearDown() override {
        // Done before the base class tears down: a hook left in place would write into a destroyed
        // fixture when the next event fires.
        MusicManager::fireEvent() = [](std::string_view name, int id) { return SoundController::FireEvent(std::string(name), id); };
        GameFlowTest::TearDown();
    }

    // Gives an object the tag the level manager looks for. Call it before Reset, and mind the
    // order, since a campaign level uses the first point.
    Engine::SceneObject* Tagged(const char* name, const char* tag, Engine::Vector3 position) {
        Engine::SceneObject* object = Engine::SceneObject::Create(name);
        object->tag(tag);
        object->transform()->position(position);
        return object;
    }

    MusicManager* music = nullptr;
    LevelManager* level = nullptr;
    // Names in the order they were fired since the last clear; the ids are not kept.
    std::vector<std::string> fired;
    // Raised before it is handed out, so the first start gets 101 and cannot be confused with the
    // -1 of a stop.
    int nextId = 100;
};

TEST_F(LevelManagerTest, ARightAngleRotationLooksAlongTheNearestWorldAxis) {
    struct Case {
        Engine::Vector3 look;
        Engine::Vector3 facing;
    };
    // The longer of x and z picks the axis and its sign picks the direction: for (0.5, 0, -1) z
    // wins with 1 against 0.5 and is negative, giving back. The zero vector is a tie as well and
    // comes out as right.
    const Case cases[] = {
        {{1, 0, 1}, Engine::Vector3Right},    // a tie goes to the x axis
        {{0.5f, 0, -1}, Engine::Vector3Back},
        {{-2, 5, 1}, Engine::Vector3Left},    // height is ignored
        {{0, 0, 0}, Engine::Vector3Right},
        {{0.1f, 0, 3}, Engine::Vector3Forward},
        {{-1, 0, -1}, Engine::Vector3Left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.look.x << ", " << c.look.y << ", " << c.look.z);
        // Compares the direction the rotation produces, not the quaternion, since two quaternions
        // of opposite sign stand for the same turn.
        const Engine::Vector3 forward = LevelManager::GetRightAngleRotation(c.look) * Engine::Vector3Forward;
        EXPECT_NEAR(Engine::Distance(forward, c.facing), 0.0f, 1e-5f);
    }
}

TEST_F(LevelManagerTest, ACampaignLevelSpawnsAtTheFirstPointFacingTheEntrance) {
    Engine::SceneObject* first = Tagged("First", LevelManager::SpawnPointTag, {0, 0, 0});
    Tagged("Second", LevelManager::SpawnPointTag, {10, 0, 0});
    // From the first point the entrance lies at (-4, 1, 1). The 4 along x outweighs the 1 along z
    // and the height is dropped, so the point must face left.
    Tagged("Entrance", LevelManager::EntranceTag, {-4, 1, 1})->AddComponent<Door>();
    level->Reset();
    // No player info is needed in a campaign level, where the point does not depend on who asks.
    ASSERT_EQ(level->GetSpawnPosition(nullptr), first->transform());
    EXPECT_NEAR(Engine::Distance(first->transform()->forward(), Engine::Vector3Left), 0.0f, 1e-5f);
}

TEST_F(LevelManagerTest, AMatchTurnsEachSpawnPointTowardItsLongestClearView) {
    GameSession* session = Engine::SceneObject::Create("Session")->AddComponent<GameSession>();
    session->SetupSessionForMultiplayer(GameSession::GameMode::Multiplayer, GameSession::MultiplayerMode::Deathmatch,
                                        GameSession::Connectivity::Offline, 1, 0, 10);
    // A wall counts for the view because of its World layer. The position is the centre of the
    // box, so a wall 0.5 thick at 12.25 has its near face at 12.
    auto wall = [](Engine::Vector3 at, Engine::Vector3 size) {
        Engine::SceneObject* object = Engine::SceneObject::Create("Wall");
        object->layer(LayerPresets::World());
        object->transform()->position(at);
        object->AddComponent<Engine::BoxCollider>()->size(size);
    };
    // The three points stand far apart, so that along the axes none of them looks at a wall meant
    // for another.
    Engine::SceneObject* east = Tagged("East", LevelManager::SpawnPointTag, {0, 0, 0});
    Engine::SceneObject* tie = Tagged("Tie", LevelManager::SpawnPointTag, {100, 0, 100});
    Engine::SceneObject* open = Tagged("Open", LevelManager::SpawnPointTag, {-100, 0, -100});
    wall({12.25f, 1, 0}, {0.5f, 4, 4});  // 12 m to the east of East
    wall({0, 1, 5.25f}, {4, 4, 0.5f});   // 5 m to its north
    wall({100, 1, 112.25f}, {4, 4, 0.5f});  // Tie: 12 m north and 12 m east
    wall({112.25f, 1, 100}, {0.5f, 4, 4});
    // A frame passes between placing the colliders and the Reset that looks for them.
    Step();
    level->Reset();
    auto yaw = [](Engine::SceneObject* o) { return o->transform()->eulerAngles().y; };
    // Yaw 0 is north and 90 is east. East sees 12 m one way and 5 m the other, so the longer view
    // turns it to 90.
    EXPECT_NEAR(yaw(east), 90.0f, 1e-3f);
    // The remainder makes a full turn of 360 count as 0.
    EXPECT_NEAR(std::fmod(yaw(tie), 360.0f), 0.0f, 1e-3f) << "an equal distance keeps the smaller angle";
    EXPECT_NEAR(std::fmod(yaw(open), 360.0f), 0.0f, 1e-3f) << "rays that hit nothing do not count";
}

TEST_F(LevelManagerTest, AMatchSpawnsOutOfSightAndNotTwiceAtTheSamePoint) {
    GameSession* session = Engine::SceneObject::Create("Session")->AddComponent<GameSession>();
    session->SetupSessionForMultiplayer(GameSession::GameMode::Multiplayer, GameSession::MultiplayerMode::Deathmatch,
                                        GameSession::Connectivity::Offline, 2, 0, 10);
    // A living player at the origin sees the point 10 m east; a wall hides the one 10 m west.
    PlayerManager* players = Engine::SceneObject::Create("Players")->AddComponent<PlayerManager>();
    // Left at the origin, the body is the pair of eyes the spawn points are tested against.
    Engine::SceneObject* body = Engine::SceneObject::Create("Body");
    body->AddComponent<Player>();
    auto watcher = std::make_shared<PlayerInfo>();
    watcher->playerObject = body;
    // A different index from the 0 of the player who asks, so the watcher counts as somebody else.
    watcher->localPlayerIndex = 1;
    // The list comes back by reference, so adding to it registers the watcher without a join.
    players->GetAllPlayerInfos().push_back(watcher);
    Engine::SceneObject* visible = Tagged("Visible", LevelManager::SpawnPointTag, {10, 0, 0});
    Engine::SceneObject* hidden = Tagged("Hidden", LevelManager::SpawnPointTag, {-10, 0, 0});
    Engine::SceneObject* wall = Engine::SceneObject::Create("Wall");
    wall->layer(LayerPresets::World());
    wall->transform()->position({-5, 1, 0});
    // At x = -5 the box spans y from -2 to 4 and z from -3 to 3, which covers the straight line
    // from the watcher to the hidden point.
    wall->AddComponent<Engine::BoxCollider>()->size({0.5f, 6, 6});
    Step();
    level->Reset();

    auto spawner = std::make_shared<PlayerInfo>();
    spawner->localPlayerIndex = 0;
    EXPECT_EQ(level->GetSpawnPosition(spawner), hidden->transform());
    // No fallback line in the log: the hidden point was chosen on its merits and not as the last
    // resort.
    EXPECT_EQ(LinesContaining("All spawn positions are visible or recent", Engine::LogLevel::Debug), 0);
    // Asked again, the hidden point is its own last one: every point is refused and the furthest is taken.
    Engine::Transform* again = level->GetSpawnPosition(spawner);
    EXPECT_EQ(LinesContaining("All spawn positions are visible or recent", Engine::LogLevel::Debug), 1);
    // Both points are 10 m from the watcher, so the furthest one is a tie and either answer is
    // right.
    EXPECT_TRUE(again == visible->transform() || again == hidden->transform());
    level->Reset();
    EXPECT_EQ(level->GetSpawnPosition(spawner), hidden->transform()) << "a reset forgets the last points";
}

TEST_F(LevelManagerTest, TheAlarmGoesOffOnce) {
    Engine::SceneObject* locked = Engine::SceneObject::Create("Locked");
    Door* lockedDoor = locked->AddComponent<Door>();
    lockedDoor->isLocked = true;
    Door* plainDoor = Engine::SceneObject::Create("Plain")->AddComponent<Door>();
    AlarmSiren* siren = Engine::SceneObject::Create("Siren")->AddComponent<AlarmSiren>();
    EnemySpawner* spawner = Engine::SceneObject::Create("Spawner")->AddComponent<EnemySpawner>();
    spawner->Lock();
    Turret* turret = Engine::SceneObject::Create("Turret")->AddComponent<Turret>();
    // Switched off by hand, so that finding it on afterwards can be credited to the alarm.
    turret->_isActivated = false;
    music->StartMusic("Music_Level1_Start");
    // Forgets the start of the level music, leaving the list to what the alarm itself fires.
    fired.clear();

    level->TriggerAlarm();
    // The second call must change nothing: one fade in the list and one log line for the door show
    // that the work was done once.
    level->TriggerAlarm();
    EXPECT_TRUE(level->isAlarmTriggered);
    EXPECT_FALSE(spawner->_isLocked) << "the alarm unlocks the spawners";
    EXPECT_TRUE(turret->isActivated()) << "the alarm switches the turrets on";
    EXPECT_TRUE(lockedDoor->isOpen());
    EXPECT_FALSE(plainDoor->isOpen()) << "only locked doors open";
    EXPECT_TRUE(siren->isActive());
    EXPECT_EQ(fired, (std::vector<std::string>{"Music_Game_FadeOnAlarm"}));
    EXPECT_EQ(LinesContaining("Door Locked opens", Engine::LogLevel::Log), 1);

    // The siren and the door go back on this message; the test does not call either of them
    // directly.
    Engine::SceneObject::SendMessageToAll("OnRestartLevel");
    EXPECT_FALSE(siren->isActive());
    EXPECT_FALSE(lockedDoor->isOpen());
}

// The totals count what is active: placed enemies plus what each spawner will make, and the pickups; a reset
// counts again from what the level holds now.
TEST_F(LevelManagerTest, TheTotalsCountPlacedAndSpawnedEnemiesAndThePickups) {
    // Activity is set before any component is added, so the components of a hidden object join one
    // that is already inactive.
    auto make = [](const char* name, bool active) {
        Engine::SceneObject* object = Engine::SceneObject::Create(name);
        object->SetActive(active);
        return object;
    };
    auto enemy = [&](const char* name, bool active) {
        Engine::SceneObject* object = make(name, active);
        object->AddComponent<ActorHealth>();
        object->AddComponent<Enemy>();
        return object;
    };
    auto spawner = [&](const char* name, bool active, int count) {
        make(name, active)->AddComponent<EnemySpawner>()->numToSpawn(count);
    };
    enemy("Placed 1", true);
    Engine::SceneObject* placed = enemy("Placed 2", true);
    enemy("Hidden", false);
    spawner("Spawner of 3", true, 3);
    spawner("Idle spawner of 4", false, 4);
    spawner("Spawner of none", true, 0);
    spawner("Broken spawner", true, -2);
    make("Health", true)->AddComponent<Pickup>();
    make("Ammo", true)->AddComponent<Pickup>();
    make("Hidden pickup", false)->AddComponent<Pickup>();
    Engine::SceneObject::Create("Secret")->AddComponent<SecretDoor>();

    level->Reset();
    // Two placed enemies and the spawner of 3 make 5. The hidden enemy and the idle spawner of 4
    // are left out, and the count of -2 adds nothing; subtracted, it would give 3.
    EXPECT_EQ(level->enemiesInLevel, 2 + 3);
    EXPECT_EQ(level->itemsInLevel, 2);
    EXPECT_EQ(level->secretsInLevel, 1);

    // Destroyed at once, because the recount follows in the same frame. The total must be 4, not
    // 9, so Reset starts from zero instead of adding to the old count.
    Engine::Object::DestroyImmediate(placed);
    level->Reset();
    EXPECT_EQ(level->enemiesInLevel, 1 + 3);
}

// A corridor of five nodes 3 m apart along x: the spawn point at node 0, the end switch at node 2, a locked door
// on node 3 and the level exit at node 4.
class LevelPathTest : public LevelManagerTest {
protected:
    // Makes the goals but no grid, because one test needs the level without it; the others call
    // Corridor before their first Step.
    void SetUp() override {
        LevelManagerTest::SetUp();
        Tagged("Spawn", LevelManager::SpawnPointTag, {0, 0, 0});
        Engine::SceneObject::Create("EndSwitch")->AddComponent<EndSwitch>()->transform()->position({6, 0, 0});
        Engine::SceneObject* lockedDoor = Engine::SceneObject::Create("LockedDoor");
        // Nodes are 3 m apart, so x = 9 is node 3, between the switch at 6 and the exit at 12.
        // With a single row of nodes there is no way round it.
        lockedDoor->transform()->position({9, 1.5f, 0});
        door = lockedDoor->AddComponent<Door>();
        door->isLocked = true;
        Engine::SceneObject::Create("LevelExit")->AddComponent<LevelExit>()->transform()->position({12, 0, 0});
    }

    AINodeMap* Corridor() {
        const NavigationTesting::GridSpec spec = NavigationTesting::GridSpec::Open(5, 1);
        map = Engine::SceneObject::Create("AINodeMap")->AddComponent<AINodeMap>();
        map->width(spec.width);
        map->length(spec.length);
        map->spacing(spec.spacing);
        // An expectation and not an assertion, because a fatal assertion cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(AINodeMapData::FromJson(spec.ToJson(), *map));
        return map;
    }

    // The match controller held in one state.
    void HoldState(GameController::State state) {
        // Made on first use, so that a test can look at the level without a controller beforehand;
        // the step gives the new controller a frame before its state machine is used.
        if (!controller) {
            controller = Engine::SceneObject::Create("Controller")->AddComponent<GameController>();
            Step();
        }
        ASSERT_TRUE(controller->stateMachine);
        // Switched off first, so that later frames cannot carry the match out of the state set
        // here.
        controller->stateMachine->enabled = false;
        controller->stateMachine->state(state);
    }

    Door* door = nullptr;
    AINodeMap* map = nullptr;
    GameController* controller = nullptr;
};

TEST_F(LevelPathTest, ThePathsLeadToTheirGoalsAndOnlyTheEntrancePathCrossesAClosedNode) {
    Corridor();
    Step();  // the locked door closes node 3 on its first frame
    ASSERT_TRUE(map->GetNode(3)->closed);
    level->Reset();
    const AINodePath* toSwitch = level->pathToEndSwitch();
    const AINodePath* toExit = level->pathToLevelExit();
    const AINodePath* toEntrance = level->pathToLevelEntrance();
    ASSERT_TRUE(toSwitch && toExit && toEntrance);
    EXPECT_EQ(toSwitch->GetCost(map->GetNode(2)), 0);
    // A path is stored from its goal outwards: the goal costs 0, and each node knows the next one
    // toward it, here 0 to 1 on the way to 2.
    EXPECT_EQ(toSwitch->GetNextNode(map->GetNode(0)), map->GetNode(1));
    EXPECT_EQ(toExit->GetCost(map->GetNode(4)), 0);
    // Node 3 is the one link between the exit and the start, so while it is closed node 0 has no
    // cost on this path.
    EXPECT_FALSE(toExit->GetCost(map->GetNode(0))) << "the exit path keeps to open nodes";
    EXPECT_EQ(toEntrance->GetCost(map->GetNode(0)), 0);
    EXPECT_TRUE(toEntrance->GetCost(map->GetNode(4))) << "the entrance path crosses the shut door";
}

TEST_F(LevelPathTest, TheCurrentPathIsTheSwitchPathInPlayAndTheExitPathAfterTheAlarmThroughTheOpenedDoor) {
    Corridor();
    Step();
    level->Reset();
    // Has to come before the first HoldState, which creates the controller for the rest of the
    // test.
    EXPECT_EQ(level->GetCurrentPath(), nullptr) << "no match controller";
    for (const GameController::State state : {GameController::State::Initialising, GameController::State::Starting,
                                              GameController::State::Finishing}) {
        HoldState(state);
        EXPECT_EQ(level->GetCurrentPath(), nullptr) << static_cast<int>(state);
    }
    // The paths have existed since Reset; what changes from here on is which one the match state
    // lets through.
    HoldState(GameController::State::Playing);
    EXPECT_EQ(level->GetCurrentPath(), level->pathToEndSwitch());
    EXPECT_EQ(PlayerBot::GetCurrentPath(), level->pathToEndSwitch()) << "the bots ask the level manager";

    level->TriggerAlarm();
    // The alarm opens the locked door, and that frees its node. The exit path has to be built
    // again after this, since the one from Reset stopped at node 3.
    ASSERT_FALSE(map->GetNode(3)->closed);
    const AINodePath* current = level->GetCurrentPath();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current, level->pathToLevelExit());
    EXPECT_EQ(current->GetNextNode(map->GetNode(2)), map->GetNode(3)) << "rebuilt through the opened door";
    // The alarm does not override the state: once the match is finishing, the bots get no path
    // again.
    HoldState(GameController::State::Finishing);
    EXPECT_EQ(PlayerBot::GetCurrentPath(), nullptr);
}

TEST_F(LevelPathTest, WithoutAGridOrANodeNearAGoalThereIsNoPath) {
    // Held in play, so that a missing path is due to the missing grid and not to the match state.
    HoldState(GameController::State::Playing);
    level->Reset();
    EXPECT_EQ(level->pathToEndSwitch(), nullptr);
    EXPECT_EQ(level->pathToLevelExit(), nullptr);
    EXPECT_EQ(level->pathToLevelEntrance(), nullptr);
    EXPECT_EQ(level->GetCurrentPath(), nullptr);

    // A grid without any node: no closest node for any goal.
    NavigationTesting::GridSpec empty;
    map = Engine::SceneObject::Create("AINodeMap")->AddComponent<AINodeMap>();
    ASSERT_TRUE(AINodeMapData::FromJson(empty.ToJson(), *map));
    // The new map is picked up by a second Reset; the results above belong to the level without
    // one.
    level->Reset();
    EXPECT_EQ(level->pathToEndSwitch(), nullptr);
    EXPECT_EQ(level->GetCurrentPath(), nullptr);
}

TEST_F(LevelManagerTest, EachMusicSituationFiresItsEventsInOrder) {
    struct Case {
        const char* name;
        void (*act)(MusicManager&);
        std::vector<std::string> events;
    };
    // A plain stop fires an event while music is playing and nothing otherwise, whereas
    // StopLevelMusic fires Music_Stop either way. That is why the end music in the second case
    // starts without a stop before it, while the boss music in the third is preceded by one.
    const Case cases[] = {
        {"a second stop fires nothing",
         [](MusicManager& m) {
             m.StartMusic("Music_Level1_Start");
             m.StopMusic();
             m.StopMusic();
         },
         {"Music_Level1_Start", "Music_MainMenu_Stop"}},
        {"the scores: the level music stops, then the end music starts with nothing left to stop",
         [](MusicManager& m) {
             m.StartMusic("Music_Level1_Start");
             m.StopLevelMusic();
             m.StartLevelEndMusic();
         },
         {"Music_Level1_Start", "Music_Stop", "Music_Level_End_Start"}},
        {"a start stops the music playing first",
         [](MusicManager& m) {
             m.StartMenuMusic();
             m.StartBossMusic();
         },
         {"Music_MainMenu_Start", "Music_MainMenu_Stop", "Music_Boss_Start"}},
        {"a stop without music fires only the level stop",
         [](MusicManager& m) {
             m.StopMusicSlow();
             m.StopMusicFast();
             m.StopLevelMusic();
         },
         {"Music_Stop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fired.clear();
        c.act(*music);
        EXPECT_EQ(fired, c.events);
        // Leaves no music playing for the next case, whose start would otherwise fire a stop
        // first. The Music_Stop fired here is wiped by the clear at the top of the loop.
        music->StopLevelMusic();
    }
}

TEST_F(LevelManagerTest, AMenuOverALevelFadesTheMusicAndItsReturnKnowsTheAlarm) {
    Engine::SceneObject* menus = Engine::SceneObject::Create("Menus");
    MenuManager* manager = menus->AddComponent<MenuManager>();
    Engine::SceneObject* pauseObject = Engine::SceneObject::Create("Pause");
    // Placed under the manager's object before it gets its Menu component.
    pauseObject->transform()->SetParent(menus->transform(), false);
    Menu* pause = pauseObject->AddComponent<Menu>();
    // The order matters: the alarm stays on once triggered, so the pass without it has to come
    // first.
    for (bool alarm : {false, true}) {
        SCOPED_TRACE(alarm ? "after the alarm" : "before the alarm");
        if (alarm) level->TriggerAlarm();
        // Comes after the alarm, so that the alarm's own fade is not counted among the menu's
        // events.
        fired.clear();
        manager->Show(pause);
        // Showing the same menu again must not fade a second time, and a single Hide is enough to
        // bring the music back.
        manager->Show(pause);
        manager->Hide();
        EXPECT_EQ(fired, (std::vector<std::string>{"Music_Game_FadeIntoMenu", alarm ? "Music_Game_FadeOutOfMenu_Alarm"
                                                                                     : "Music_Game_FadeOutOfMenu"}));
    }
}

TEST_F(LevelManagerTest, TheSoundControllerHandsTheIdBackForAnUnknownEvent) {
    // A music name the sample event list lacks (a level whose music has no events).
    EXPECT_EQ(SoundController::FireEvent("Music_Nowhere_Start", 7), 7) << "no controller: the id back, no line";
    EXPECT_EQ(log().Count(Engine::LogLevel::Warning), 0);
    Engine::SceneObject::Create("Sound")->AddComponent<SoundController>();
    // Finding a known event rules out an empty list as the reason for the miss that follows.
    ASSERT_NE(SoundController::instance()->FindEvent("Music_Level1_Start"), nullptr) << "the sample list is loaded";
    EXPECT_EQ(SoundController::FireEvent("Music_Nowhere_Start", 7), 7);
    // Both calls return the 7, so the warning is the visible difference: none without a
    // controller, exactly one with it.
    EXPECT_EQ(LinesContaining("Warning: Firing sound event that doesn't exist - Music_Nowhere_Start",
                              Engine::LogLevel::Warning),
              1);
}

}  // namespace
