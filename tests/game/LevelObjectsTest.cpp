// The level objects on the sample level "E1M1": the exit, the end switch and the alarm, doors, the secret wall,
// the siren and message triggers, and what a level restart puts back.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/MultiAudioManager.h"
#include "audio/MultiAudioSource.h"
#include "enemies/AINodeMap.h"
#include "enemies/AINodePath.h"
#include "enemies/CustomAINode.h"
#include "engine/animation/Animation.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/audio/AudioLog.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/OcclusionPortal.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/rendering/Renderer.h"
#include "framework/LayerPresets.h"
#include "framework/TriggerTracker.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyAI.h"
#include "enemies/EnemySpawner.h"
#include "game/AlarmSiren.h"
#include "game/Door.h"
#include "game/EndSwitch.h"
#include "game/LevelExit.h"
#include "game/LevelManager.h"
#include "game/LevelNodeBlocks.h"
#include "game/ScoreController.h"
#include "game/SecretDoor.h"
#include "game/SendMessageOnTrigger.h"
#include "hud/HUD.h"
#include "hud/Language.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/DamageInfo.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "tests/game/CampaignRoadFixture.h"

namespace {

// Starts a real campaign game on E1M1 and drives the level objects by moving kinematic bodies into
// their volumes or calling them directly, then stepping frames. Clips and materials that a test
// makes are owned by the fixture, because the components keep plain pointers to them. The position
// constants are tied to the sample level's layout: a volume that moves there needs its constant
// moved here.
class LevelObjectsTest : public CampaignRoadTest {
protected:
    void StartLevel(bool coop = false) {
        if (coop)
            StartNewGameAt("E1M1", true, GameSession::Difficulty::Medium);
        else
            StartNewGameAt("E1M1", false, GameSession::Difficulty::Medium);
        // A failed ASSERT in a helper returns from the helper only; the calling test carries on.
        ASSERT_TRUE(StepUntil(GameController::State::Playing, "E1M1"));
    }

    // Turns time into frames at 60 a second, with 0.5 added so that the cast rounds to the nearest
    // frame instead of cutting off: 1.1 s is 66 frames, 0.25 s is 15.
    void Seconds(float seconds) { Step(static_cast<int>(seconds * 60 + 0.5f)); }

    // A small kinematic body on a layer, standing in for whatever walks into volumes.
    // A kinematic body to move the object by, also where the object already has a collider (a player's controller).
    static Engine::Rigidbody* Body(Engine::SceneObject* object) {
        // The look-up after GiveBody finds a body that the object has by then and returns it as it
        // is; a new kinematic one is added only when there is none.
        GiveBody(object);
        if (auto* body = object->GetComponent<Engine::Rigidbody>()) return body;
        auto* body = object->AddComponent<Engine::Rigidbody>();
        body->isKinematic(true);
        return body;
    }
    // The layer and the position are set before the body exists, so it does not first appear at
    // the origin on the default layer. By default it waits at Far, outside the volumes the tests
    // use.
    static Engine::Rigidbody* Visitor(const std::string& name, int layer, const Engine::Vector3& at = Far) {
        Engine::SceneObject* object = Engine::SceneObject::Create(name);
        object->layer(layer);
        object->transform()->position(at);
        return Body(object);
    }
    // Volumes notice a body during physics steps, not when its position is set, so frames must
    // pass before a test looks at the result. A larger count keeps the body inside long enough to
    // test a stay.
    void Place(Engine::Rigidbody* body, const Engine::Vector3& at, int frames = 2) {
        body->position(at);
        Step(frames);
    }

    static std::vector<Player*> Players() { return PlayerManager::instance()->GetLocalPlayers(); }
    // Finds switched-on objects only. An object that a test will see switched off has to be
    // fetched beforehand or reached through its owner.
    static Engine::SceneObject* Object(const char* name) { return Engine::SceneObject::Find(name); }
    template <class T>
    static T* Part(const char* name) {
        // Gives null when the object or the component is missing. Many callers dereference the
        // result directly, so renaming an object in the sample level crashes those tests rather
        // than failing an expectation.
        Engine::SceneObject* object = Object(name);
        return object ? object->GetComponent<T>() : nullptr;
    }

    // The plays of a clip the test made: the level's own doors play clips of the same names.
    static int Played(const std::string& clip) {
        // Counts over the whole log, so the numbers add up through a test: a second opening is
        // expected as 2, not 1. The comparison yields 0 or 1, which is what gets added.
        int count = 0;
        for (const auto& entry : Engine::AudioLog::entries()) count += entry.clip == TestSound + clip;
        return count;
    }
    static inline const std::string TestSound = "Test ";

    // Fills in just the attacker and the amount; a null attacker stands for damage that no actor
    // dealt.
    static std::shared_ptr<DamageInfo> Hit(Actor* attacker, float amount) {
        auto info = std::make_shared<DamageInfo>();
        info->attackingActor = attacker;
        info->damageAmount = amount;
        return info;
    }

    Engine::AudioClip* Sound(const std::string& name) {
        // The vector holds unique_ptrs, so the pointers handed out stay valid when it grows.
        sounds.push_back(std::make_unique<Engine::AudioClip>(TestSound + name, 0.5f));
        return sounds.back().get();
    }
    Engine::AnimationClip* Clip(const std::string& name) {
        // One second long; the waits in the door tests are chosen around that length.
        clips.push_back(std::make_unique<Engine::AnimationClip>(name, 1.0f));
        return clips.back().get();
    }

    // The switch's panel with a glowing material of its own kind; returns the shared material.
    Engine::Material* GlowingPanel() {
        panelMaterial = std::make_unique<Engine::Material>("Panel glow");
        // Starts the glow at 1, so that a later 0 can only come from the switch. The material is
        // set as the shared one, leaving the renderer to make its own copy when material() is
        // used.
        panelMaterial->SetFloat(EndSwitch::IllumTexture, 1);
        Part<Engine::MeshRenderer>("Panel")->sharedMaterial(panelMaterial.get());
        return panelMaterial.get();
    }
    static float PanelGlow() {
        // Reads the renderer's own copy through material(), not the shared material that
        // GlowingPanel returns.
        return Part<Engine::MeshRenderer>("Panel")->material()->GetFloat(EndSwitch::IllumTexture);
    }

    std::unique_ptr<Engine::Material> panelMaterial;
    std::vector<std::unique_ptr<Engine::AudioClip>> sounds;
    std::vector<std::unique_ptr<Engine::AnimationClip>> clips;

    static inline const Engine::Vector3 Far{0, 1, -40};
    static inline const Engine::Vector3 InExit{0, 0.5f, 30.25f};
    static inline const Engine::Vector3 AtSwitch{-4, 1, 9};
    static inline const Engine::Vector3 AtLockedDoor{0, 1, 14};
    static inline const Engine::Vector3 InSecretArea{5, 1, 8};
};

TEST_F(LevelObjectsTest, TheCoopLevelEndsOnlyWhileBothPlayersStandInTheExit) {
    StartLevel(true);
    const auto players = Players();
    ASSERT_EQ(players.size(), 2u);
    // The spawned players need a body that the test can move, and the step below lets the new
    // bodies settle in before the first move.
    Engine::Rigidbody* first = Body(players[0]->sceneObject());
    Engine::Rigidbody* second = Body(players[1]->sceneObject());
    Engine::Rigidbody* enemy = Visitor("Enemy", LayerPresets::Monster());
    Step();

    // Two bodies now stand in the exit, as many as there are players, so a plain head count would
    // end the level here.
    Place(first, InExit);
    Place(enemy, InExit + Engine::Vector3(1, 0, 0));
    EXPECT_EQ(State(), GameController::State::Playing) << "one player and an enemy are not everyone";
    // By now both players have been in the exit, though not together. A count that missed the
    // first one's leaving would end the level; playersInExit must hold one entry.
    Place(first, Far);
    Place(second, InExit);
    EXPECT_EQ(State(), GameController::State::Playing) << "the first left before the second came";
    const LevelExit* exit = Engine::FindObjectOfType<LevelExit>();
    ASSERT_EQ(exit->playersInExit().size(), 1u);
    players[0]->actorHealth->health = 0;  // downed players count like the others
    Place(first, InExit - Engine::Vector3(1, 0, 0));  // two frames: a fixed step falls in them whatever the clock's phase
    EXPECT_EQ(State(), GameController::State::Finishing);
}

TEST_F(LevelObjectsTest, EnteringTheExitOutsidePlayingEndsNothing) {
    StartLevel();
    Engine::Rigidbody* player = Body(Players()[0]->sceneObject());
    // Finishing is reached before the player enters, so the visit must leave the state as it is.
    GameController::instance()->EndLevel();
    ASSERT_EQ(State(), GameController::State::Finishing);
    Place(player, InExit);
    EXPECT_EQ(State(), GameController::State::Finishing);
}

TEST_F(LevelObjectsTest, AShotFromAPlayerBlowsTheSwitchAndTheAlarmFollowsHalfASecondLater) {
    StartLevel();
    auto* endSwitch = Engine::FindObjectOfType<EndSwitch>();
    // Whether a hit counts depends on its attacker: this actor sits on the player's own object,
    // while the enemy's actor has no player beside it.
    Actor* shooter = Players()[0]->sceneObject()->AddComponent<Actor>();
    Actor* enemy = Engine::SceneObject::Create("Enemy")->AddComponent<Actor>();
    // Fetched while it is still switched on; after the blast a search by name would not find it.
    Engine::SceneObject* core = Object("Core");
    ASSERT_NE(core, nullptr);
    const Engine::Material* shared = GlowingPanel();

    // Three hits that must be refused: from an actor who is no player, from nobody, and with no
    // damage record at all.
    endSwitch->InflictDamage(Hit(enemy, 50));
    endSwitch->InflictDamage(Hit(nullptr, 50));
    endSwitch->InflictDamage(nullptr);
    EXPECT_FALSE(endSwitch->isPressed()) << "only a player's hit presses it";

    // A single point of damage presses the switch where 50 from an enemy did not, so the attacker
    // decides and not the amount.
    endSwitch->InflictDamage(Hit(shooter, 1));
    EXPECT_TRUE(endSwitch->isPressed());
    EXPECT_FALSE(core->activeSelf()) << "it blows at once";
    EXPECT_TRUE(Part<Engine::ParticleSystem>("Explosion")->isPlaying());
    EXPECT_FLOAT_EQ(PanelGlow(), 0);
    EXPECT_FLOAT_EQ(shared->GetFloat(EndSwitch::IllumTexture), 1) << "only the panel's own copy loses its glow";
    // The checks close in on the half-second delay: 0.25 + 0.2 = 0.45 s is too early and another
    // 0.1 s makes 0.55 s. Had the second press restarted the delay, the alarm would come at about
    // 0.75 s and the last check would fail.
    Seconds(0.25f);
    endSwitch->Press();  // a second press changes nothing, not even the delay
    Seconds(0.2f);
    EXPECT_FALSE(LevelManager::instance()->isAlarmTriggered);
    Seconds(0.1f);
    EXPECT_TRUE(LevelManager::instance()->isAlarmTriggered);
    EXPECT_TRUE(Part<Door>("LockedDoor")->isOpen()) << "the alarm opens the locked door toward the exit";
    EXPECT_TRUE(Part<AlarmSiren>("AlarmSiren")->isActivated);
    EXPECT_TRUE(Object("Light")->activeSelf());
}

TEST_F(LevelObjectsTest, TheLevelsSoundsPlayThroughItsOwnSplitScreenManager) {
    StartLevel();
    Step();  // the players spawned as play began start their sources
    ASSERT_NE(MultiAudioManager::instance(), nullptr);
    EXPECT_EQ(MultiAudioManager::instance()->sceneObject()->name(), "Audio");
    // A source's _audioSource is what it plays through; a null there would leave that object
    // silent without any other sign.
    for (const MultiAudioSource* source : Engine::FindObjectsOfType<MultiAudioSource>())
        EXPECT_NE(source->_audioSource, nullptr) << source->sceneObject()->name() << " has somewhere to play";
    // Matches the level's own clip name without the test prefix, so Played cannot be used here.
    const auto opens = [] {
        int count = 0;
        for (const auto& entry : Engine::AudioLog::entries()) count += entry.clip == "Door_Open";
        return count;
    };
    // The log may already hold openings, so the test compares the counts before and after.
    const int before = opens();
    // The argument asks for silence: false plays the opening sound, true leaves it out.
    Part<Door>("LockedDoor")->Open(false);
    EXPECT_EQ(opens(), before + 1);
}

TEST_F(LevelObjectsTest, SceneDoorsSlideTheirLeavesByTheirClipFilesAndShutOnceTheirTimeIsUp) {
    StartLevel();
    auto* door = Part<Door>("ExitDoor");
    Engine::SceneObject* exitDoor = Object("ExitDoor");
    // Searched among this door's children, because a look-up by name over the whole scene could
    // return the leaf of another door.
    Engine::Transform* leaf = nullptr;
    for (Engine::Transform* child : exitDoor->transform()->children())
        if (child->sceneObject()->name() == "Leaf") leaf = child;
    ASSERT_NE(leaf, nullptr);
    auto* animation = exitDoor->GetComponent<Engine::Animation>();
    ASSERT_NE(animation->GetClip(Door::OpenClip), nullptr) << "the clip comes from its file";
    EXPECT_FLOAT_EQ(animation->GetClip(Door::OpenClip)->length, 1);

    // Every door of the level carries an occlusion portal, shut while the door is.
    for (Door* each : Engine::FindObjectsOfType<Door>()) {
        SCOPED_TRACE(each->sceneObject()->name());
        ASSERT_NE(each->occlusionPortal(), nullptr);
        // Compares the portal with the door's own state, so the check holds whether or not a door
        // has been opened by the time it runs.
        EXPECT_EQ(each->occlusionPortal()->open, each->isOpen());
    }
    const Engine::OcclusionPortal* portal = door->occlusionPortal();
    ASSERT_NE(portal, nullptr);
    EXPECT_FALSE(portal->open);

    door->Open(false);
    // The leaf rises 3 units during a one-second clip, so after half a second it should be near
    // 1.5; the tolerance allows for a few frames of difference.
    Seconds(0.5f);
    EXPECT_NEAR(leaf->localPosition().y, 1.5f, 0.1f) << "half way up";
    EXPECT_TRUE(portal->open);
    Seconds(1);
    EXPECT_FLOAT_EQ(leaf->localPosition().y, 3) << "the leaf holds at the top after its clip";
    EXPECT_TRUE(door->isOpen());
    // 0.5 + 1 + 2 = 3.5 s have passed since the opening, beyond the 3 s for which the door stays
    // open.
    Seconds(2);
    EXPECT_FALSE(door->isOpen()) << "3 s after it opened, with nobody inside, it shuts";
    Step();
    EXPECT_TRUE(portal->open) << "open while the leaf comes down";
    // Longer than the closing clip. The portal follows the leaf and not isOpen(): shutting it as
    // the closing starts would hide what is still visible under the leaf.
    Seconds(1.1f);
    EXPECT_FLOAT_EQ(leaf->localPosition().y, 0) << "and the leaf is down again";
    EXPECT_FALSE(portal->open);
}

TEST_F(LevelObjectsTest, AShotStopsAtAShutDoorsLeafAndPassesThroughAnOpenDoorsVolume) {
    StartLevel();
    // The door layer belongs in the mask, or the first ray would go past the shut leaf and the
    // test would prove nothing.
    const std::uint32_t shotLayers = LayerPresets::WorldMask() | LayerPresets::PlayerMask() |
                                     LayerPresets::MonsterMask() | LayerPresets::PropMask() | LayerPresets::DoorMask();
    const Engine::Vector3 from{1, 1.6f, 25.5f}, along{0, 0, 1};  // beside the trooper at x = 0
    Engine::RaycastHit hit;
    // Brings the colliders up to date with the transforms before the ray is cast; without it the
    // ray could meet them where they stood earlier.
    Engine::Physics::SyncTransforms();
    ASSERT_TRUE(Engine::Physics::Raycast(from, along, hit, 20, shotLayers));
    EXPECT_EQ(hit.sceneObject()->name(), "Leaf") << "the shut exit door's leaf";
    Part<Door>("ExitDoor")->Open(true);
    // Outlasts the one-second opening clip, so the leaf is fully raised before the second ray, yet
    // stays under the 3 s after which the door shuts again.
    Seconds(1.1f);
    Engine::Physics::SyncTransforms();
    ASSERT_TRUE(Engine::Physics::Raycast(from, along, hit, 20, shotLayers));
    EXPECT_EQ(hit.sceneObject()->name(), "WallFront") << "neither the raised leaf nor the door's volume stops it";
}

TEST_F(LevelObjectsTest, TheLevelsTroopersWaitUntilTheyFindThePlayerThenHuntOnTheGrid) {
    StartLevel();
    std::vector<EnemyAI*> troopers = Engine::FindObjectsOfType<EnemyAI>();
    ASSERT_EQ(troopers.size(), 2u);
    auto* spawner = Engine::FindObjectOfType<EnemySpawner>();
    ASSERT_NE(spawner, nullptr);
    ASSERT_NE(spawner->_enemyTemplate, nullptr) << "the spawner's trooper comes from its template file";
    // Waiting first shows that the troopers stay idle by themselves, so the change of state
    // further down comes from the player's arrival.
    Seconds(2);
    for (const EnemyAI* trooper : troopers) EXPECT_EQ(trooper->currentState, EnemyAI::State::Idle);

    // Past the open locked door, in sight of both.
    Engine::Rigidbody* player = Body(Players()[0]->sceneObject());
    // The alarm opens the locked door at z = 14; the player is then put at z = 18, beyond it.
    LevelManager::instance()->TriggerAlarm();
    Place(player, {0, 0.5f, 18});
    // The starting positions are kept because the hunt is judged by distance covered: more than
    // half a unit in three seconds.
    std::vector<Engine::Vector3> before;
    for (const EnemyAI* trooper : troopers) before.push_back(trooper->transform()->position());
    Seconds(3);
    for (std::size_t i = 0; i < troopers.size(); ++i) {
        SCOPED_TRACE(troopers[i]->sceneObject()->name());
        EXPECT_NE(troopers[i]->currentState, EnemyAI::State::Idle);
        EXPECT_EQ(troopers[i]->currentTarget.get(), Players()[0]->sceneObject()->GetComponent<Actor>());
        ASSERT_NE(troopers[i]->currentNode(), nullptr) << "it walks the grid";
        EXPECT_GT(Engine::Distance(troopers[i]->transform()->position(), before[i]), 0.5f)
            << "it moves to a node of its choice around the player";
    }
    // The two troopers of the level plus at least one from the spawner make three.
    EXPECT_GE(Engine::FindObjectsOfType<Enemy>().size(), 3u) << "the spawner saw the player and made its trooper";
}

TEST_F(LevelObjectsTest, OnlyAPlayerTouchingTheSwitchPressesIt) {
    StartLevel();
    auto* endSwitch = Engine::FindObjectOfType<EndSwitch>();
    // The enemy stays at the switch while the player arrives, so the press that follows is owed to
    // the player alone.
    Place(Visitor("Enemy", LayerPresets::Monster()), AtSwitch);
    EXPECT_FALSE(endSwitch->isPressed());
    Place(Body(Players()[0]->sceneObject()), AtSwitch);
    EXPECT_TRUE(endSwitch->isPressed());
}

TEST_F(LevelObjectsTest, ALockedDoorSoundsItsErrorOncePerEntryOfAPlayerAndStaysShut) {
    StartLevel();
    auto* door = Part<Door>("LockedDoor");
    // Swapped for a prefixed clip, so that Played counts this door's error sound and no other.
    door->_errorSound = Sound("Door_Locked");
    Engine::Rigidbody* player = Body(Players()[0]->sceneObject());
    Engine::Rigidbody* enemy = Visitor("Enemy", LayerPresets::Monster());
    Step();

    Place(enemy, AtLockedDoor);
    EXPECT_EQ(Played("Door_Locked"), 0) << "an enemy makes no sound";
    // Half a unit beside the enemy, who is still in the volume, and for 30 frames: a sound played
    // on every stay would be counted many times.
    Place(player, AtLockedDoor + Engine::Vector3(0.5f, 0, 0), 30);
    EXPECT_EQ(Played("Door_Locked"), 1) << "once per entry, not while staying";
    // Leaving and coming back makes a second entry, which is what raises the count to 2.
    Place(player, Far);
    Place(player, AtLockedDoor);
    EXPECT_EQ(Played("Door_Locked"), 2);
    EXPECT_FALSE(door->isOpen());
    EXPECT_TRUE(Object("LockDisplay")->activeSelf());
}

// An unlocked door with one-second clips, its sounds and a volume, placed away from the level's own objects.
class DoorTest : public LevelObjectsTest {
protected:
    void SetUp() override {
        LevelObjectsTest::SetUp();
        StartLevel();
        Engine::SceneObject* object = Engine::SceneObject::Create("Test door");
        // Switched off while its parts are added and wired, so the door starts with its clips,
        // sounds and display in place once it is switched on below.
        object->SetActive(false);
        object->transform()->position(DoorAt);
        auto* volume = object->AddComponent<Engine::BoxCollider>();
        volume->size({3, 3, 3});
        volume->isTrigger(true);
        animation = object->AddComponent<Engine::Animation>();
        // Otherwise a clip could start by itself, and the IsPlaying checks would no longer speak
        // for the door.
        animation->playAutomatically = false;
        animation->AddClip(Clip(Door::OpenClip), Door::OpenClip);
        animation->AddClip(Clip(Door::CloseClip), Door::CloseClip);
        object->AddComponent<MultiAudioSource>();
        display = Engine::SceneObject::Create("Test display");
        door = object->AddComponent<Door>();
        door->_openSound = Sound("Door_Open");
        door->_closeSound = Sound("Door_Close");
        door->_displayObject = display;
        object->SetActive(true);
        Step();
        // On the monster layer, since an unlocked door opens for enemies as well as for players.
        // The visitor starts at Far, so the door begins with nobody inside.
        visitor = Visitor("Visitor", LayerPresets::Monster());
        Step();
    }

    static inline const Engine::Vector3 DoorAt{0, 1, 60};
    Engine::Animation* animation = nullptr;
    Engine::SceneObject* display = nullptr;
    Door* door = nullptr;
    Engine::Rigidbody* visitor = nullptr;
};

TEST_F(DoorTest, ItClosesThreeSecondsAfterTheLastStayAndTurnsBackForSomeoneWhoComesWhileItCloses) {
    Place(visitor, DoorAt);
    EXPECT_TRUE(door->isOpen());
    EXPECT_TRUE(animation->IsPlaying(Door::OpenClip));
    EXPECT_EQ(Played("Door_Open"), 1);
    EXPECT_FALSE(display->activeSelf());
    // Longer than the 3 s hold, so the door can still be open only because the stay keeps renewing
    // its time.
    Seconds(5);
    EXPECT_TRUE(door->isOpen()) << "it stays open while someone is inside";

    // A single frame, to keep the timing tight: 1 + 174 frames are about 2.92 s, just short of the
    // 3 s, and 12 more make about 3.12 s.
    Place(visitor, Far, 1);
    Seconds(2.9f);
    EXPECT_TRUE(door->isOpen());
    Seconds(0.2f);
    EXPECT_FALSE(door->isOpen());
    EXPECT_TRUE(animation->IsPlaying(Door::CloseClip));
    EXPECT_EQ(Played("Door_Close"), 1);

    // Less than a third of the one-second closing clip has played when the visitor returns, so the
    // door is truly caught while closing.
    Seconds(0.3f);
    Place(visitor, DoorAt);
    EXPECT_TRUE(door->isOpen()) << "it turns back while closing";
    EXPECT_EQ(Played("Door_Open"), 2);
    // A little longer than the cross-fade; sooner than that both clips could still be playing.
    Seconds(0.15f);
    EXPECT_TRUE(animation->IsPlaying(Door::OpenClip));
    EXPECT_FALSE(animation->IsPlaying(Door::CloseClip)) << "the cross-fade of 0.1 s has ended the closing clip";
}

// The exit sequence shuts the exit door outside play on players who may still stand in its volume: a stay then
// keeps the open door's timer going but never opens a shut door again until play resumes.
TEST_F(DoorTest, OutsidePlayAVisitorStayingInsideDoesNotReopenAShutDoor) {
    Place(visitor, DoorAt);
    ASSERT_TRUE(door->isOpen());
    GameController* controller = GameController::instance();
    ASSERT_TRUE(controller && controller->stateMachine);
    // With the state machine disabled, the state set by hand holds until the test changes it and
    // Finishing does not run on to what follows it.
    controller->stateMachine->enabled = false;
    controller->stateMachine->state(GameController::State::Finishing);
    Seconds(4);
    EXPECT_TRUE(door->isOpen()) << "the stay still holds an open door open";

    door->Close();
    // Twice the length of the closing clip, so the door is fully shut with the visitor still
    // inside, and the count of one opening sound shows that it did not start to open again.
    Seconds(2);
    EXPECT_FALSE(door->isOpen());
    EXPECT_EQ(Played("Door_Open"), 1);

    controller->stateMachine->state(GameController::State::Playing);
    Step(2);
    EXPECT_TRUE(door->isOpen()) << "back in play the stay opens it";
    EXPECT_EQ(Played("Door_Open"), 2);
}

TEST_F(DoorTest, ItNeverClosesBeforeItsOpeningClipHasEnded) {
    // Stretches the clip beyond the 3 s hold, so the two conditions for closing come apart: at 3.5
    // s the hold is over but the clip is not, and at 4.1 s both are.
    animation->GetClip(Door::OpenClip)->length = 4;
    door->Open(true);
    EXPECT_EQ(Played("Door_Open"), 0) << "silent";
    Seconds(3.5f);
    EXPECT_TRUE(door->isOpen()) << "its time is up but the door is still opening";
    Seconds(0.6f);
    EXPECT_FALSE(door->isOpen());
}

TEST_F(LevelObjectsTest, TheSecretWallBreaksAtFifteenAndTenAndItsAreaIsFoundOnce) {
    StartLevel(true);
    auto* wall = Part<SecretDoor>("SecretWall");
    ASSERT_NE(wall, nullptr);
    Actor* enemy = Engine::SceneObject::Create("Enemy")->AddComponent<Actor>();
    // The wall starts with 20 health: 15 leaves 5 and it stands, then 10 more brings it to -5 and
    // it breaks.
    wall->InflictDamage(Hit(enemy, 15));
    EXPECT_FALSE(wall->opened());
    wall->InflictDamage(Hit(nullptr, 10));
    EXPECT_TRUE(wall->opened()) << "any hit counts";
    auto* renderer = wall->sceneObject()->GetComponent<Engine::Renderer>();
    // Must be read before the Step below; the wall counts as opened at once, but its renderer and
    // collider go a frame later.
    EXPECT_TRUE(renderer->enabled()) << "it breaks up one frame later";
    Step();
    EXPECT_TRUE(wall->sceneObject()->activeSelf());
    EXPECT_FALSE(renderer->enabled());
    EXPECT_FALSE(wall->sceneObject()->GetComponent<Engine::Collider>()->enabled());
    EXPECT_TRUE(Part<Engine::ParticleSystem>("Debris")->isPlaying());
    // The health stays at -5, not -105, so a hit on a broken wall is dropped before any damage is
    // taken off.
    wall->InflictDamage(Hit(enemy, 100));
    EXPECT_FLOAT_EQ(wall->health(), -5) << "a broken wall ignores hits";

    const auto players = Players();
    HUD* hud = Engine::SceneObject::Create("HUD")->AddComponent<HUD>();
    players[0]->playerHUD = hud;
    // Without a HUD this player has nowhere to show a message, so the first player's HUD reveals
    // whether the find is announced to the wrong player.
    players[1]->playerHUD = nullptr;  // as a remote player's copy
    Engine::Rigidbody* second = Body(players[1]->sceneObject());
    Engine::Rigidbody* first = Body(players[0]->sceneObject());
    // An enemy goes in first and stays there, which must not count as finding the secret.
    Place(Visitor("Enemy body", LayerPresets::Monster()), InSecretArea);
    EXPECT_FALSE(wall->doorFoundByAPlayer());
    Place(second, InSecretArea);
    EXPECT_TRUE(wall->doorFoundByAPlayer());
    EXPECT_EQ(ScoreController::instance()->secretsFound, 1);
    // Works on two points: the secret is not counted a second time, and the late arrival gets no
    // message either.
    Place(first, InSecretArea);
    EXPECT_EQ(ScoreController::instance()->secretsFound, 1) << "counted once";
    EXPECT_TRUE(hud->genericMessages().empty()) << "the remote find showed nothing here";
}

TEST_F(LevelObjectsTest, ALocalPlayerFindingTheSecretSeesTheMessage) {
    StartLevel();
    Player* player = Players()[0];
    HUD* hud = Engine::SceneObject::Create("HUD")->AddComponent<HUD>();
    player->playerHUD = hud;
    // The wall is left unbroken here: what counts as finding the secret is a player standing in
    // its area, not the breaking of the wall.
    Place(Body(player->sceneObject()), InSecretArea);
    ASSERT_EQ(hud->genericMessages().size(), 1u);
    // Searches for the translated text inside the message instead of comparing the whole, so added
    // formatting does not matter.
    EXPECT_NE(hud->genericMessages()[0].message.find(Language::Get(SecretDoor::FoundMessageKey)), std::string::npos);
    EXPECT_EQ(LinesContaining("Firing sound event that doesn't exist", Engine::LogLevel::Warning), 0)
        << "the event list has the find's sound";
}

// The level's own baked grid, whose nodes its doors and wall take.
using RestartTest = LevelObjectsTest;

// The locked door's node follows the door through the level, not only on its first frame: closed while it is locked
// and shut, open while it stands open, closed again when a script shuts it locked, open once it is unlocked (an
// unlocked door opens for what stands in its volume), closed once locked and shut again.
TEST_F(RestartTest, ALockedDoorsNodeStaysClosedWhileItIsShutAndFollowsItsLockAndItsLeaf) {
    StartLevel();
    auto* door = Part<Door>("LockedDoor");
    ASSERT_NE(door, nullptr);
    ASSERT_NE(AINodeMap::instance(), nullptr);
    // A plain pointer is enough, as the grid keeps its nodes for as long as the level runs.
    const AINode* node = AINodeMap::instance()->GetClosestNode(door->transform()->position()).get();
    ASSERT_NE(node, nullptr);
    struct Case {
        const char* what;
        std::function<void()> change;
        bool closed;
    };
    // The cases run in order on one door, and each starts from the state the one before it left.
    // They cannot be reordered or run alone: the second "locked" case, for example, needs the door
    // to have been unlocked first.
    const std::vector<Case> cases{
        {"shut and locked a while into the level", [] {}, true},
        {"opened by the alarm", [door] { door->Open(false); }, false},
        {"shut again by a script, still locked", [door] { door->Close(); }, true},
        {"unlocked", [door] { door->isLocked = false; }, false},
        {"locked and shut again", [door] {
             door->isLocked = true;
             door->Close();
         }, true},
    };
    for (const Case& c : cases) {
        c.change();
        // Leaves time for the leaf's one-second movement, so the node is judged once the door has
        // come to rest.
        Seconds(2);
        EXPECT_EQ(node->closed, c.closed) << c.what << (door->isOpen() ? ", standing open" : ", shut");
        // The node's own flag and the register of blocks are two records of the same fact and must
        // agree.
        EXPECT_EQ(LevelNodeBlocks::IsClosed(node), c.closed) << c.what;
    }
}

TEST_F(RestartTest, ARestartPutsBackTheSwitchDoorsWallsSirensAndTheirNodes) {
    StartLevel();
    auto* door = Part<Door>("LockedDoor");
    auto* wall = Part<SecretDoor>("SecretWall");
    auto* endSwitch = Engine::FindObjectOfType<EndSwitch>();
    auto* siren = Part<AlarmSiren>("AlarmSiren");
    // Switched-off objects are not found by name: held from their owners.
    Engine::SceneObject* light = siren->_effectObjects.at(0).get();
    Engine::SceneObject* core = endSwitch->_objectsToDisable.at(0).get();
    ASSERT_NE(AINodeMap::instance(), nullptr);
    const AINode* doorNode = AINodeMap::instance()->GetClosestNode(door->transform()->position()).get();
    const AINode* wallNode = Part<CustomAINode>("Node")->aiNode().get();
    ASSERT_NE(doorNode, nullptr);
    ASSERT_NE(wallNode, nullptr);
    EXPECT_TRUE(doorNode->closed);
    EXPECT_TRUE(wallNode->closed);
    EXPECT_FALSE(light->activeSelf()) << "the siren's light is off until the alarm";

    GlowingPanel();
    endSwitch->Press();
    // The wall's full 20 health in one hit, so it breaks at once.
    wall->InflictDamage(Hit(nullptr, 20));
    // Covers the half-second delay between the press and the alarm that opens the door.
    Seconds(1);
    ASSERT_TRUE(door->isOpen());
    EXPECT_FALSE(doorNode->closed);
    EXPECT_FALSE(wallNode->closed);
    EXPECT_FALSE(LevelNodeBlocks::IsClosed(door->blockedNode().get()));
    // Well past the 3 s after which an unlocked door would shut.
    Seconds(5);
    EXPECT_TRUE(door->isOpen()) << "an opened locked door never closes by itself";
    // Changed just before the restart, with no frame between, so that the lock seen afterwards
    // must have been put back to its starting value and not merely left alone.
    door->isLocked = false;  // as a script might

    // No frame is stepped before the checks that follow, so everything has to be restored by the
    // time this call returns.
    GameController::instance()->RestartLevel();
    EXPECT_FALSE(endSwitch->isPressed());
    EXPECT_TRUE(core->activeSelf());
    EXPECT_FALSE(Part<Engine::ParticleSystem>("Explosion")->isPlaying());
    EXPECT_FLOAT_EQ(PanelGlow(), 0) << "the glow stays removed";
    EXPECT_FALSE(door->isOpen());
    EXPECT_TRUE(door->isLocked) << "the lock it started with";
    EXPECT_TRUE(doorNode->closed) << "nothing walks through the shut door";
    EXPECT_TRUE(door->_displayObject->activeSelf());
    EXPECT_FALSE(wall->opened());
    EXPECT_FLOAT_EQ(wall->health(), 20);
    EXPECT_TRUE(wall->sceneObject()->GetComponent<Engine::Renderer>()->enabled());
    EXPECT_TRUE(wall->sceneObject()->GetComponent<Engine::Collider>()->enabled());
    EXPECT_FALSE(Part<Engine::ParticleSystem>("Debris")->isPlaying());
    EXPECT_TRUE(wallNode->closed);
    EXPECT_FALSE(siren->isActivated);
    EXPECT_FALSE(light->activeSelf());

    // The level must be back in play before the switch is tried again.
    ASSERT_TRUE(StepUntil(GameController::State::Playing, "E1M1", 60));
    // A second full round shows that more than the visible state was reset: a switch or an alarm
    // that still counted itself as used would do nothing here.
    endSwitch->Press();
    Seconds(1);
    EXPECT_TRUE(door->isOpen()) << "the switch can be pressed again and the alarm opens the door again";
    EXPECT_TRUE(siren->isActivated);
}

TEST_F(LevelObjectsTest, TheLockedDoorAndTheSecretWallCloseNodesOfTheLevelsGrid) {
    StartLevel();
    const AINodeMap* map = AINodeMap::instance();
    ASSERT_NE(map, nullptr);
    const auto doorNode = map->GetClosestNode(Part<Door>("LockedDoor")->transform()->position());
    ASSERT_NE(doorNode, nullptr);
    // The door keeps hold of the node it closes, and that must be the grid node nearest to it.
    EXPECT_EQ(Part<Door>("LockedDoor")->blockedNode(), doorNode);
    EXPECT_TRUE(doorNode->closed);

    // The wall shuts the hand-placed node the bake made for the marker behind it, which joins the grid's
    // neighbours; the grid node nearest the marker lies in front of the wall and stays open.
    const CustomAINode* marker = Part<CustomAINode>("Node");
    ASSERT_NE(marker, nullptr);
    const auto behind = marker->aiNode();
    ASSERT_NE(behind, nullptr);
    EXPECT_LT(behind->index, -1) << "a hand-placed node";
    EXPECT_NEAR(Engine::Distance(behind->position, marker->transform()->position()), 0.0f, 1e-4f);
    EXPECT_FALSE(behind->neighbours.empty());
    EXPECT_TRUE(behind->closed);
    // The hand-placed node lies exactly at the marker and would be the closest of all, so a
    // different result shows that GetClosestNode answers with grid nodes only.
    const auto nearest = map->GetClosestNode(marker->transform()->position());
    ASSERT_NE(nearest, nullptr);
    EXPECT_NE(nearest, behind);
    EXPECT_FALSE(nearest->closed);
    // One for the locked door and one for the wall: the level's unlocked doors close no node.
    EXPECT_EQ(LevelNodeBlocks::closedCount(), 2u);
    // A neighbour of the hidden node on the near side serves as the start, one link away, so the
    // closed flag alone decides whether it can be reached.
    const auto hall = map->GetNode(behind->neighbours.front());
    ASSERT_NE(hall, nullptr);
    // A cost that tests false means no route was found. The path is built anew for the second
    // question, so it sees the grid as it is after the wall has gone.
    EXPECT_FALSE(AINodePath(hall, false).GetCost(behind)) << "no way leads behind the standing wall";

    Part<SecretDoor>("SecretWall")->InflictDamage(Hit(nullptr, 20));
    // The wall breaks up one frame after the hit, so a single step could be too few for its node
    // to open.
    Step(2);
    EXPECT_FALSE(behind->closed) << "the broken wall opens the way behind it";
    EXPECT_TRUE(AINodePath(hall, false).GetCost(behind));
}

TEST_F(RestartTest, ARestartClearsTheOccupantsTheEnemiesLeftOnTheGrid) {
    StartLevel();
    std::vector<EnemyAI*> troopers = Engine::FindObjectsOfType<EnemyAI>();
    ASSERT_EQ(troopers.size(), 2u);
    LevelManager::instance()->TriggerAlarm();
    // The same spot as in the hunting test: beyond the opened door and in sight of the troopers,
    // which makes them take nodes.
    Place(Body(Players()[0]->sceneObject()), {0, 0.5f, 18});
    Seconds(3);
    const AINode* held = troopers[0]->currentNode().get();
    ASSERT_NE(held, nullptr) << "the trooper hunts on the grid";
    // There must be an occupant to clear, or the zeros after the restart would prove nothing.
    ASSERT_GT(held->numOccupants, 0);
    // Switched off while it holds its node, as an enemy taken out of play: the level's restart message never
    // reaches it, so only the grid's own reset clears its count.
    troopers[0]->sceneObject()->SetActive(false);

    GameController::instance()->RestartLevel();
    // Goes over the whole grid, since the other trooper and a spawned one may hold nodes too.
    for (const AINodeMap::NodePtr& node : AINodeMap::instance()->nodes()) {
        SCOPED_TRACE(node->index);
        EXPECT_EQ(node->numOccupants, 0);
    }
}

// Records the messages a trigger delivers.
class MessageReceiver : public Engine::Behaviour {
public:
    // Stores the name rather than the pointer, so the record does not depend on how long the
    // visitor lives.
    void OnCheckpoint(Engine::SceneObject* visitor) { visitors.push_back(visitor->name()); }
    std::vector<std::string> visitors;

    static const Engine::TypeInfo& Type() {
        // Built once, on first use. The text "OnCheckpoint" ties the method to the name the
        // trigger sends; if the two differ, the message finds no receiver.
        static const auto info = Engine::TypeInfo::Define<MessageReceiver, Engine::Behaviour>("MessageReceiver")
                                     .Message("OnCheckpoint", &MessageReceiver::OnCheckpoint);
        return info;
    }
};

TEST_F(LevelObjectsTest, AMessageTriggerTellsItsTargetOfPlayersAndBotsOnly) {
    StartLevel();
    // Done before the receiver is created, so the engine knows the type and its message by the
    // time the trigger sends it.
    Engine::RegisterType<MessageReceiver>();
    auto* receiver = Engine::SceneObject::Create("Receiver")->AddComponent<MessageReceiver>();
    Engine::SceneObject* volume = Engine::SceneObject::Create("Checkpoint");
    volume->transform()->position({0, 1, 70});
    auto* box = volume->AddComponent<Engine::BoxCollider>();
    box->size({2, 2, 2});
    box->isTrigger(true);
    auto* trigger = volume->AddComponent<SendMessageOnTrigger>();
    trigger->targetObject = receiver->sceneObject();
    trigger->message = "OnCheckpoint";
    Engine::Rigidbody* bot = Visitor("Bot", LayerPresets::Player());
    // What marks the visitor as a bot is a Player component on the player layer with no one at the
    // controls; the projectile has neither the component nor the layer.
    bot->sceneObject()->AddComponent<Player>();
    Engine::Rigidbody* projectile = Visitor("Projectile", LayerPresets::Prop());
    Step();

    // The projectile goes in first and stays, so a list holding just "Bot" shows that it was
    // passed over.
    Place(projectile, {0, 1, 70});
    Place(bot, {0, 1, 70});
    EXPECT_EQ(receiver->visitors, std::vector<std::string>{"Bot"});
    // Cleared while the bot is inside; it then leaves and returns, because only a new entry could
    // send another message. The missing error line shows that nothing was sent, rather than sent
    // and lost.
    trigger->message.clear();
    Place(bot, Far);
    Place(bot, {0, 1, 70});
    EXPECT_EQ(receiver->visitors.size(), 1u) << "an empty message goes nowhere";
    EXPECT_EQ(LinesContaining("has no receiver", Engine::LogLevel::Error), 0);
}

}  // namespace

namespace {

// Each level object alone, without the level's managers, its clips, sources, effects or tracker: every step that
// needs a missing part is skipped and the object's own state still changes.
class LoneLevelObjectTest : public GameFlowTest {};

TEST_F(LoneLevelObjectTest, EachObjectWorksWithoutTheParts) {
    auto* endSwitch = Engine::SceneObject::Create("Switch")->AddComponent<EndSwitch>();
    // Stands for a slot left unfilled in the level; pressing the switch and restarting must both
    // step over it.
    endSwitch->_objectsToDisable.emplace_back();  // an empty entry
    auto* door = Engine::SceneObject::Create("Door")->AddComponent<Door>();
    // Open works on a locked door too: the lock keeps visitors from opening it, not a direct call.
    door->isLocked = true;
    auto* wall = Engine::SceneObject::Create("Wall")->AddComponent<SecretDoor>();
    auto* siren = Engine::SceneObject::Create("Siren")->AddComponent<AlarmSiren>();
    auto* exit = Engine::SceneObject::Create("Exit")->AddComponent<LevelExit>();
    Step();

    endSwitch->Press();
    door->Open(false);
    wall->InflictDamage(std::make_shared<DamageInfo>(nullptr, nullptr, 25.0f, Engine::Vector3(0), Engine::Vector3(0),
                                                     Engine::Vector3(0), false, false, 0));
    siren->Activate();
    exit->CheckForAllPlayers();
    // 40 frames are about 0.67 s, beyond the switch's half-second delay, so its alarm step also
    // runs here with no level manager to receive it.
    Step(40);
    EXPECT_TRUE(endSwitch->isPressed());
    EXPECT_TRUE(door->isOpen());
    EXPECT_TRUE(wall->opened());
    EXPECT_TRUE(siren->isActivated);

    // Sent straight to the objects, as no game is running here whose restart would send it.
    Engine::SceneObject::SendMessageToAll("OnRestartLevel");
    EXPECT_FALSE(endSwitch->isPressed());
    EXPECT_FALSE(door->isOpen());
    EXPECT_FALSE(wall->opened());
    EXPECT_FALSE(siren->isActivated);
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 0);
}

}  // namespace

namespace {

class SampleLevelObjectsTest : public GameFlowTest {};

// Both campaign levels hold the level objects wired to their parts, and build without a line of complaint.
TEST_F(SampleLevelObjectsTest, BothLevelsHoldTheirWiredLevelObjects) {
    for (const char* level : {"E1M1", "E1M2"}) {
        SCOPED_TRACE(level);
        // Emptied for each level, so the error count below belongs to this one alone and not to
        // the level before it.
        log().Clear();
        Engine::SceneManager::LoadScene(level);
        Step();
        EXPECT_EQ(log().Count(Engine::LogLevel::Error), 0);
        const auto* endSwitch = Engine::FindObjectOfType<EndSwitch>();
        ASSERT_NE(endSwitch, nullptr);
        EXPECT_NE(endSwitch->_audioSource, nullptr);
        EXPECT_EQ(endSwitch->_objectsToDisable.size(), 1u);
        const auto doors = Engine::FindObjectsOfType<Door>();
        // Exactly one locked door a level, the one that the alarm opens.
        EXPECT_EQ(std::ranges::count_if(doors, [](const Door* d) { return d->isLocked; }), 1);
        const auto* wall = Engine::FindObjectOfType<SecretDoor>();
        ASSERT_NE(wall, nullptr);
        EXPECT_NE(wall->_triggerTracker, nullptr);
        ASSERT_NE(wall->_customAINode, nullptr);
        // Present only if the baked grid has a node for this marker; without it the standing wall
        // would have no node to close.
        EXPECT_NE(wall->_customAINode->aiNode(), nullptr) << "the level's grid holds the marker's node";
        const auto* siren = Engine::FindObjectOfType<AlarmSiren>();
        ASSERT_NE(siren, nullptr);
        EXPECT_NE(siren->_popoutAnimation, nullptr);
        const auto* exit = Engine::FindObjectOfType<LevelExit>();
        ASSERT_NE(exit, nullptr);
        const auto* volume = exit->sceneObject()->GetComponent<Engine::Collider>();
        ASSERT_NE(volume, nullptr);
        // As a solid collider the exit would stop players instead of noticing them.
        EXPECT_TRUE(volume->isTrigger());
    }
}

}  // namespace
