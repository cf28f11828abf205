// SecretDoor: a breakable wall in front of a secret area; enough damage breaks it, and the first player to enter the
// area behind it finds the secret.
#pragma once

#include <memory>

#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "game/LevelNodeBlocks.h"
#include "player/DamageReceiver.h"

class CustomAINode;
class TriggerTracker;
namespace Engine {
class Collider;
class ParticleSystem;
class SceneObject;
class TypeInfo;
}  // namespace Engine

class SecretDoor : public DamageReceiver {
public:
    static constexpr const char* FoundMessageKey = "HUD_SECRET_AREA_FOUND";
    static constexpr const char* FoundSoundEvent = "Found_Secret";

    Engine::Ref<Engine::ParticleSystem> _destroyEffect;
    // The hand-placed navigation node behind the wall; it stays closed while the wall stands.
    Engine::Ref<CustomAINode> _customAINode;
    float _startingHealth = 20;
    Engine::Ref<TriggerTracker> _triggerTracker;  // its volume covers the secret area

    bool opened() const { return _opened; }
    bool doorFoundByAPlayer() const { return _doorFoundByAPlayer; }
    float health() const { return _health; }

    // Any hit counts, enemies' and explosions' too; a broken wall ignores them.
    void InflictDamage(const std::shared_ptr<DamageInfo>& damageInfo) override;
    // Whole, standing and not found again, its node closed again.
    void OnRestartLevel();

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;

private:
    Engine::Enumerator OpenRoutine();
    void OnAreaEntered(Engine::Collider* collider);
    void ShowWall(bool shown);

    bool _opened = false;
    float _health = 20;
    bool _doorFoundByAPlayer = false;
    LevelNodeBlocks::Node _node;
};
