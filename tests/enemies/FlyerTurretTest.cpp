// The flyer and the turrets as the levels ship them: a flyer made by the boss level's flyer spawner from its template
// sinks while it moves, tilts with its flight and shoots a player in its range, and E1M2's placed copy carries the
// same gun; each turret placed in the boss level, once switched on, opens, turns its gun onto a player standing
// before it, rests its laser on the player and shoots; the arena's crate hides a player from the west turret.
#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "../game/CampaignRoadFixture.h"
#include "audio/MultiAudioSource.h"
#include "enemies/EncounterTrigger.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyAI.h"
#include "enemies/EnemyAnimations.h"
#include "enemies/EnemyMovement.h"
#include "enemies/EnemySpawner.h"
#include "enemies/ServerBoss.h"
#include "enemies/Turret.h"
#include "engine/animation/Animation.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/rendering/LineRenderer.h"
#include "game/GameSession.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "player/Weapon.h"

using Engine::Vector3;

namespace {

class FlyerTurretTest : public CampaignRoadTest {
protected:
    // E1M3 in play on Medium, its boss asleep and its turrets switched off; the local player, or null.
    Player* PlayBossLevel() {
        GameSession::instance()->SetupSessionForSinglePlayer(GameSession::Difficulty::Medium);
        Starter()->LoadLevel("E1M3");
        if (!StepUntil(GameController::State::Playing, "E1M3", 900)) return nullptr;
        return PlayerManager::instance()->GetLocalPlayer(0);
    }

    static float HealthOf(const Player* player) { return player->sceneObject()->GetComponent<ActorHealth>()->health; }

    // The boss sleeps, so neither it nor its waves can have hurt the player.
    static void ExpectTheBossAsleep() {
        const ServerBoss* boss = Engine::FindObjectOfType<ServerBoss>();
        ASSERT_NE(boss, nullptr);
        EXPECT_EQ(boss->state(), ServerBoss::State::Inactive);
    }
};

TEST_F(FlyerTurretTest, TheLevelsFlyerSinksAndTiltsAsItFliesAndShootsAPlayerInItsRange) {
    Player* player = PlayBossLevel();
    ASSERT_NE(player, nullptr);
    Engine::SceneObject* spawnerObject = Engine::SceneObject::Find("FlyerSpawner0");
    ASSERT_NE(spawnerObject, nullptr);
    EnemySpawner* spawner = spawnerObject->GetComponent<EnemySpawner>();
    ASSERT_NE(spawner, nullptr);

    // The player stands on the arena's west side, in the spawner's sight and 12 m from its spawn point; the
    // spawner is released as the boss's wave releases it.
    player->sceneObject()->transform()->position(Vector3(-10, 0, 22));
    Step(2);
    const float before = HealthOf(player);
    spawner->numToSpawn(1);
    spawner->Unlock();

    EnemyAI* flyer = nullptr;
    for (int frame = 0; frame < 60 * 5 && !flyer; ++frame) {
        Step();
        for (Enemy* enemy : Engine::FindObjectsOfType<Enemy>())
            if (enemy->spawnedFrom.get() == spawner) flyer = enemy->GetComponent<EnemyAI>();
    }
    ASSERT_NE(flyer, nullptr) << "the spawner made no flyer";
    const Enemy* enemy = flyer->GetComponent<Enemy>();
    ASSERT_NE(enemy->weapon.get(), nullptr) << "the flyer's template holds its gun";
    EnemyMovement* mover = flyer->GetComponent<EnemyMovement>();
    const HoverAnimation* hover = flyer->GetComponent<HoverAnimation>();
    ASSERT_NE(mover, nullptr);
    ASSERT_NE(hover, nullptr);
    const Engine::Transform* model = hover->_modelTransform.get();
    ASSERT_NE(model, nullptr);

    // Its hover: the height it holds sinks with its movement input, never past the template's limit, and its
    // model leans with its flight within the tilts' limits.
    float lowest = 100, steepest = 0;
    int framesOffTheirDrop = 0;
    bool sankWhileMoving = false, roseWhileStill = false, hurt = false;
    for (int frame = 0; frame < 60 * 30 && !(hurt && sankWhileMoving && roseWhileStill); ++frame) {
        Step();
        if (!hover->enabled()) continue;
        const float input = Engine::Magnitude(mover->inputMovement);
        const float drop = std::min(hover->_movementDrop * input, hover->_maxMovementDrop);
        if (std::fabs(mover->yOffset + drop) > 1e-4f) ++framesOffTheirDrop;
        const float height = flyer->transform()->position().y;
        lowest = std::min(lowest, height);
        if (flyer->currentState == EnemyAI::State::Active && input > 0.5f && height < -0.1f) sankWhileMoving = true;
        if (sankWhileMoving && input == 0 && mover->yOffset == 0) roseWhileStill = true;
        steepest = std::max(steepest, Engine::Angle(model->localRotation(), Engine::QuaternionIdentity));
        hurt = HealthOf(player) < before;
    }
    EXPECT_EQ(framesOffTheirDrop, 0) << "the height it holds is its drop for its movement input";
    EXPECT_TRUE(sankWhileMoving) << "lowest height " << lowest;
    EXPECT_TRUE(roseWhileStill) << "the height it holds comes back to 0 while it stands to aim";
    EXPECT_GE(lowest, -hover->_maxMovementDrop - 0.01f);
    EXPECT_GT(steepest, 0.5f) << "the model tilts with the flight";
    // Three tilts of at most _maxTilt each and the yaw of the sideways input.
    EXPECT_LE(steepest, 3 * hover->_maxTilt + hover->_yawTiltAngle + 0.1f);
    EXPECT_TRUE(hurt) << "the flyer never hurt the player standing in its range";
    ExpectTheBossAsleep();
    EXPECT_EQ(LinesContaining("could not be loaded", Engine::LogLevel::Warning), 0);
}

// E1M2 places its flyer as a copy of the template, not from it: the copy holds the template's gun and hover.
TEST_F(FlyerTurretTest, TheFlyerPlacedInE1M2CarriesTheTemplatesGunAndHover) {
    GameSession::instance()->SetupSessionForSinglePlayer(GameSession::Difficulty::Medium);
    Starter()->LoadLevel("E1M2");
    ASSERT_TRUE(StepUntil(GameController::State::Playing, "E1M2", 900));
    // Held back, inactive, until a player walks into the hall's corner.
    const EncounterTrigger* corner = Engine::FindObjectOfType<EncounterTrigger>();
    ASSERT_NE(corner, nullptr);
    Engine::SceneObject* placed = nullptr;
    for (const auto& object : corner->_encounterObjects)
        if (object && object->GetComponent<HoverAnimation>()) placed = object.get();
    ASSERT_NE(placed, nullptr);
    Engine::SceneObject* made = Engine::Instantiate(Engine::SceneFile::LoadTemplate("Enemies/Flyer"),
                                                    Vector3(0, 0, -30), Engine::QuaternionIdentity);
    ASSERT_NE(made, nullptr);
    const Weapon* placedGun = placed->GetComponent<Enemy>()->weapon.get();
    const Weapon* templateGun = made->GetComponent<Enemy>()->weapon.get();
    ASSERT_NE(placedGun, nullptr) << "E1M2's flyer holds no gun";
    ASSERT_NE(templateGun, nullptr);
    EXPECT_TRUE(placedGun->transform()->IsChildOf(placed->transform()));
    EXPECT_EQ(placedGun->transform()->localPosition(), templateGun->transform()->localPosition());
    EXPECT_EQ(placedGun->_type, templateGun->_type);
    EXPECT_EQ(placedGun->_raycastLayers, templateGun->_raycastLayers);
    EXPECT_EQ(placedGun->_minDamage, templateGun->_minDamage);
    EXPECT_EQ(placedGun->_maxDamage, templateGun->_maxDamage);
    EXPECT_EQ(placedGun->_rateOfFire, templateGun->_rateOfFire);
    EXPECT_EQ(placedGun->_accuracyCone, templateGun->_accuracyCone);
    EXPECT_EQ(placedGun->_maxRange, templateGun->_maxRange);
    const HoverAnimation* placedHover = placed->GetComponent<HoverAnimation>();
    const HoverAnimation* templateHover = made->GetComponent<HoverAnimation>();
    EXPECT_EQ(placedHover->_movementDrop, templateHover->_movementDrop);
    EXPECT_EQ(placedHover->_maxMovementDrop, templateHover->_maxMovementDrop);
    EXPECT_EQ(placedHover->_directionalTransforms.size(), templateHover->_directionalTransforms.size());
}

class PlacedTurretTest : public FlyerTurretTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PlacedTurretTest, SwitchedOnItOpensAimsSightsAPlayerStandingBeforeItAndShootsIt) {
    Player* player = PlayBossLevel();
    ASSERT_NE(player, nullptr);
    Engine::SceneObject* object = Engine::SceneObject::Find(GetParam());
    ASSERT_NE(object, nullptr);
    Turret* turret = object->GetComponent<Turret>();
    ASSERT_NE(turret, nullptr);
    const Engine::Animation* clips = turret->_animation.get();
    ASSERT_NE(clips, nullptr) << "the turret holds its clip player";
    for (const char* clip : {"closed", "closed_to_open", "open", "open_to_closed", "attack"})
        EXPECT_NE(clips->GetState(clip), nullptr) << clip;
    const Enemy* enemy = object->GetComponent<Enemy>();
    ASSERT_NE(enemy->weapon.get(), nullptr) << "the turret holds its gun";
    MultiAudioSource* source = enemy->audioSource.get();
    ASSERT_NE(source, nullptr) << "the turret's sounds have a source";
    const Engine::Collider* collider = object->GetComponent<Engine::Collider>();
    ASSERT_NE(collider, nullptr);

    // Placed switched off: it stays closed, and cannot be hit, until the boss's wave (or the alarm) switches it on.
    Step(30);
    EXPECT_EQ(turret->state(), Turret::State::Off);
    EXPECT_FALSE(collider->enabled());
    const Vector3 at = object->transform()->position();
    player->sceneObject()->transform()->position(at - Vector3(0, 0, 8));
    Step(2);
    const float before = HealthOf(player);
    turret->Activate();

    // It finds the player within its search's 0.2 s and takes 2 s to open.
    int opened = -1, active = -1;
    for (int frame = 0; frame < 60 * 5 && active < 0; ++frame) {
        Step();
        if (opened < 0 && turret->state() == Turret::State::Opening) opened = frame;
        if (turret->state() == Turret::State::Active) active = frame;
    }
    ASSERT_GE(active, 0);
    EXPECT_GE(opened, 0);
    EXPECT_LE(opened, 15);
    EXPECT_NEAR(active - opened, 120, 2);
    EXPECT_TRUE(collider->enabled()) << "open, it can be hit";
    EXPECT_TRUE(clips->IsPlaying("open"));
    EXPECT_EQ(source->clip(), turret->_turnSound.get());
    EXPECT_EQ(turret->currentTarget.get(), player->sceneObject()->GetComponent<Actor>());

    // The laser comes to rest on the player with the gun pointing at it, and the gun fires: the fire callback the
    // turret installed plays its attack clip.
    bool sighted = false, kicked = false;
    for (int frame = 0; frame < 60 * 10 && !(sighted && kicked && HealthOf(player) < before); ++frame) {
        Step();
        sighted = sighted || turret->aimingAtTarget();
        kicked = kicked || clips->IsPlaying("attack");
    }
    EXPECT_TRUE(sighted) << "the laser never rested on the player";
    EXPECT_TRUE(kicked) << "the gun never fired";
    EXPECT_LT(HealthOf(player), before) << "the turret never hurt the player before it";
    for (const Turret* other : Engine::FindObjectsOfType<Turret>())
        if (other != turret) {
            EXPECT_EQ(other->state(), Turret::State::Off) << "only this turret was switched on";
        }
    const Engine::LineRenderer* laser = turret->_laserSight.get();
    ASSERT_NE(laser, nullptr);
    EXPECT_TRUE(laser->enabled());
    const Vector3 eye = laser->transform()->position();
    EXPECT_NEAR(laser->positions().at(1).z, Engine::Distance(eye, player->transform()->position() + Vector3(0, 1, 0)),
                1.0f)
        << "the laser ends on the player";
    const Vector3 toPlayer =
        Turret::AimPoint(*player->sceneObject()->GetComponent<Actor>()) - turret->_bearingJoint->position();
    EXPECT_LT(Engine::Angle(turret->_bearingJoint->forward(), toPlayer), 3.0f);
    ExpectTheBossAsleep();
    EXPECT_EQ(LinesContaining("could not be loaded", Engine::LogLevel::Warning), 0);
    EXPECT_EQ(LinesContaining("does not exist", Engine::LogLevel::Warning), 0);
}

INSTANTIATE_TEST_SUITE_P(E1M3, PlacedTurretTest, ::testing::Values("Turret0", "Turret1"));

// The crate in the arena's south-west is cover from the west turret: a player it has opened on who steps behind the
// crate is lost, searched for and given up, and the turret closes; stepping out again, the player is
// found and the turret opens anew.
TEST_F(FlyerTurretTest, ThePlayerBehindTheArenasCrateIsLostByTheWestTurretWhichClosesAndReopensOnItsReturn) {
    Player* player = PlayBossLevel();
    ASSERT_NE(player, nullptr);
    Engine::SceneObject* object = Engine::SceneObject::Find("Turret0");
    const Engine::SceneObject* crate = Engine::SceneObject::Find("Crate");
    const Engine::SceneObject* cover = Engine::SceneObject::Find("CrateCover");
    const Engine::SceneObject* middle = Engine::SceneObject::Find("ArenaMiddle");
    ASSERT_NE(object, nullptr);
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(cover, nullptr);
    ASSERT_NE(middle, nullptr);
    Turret* turret = object->GetComponent<Turret>();
    ASSERT_NE(turret, nullptr);
    const Engine::Collider* box = crate->GetComponent<Engine::Collider>();
    ASSERT_NE(box, nullptr) << "the crate is solid";
    EXPECT_TRUE(box->enabled());

    // Seen at the middle, the player is the open turret's target.
    Engine::Transform* body = player->sceneObject()->transform();
    body->position(middle->transform()->position());
    Step(2);
    turret->Activate();
    const Actor* actor = player->sceneObject()->GetComponent<Actor>();
    bool active = false;
    for (int frame = 0; frame < 60 * 5 && !active; ++frame) {
        Step();
        active = turret->state() == Turret::State::Active && turret->currentTarget.get() == actor;
    }
    ASSERT_TRUE(active) << "the turret never opened on the player at the middle";

    // Behind the crate, against its far side from the turret: lost after the 1 s lock, then 3 s of search on
    // Medium before it closes.
    const Vector3 behind = crate->transform()->position() +
                           Engine::Normalize(cover->transform()->position() - crate->transform()->position()) * 1.2f;
    body->position(Vector3(behind.x, 0.08f, behind.z));
    int lost = -1, closing = -1;
    for (int frame = 0; frame < 60 * 8 && closing < 0; ++frame) {
        Step();
        if (lost < 0 && turret->state() == Turret::State::LostTarget) lost = frame;
        if (turret->state() == Turret::State::Closing) closing = frame;
        if (lost >= 0) {
            ASSERT_NE(turret->state(), Turret::State::Active) << "the turret found the player behind the crate again";
        }
    }
    ASSERT_GE(lost, 0) << "the turret never lost the player behind the crate";
    ASSERT_GE(closing, 0) << "the turret never closed";
    EXPECT_NEAR(lost, 60, 3);
    EXPECT_NEAR(closing - lost, 180, 3);
    EXPECT_TRUE(turret->_animation->IsPlaying("open_to_closed"));
    EXPECT_FALSE(turret->_laserSight->enabled());

    // Closed, it cannot be hit; back at the middle it finds the player and opens again.
    bool idle = false;
    for (int frame = 0; frame < 60 * 3 && !idle; ++frame) {
        Step();
        idle = turret->state() == Turret::State::Idle;
    }
    ASSERT_TRUE(idle);
    EXPECT_FALSE(object->GetComponent<Engine::Collider>()->enabled());
    body->position(middle->transform()->position());
    bool reopened = false;
    for (int frame = 0; frame < 60 * 3 && !reopened; ++frame) {
        Step();
        reopened = turret->state() == Turret::State::Opening;
    }
    EXPECT_TRUE(reopened) << "the turret never opened on the player's return";
    ExpectTheBossAsleep();
}

}  // namespace
