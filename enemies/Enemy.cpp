// The enemy actor: arming, difficulty scaling, death, the Nightmare respawn and the restart to its starting pose.
#include "enemies/Enemy.h"

#include <cmath>
#include <string>
#include <utility>

#include "enemies/AINodeMap.h"
#include "enemies/AINodePath.h"
#include "enemies/EnemyAnimations.h"
#include "enemies/EnemyMovement.h"
#include "enemies/EnemySpawner.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiSprite.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/Shader.h"
#include "engine/rendering/Texture.h"
#include "framework/DebugUtils.h"
#include "framework/ObjectTracker.h"
#include "framework/RoutineUtils.h"
#include "game/GameSession.h"
#include "game/LevelManager.h"
#include "game/LevelMetadata.h"
#include "game/ScoreController.h"
#include "player/ActorHealth.h"
#include "player/ActorSound.h"
#include "player/DeathInfo.h"
#include "player/Player.h"
#include "player/Weapon.h"
#include "rendering/DissolveMaterialEffect.h"

// Carries an enemy from its starting pose through death and back. Start records that pose and the
// weapon's base rate of fire, which Respawn and OnRestartLevel later return to. OnDeath sets off
// the explosions and the dissolve, reports the kill, then leaves the rest to the spawner or, on
// Nightmare without one, schedules Respawn. Respawn resurrects the actor, sends its object the
// restart message and fades it in.
template <class T>
void Enemy::SetComponentEnabled(bool enabled) {
    if (T* component = GetComponent<T>()) component->enabled(enabled);
}

// Components the enemy lacks are passed over, so one call serves walkers, crawlers, hoverers and
// tanks alike. The rigidbody is put to sleep or woken rather than disabled.
void Enemy::SetComponentsEnabled(bool enabled) {
    SetComponentEnabled<EnemyAnimation>(enabled);
    SetComponentEnabled<EnemyMovement>(enabled);
    SetComponentEnabled<ActorSound>(enabled);
    SetComponentEnabled<CrawlerAnimation>(enabled);
    SetComponentEnabled<HoverAnimation>(enabled);
    SetComponentEnabled<TankAnimation>(enabled);
    if (Engine::Rigidbody* body = GetComponent<Engine::Rigidbody>()) {
        if (enabled)
            body->WakeUp();
        else
            body->Sleep();
    }
}

void Enemy::Start() {
    Actor::Start();
    if (Weapon* held = weapon.get()) {
        held->Init(this, isNetworkClone());
        // Read before ResetDifficultyVariables below scales the rate, so this stays the unscaled
        // base.
        _startRateOfFire = held->rateOfFire();
    }
    _startingPosition = transform()->position();
    _startingRotation = transform()->rotation();
    ResetDifficultyVariables();
    if (usePathToFacePlayer) StartCoroutine(FindSuitableRotation());
}

Engine::Enumerator Enemy::FindSuitableRotation() {
    // Two frames, so that the level manager has built its paths on the level's grid.
    co_yield nullptr;
    co_yield nullptr;
    const LevelManager* level = LevelManager::instance();
    const AINodeMap* map = AINodeMap::instance();
    const AINodePath* entrance = level ? level->pathToLevelEntrance() : nullptr;
    // Without a map or an entrance path the enemy keeps the rotation recorded in Start.
    if (!map || !entrance) co_return;
    // Walks from the node nearest the enemy toward the entrance, as far as that node can see. The
    // result may be the nearest node itself, or none when the path never reached it.
    const std::shared_ptr<AINode> node = entrance->GetBestVisibleTargetNode(map->GetClosestNode(_startingPosition));
    if (!node) co_return;
    // Stored as well as applied, so a restart or respawn brings back the turned pose rather than
    // the placed one.
    _startingRotation = Enemy::AxisRotationToward(node->position - _startingPosition);
    transform()->rotation(_startingRotation);
}

// Snaps a direction to the nearest horizontal axis: (3, 5, -4) loses y, then x because 3 is less
// than 4, and faces -z. A tie keeps z, so (2, 0, 2) faces +z.
Engine::Quaternion Enemy::AxisRotationToward(Engine::Vector3 direction) {
    direction.y = 0;
    if (std::fabs(direction.x) > std::fabs(direction.z))
        direction.z = 0;
    else
        direction.x = 0;
    // A direction without length looks along +z.
    return Engine::LookRotation(direction, Engine::Vector3Up);
}

void Enemy::OnSceneLoaded(Engine::Scene) { ResetDifficultyVariables(); }

void Enemy::ResetDifficultyVariables() {
    Weapon* held = weapon.get();
    if (!held || _startRateOfFire == -1) return;
    // Scales the recorded base, not the current rate, so repeated calls do not compound: base 2
    // with multiplier 1.5 gives 3 every time, never 4.5.
    held->rateOfFire(_startRateOfFire * GameSession::CurrentDifficultyMultipliers().rangedRateOfFire);
}

void Enemy::CreateExplosions() {
    const Engine::Transform* point = _explosionEffectTransform.get();
    // Without an effect transform the explosions appear ExplosionHeight above the enemy's own
    // position.
    const Engine::Vector3 at =
        point ? point->position() : transform()->position() + Engine::Vector3(0, ExplosionHeight, 0);
    for (const auto& explosion : _explosionTemplates)
        if (const Engine::SceneObject* t = explosion.get())
            ObjectTracker::TrackedInstantiate(t, at, t->transform()->rotation());
}

void Enemy::OnDeath(const DeathInfo& info) {
    CreateExplosions();
    if (DissolveEffect* dissolve = GetComponent<DissolveEffect>()) dissolve->DissolveOut();
    if (_destroyObjectOnDeath) {
        // Destruction waits a frame because the rest of this method still uses the enemy. The
        // reference resolves to null if something else has destroyed the object by then.
        Engine::Ref<Engine::SceneObject> self = sceneObject();
        StartCoroutine(RoutineUtils::OnNextFrame([self] {
            if (Engine::SceneObject* object = self.get()) ObjectTracker::TrackedDestroy(object);
        }));
    }
    // Keeps a second death message in the same life from scoring again. OnRestartLevel clears the
    // flag, and Respawn sends that message, so a respawned enemy can score once more.
    const bool firstDeath = !_hasDied;
    _hasDied = true;
    // A player's actor and its player share the object.
    const Actor* killer = info.killer.get();
    const Player* player = killer ? killer->GetComponent<Player>() : nullptr;
    if (firstDeath && player)
        if (ScoreController* scores = ScoreController::instance()) scores->ScoreEnemyKill(player->playerInfo);
    // A spawned enemy ends here and never reaches the Nightmare respawn below.
    if (EnemySpawner* spawner = spawnedFrom.get()) {
        spawner->OnSpawnedEnemyDeath();
        return;
    }
    const GameSession* session = GameSession::instance();
    if (!session || session->difficulty != GameSession::Difficulty::Nightmare) return;
    DebugUtils::Log("Respawning");
    // The enemy may be gone before the delay ends, so the callback holds a reference it can test
    // rather than a bare pointer.
    Engine::Ref<Enemy> self = this;
    RoutineUtils::AfterGameSecondsRoutine(nightmareRespawnTime, [self] {
        if (Enemy* enemy = self.get()) enemy->Respawn();
    });
}

void Enemy::Respawn() {
    ActorHealth* actorHealth = health();
    // Something else, such as a level restart, may have revived the enemy during the delay; it is
    // then left alone.
    if (!actorHealth || !actorHealth->isDead) return;
    actorHealth->Resurrect(_startingPosition, _startingRotation, false);
    sceneObject()->SetActive(true);
    // The restart puts the body back whole first; the fade-in comes after it, or the restart would undo it.
    sceneObject()->SendMessage(Engine::Msg<"OnRestartLevel">, {}, Engine::SendMessageOptions::DontRequireReceiver);
    StartCoroutine(DissolveEnemyIn(sceneObject()));
}

Engine::Enumerator Enemy::DissolveEnemyIn(Engine::SceneObject* rootObject) {
    static constexpr const char* DissolveValue = "_Dissolve";
    // The coroutine runs over many frames, so the object and its materials are held by references
    // tested at each use.
    const Engine::Ref<Engine::SceneObject> root(rootObject);
    const LevelMetadata* metadata = LevelMetadata::instance();
    const auto* shader = metadata ? dynamic_cast<const Engine::Shader*>(metadata->dissolveShader.get()) : nullptr;
    auto* texture = metadata ? dynamic_cast<Engine::Texture*>(metadata->dissolveTexture.get()) : nullptr;
    const float speed = metadata ? metadata->dissolveSpeed : 1;

    // Each material once, with the shader it had.
    std::vector<std::pair<Engine::Ref<Engine::Material>, std::string>> remembered;
    if (rootObject) {
        for (Engine::Renderer* renderer : rootObject->GetComponentsInChildren<Engine::Renderer>()) {
            if (renderer->GetComponent<Engine::GuiSprite>()) continue;  // the GUI's sprites keep their look
            Engine::Material* material = renderer->material();
            if (!material) continue;
            bool seen = false;
            for (const auto& [kept, _] : remembered)
                seen = seen || kept.get() == material;
            // Renderers can share a material. Remembering it twice would record the dissolve
            // shader as its original, and the last loop would then leave that shader in place.
            if (seen) continue;
            remembered.emplace_back(material, material->shaderName);
            if (shader) material->shaderName = shader->name();
            material->SetTexture("_DissolveTex", texture);
            material->SetFloat(DissolveValue, 0);
        }
    }
    co_yield nullptr;

    float value = 0;
    // A speed of 0.5 takes about two seconds. The last step may carry the value slightly past 1,
    // and the loop ends early if the object is destroyed.
    while (root.get() && value < 1) {
        value += Engine::Time::deltaTime() * speed;
        for (const auto& [material, _] : remembered)
            if (Engine::Material* live = material.get()) live->SetFloat(DissolveValue, value);
        co_yield nullptr;
    }
    // Runs after an early end too, since a material may outlive the object and would otherwise
    // keep the dissolve shader.
    for (const auto& [material, original] : remembered)
        if (Engine::Material* live = material.get()) live->shaderName = original;
}

// Runs for a level restart and, through Respawn's message, for a single enemy, so it may only
// touch this enemy's own state.
void Enemy::OnRestartLevel() {
    _hasDied = false;
    ResetDifficultyVariables();
    // A restarted level brings the enemy back whole, not dissolved away.
    if (DissolveEffect* dissolve = GetComponent<DissolveEffect>()) dissolve->Reset();
    transform()->SetPositionAndRotation(_startingPosition, _startingRotation);
}

const Engine::TypeInfo& Enemy::Type() {
    static const auto info = Engine::TypeInfo::Define<Enemy, Actor>("Enemy")
                                 .Field("weapon", &Enemy::weapon)
                                 .Field("_explosionTemplates", &Enemy::_explosionTemplates)
                                 .Field("_explosionEffectTransform", &Enemy::_explosionEffectTransform)
                                 .Field("_destroyObjectOnDeath", &Enemy::_destroyObjectOnDeath)
                                 .Field("nightmareRespawnTime", &Enemy::nightmareRespawnTime)
                                 .Field("usePathToFacePlayer", &Enemy::usePathToFacePlayer)
                                 .Field("spawnedFrom", &Enemy::spawnedFrom)
                                 .Message("OnDeath", &Enemy::OnDeath)
                                 .Message("OnRestartLevel", &Enemy::OnRestartLevel);
    return info;
}
