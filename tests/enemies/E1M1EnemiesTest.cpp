// The enemies of "E1M1" played through the game flow: what they ask of the level and the match is answered by the
// game's own objects, the placed troopers face the way the players come, hits show and sound, sleeping troopers
// are silent, and the level's barrel breaks and comes back with a restart (MP01's holds in a match).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "../game/CampaignRoadFixture.h"
#include "audio/MultiAudioSource.h"
#include "audio/MultiSoundBank.h"
#include "enemies/EnemyAI.h"
#include "enemies/EnemyWorld.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLog.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/rendering/Renderer.h"
#include "framework/LayerPresets.h"
#include "game/GameSession.h"
#include "game/LevelManager.h"
#include "game/LevelMetadata.h"
#include "player/Actor.h"
#include "player/ActorEffects.h"
#include "player/ActorHealth.h"
#include "player/ActorSound.h"
#include "player/DamageInfo.h"
#include "player/DestructableProp.h"
#include "player/Explosion.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "player/Weapon.h"

using GS = GameController::State;
using Engine::Vector3;

namespace {

class E1M1EnemiesTest : public CampaignRoadTest {
protected:
    void StartLevel() {
        StartGame();
        ASSERT_TRUE(StepUntil(GS::Playing, "E1M1"));
    }

    void StartGame() {
        GameStarter* starter = Starter();
        ASSERT_NE(starter, nullptr) << "the title scene and its menus load from the assets";
        StartNewGameAt("E1M1");
    }

    static Engine::SceneObject* PlayerObject() {
        Player* player = PlayerManager::instance()->GetLocalPlayer(0);
        return player ? player->sceneObject() : nullptr;
    }

    static EnemyAI* Brain(const char* name) {
        Engine::SceneObject* object = Engine::SceneObject::Find(name);
        return object ? object->GetComponent<EnemyAI>() : nullptr;
    }

    // Steps until the condition holds; false after the frames run out.
    template <class Condition>
    bool StepWhileNot(Condition condition, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (condition()) return true;
            Step();
        }
        return condition();
    }

    // Plays of a clip so far, one-shots and loops alike.
    static int PlaysOf(const std::string& clip) {
        int count = 0;
        for (const auto& entry : Engine::AudioLog::entries()) count += entry.clip.find(clip) != std::string::npos;
        return count;
    }

    static int ObjectsNamed(const std::string& prefix) {
        int count = 0;
        for (const Engine::MeshRenderer* renderer : Engine::FindObjectsOfType<Engine::MeshRenderer>())
            count += renderer->sceneObject()->name().rfind(prefix, 0) == 0;
        return count;
    }

    static std::shared_ptr<DamageInfo> HitAlongX(const Vector3& at, float amount) {
        return std::make_shared<DamageInfo>(nullptr, nullptr, amount, at - Vector3(2, 0, 0), at, Vector3(1, 0, 0),
                                            false, false, 0);
    }
};

// The troopers stand behind the locked door's partition; the player, in the entrance hall's corner, is hidden from
// them by the partition's wall whether the door is open or not. Only the alarm makes the player a target.
TEST_F(E1M1EnemiesTest, TheLevelsAlarmReachesATrooperThatCannotSeeThePlayer) {
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    Engine::SceneObject* player = PlayerObject();
    ASSERT_NE(player, nullptr);
    player->transform()->position(Vector3(-5, 0, 1));
    EnemyAI* trooper = Brain("TrooperWest");
    ASSERT_NE(trooper, nullptr);
    Step(60);
    EXPECT_FALSE(EnemyWorld::isAlarmTriggered());
    EXPECT_EQ(trooper->currentTarget.get(), nullptr);
    EXPECT_EQ(trooper->stateMachine.state(), EnemyAI::State::Idle);

    LevelManager::instance()->TriggerAlarm();
    EXPECT_TRUE(EnemyWorld::isAlarmTriggered());
    ASSERT_TRUE(StepWhileNot([&] { return trooper->currentTarget.get() != nullptr; }, 30));
    EXPECT_EQ(trooper->currentTarget->sceneObject(), player);
    EXPECT_TRUE(StepWhileNot([&] { return trooper->stateMachine.state() != EnemyAI::State::Idle; }, 30));
}

// The spawners wait for the match to be played: the game controller's Starting is not play yet.
TEST_F(E1M1EnemiesTest, TheMatchIsPlayedOnlyOnceTheControllerIsPlaying) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    std::vector<std::pair<GS, bool>> seen;
    bool listening = false;
    for (int i = 0; i < 900 && !(Scene() == "E1M1" && State() == GS::Playing); ++i) {
        Step();
        GameController* controller = GameController::instance();
        if (!listening && controller && controller->stateMachine && Scene() == "E1M1") {
            listening = true;
            controller->stateMachine->onStateEnter += [&seen](GS, GS entered) {
                seen.emplace_back(entered, EnemyWorld::isPlaying());
            };
        }
        if (controller && Scene() == "E1M1" && State() == GS::Starting)
            seen.emplace_back(GS::Starting, EnemyWorld::isPlaying());
    }
    ASSERT_EQ(State(), GS::Playing);
    EXPECT_TRUE(EnemyWorld::isPlaying());
    const auto starting = std::find_if(seen.begin(), seen.end(), [](const auto& s) { return s.first == GS::Starting; });
    ASSERT_NE(starting, seen.end()) << "the level passes through Starting";
    for (const auto& [state, playing] : seen) EXPECT_EQ(playing, state == GS::Playing) << static_cast<int>(state);
}

// A trooper placed facing away from the entrance turns, two frames after it first runs, along the hall's axis
// toward the nodes it sees on the path to the entrance.
TEST_F(E1M1EnemiesTest, APlacedTrooperTurnsTowardWhereThePlayersComeFrom) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_TRUE(StepWhileNot([&] { return Scene() == "E1M1" && Engine::SceneObject::Find("TrooperWest"); }, 900));
    Engine::SceneObject* trooper = Engine::SceneObject::Find("TrooperWest");
    trooper->transform()->rotation(Engine::QuaternionIdentity);  // facing +z, away from the entrance at z 0
    ASSERT_TRUE(StepUntil(GS::Playing, "E1M1"));
    const Vector3 forward = trooper->transform()->forward();
    EXPECT_NEAR(forward.x, 0, 1e-4f);
    EXPECT_NEAR(forward.z, -1, 1e-4f);
    // Its restart pose is the turned one.
    trooper->transform()->rotation(Engine::QuaternionIdentity);
    trooper->SendMessage("OnRestartLevel", {}, Engine::SendMessageOptions::DontRequireReceiver);
    EXPECT_NEAR(trooper->transform()->forward().z, -1, 1e-4f);
}

// The level's troopers and every enemy template carry a sound source, their hit effects and their sounds: a hit
// leaves oil behind the enemy and sparks on it and plays an injury sound; the death plays the death sound.
TEST_F(E1M1EnemiesTest, AHitOnAnEnemyShowsItsEffectAndPlaysItsSounds) {
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    std::vector<std::pair<std::string, Engine::SceneObject*>> enemies{{"placed trooper",
                                                                       Engine::SceneObject::Find("TrooperWest")}};
    // Side by side across the entrance hall, each within the decal ray's reach of the right-hand wall.
    float x = -4;
    for (const char* name : {"E1Trooper", "Crawler", "Flyer", "Tank", "Walker"}) {
        Engine::SceneObject* copy = Engine::Instantiate(Engine::SceneFile::LoadTemplate(std::string("Enemies/") + name),
                                                        Vector3(x, 0, 5.5f), Engine::QuaternionIdentity);
        x += 1.5f;
        copy->SetActive(true);
        enemies.emplace_back(name, copy);
    }
    Step(2);
    for (const auto& [name, enemy] : enemies) {
        SCOPED_TRACE(name);
        ASSERT_NE(enemy, nullptr);
        ASSERT_NE(enemy->GetComponent<MultiAudioSource>(), nullptr);
        ASSERT_NE(enemy->GetComponent<ActorEffects>(), nullptr);
        ASSERT_NE(enemy->GetComponent<ActorSound>(), nullptr) << "kept: the actor has its sound source";
        ActorHealth* health = enemy->GetComponent<ActorHealth>();
        ASSERT_NE(health, nullptr);
        const int sparks = static_cast<int>(enemy->GetComponentsInChildren<Engine::ParticleSystem>().size());
        const int splats = ObjectsNamed("OilSplat");
        const int injured = PlaysOf("Robot_Injured");
        const Vector3 at = enemy->transform()->position() + Vector3(0, 1, 0);
        health->InflictDamage(HitAlongX(at, 0.5f));
        EXPECT_EQ(static_cast<int>(enemy->GetComponentsInChildren<Engine::ParticleSystem>().size()), sparks + 1);
        EXPECT_EQ(ObjectsNamed("OilSplat"), splats + 1) << "on the wall behind";
        EXPECT_EQ(PlaysOf("Robot_Injured"), injured + 1);

        const int deaths = PlaysOf("Robot_Death");
        Step(1);
        health->InflictDamage(HitAlongX(at, 10000));
        ASSERT_TRUE(health->isDead);
        EXPECT_EQ(PlaysOf("Robot_Death"), deaths + 1);
        Step(1);
    }
}

// A shotgun blast on a tank made from its template: its twelve pellets hit in one frame, and the tank's injury sound
// starts once, one copy sounding; hits in separate frames each start it.
TEST_F(E1M1EnemiesTest, ABlastsPelletsOnATankStartItsInjurySoundOnce) {
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    Engine::SceneObject* player = PlayerObject();
    ASSERT_NE(player, nullptr);
    Engine::SceneObject* tank = Engine::Instantiate(Engine::SceneFile::LoadTemplate("Enemies/Tank"),
                                                    player->transform()->position() + Vector3(1.5f, 0, 2),
                                                    Engine::QuaternionIdentity);
    tank->SetActive(true);
    Step(60);  // awake, with its engine loop and its wake sound over
    ActorHealth* health = tank->GetComponent<ActorHealth>();
    MultiAudioSource* source = tank->GetComponent<MultiAudioSource>();
    ASSERT_TRUE(health && source && source->_audioSource);
    const Engine::AudioSource& platform = *source->_audioSource;
    const auto hit = [&] {
        health->InflictDamage(HitAlongX(tank->transform()->position() + Vector3(0, 1, 0), 0.01f));
    };

    struct Case {
        const char* what;
        int hits;
        int framesApart;
        int starts;
    };
    const Case cases[] = {
        {"one hit", 1, 0, 1},
        {"a blast of twelve pellets in one frame", 12, 0, 1},
        {"two hits in two frames", 2, 1, 2},
        {"three hits a rifle's shot apart", 3, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Step(30);  // what the hits before set off has ended
        ASSERT_EQ(platform.oneShotCount(), 0);
        const int before = PlaysOf("Robot_Injured");
        for (int i = 0; i < c.hits; ++i) {
            hit();
            if (i + 1 < c.hits) Step(c.framesApart);
        }
        EXPECT_EQ(PlaysOf("Robot_Injured"), before + c.starts);
        EXPECT_EQ(platform.oneShotCount(), c.starts) << "each start still sounding";
    }
    EXPECT_FALSE(health->isDead);
}

// The level's placed troopers play their wake, death and injured sounds from banks the level holds once, under
// "EnemySounds", so both share each bank and the level's sound can be tuned in one place.
TEST_F(E1M1EnemiesTest, ThePlacedTroopersShareTheLevelsSoundBanks) {
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    Engine::SceneObject* banks = Engine::SceneObject::Find("EnemySounds");
    ASSERT_NE(banks, nullptr);
    const ActorSound* west = Engine::SceneObject::Find("TrooperWest")->GetComponent<ActorSound>();
    const ActorSound* east = Engine::SceneObject::Find("TrooperEast")->GetComponent<ActorSound>();
    ASSERT_NE(west, nullptr);
    ASSERT_NE(east, nullptr);
    for (Engine::Ref<MultiSoundBank> ActorSound::*sound :
         {&ActorSound::_wakeSound, &ActorSound::_deathSound, &ActorSound::_injuredSound}) {
        const MultiSoundBank* bank = (west->*sound).get();
        ASSERT_NE(bank, nullptr);
        EXPECT_EQ((east->*sound).get(), bank);
        EXPECT_FALSE(bank->sceneObject()->isTemplate());
        EXPECT_EQ(bank->sceneObject()->transform()->parent(), banks->transform());
        EXPECT_FALSE(bank->_clips.empty());
    }
}

// Once awake a trooper loops its servo sound; switched off far from every player it falls silent, and it sounds
// again when it wakes up.
TEST_F(E1M1EnemiesTest, ASleepingTrooperStopsItsMovingSoundLoop) {
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    EnemyAI* trooper = Brain("TrooperWest");
    ASSERT_NE(trooper, nullptr);
    MultiAudioSource* source = trooper->GetComponent<MultiAudioSource>();
    ASSERT_NE(source, nullptr);
    LevelManager::instance()->TriggerAlarm();
    const auto looping = [source] {
        return source->isPlaying() && source->clip() && source->clip()->name().find("Servo_Loop") != std::string::npos;
    };
    ASSERT_TRUE(StepWhileNot(looping, 60)) << "the wake starts the loop";

    trooper->transform()->position(Vector3(0, 0, 90));  // more than 50 m from the player
    ASSERT_TRUE(StepWhileNot([&] { return trooper->stateMachine.state() == EnemyAI::State::Deactivated; }, 30));
    EXPECT_FALSE(source->isPlaying());
    Step(30);
    EXPECT_FALSE(source->isPlaying());

    trooper->transform()->position(Vector3(0, 0, 21));
    ASSERT_TRUE(StepWhileNot([&] { return trooper->stateMachine.state() != EnemyAI::State::Deactivated; }, 30));
    EXPECT_TRUE(looping());
}

// A trooper that never deployed goes onto the enemies' layer when it wakes, and the players' weapons hit it there.
TEST_F(E1M1EnemiesTest, AWokenTrooperIsOnTheLayerThePlayersWeaponsHit) {
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    EnemyAI* trooper = Brain("TrooperWest");
    ASSERT_NE(trooper, nullptr);
    trooper->sceneObject()->layer(0);
    LevelManager::instance()->TriggerAlarm();
    ASSERT_TRUE(StepWhileNot([&] { return trooper->stateMachine.state() != EnemyAI::State::Idle; }, 60));
    const int layer = trooper->sceneObject()->layer();
    EXPECT_EQ(layer, LayerPresets::EnemyUndeployedLayer);
    EXPECT_EQ(layer, LayerPresets::Monster());
    for (const char* weapon : {"Weapons/Pistol", "Weapons/Shotgun", "Weapons/Rifle", "Weapons/Launcher"}) {
        SCOPED_TRACE(weapon);
        const Engine::SceneObject* weaponTemplate = Engine::SceneFile::LoadTemplate(weapon);
        ASSERT_NE(weaponTemplate, nullptr);
        const Weapon* held = weaponTemplate->GetComponentInChildren<Weapon>(true);
        ASSERT_NE(held, nullptr);
        EXPECT_NE(held->_raycastLayers & (1 << layer), 0);
    }
}

// The barrel by the locked door's partition: a light hit sparks it, a heavy one blows it up and removes it, and a
// restart of the level brings it back whole where it stood.
TEST_F(E1M1EnemiesTest, TheLevelsBarrelBreaksAndARestartBringsItBack) {
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    Engine::SceneObject* barrel = Engine::SceneObject::Find("Barrel");
    ASSERT_NE(barrel, nullptr);
    DestructableProp* prop = barrel->GetComponent<DestructableProp>();
    ASSERT_NE(prop, nullptr);
    Step(10);
    const Vector3 standing = barrel->transform()->position();
    const float health = prop->_health;
    ASSERT_GT(health, 1);

    const int sparks = static_cast<int>(Engine::FindObjectsOfType<Engine::ParticleSystem>().size());
    prop->InflictDamage(HitAlongX(standing, 1));
    EXPECT_EQ(static_cast<int>(Engine::FindObjectsOfType<Engine::ParticleSystem>().size()), sparks + 1);
    EXPECT_TRUE(barrel->activeSelf());

    const int explosions = static_cast<int>(Engine::FindObjectsOfType<Explosion>().size());
    prop->InflictDamage(HitAlongX(standing, health));
    EXPECT_EQ(static_cast<int>(Engine::FindObjectsOfType<Explosion>().size()), explosions + 1);
    EXPECT_FALSE(barrel->activeSelf()) << "removed through the object tracker";

    Step(5);
    GameController::instance()->RestartLevel();
    ASSERT_TRUE(StepUntil(GS::Playing, "E1M1", 300));
    EXPECT_TRUE(barrel->activeSelf());
    EXPECT_EQ(prop->_health, health);
    EXPECT_NEAR(Engine::Distance(barrel->transform()->position(), standing), 0, 1e-3f);
    prop->InflictDamage(HitAlongX(standing, health));
    EXPECT_FALSE(barrel->activeSelf()) << "whole again: it breaks once more";
}

// The deathmatch map's barrel is marked indestructible in a match: it loses its rigid body and neither moves nor
// breaks when hit.
TEST_F(E1M1EnemiesTest, InADeathmatchTheMapsBarrelNeitherMovesNorBreaks) {
    const auto map = LevelMetadata::instance()->GetMultiplayerDetails("MP01");
    ASSERT_NE(map, nullptr);
    ASSERT_NE(Starter(), nullptr);
    Starter()->StartNewMultiplayerGame(GameSession::Connectivity::Offline, GameSession::GameMode::Multiplayer,
                                       GameSession::MultiplayerMode::Deathmatch, 2, 0, 10, *map);
    ASSERT_TRUE(StepUntil(GS::Playing, "MP01"));
    Engine::SceneObject* barrel = Engine::SceneObject::Find("Barrel");
    ASSERT_NE(barrel, nullptr);
    DestructableProp* prop = barrel->GetComponent<DestructableProp>();
    ASSERT_NE(prop, nullptr);
    EXPECT_TRUE(prop->isIndestructable());
    EXPECT_EQ(barrel->GetComponent<Engine::Rigidbody>(), nullptr);
    const Vector3 standing = barrel->transform()->position();
    prop->InflictDamage(HitAlongX(standing, 1000));
    Step(5);
    EXPECT_TRUE(barrel->activeSelf());
    EXPECT_EQ(barrel->transform()->position(), standing);
}

}  // namespace
