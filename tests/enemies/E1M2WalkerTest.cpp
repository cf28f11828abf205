// E1M2's walker encounter played through the game flow: the walker and the flyer stay out of the level until a
// player walks into the hall's south-west corner; the walker's wake then starts the mini-boss music, and its death
// sets off the level's alarm, which opens the locked door; a level restart holds the encounter back again. And the
// shipped walker template in E1M2's hall: its clips lift its toes so it walks at its mover's speed, it kicks a
// player close in front and shoots one across the hall.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../game/CampaignRoadFixture.h"
#include "enemies/EncounterTrigger.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyAnimations.h"
#include "enemies/EnemyMovement.h"
#include "enemies/Walker.h"
#include "engine/animation/Animation.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "game/Door.h"
#include "game/GameSession.h"
#include "game/LevelManager.h"
#include "game/MusicManager.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/DamageInfo.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "player/Projectile.h"
#include "player/Weapon.h"

using Engine::Vector3;

namespace {

// Records each hit the object it sits on takes: who dealt it and how much it took.
class HitLog : public Engine::Behaviour {
public:
    struct Hit {
        Engine::Ref<Actor> attacker;
        float amount = 0;
    };
    std::vector<Hit> hits;
    void OnDamageInflicted(std::shared_ptr<DamageInfo> info) {
        if (info) hits.push_back({info->attackingActor.get(), info->damageAmount});
    }
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<HitLog, Engine::Behaviour>("HitLog")
                                     .Message("OnDamageInflicted", &HitLog::OnDamageInflicted);
        return info;
    }
};

class E1M2WalkerTest : public CampaignRoadTest {
protected:
    void SetUp() override {
        CampaignRoadTest::SetUp();
        Engine::RegisterType<HitLog>();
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

    // E1M2 in play, its player standing at the spot with a log of the hits it takes.
    Engine::SceneObject* PlayE1M2With(const Vector3& playerAt) {
        GameSession::instance()->SetupSessionForSinglePlayer(GameSession::Difficulty::Medium);
        Starter()->LoadLevel("E1M2");
        if (!StepUntil(GameController::State::Playing, "E1M2", 900)) return nullptr;
        Player* player = PlayerManager::instance()->GetLocalPlayer(0);
        if (!player) return nullptr;
        Engine::SceneObject* body = player->sceneObject();
        body->transform()->position(playerAt);
        body->AddComponent<HitLog>();
        return body;
    }

    // A copy of the shipped walker template, as the boss's teleporters bring one into a level.
    static Engine::SceneObject* PlaceWalker(const Vector3& at) {
        return Engine::Instantiate(Engine::SceneFile::LoadTemplate("Enemies/Walker"), at, Engine::QuaternionIdentity);
    }

    static Vector3 Flat(Vector3 v) {
        v.y = 0;
        return v;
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

// The template's clips drive its legs: nothing here moves a toe. Once awake, the walk clip lifts each foot in turn
// above the height a toe counts as down; the body moves while a foot is up, never faster than its mover's speed
// and close to it during a step, and it all but stops while both feet are down between steps.
TEST_F(E1M2WalkerTest, TheShippedWalkersClipsLiftItsFeetAndItAdvancesAtItsMoversSpeed) {
    ASSERT_NE(PlayE1M2With(Vector3(8, 0, 6)), nullptr);
    Engine::SceneObject* object = PlaceWalker(Vector3(-6, 0, 10));
    Walker* walker = object->GetComponent<Walker>();
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(walker->_animation.get(), nullptr) << "the template links its clip player";
    for (const char* clip : {"idle", "walk", "turning", "attack_shoot_IN", "attack_shoot_LOOP", "attack_shoot_OUT",
                             "attack_kick", "death"})
        EXPECT_NE(walker->_animation->GetState(clip), nullptr) << clip;
    ASSERT_EQ(walker->_toeJoints.size(), 2u);
    const EnemyMovement* mover = object->GetComponent<EnemyMovement>();
    const float speed = mover->moveSpeed();
    ASSERT_GT(speed, 0);

    ASSERT_TRUE(StepWhileNot([&] { return walker->state() == Walker::State::Walking; }, 120));
    float highest[2] = {0, 0};
    float fastest = 0, travelled = 0, slowestAfterARest = speed;
    int framesAllDown = 0;
    // Speeds over a tenth of a second, so frames that take one more or one less physics step do not count.
    std::vector<Vector3> path{Flat(object->transform()->position())};
    for (int frame = 0; frame < 240 && walker->state() == Walker::State::Walking; ++frame) {
        Step();
        const Vector3 at = Flat(object->transform()->position());
        travelled += Engine::Distance(at, path.back());
        path.push_back(at);
        const float moved = path.size() > 6 ? Engine::Distance(at, path[path.size() - 7]) / 6 : 0.0f;
        fastest = std::max(fastest, moved / Engine::Time::deltaTime());
        bool allDown = true;
        for (int i = 0; i < 2; ++i) {
            const float height = walker->_toeJoints[static_cast<std::size_t>(i)]->position().y;
            highest[i] = std::max(highest[i], height);
            allDown = allDown && height < Walker::ToeDownHeight;
        }
        framesAllDown = allDown ? framesAllDown + 1 : 0;
        if (framesAllDown == 12) slowestAfterARest = std::min(slowestAfterARest, moved / Engine::Time::deltaTime());
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_GT(highest[i], Walker::ToeDownHeight) << "toe " << i << " leaves the ground";
    }
    EXPECT_GT(travelled, 1.0f) << "the walk carries the body on";
    EXPECT_LE(fastest, speed * 1.01f);
    EXPECT_GT(fastest, speed * 0.6f);
    EXPECT_LT(slowestAfterARest, speed * 0.25f) << "both feet down a fifth of a second: the body has all but stopped";
}

// A walker struck down as it arrives, before its first frame (as a boss wave's may be), plays its death through
// and leaves, rather than standing in the idle loop its first frame would start and its death would wait on.
TEST_F(E1M2WalkerTest, AWalkerKilledBeforeItsFirstFramePlaysItsDeathAndLeaves) {
    ASSERT_NE(PlayE1M2With(Vector3(8, 0, 6)), nullptr);
    const Engine::Ref<Engine::SceneObject> object = PlaceWalker(Vector3(-6, 0, 10));
    Walker* walker = object->GetComponent<Walker>();
    object->GetComponent<ActorHealth>()->KillImmediate();
    EXPECT_EQ(walker->state(), Walker::State::Dead);
    Step(1);
    const Engine::Animation* clips = walker->_animation.get();
    ASSERT_NE(clips, nullptr);
    EXPECT_TRUE(clips->IsPlaying("death"));
    EXPECT_FALSE(clips->IsPlaying("idle"));
    EXPECT_TRUE(StepWhileNot([&] { return !object || !object->activeInHierarchy(); }, 180))
        << "gone once its death clip has played";
}

// A player close in front is kicked: the first hit it takes from the walker lands during the kick, before the gun
// has fired, and pushes it back; a player across the hall is shot by the walker's gun after its walk.
class E1M2WalkerReachTest : public E1M2WalkerTest, public testing::WithParamInterface<bool> {};

TEST_P(E1M2WalkerReachTest, TheShippedWalkerKicksAPlayerInReachAndShootsOneAcrossTheHall) {
    const bool close = GetParam();
    Engine::SceneObject* body = PlayE1M2With(Vector3(8, 0, 6));
    ASSERT_NE(body, nullptr);
    Engine::SceneObject* object = PlaceWalker(Vector3(-6, 0, 10));
    Walker* walker = object->GetComponent<Walker>();
    const Enemy* enemy = object->GetComponent<Enemy>();
    ASSERT_NE(walker->_meleeWeapon.get(), nullptr) << "the template links its kick";
    ASSERT_NE(enemy->weapon.get(), nullptr);
    // Turned as a placed enemy turns, toward the way the players come; then the player stands where it stands.
    Step(3);
    const Vector3 walkerAt = object->transform()->position();
    if (close) body->transform()->position(Flat(walkerAt + object->transform()->forward() * 4.0f));
    const HitLog* log = body->GetComponent<HitLog>();
    const ActorHealth* health = body->GetComponent<ActorHealth>();
    const float start = health->health;
    bool kicked = false, shotFired = false;
    Walker::State stateAtFirstHit = Walker::State::Idle;
    long walkerHits = 0;
    for (int frame = 0; frame < 60 * 8 && walkerHits == 0; ++frame) {
        Step();
        shotFired = shotFired || !Engine::FindObjectsOfType<Projectile>().empty();
        kicked = kicked || walker->state() == Walker::State::Melee;
        walkerHits = std::count_if(log->hits.begin(), log->hits.end(),
                                   [enemy](const HitLog::Hit& hit) { return hit.attacker.get() == enemy; });
        if (walkerHits > 0) stateAtFirstHit = walker->state();
    }
    ASSERT_GT(walkerHits, 0) << "the walker hurt the player";
    EXPECT_LT(health->health, start);
    if (close) {
        EXPECT_EQ(stateAtFirstHit, Walker::State::Melee);
        EXPECT_FALSE(shotFired) << "the kick, not the gun";
        const float before = Engine::Distance(Flat(body->transform()->position()), Flat(walkerAt));
        Step(30);
        EXPECT_GT(Engine::Distance(Flat(body->transform()->position()), Flat(walkerAt)), before + 1)
            << "the kick pushes the player back";
    } else {
        EXPECT_FALSE(kicked);
        EXPECT_TRUE(shotFired);
    }
}

INSTANTIATE_TEST_SUITE_P(KickAndGun, E1M2WalkerReachTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "InTheKicksReach" : "AcrossTheHall";
                         });

}  // namespace
