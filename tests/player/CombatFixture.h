// The fixture of the combat tests: a receiver that records its hits, boxes for walls and targets, owners (a player
// with an inventory, an enemy), weapons built in code as their templates would set them, and counting templates.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/BoxCollider.h"
#include "engine/testing/EngineTest.h"
#include "enemies/Enemy.h"
#include "framework/GameTime.h"
#include "framework/LayerPresets.h"
#include "player/Actor.h"
#include "player/DamageInfo.h"
#include "player/DamageReceiver.h"
#include "player/Player.h"
#include "player/PlayerInventory.h"
#include "player/Weapon.h"

namespace Testing {

// Takes every hit as it comes and keeps the records.
class HitRecorder : public DamageReceiver {
public:
    std::vector<DamageInfo> hits;

    void InflictDamage(const std::shared_ptr<DamageInfo>& damageInfo) override {
        if (damageInfo) hits.push_back(*damageInfo);
    }
    float total() const {
        float sum = 0;
        for (const DamageInfo& hit : hits)
            sum += hit.damageAmount;
        return sum;
    }

    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<HitRecorder, DamageReceiver>("HitRecorder");
        return info;
    }
};

// Counts the copies made of the template it sits on.
class SpawnCounter : public Engine::Behaviour {
public:
    static inline int made = 0;

    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<SpawnCounter, Engine::Behaviour>("SpawnCounter");
        return info;
    }

protected:
    void Awake() override { ++made; }
};

struct Target {
    Engine::SceneObject* object = nullptr;
    Engine::BoxCollider* box = nullptr;
    HitRecorder* recorder = nullptr;
};

class CombatFixture : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::RegisterType<HitRecorder>();
        Engine::RegisterType<SpawnCounter>();
        SpawnCounter::made = 0;
        GameTime::deltaTime();  // the game clock, as a running game has it from the start
    }

    static Engine::SceneObject* Box(const std::string& name, Engine::Vector3 position, Engine::Vector3 size, int layer) {
        Engine::SceneObject* object = Engine::SceneObject::Create(name);
        object->layer(layer);
        object->transform()->position(position);
        object->AddComponent<Engine::BoxCollider>()->size(size);
        return object;
    }
    static Engine::SceneObject* Wall(Engine::Vector3 position, Engine::Vector3 size = {20, 20, 0.2f}) {
        return Box("Wall", position, size, LayerPresets::World());
    }
    static Target MakeTarget(Engine::Vector3 position, int layer = LayerPresets::Monster(),
                             Engine::Vector3 size = {1, 1, 1}) {
        Target made;
        made.object = Box("Target", position, size, layer);
        made.box = made.object->GetComponent<Engine::BoxCollider>();
        made.recorder = made.object->AddComponent<HitRecorder>();
        return made;
    }

    // A player owner with an inventory, so its weapons spend ammunition; no collider unless asked.
    static Actor* MakePlayer(Engine::Vector3 position = {0, 0, 0}) {
        Engine::SceneObject* object = Engine::SceneObject::Create("Player");
        object->layer(LayerPresets::Player());
        object->transform()->position(position);
        Actor* actor = object->AddComponent<Actor>();
        object->AddComponent<PlayerInventory>();
        object->AddComponent<Player>();
        return actor;
    }
    static Enemy* MakeEnemy() { return Engine::SceneObject::Create("Enemy")->AddComponent<Enemy>(); }

    // A weapon at the position, facing +Z, set up before it wakes as a template's copy would be.
    template <class Configure>
    static Weapon* MakeWeapon(Actor* owner, Configure configure, Engine::Vector3 position = {0, 0, 0}) {
        Engine::SceneObject* object = Engine::SceneObject::Create("Weapon");
        object->SetActive(false);
        object->transform()->position(position);
        Weapon* weapon = object->AddComponent<Weapon>();
        weapon->_raycastLayers = LayerPresets::WorldMask() | LayerPresets::MonsterMask() | LayerPresets::PropMask();
        weapon->_minDamage = weapon->_maxDamage = 12;
        weapon->ammoCount = 100;
        configure(*weapon);
        object->SetActive(true);
        weapon->Init(owner, weapon->_isNetworkClone);
        return weapon;
    }

    // A muzzle point under the weapon at the local offset.
    static Engine::Transform* AddMuzzle(Weapon& weapon, Engine::Vector3 localOffset) {
        Engine::SceneObject* muzzle = Engine::SceneObject::Create("Muzzle");
        muzzle->transform()->SetParent(weapon.transform(), false);
        muzzle->transform()->localPosition(localOffset);
        weapon._muzzlePositions.emplace_back(muzzle->transform());
        return muzzle->transform();
    }

    // Counts the shots that leave the weapon.
    static void CountShots(Weapon& weapon, int& shots) {
        weapon.onWeaponFire = [&shots] { ++shots; };
    }

    // Frames of the simulated clock covering the seconds.
    void StepFor(float seconds) { Step(static_cast<int>(std::ceil(seconds * 60.0f - 1e-3f))); }
    // Steps until the first-activation lock is over.
    void PastInitialLock() { StepFor(Weapon::_initialFireLock + 0.05f); }
};

}  // namespace Testing
