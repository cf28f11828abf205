// The final boss: its sleep, wake-up and death sequences, the spin, forcefield, face and lights, hits through its
// hit box by stage, the boss bar, and the waves it sends through the turrets, spawners and teleporters it binds.
#include "enemies/ServerBoss.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/MultiAudioManager.h"
#include "audio/MultiAudioSource.h"
#include "audio/MultiSoundBank.h"
#include "enemies/AINodeMap.h"
#include "enemies/Enemy.h"
#include "enemies/EnemySpawner.h"
#include "enemies/EnemyWorld.h"
#include "enemies/Turret.h"
#include "engine/animation/Animation.h"
#include "engine/core/Application.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "framework/DebugUtils.h"
#include "framework/LayerPresets.h"
#include "framework/ObjectTracker.h"
#include "framework/RoutineRunner.h"
#include "framework/RoutineUtils.h"
#include "game/BossLevelScript.h"
#include "game/KVDialogSystem.h"
#include "game/MusicManager.h"
#include "hud/HUD.h"
#include "hud/Language.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/DamageInfo.h"
#include "player/DeathInfo.h"
#include "player/Player.h"
#include "player/PlayerManager.h"

using Engine::Vector3;
using Engine::WaitForSeconds;

namespace {

// Runs a boss as a state machine over a list of damage stages: it sleeps, wakes, then alternates
// between Spawning, shielded while a wave goes out, and Active, open to hits, until the last stage
// is spent and it dies. Start launches the state routine, whose per-state coroutines wait and
// change state, while Update eases the spin, its sound and the health bar toward targets those
// states set. InflictDamage filters hits and ProcessDamage moves through the stages. The HUD is
// reached through callbacks that an engine reset clears.
struct Links {
    ServerBoss::HudLink hud;
};

// Registers its reset on the first call only; after a reset the HUD callbacks are empty and the
// boss runs on without a bar until SetHudLink is called again.
Links& Installed() {
    static Links links;
    static const bool resetRegistered = [] {
        Engine::EngineLoop::AddReset([] { links = Links{}; });
        return true;
    }();
    (void)resetRegistered;
    return links;
}

// Counts up from Alpha0, so it relies on the digit key codes being consecutive.
constexpr Engine::KeyCode KillKey = static_cast<Engine::KeyCode>(static_cast<int>(Engine::KeyCode::Alpha0) + 8);
// Seconds of delay; DyingUpdate adds a fourth shot at 0.1, which fills the gap between the last
// two.
constexpr float DeathSoundDelays[] = {0, 0.05f, 0.15f};
constexpr float TeleportSoundVolume = 1;  // a source's volume tops out at 1
// An index into _turrets: the first two bound turrets get no explosion in DyingUpdate.
constexpr int FirstExplodingTurret = 2;

// Adds up the whole wave, turret entries included, although SpawnEnemies doesn't use the count of
// a turret. An empty wave gives 0.
int SumOf(const std::vector<ServerBoss::StageDetails::EnemySpawn>& wave) {
    int sum = 0;
    for (const auto& entry : wave) sum += entry.numToSpawn;
    return sum;
}

// Wave entries carry plain indices from the stage data. One outside the list gives null, which
// SpawnEnemies takes as nothing to do for that entry.
template <class T>
T* At(const std::vector<Engine::Ref<T>>& list, std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(index)].get();
}

// Drops objects already marked destroyed that the search can still return, so callers don't bind
// to or count something on its way out.
template <class T>
std::vector<T*> ActiveOfType() {
    std::vector<T*> out;
    for (T* found : Engine::FindObjectsOfType<T>())
        if (!found->sceneObject()->isDestroyed()) out.push_back(found);
    return out;
}

}  // namespace

// ---- stages ----

float ServerBoss::StageDetails::GetCurrentHealthPercentage(float currentHealth) const {
    return health > 0 ? currentHealth / health : 0;
}

int ServerBoss::StageDetails::GetNumEnemiesToSpawnInitialWave() const { return SumOf(initialWave); }
int ServerBoss::StageDetails::GetNumEnemiesToSpawnFollowUpWave() const { return SumOf(followUpWave); }

void ServerBoss::SetHudLink(HudLink link) {
    // Replaces the whole set of callbacks. The boss tests each one before calling it, so a link
    // may be filled in part.
    Installed().hud = std::move(link);
}

// ---- life ----

void ServerBoss::Awake() {
    stateMachine.onStateEnter += {this, &ServerBoss::OnStateEnter};
    // Dead gets no routine of its own: DyingUpdate does the last work before it switches to that
    // state.
    stateMachine.onStateUpdate[State::WakingUp] = {this, &ServerBoss::WakingUpUpdate};
    stateMachine.onStateUpdate[State::Active] = {this, &ServerBoss::ActiveUpdate};
    stateMachine.onStateUpdate[State::Inactive] = {this, &ServerBoss::InactiveUpdate};
    stateMachine.onStateUpdate[State::Spawning] = {this, &ServerBoss::SpawningUpdate};
    stateMachine.onStateUpdate[State::Dying] = {this, &ServerBoss::DyingUpdate};
    // The first renderer speaks for the whole list: if its material lacks the property,
    // TurnOnIllumination writes 0 even when asked to turn the lights on.
    if (!_illuminatedRenderers.empty())
        if (const Engine::Renderer* first = _illuminatedRenderers.front().get())
            if (const Engine::Material* material = first->sharedMaterial())
                _hasIllumination = material->HasProperty(IlluminationProperty);
    const int stages = static_cast<int>(_stageDetails.size());
    if (stages == 0) {
        Engine::Debug::LogError("ServerBoss has no damage stages; the boss is disabled");
        // Keeps StartServerUp from waking the boss and Init from indexing the empty stage list.
        _disabled = true;
    } else if (_startDamageStage < 0 || _startDamageStage >= stages) {
        Engine::Debug::LogWarning("ServerBoss start stage " + std::to_string(_startDamageStage) +
                                  " is outside its " + std::to_string(stages) + " stages; clamped");
        // Init uses this as an index without a check of its own. With 3 stages, a start stage of 7
        // becomes 2 and one of -1 becomes 0.
        _startDamageStage = std::clamp(_startDamageStage, 0, stages - 1);
    }
    // Comes last because it sets the state, which needs the handlers above, and reads the start
    // stage, which needs the clamp.
    Init();
}

// Shuts the face at once, without a visible fold, by playing the collapse clip and jumping to
// normalized time 1, its end.
void ServerBoss::StandFaceCollapsed(bool faceAwake) {
    Engine::Animation* face = _faceAnimation.get();
    // The face is a child of the boss: at the boss's creation its clips are not yet taken in, and its first run
    // collapses it instead.
    if (!face || (!faceAwake && !face->GetState(FaceCollapseClip))) return;
    if (face->Play(FaceCollapseClip))
        if (Engine::AnimationState* collapse = face->GetState(FaceCollapseClip)) collapse->normalizedTime(1);
}

void ServerBoss::Start() {
    // Init's attempt during Awake gives up when the clip isn't known yet, so the pose is set again
    // here without that condition.
    if (!_isFaceShowing) StandFaceCollapsed(true);
    StartCoroutine(stateMachine.UpdateRoutine());
    FindTargetObjects();
}

// The holder carries the wave routines and the delayed face opening. Destroying it drops that
// pending work, while the boss's own state routine, started on the boss itself, carries on.
void ServerBoss::DestroyRoutineHolder() {
    if (RoutineRunner* holder = _routineHolder.get()) Engine::Object::Destroy(holder->sceneObject());
    _routineHolder = nullptr;
}

// Puts the boss back to sleep at its start stage with full health and an unlit, shut face. The
// holder is replaced first so that nothing pending from an earlier fight reaches the new one.
// _doneIntroDialog is left as it is, so a later wake-up takes the shorter path in WakingUpUpdate.
void ServerBoss::Init() {
    DestroyRoutineHolder();
    Engine::SceneObject* holder = Engine::SceneObject::Create(RoutineHolderName);
    holder->transform()->SetParent(transform(), false);
    _routineHolder = holder->AddComponent<RoutineRunner>();
    stateMachine.state(State::Inactive);
    _currentDamageState = _startDamageStage;
    // The stage record is copied, so the health and timer below read the copy. A disabled boss has
    // no stage to copy and keeps the record it has.
    if (!_disabled) _currentStageDetails = _stageDetails[static_cast<std::size_t>(_startDamageStage)];
    _currentHealth = _currentStageDetails.health;
    _idleTimer = Framework::GameTimer(_currentStageDetails.idleRotationTime);
    _rotationSpeed = 0;
    _targetRotationSpeed = 0;
    _activatingPlayer = nullptr;
    if (Engine::SceneObject* wreck = _damagedStateMesh.get()) wreck->SetActive(false);
    if (MultiAudioSource* source = _forcefieldSound.get()) source->enabled(true);
    if (MultiAudioSource* source = _rotateSound.get()) source->enabled(true);
    for (const auto& lit : _illuminatedRenderers)
        if (Engine::Renderer* r = lit.get()) r->enabled(true);
    TurnOnIllumination(false);
    _vulnerable = false;
    _doneInitialWave = false;
    StandFaceCollapsed(false);
    // Sets the flag directly instead of calling ShowFace, which would play the collapse clip
    // visibly along with its sound.
    _isFaceShowing = false;
    EnableForcefield(true);
    // Target and displayed value are set together; with the target alone, the bar would creep up
    // from where the last fight left it.
    _healthBarPercentage = 1;
    _tempHealthBarPercentage = 1;
    if (Engine::Transform* shell = _shellPiece.get()) shell->localRotation(Engine::QuaternionIdentity);
}

// Works only from Inactive, so a second call during the fight changes neither the state nor the
// player the face follows. A null player is accepted: the face then simply doesn't turn.
void ServerBoss::StartServerUp(Engine::SceneObject* activatingPlayer) {
    if (_disabled || stateMachine.state() != State::Inactive) return;
    _activatingPlayer = activatingPlayer;
    stateMachine.state(State::WakingUp);
}

void ServerBoss::Update() {
    const float dt = Engine::Time::deltaTime();
    // Slowing down and speeding up have their own rates. With speed 0, target 100, rate 2 and a
    // frame of 0.1 s the share is 0.2, giving 20, then 36 on the next frame. The clamp stops a
    // long frame from overshooting. Because the speed only closes in on its target, SpawningUpdate
    // and DyingUpdate compare it with a tolerance.
    const float rate = _targetRotationSpeed < _rotationSpeed ? _spinDownSpeed : _spinUpSpeed;
    _rotationSpeed = Engine::Lerp(_rotationSpeed, _targetRotationSpeed, Engine::Clamp01(rate * dt));
    if (Engine::Transform* shell = _shellPiece.get())
        shell->Rotate(Vector3(0, 1, 0), _rotationSpeed * dt, Engine::Space::World);
    if (MultiAudioSource* sound = _rotateSound.get()) {
        // The sound follows the speed as a share of the spawning speed. At rest volume is 0.5 and
        // pitch 0; at a quarter they are 0.75 and 0.5; at full speed 1 and 2, where both are
        // capped. A spawning speed of zero or less counts as a full share, which avoids the
        // division.
        const float share = _spawningRotationSpeed > 0 ? _rotationSpeed / _spawningRotationSpeed : 1;
        sound->volume(std::min(1.0f, share + 0.5f));
        sound->pitch(2 * std::min(1.0f, share));
    }
    if (const Engine::SceneObject* player = _activatingPlayer.get())
        if (Engine::Transform* face = _faceRoot.get()) {
            Vector3 d = player->transform()->position() - face->position();
            // Without the height difference the face turns about the vertical axis only. A player
            // straight above or below leaves a zero vector, which has no direction, so the face
            // keeps its rotation.
            d.y = 0;
            if (Engine::SqrMagnitude(d) > 0) face->rotation(Engine::LookRotation(Engine::Normalize(d)));
        }
    // _healthBarPercentage is the target that damage moves in jumps; the HUD receives this eased
    // value, so the bar slides.
    _tempHealthBarPercentage = Engine::Lerp(_tempHealthBarPercentage, _healthBarPercentage, BarEaseRate * dt);
    if (const auto& set = Installed().hud.setHealth)
        for (const auto& p : _players)
            if (Player* player = p.get()) set(*player, _tempHealthBarPercentage);
    if (Engine::Application::isDevelopmentBuild() && Engine::Input::GetKeyDown(KillKey)) KillServer();
}

// ---- looks ----

void ServerBoss::TurnOnIllumination(bool turnOn) {
    for (const auto& lit : _illuminatedRenderers)
        if (Engine::Renderer* r = lit.get())
            if (Engine::Material* material = r->material())
                material->SetFloat(IlluminationProperty, turnOn && _hasIllumination ? 1.0f : 0.0f);
}

void ServerBoss::EnableForcefield(bool enable) {
    if (Engine::SceneObject* field = _forceField.get()) field->SetActive(enable);
    // The previous fade has to go first: two running at once would pull the same volume and pitch
    // toward opposite targets.
    if (Engine::SceneObject* running = _forcefieldSoundRoutine.get()) Engine::Object::Destroy(running);
    _forcefieldSoundRoutine = nullptr;
    if (!_forcefieldSound) return;
    _forcefieldSoundRoutine = RoutineUtils::StartRoutineOnUniqueSceneObject(ForcefieldSoundRoutine(enable));
}

Engine::Enumerator ServerBoss::ForcefieldSoundRoutine(bool enable) {
    // Volume and pitch share one target, so the hum rises as it fades in and sinks as it fades
    // out.
    const float target = enable ? 1.0f : 0.0f;
    // The fade runs on an object of its own and can outlive both the boss and the sound, so it
    // holds references and looks them up again after each wait.
    Engine::Ref<MultiAudioSource> sound = _forcefieldSound;
    Engine::Ref<ServerBoss> self = this;
    // A partial Lerp step gets closer without landing on its target, and the loop below compares
    // for equality. A value within ForcefieldSnap is therefore replaced by the target itself.
    auto approach = [target](float value) {
        const float next = Engine::Lerp(value, target, ForcefieldFadeRate * Engine::Time::deltaTime());
        return std::fabs(next - target) < ForcefieldSnap ? target : next;
    };
    while (MultiAudioSource* source = sound.get()) {
        if (source->volume() == target || source->pitch() == target) break;
        source->volume(approach(source->volume()));
        source->pitch(approach(source->pitch()));
        co_yield nullptr;
    }
    if (ServerBoss* boss = self.get()) {
        if (Engine::SceneObject* host = boss->_forcefieldSoundRoutine.get()) Engine::Object::Destroy(host);
        boss->_forcefieldSoundRoutine = nullptr;
    }
}

void ServerBoss::ShowFace(bool show) {
    // Lets the states ask for a shut face freely: a request for what is already showing replays
    // neither clip nor sound.
    if (show == _isFaceShowing) return;
    _isFaceShowing = show;
    if (Engine::Animation* face = _faceAnimation.get()) face->Play(show ? FaceExpandClip : FaceCollapseClip);
    if (MultiAudioSource* source = _electricalSound.get())
        if (_faceSound) source->PlayOneShot(*_faceSound);
}

// A null template is skipped, so an effect left unset costs nothing but its looks. The copy takes
// the template's own rotation.
void ServerBoss::Spawn(const Engine::SceneObject* templateObject, const Vector3& position) {
    if (templateObject) ObjectTracker::TrackedInstantiate(templateObject, position, templateObject->transform()->rotation());
}

void ServerBoss::CreateSmallExplosion(const Vector3& position) {
    if (MultiAudioManager* audio = MultiAudioManager::instance(); audio && _explosionSound)
        audio->PlayOneShot(*_explosionSound, position, ExplosionSoundRange, 0);
    Spawn(_explosionDistortionTemplate.get(), position);
    Spawn(_smallExplosionTemplate.get(), position);
    Spawn(_smallGibTemplate.get(), position);
}

// Reaches only the players WakingUpUpdate gathered; before the first wake-up the list is empty and
// nobody hears the line. A player without a HUD or dialog system is passed over.
void ServerBoss::SayToPlayers(const char* key, bool useStatic) {
    const std::string text = Language::Get(key);
    for (const auto& p : _players)
        if (const Player* player = p.get())
            if (const HUD* hud = player->playerHUD.get())
                if (KVDialogSystem* dialog = hud->dialogSystem.get())
                    dialog->SayOneOff(text, KVDialogSystem::Character::AI, useStatic, false);
}

// ---- damage ----

void ServerBoss::InflictDamage(const std::shared_ptr<DamageInfo>& damageInfo) {
    // Two routes lead to ProcessDamage: a direct hit has to name the hit box as its collider,
    // while an explosion has to have a clear line to it. Without a hit box the boss takes no
    // damage through here.
    if (!damageInfo) return;
    const Engine::Collider* hitBox = _hitBox.get();
    if (!hitBox) return;
    Vector3 hitPosition = damageInfo->impactPosition;
    if (damageInfo->isExplosion) {
        // The blast is judged along a level line at the height of its origin. From (0, 2, 0)
        // toward an impact at (3, 5, 4) the direction is (3, 0, 4), normalized to (0.6, 0, 0.8).
        // An impact straight above or below the origin has no level direction and does nothing.
        Vector3 direction = damageInfo->impactPosition - damageInfo->fromPosition;
        direction.y = 0;
        if (Engine::SqrMagnitude(direction) == 0) return;
        const auto mask = static_cast<std::uint32_t>(LayerPresets::PropMask() | LayerPresets::MonsterMask() |
                                                     LayerPresets::WorldMask());
        Engine::RaycastHit hit;
        // The first thing on these layers must be the hit box, so a prop, monster or wall in
        // between shields the boss. The ray has no length limit, so the reach of the blast isn't
        // checked here.
        if (!Engine::Physics::Raycast(damageInfo->fromPosition, Engine::Normalize(direction), hit, Engine::Infinity,
                                      mask) ||
            hit.collider() != hitBox)
            return;
        hitPosition = hit.point;
    } else if (damageInfo->hitColider.get() != hitBox) {
        return;
    }
    // The hit's effects are the boss's own, though the shot that lands calls in from the shooter's code.
    Engine::World::Get().Call(this, [&] { ProcessDamage(hitPosition, damageInfo->damageAmount); });
}

// Hits land only in the Active state, the one that sets _vulnerable. Outside it a hit leaves no
// trace, not even the electricity effect.
void ServerBoss::ProcessDamage(const Vector3& position, float damage) {
    // The boss's health never comes back: a negative or non-finite hit is no hit.
    if (!_vulnerable || !std::isfinite(damage) || damage < 0) return;
    DebugUtils::LogDebug("Damaged ", damage);
    _currentHealth -= damage;
    bool endedLast = false;
    // Damage beyond the stage's health is lost: a hit of 50 on 20 remaining ends the stage, and
    // StartNextStage begins the next one at its own full health.
    if (_currentHealth <= 0) {
        _currentHealth = 0;
        const int stages = static_cast<int>(_stageDetails.size());
        // Has to be worked out before StartNextStage, which raises _currentDamageState.
        endedLast = _currentDamageState + 1 >= stages;
        StartNextStage();
        Spawn(_explosionDistortionTemplate.get(), position);
        Spawn(_smallExplosionTemplate.get(), position);
    }
    // After the last stage KillServer has already set the bar to 0. The formula below would start
    // from a negative share, since the stage number then equals the number of stages.
    if (!endedLast) {
        // Each stage owns an equal slice of the bar, whatever its health. With 3 stages, stage 0
        // at half health gives 2/3 + 0.5/3, about 0.83; once stage 1 starts at full health the bar
        // stands at 1/3 + 1/3, about 0.67.
        const float n = static_cast<float>(_stageDetails.size());
        const float s = static_cast<float>(_currentDamageState);
        // A stage of no health counts as spent instead of dividing by zero.
        _healthBarPercentage = (n - s - 1) / n + _currentStageDetails.GetCurrentHealthPercentage(_currentHealth) / n;
    }
    Spawn(_sucessfulHitElectricityTemplate.get(), position);
}

void ServerBoss::StartNextStage() {
    _currentDamageState += 1;
    // Makes SpawningUpdate open the new stage with its initial wave instead of a follow-up.
    _doneInitialWave = false;
    // Past the last stage there is no record to copy, so the boss dies and the previous details
    // stay in place.
    if (_currentDamageState >= static_cast<int>(_stageDetails.size())) {
        KillServer();
        return;
    }
    _currentStageDetails = _stageDetails[static_cast<std::size_t>(_currentDamageState)];
    _currentHealth = _currentStageDetails.health;
    // A boss already dying or dead must not be pulled back into the fight by a late change of
    // stage.
    const State s = stateMachine.state();
    if (s != State::Dying && s != State::Dead) stateMachine.state(State::Spawning);
}

// Reached when the last stage is spent or through the development key. It sets the Dying state and
// lets DyingUpdate play the sequence.
void ServerBoss::KillServer() {
    DebugUtils::LogDebug("ooo... i'm dying....");
    stateMachine.state(State::Dying);
    _healthBarPercentage = 0;
    // A wave may still be under way, so the bound spawners are locked and their counts set to
    // zero. Turrets aren't in these lists; DyingUpdate deals with them through their Enemy
    // components or explosions.
    for (const auto* list : {&_teleporters, &_wallSpawners, &_flyerSpawners})
        for (const auto& s : *list)
            if (EnemySpawner* spawner = s.get()) {
                spawner->Lock();
                spawner->numToSpawn(0);
            }
    std::vector<ActorHealth*> healths;
    // With a manager only the local players get god mode; without one, it goes to the player
    // objects the world look-up returns. Either way an entry may lack ActorHealth, hence the null
    // test in the loop below.
    if (PlayerManager* manager = PlayerManager::instance()) {
        for (Player* player : manager->GetLocalPlayers())
            if (player) healths.push_back(player->GetComponent<ActorHealth>());
    } else {
        for (Engine::SceneObject* object : EnemyWorld::GetPlayerObjects())
            if (object) healths.push_back(object->GetComponent<ActorHealth>());
    }
    for (ActorHealth* health : healths)
        if (health) health->godModeEnabled = true;
}

// More than a query: it stores the player found as _activatingPlayer. The loop doesn't stop at the
// first match, so with several the last in the list wins. Sight is judged by nodes alone, and
// without a node map the answer is false.
bool ServerBoss::CanBeSeen() {
    const std::shared_ptr<AINode> own =
        AINodeMap::hasInstance() ? AINodeMap::instance()->GetClosestNode(transform()->position()) : nullptr;
    bool seen = false;
    for (Engine::SceneObject* object : EnemyWorld::GetPlayerObjects()) {
        if (!object || !AINodeMap::hasInstance()) continue;
        if (AINodeMap::CanSee(own, AINodeMap::instance()->GetClosestNode(object->transform()->position()))) {
            _activatingPlayer = object;
            seen = true;
        }
    }
    return seen;
}

// ---- states ----

void ServerBoss::OnStateEnter(State, State newState) {
    switch (newState) {
        case State::Inactive:
        case State::WakingUp: break;
        case State::Active:
            // The shield drops and the hit box opens together; Spawning reverses both, so the boss
            // can be hurt only between waves.
            EnableForcefield(false);
            _vulnerable = true;
            _targetRotationSpeed = _currentStageDetails.idleRotationSpeed;
            // Built anew for each Active phase, because the stage and with it the idle time may
            // have changed since the last one.
            _idleTimer = Framework::GameTimer(_currentStageDetails.idleRotationTime);
            _idleTimer.Reset();
            // The delayed opening runs on the holder, not on the boss, so that death or Init can
            // cancel it by destroying the holder.
            if (RoutineRunner* holder = _routineHolder.get()) {
                Engine::Ref<ServerBoss> self = this;
                holder->StartCoroutine(RoutineUtils::AfterSeconds(FaceOpenDelay, [self] {
                    if (ServerBoss* boss = self.get()) boss->TurnOnFace();
                }));
            }
            break;
        case State::Spawning:
            EnableForcefield(true);
            _vulnerable = false;
            // A face opening still pending from an Active phase shorter than its delay goes ahead during the wave.
            ShowFace(false);
            break;
        case State::Dying:
            EnableForcefield(false);
            _vulnerable = false;
            _targetRotationSpeed = _dyingRotationSpeed;
            ShowFace(false);
            // Cancels a wave still being sent and a face opening still waiting, either of which
            // would disturb the death sequence.
            DestroyRoutineHolder();
            break;
        case State::Dead:
            _vulnerable = false;
            _targetRotationSpeed = 0;
            // Normally gone since Dying; the call does no harm when there is no holder.
            DestroyRoutineHolder();
            break;
    }
}

Engine::Enumerator ServerBoss::InactiveUpdate() { co_return; }

Engine::Enumerator ServerBoss::WakingUpUpdate() {
    // A snapshot taken at wake-up: the bar, the voice lines and the health updates go to these
    // players only, so one who appears later gets none of them in this fight.
    _players.clear();
    for (Engine::SceneObject* object : EnemyWorld::GetPlayerObjects())
        if (Player* player = object ? object->GetComponent<Player>() : nullptr) _players.push_back(player);
    // Turning off mutes the sound instead of stopping it, so it runs on through the flicker and
    // comes back without restarting.
    auto lights = [this](bool on) {
        if (MultiAudioSource* source = _electricalSound.get()) {
            if (on && !source->isPlaying()) source->Play();
            source->volume(on ? 1.0f : 0.0f);
        }
        TurnOnIllumination(on);
    };
    // Two short flashes, then steady light: on 0.05 s, off 0.1, on 0.05, off 0.5, then on for
    // good, with a further second before the boss goes on.
    lights(true);
    co_yield WaitForSeconds(0.05f);
    lights(false);
    co_yield WaitForSeconds(0.1f);
    lights(true);
    co_yield WaitForSeconds(0.05f);
    lights(false);
    co_yield WaitForSeconds(0.5f);
    lights(true);
    co_yield WaitForSeconds(1);
    // The first wake-up holds the face open for two seconds around the line; later ones only wait
    // one second, as the flag set below stays on.
    if (_doneIntroDialog) {
        co_yield WaitForSeconds(1);
    } else {
        ShowFace(true);
        co_yield WaitForSeconds(1);
        SayToPlayers("DLG_AI_BOSS", true);
        co_yield WaitForSeconds(1);
        ShowFace(false);
        _doneIntroDialog = true;
    }
    if (MusicManager* music = MusicManager::instance()) music->StartBossMusic();
    // Both values start at 1, so the bar appears full instead of easing up.
    _healthBarPercentage = _tempHealthBarPercentage = 1;
    const HudLink& hud = Installed().hud;
    for (const auto& p : _players)
        if (Player* player = p.get()) {
            if (hud.showBar) hud.showBar(*player);
            if (hud.setHealth) hud.setHealth(*player, 1);
        }
    stateMachine.state(State::Spawning);
}

// One pass adds the current frame's time and ends; the state machine's routine runs it again. When
// the idle time is up the stage hasn't changed and its initial wave is done, so the next Spawning
// phase sends the follow-up wave.
Engine::Enumerator ServerBoss::ActiveUpdate() {
    _targetRotationSpeed = _currentStageDetails.idleRotationSpeed;
    const State s = stateMachine.state();
    if (_idleTimer.Update(Engine::Time::deltaTime()) && s != State::Dying && s != State::Dead)
        stateMachine.state(State::Spawning);
    co_return;
}

Engine::Enumerator ServerBoss::DyingUpdate() {
    co_yield WaitForSeconds(1);
    SayToPlayers("DLG_BOSS_DEATH", false);
    // The kills below are credited to the player who woke the boss, or was last seen by CanBeSeen,
    // not to whoever fired the last shot. It may be null.
    Engine::SceneObject* killerObject = _activatingPlayer.get();
    Actor* killer = killerObject ? killerObject->GetComponent<Actor>() : nullptr;
    // Kept as references because the loop waits between kills, and an enemy may be destroyed in
    // the meantime.
    std::vector<Engine::Ref<Enemy>> enemies;
    for (Enemy* enemy : ActiveOfType<Enemy>()) enemies.push_back(enemy);
    for (const auto& e : enemies) {
        Enemy* enemy = e.get();
        if (!enemy || enemy->sceneObject()->isDestroyed()) continue;
        // An enemy with no OnDeath handler is passed over instead of raising an error.
        enemy->sceneObject()->SendMessage(Engine::Msg<"OnDeath">, DeathInfo(killer, -1),
                                          Engine::SendMessageOptions::DontRequireReceiver);
        co_yield WaitForSeconds(DeathKillInterval);
    }
    // With five bound turrets, those at index 2, 3 and 4 explode, one per interval. The wait runs
    // even when a turret is gone, so the rhythm stays the same.
    for (std::size_t i = FirstExplodingTurret; i < _turrets.size(); ++i) {
        if (const Turret* turret = _turrets[i].get()) CreateSmallExplosion(turret->transform()->position());
        co_yield WaitForSeconds(DeathKillInterval);
    }
    // Until the shell has spun up toward its dying speed the pass ends here, and the driver runs it again from
    // the start: the wait, the line, the kills and the turret explosions repeat.
    if (std::fabs(_rotationSpeed - _targetRotationSpeed) > DyingSpinTolerance) co_return;
    // From here on the sequence runs through once, as the way back to its start lies above.
    if (const auto& hide = Installed().hud.hideBar)
        for (const auto& p : _players)
            if (Player* player = p.get()) hide(*player);
    // The blasts climb the tower: with a height of 4 they go off at 0, 2 and 4 above the base.
    const Vector3 at = transform()->position();
    CreateSmallExplosion(at);
    co_yield WaitForSeconds(0.35f);
    CreateSmallExplosion(at + Vector3(0, _serverHeight * 0.5f, 0));
    co_yield WaitForSeconds(0.35f);
    CreateSmallExplosion(at + Vector3(0, _serverHeight, 0));
    co_yield WaitForSeconds(0.7f);
    // Handled apart from the children because the hit box is a separate reference and need not sit
    // below the boss.
    if (Engine::Collider* hitBox = _hitBox.get()) hitBox->enabled(false);
    for (Engine::Collider* collider : GetComponentsInChildren<Engine::Collider>()) collider->enabled(false);
    co_yield nullptr;
    if (MultiAudioManager* audio = MultiAudioManager::instance(); audio && _explosionSound) {
        // Four shots of the same sound at 0, 0.05, 0.1 and 0.15 s overlap into one longer blast.
        for (float delay : DeathSoundDelays) audio->PlayOneShot(*_explosionSound, at, ExplosionSoundRange, delay);
        audio->PlayOneShot(*_explosionSound, at, ExplosionSoundRange, 0.1f);
    }
    const Vector3 middle = at + Vector3(0, _serverHeight * 0.5f, 0);
    Spawn(_bigExplosionTemplate.get(), middle);
    Spawn(_bigGibTemplate.get(), middle);
    Spawn(_bigGibTemplate.get(), at + Vector3(0, 1, 0));
    Spawn(_explosionDistortionTemplate.get(), middle);
    Spawn(_robotBloodTemplate.get(), at);
    Spawn(_robotBloodTemplate.get(), middle);
    // Init switches these two sources on again, as it does the renderers below, and hides the
    // wreck.
    if (MultiAudioSource* source = _forcefieldSound.get()) source->enabled(false);
    if (MultiAudioSource* source = _rotateSound.get()) source->enabled(false);
    if (MusicManager* music = MusicManager::instance()) music->StartBossEscapeMusic();
    // The intact look goes and the wreck mesh takes its place, under cover of the big explosion
    // just spawned.
    for (const auto& lit : _illuminatedRenderers)
        if (Engine::Renderer* r = lit.get()) r->enabled(false);
    if (Engine::SceneObject* wreck = _damagedStateMesh.get()) wreck->SetActive(true);
    co_yield WaitForSeconds(4);
    DebugUtils::Log("Starting auto-destruct sequence...");
    // Only the first script found starts the countdown. A level without one logs the error, and
    // the boss still goes on to Dead.
    const auto scripts = ActiveOfType<BossLevelScript>();
    if (scripts.empty())
        Engine::Debug::LogError("ServerBoss: the level has no BossLevelScript; no self-destruct countdown");
    else
        scripts.front()->StartCountdownSeqeunce();
    stateMachine.state(State::Dead);
}

// ---- waves ----

void ServerBoss::FindTargetObjects() {
    // Each locator binds the turret closest to it. Wave entries refer to positions in this list,
    // and a locator that is empty or finds nothing adds no entry, so the ones after it move up.
    // The lists are appended to, not cleared: a second call would enter the targets twice.
    const auto turrets = ActiveOfType<Turret>();
    for (const auto& locator : _turretLocators)
        if (const Engine::Transform* at = locator.get())
            if (Turret* turret = FindClosest(at->position(), turrets)) _turrets.push_back(turret);
    const auto spawners = ActiveOfType<EnemySpawner>();
    // The same binding for spawners. Two locators nearest to the same spawner enter it twice, so
    // two wave entries can then address one spawner, the later overwriting the earlier's count.
    auto bind = [&spawners](const std::vector<Engine::Ref<Engine::Transform>>& locators,
                            std::vector<Engine::Ref<EnemySpawner>>& into) {
        for (const auto& locator : locators)
            if (const Engine::Transform* at = locator.get())
                if (EnemySpawner* spawner = FindClosest(at->position(), spawners)) into.push_back(spawner);
    };
    bind(_wallSpawnerLocators, _wallSpawners);
    bind(_flyerSpawnerLocators, _flyerSpawners);
    bind(_teleporterLocators, _teleporters);
    // The callback lives in the teleporter and may be called after the boss is gone, so it holds a
    // reference, not a bare pointer.
    Engine::Ref<ServerBoss> self = this;
    for (const auto& t : _teleporters)
        if (EnemySpawner* teleporter = t.get())
            teleporter->onEnemySpawned = [self](Engine::SceneObject* root) {
                if (ServerBoss* boss = self.get()) boss->EnemySpawned(root);
            };
}

// Decides whether a new wave may start. A turret counts only while activated and not dead, since
// sleeping turrets stand in the level from the start and would hold the waves back.
int ServerBoss::CountEnemies() const {
    int n = 0;
    for (Enemy* enemy : ActiveOfType<Enemy>()) {
        if (!enemy->sceneObject()->activeInHierarchy()) continue;
        if (const Turret* turret = enemy->GetComponent<Turret>()) {
            const ActorHealth* health = enemy->GetComponent<ActorHealth>();
            if (!turret->isActivated() || (health && health->isDead)) continue;
        }
        ++n;
    }
    return n;
}

Engine::Enumerator ServerBoss::SpawningUpdate() {
    // Until the shell is close to the spawning speed each pass ends right here, and the routine
    // tries again. Past that point the boss settles, waits until few enough enemies remain, and
    // sends the wave.
    _targetRotationSpeed = _spawningRotationSpeed;
    if (std::fabs(_rotationSpeed - _targetRotationSpeed) > SpawnSpinTolerance) co_return;
    co_yield WaitForSeconds(SpawnSettleTime);
    while (CountEnemies() > _maxNumberOfEnemiesAllowedForSpawn) co_yield WaitForSeconds(EnemyCountPollTime);
    // Without a holder no wave is sent and the boss goes straight on to Active.
    if (RoutineRunner* holder = _routineHolder.get()) {
        // Started in a statement of its own, so no temporary of the start outlives it across the wait.
        const Engine::Coroutine wave = holder->StartCoroutine(_doneInitialWave ? FollowUpSpawning() : InitialSpawning());
        co_yield wave;
    }
    // Read again after the waits: the boss may have been killed meanwhile, and setting Active
    // would bring it back.
    const State s = stateMachine.state();
    if (s != State::Dying && s != State::Dead) stateMachine.state(State::Active);
}

// Gives the orders in one pass and ends, without waiting for the spawners to finish. The flag
// makes the later waves of this stage follow-ups until StartNextStage clears it.
Engine::Enumerator ServerBoss::InitialSpawning() {
    SpawnEnemies(_currentStageDetails.initialWave);
    _doneInitialWave = true;
    co_return;
}

Engine::Enumerator ServerBoss::FollowUpSpawning() {
    SpawnEnemies(_currentStageDetails.followUpWave);
    co_return;
}

// Turns wave entries into orders for the bound objects: a count and an unlock for spawners,
// activation for turrets. An entry whose index has no target is skipped and the rest of the wave
// goes ahead.
void ServerBoss::SpawnEnemies(const std::vector<StageDetails::EnemySpawn>& wave) {
    for (const auto& entry : wave) {
        switch (entry.type) {
            case EnemyType::Crawler:
            case EnemyType::Flyer:
                if (EnemySpawner* spawner =
                        At(entry.type == EnemyType::Crawler ? _wallSpawners : _flyerSpawners, entry.spawnerIndex)) {
                    // The count goes in before the unlock, so the spawner doesn't open with the
                    // number left from an earlier wave.
                    spawner->numToSpawn(entry.numToSpawn);
                    spawner->Unlock();
                }
                break;
            case EnemyType::Turret:
                // One entry wakes one turret, whatever its numToSpawn. A turret already awake is
                // left alone.
                if (Turret* turret = At(_turrets, entry.spawnerIndex))
                    if (!turret->isActivated()) turret->Activate();
                break;
            case EnemyType::Tank:
            case EnemyType::Walker: {
                EnemySpawner* teleporter = At(_teleporters, entry.spawnerIndex);
                if (!teleporter) break;
                const bool tank = entry.type == EnemyType::Tank;
                // One teleporter serves tanks and walkers alike, so count and template must both
                // be set before it is unlocked, or it could send the kind used last time.
                teleporter->numToSpawn(entry.numToSpawn);
                teleporter->SetEnemyTemplate((tank ? _tankTemplate : _walkerTemplate).get());
                teleporter->Unlock();
                const Vector3 at = teleporter->transform()->position();
                if (MultiAudioManager* audio = MultiAudioManager::instance())
                    audio->PlayOneShot(_teleportSound.get(), at, TeleportSoundVolume, 1, ExplosionSoundRange, 0);
                // The effect is centred at half the boss's height above the teleporter, not at its
                // floor position.
                Spawn((tank ? _tankTeleportParticles : _walkerTeleportParticles).get(),
                      at + Vector3(0, _serverHeight * 0.5f, 0));
                break;
            }
            default: break;  // a type outside the enumeration is skipped
        }
    }
}

// Called by the teleporters' callback for what they create; the fade-in runs as a coroutine on the
// boss. Wall and flyer spawners aren't given this callback here.
void ServerBoss::EnemySpawned(Engine::SceneObject* objectRoot) {
    if (objectRoot) StartCoroutine(Enemy::DissolveEnemyIn(objectRoot));
}

// ---- registration ----

const Engine::TypeInfo& ServerBoss::StageDetails::EnemySpawn::Type() {
    using T = EnemySpawn;
    // Built on the first call and shared afterwards. A new enemy type needs a value here as well
    // as a case in SpawnEnemies, which skips types it doesn't know.
    static const auto info = Engine::TypeInfo::Define<T>("ServerBoss::StageDetails::EnemySpawn")
                                 .Enum(Engine::EnumInfo::Define<ServerBoss::EnemyType>("ServerBoss::EnemyType")
                                           .Value("Crawler", ServerBoss::EnemyType::Crawler)
                                           .Value("Flyer", ServerBoss::EnemyType::Flyer)
                                           .Value("Turret", ServerBoss::EnemyType::Turret)
                                           .Value("Tank", ServerBoss::EnemyType::Tank)
                                           .Value("Walker", ServerBoss::EnemyType::Walker))
                                 .Field("type", &T::type)
                                 .Field("spawnerIndex", &T::spawnerIndex)
                                 .Field("numToSpawn", &T::numToSpawn);
    return info;
}

const Engine::TypeInfo& ServerBoss::StageDetails::Type() {
    using T = StageDetails;
    // Both waves are lists of EnemySpawn, whose own Type describes the elements.
    static const auto info = Engine::TypeInfo::Define<T>("ServerBoss::StageDetails")
                                 .Field("health", &T::health)
                                 .Field("idleRotationSpeed", &T::idleRotationSpeed)
                                 .Field("idleRotationTime", &T::idleRotationTime)
                                 .Field("initialWave", &T::initialWave)
                                 .Field("followUpWave", &T::followUpWave);
    return info;
}

const Engine::TypeInfo& ServerBoss::Type() {
    using T = ServerBoss;
    // DamageReceiver is named as the base type. The two Message entries at the end register
    // methods by name, the way DyingUpdate reaches OnDeath through SendMessage.
    static const auto info = Engine::TypeInfo::Define<T, DamageReceiver>("ServerBoss")
                                 .Field("_shellPiece", &T::_shellPiece)
                                 .Field("_hitBox", &T::_hitBox)
                                 .Field("_rotationSpeed", &T::_rotationSpeed)
                                 .Field("_targetRotationSpeed", &T::_targetRotationSpeed)
                                 .Field("_stageDetails", &T::_stageDetails)
                                 .Field("_spawningRotationSpeed", &T::_spawningRotationSpeed)
                                 .Field("_dyingRotationSpeed", &T::_dyingRotationSpeed)
                                 .Field("_spinUpSpeed", &T::_spinUpSpeed)
                                 .Field("_spinDownSpeed", &T::_spinDownSpeed)
                                 .Field("_sucessfulHitElectricityTemplate", &T::_sucessfulHitElectricityTemplate)
                                 .Field("_turretLocators", &T::_turretLocators)
                                 .Field("_wallSpawnerLocators", &T::_wallSpawnerLocators)
                                 .Field("_flyerSpawnerLocators", &T::_flyerSpawnerLocators)
                                 .Field("_teleporterLocators", &T::_teleporterLocators)
                                 .Field("_tankTemplate", &T::_tankTemplate)
                                 .Field("_walkerTemplate", &T::_walkerTemplate)
                                 .Field("_startDamageStage", &T::_startDamageStage)
                                 .Field("_serverHeight", &T::_serverHeight)
                                 .Field("_smallExplosionTemplate", &T::_smallExplosionTemplate)
                                 .Field("_smallGibTemplate", &T::_smallGibTemplate)
                                 .Field("_bigExplosionTemplate", &T::_bigExplosionTemplate)
                                 .Field("_bigGibTemplate", &T::_bigGibTemplate)
                                 .Field("_robotBloodTemplate", &T::_robotBloodTemplate)
                                 .Field("_explosionDistortionTemplate", &T::_explosionDistortionTemplate)
                                 .Field("_faceRoot", &T::_faceRoot)
                                 .Field("_faceAnimation", &T::_faceAnimation)
                                 .Field("_illuminatedRenderers", &T::_illuminatedRenderers)
                                 .Field("_forceField", &T::_forceField)
                                 .Field("_damagedStateMesh", &T::_damagedStateMesh)
                                 .Field("_walkerTeleportParticles", &T::_walkerTeleportParticles)
                                 .Field("_tankTeleportParticles", &T::_tankTeleportParticles)
                                 .Field("_maxNumberOfEnemiesAllowedForSpawn", &T::_maxNumberOfEnemiesAllowedForSpawn)
                                 .Field("_electricalSound", &T::_electricalSound)
                                 .Field("_forcefieldSound", &T::_forcefieldSound)
                                 .Field("_rotateSound", &T::_rotateSound)
                                 .Field("_faceSound", &T::_faceSound)
                                 .Field("_teleportSound", &T::_teleportSound)
                                 .Field("_explosionSound", &T::_explosionSound)
                                 .Message("StartServerUp", &T::StartServerUp)
                                 .Message("OnRestartLevel", &T::OnRestartLevel);
    return info;
}
