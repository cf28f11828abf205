// Player movement: the physics step's turn, acceleration, gravity, air control and knock-back.
#include "player/PlayerMovement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/Player.h"
#include "player/PlayerControls.h"

// Drives a character by its measured velocity: each physics step turns the controls into a wanted
// velocity, blends the current one toward it, and stores what the controller really covered as the
// start of the next step. Awake must have filled the component references first. Knock changes the
// same velocity from outside and uses a timer to hold off the blend. On a network clone the step
// ends before the move, and PlayerSync writes the velocity instead.
const Engine::TypeInfo& PlayerMovement::Type() {
    // PlayerSync finds several of these fields by their string, so a name changed only here makes
    // it use its fallback number instead of the template's value.
    static const auto info = Engine::TypeInfo::Define<PlayerMovement, Engine::Behaviour>("PlayerMovement")
                                 .Field("_lookVector", &PlayerMovement::_lookVector)
                                 .Field("_moveSpeed", &PlayerMovement::_moveSpeed)
                                 .Field("_acceleration", &PlayerMovement::_acceleration)
                                 .Field("_decelerationMultiplier", &PlayerMovement::_decelerationMultiplier)
                                 .Field("_pitchAngleLimit", &PlayerMovement::_pitchAngleLimit)
                                 .Field("_airMovement", &PlayerMovement::_airMovement)
                                 .Field("_gravityMultiplier", &PlayerMovement::_gravityMultiplier)
                                 .Field("_lookSpringSpeed", &PlayerMovement::_lookSpringSpeed)
                                 .Field("velocity", &PlayerMovement::velocity);
    return info;
}

void PlayerMovement::Awake() {
    _controls = GetComponent<PlayerControls>();
    _player = GetComponent<Player>();
    _characterController = GetComponent<Engine::CharacterController>();
    _actor = GetComponent<Actor>();
    _knockedTimer = Framework::GameTimer(0);
}

void PlayerMovement::OnEnable() { velocity = {0, 0, 0}; }

float PlayerMovement::moveSpeed() const {
    const Player* player = _player.get();
    return _moveSpeed * (player ? player->speedMultiplier : 1.0f);
}

bool PlayerMovement::IsNetworkClone() const {
    const Actor* actor = _actor.get();
    if (!actor) actor = (_actor = GetComponent<Actor>()).get();
    return actor && actor->isNetworkClone();
}

bool PlayerMovement::IsDead() const {
    const Player* player = _player.get();
    const ActorHealth* health = player ? player->actorHealth.get() : nullptr;
    return health && health->isDead;
}

// Nothing moves here; the next FixedUpdate carries the push out. While the timer runs, that step
// sets the acceleration to 0, so input cannot cancel the push, though gravity still acts.
void PlayerMovement::Knock(const Engine::Vector3& amount, float duration) {
    velocity += amount;
    _knockedTimer.SetTimerLength(duration);
    _knockedTimer.Reset();
}

void PlayerMovement::OnLookDelta(Engine::Vector2 lookDelta) {
    if (IsNetworkClone() || IsDead()) return;
    // Each turn builds on the last rotation, so a single NaN would stay in it.
    if (!std::isfinite(lookDelta.x) || !std::isfinite(lookDelta.y)) return;
    transform()->Rotate(Engine::Vector3{0, 1, 0}, lookDelta.x * RadiansToDegrees, Engine::Space::Self);
    Engine::Transform* pivot = _lookVector.get();
    if (!pivot) return;
    float pitch = pivot->localEulerAngles().x;
    // Angles above 90 are upward or downward tilts counted the long way round: 350 becomes -10.
    // Without this the clamp below would turn 350 into the upper limit.
    if (pitch > 90) pitch -= 360;
    pitch = std::clamp(pitch + lookDelta.y * RadiansToDegrees, -_pitchAngleLimit, _pitchAngleLimit);
    const PlayerControls* controls = _controls.get();
    if (controls && controls->lookSpringActivated)
        pitch = Engine::Lerp(pitch, 0.0f, Engine::Time::deltaTime() * _lookSpringSpeed);
    // The roll belongs to the view shake, which settles it back to level by itself.
    pivot->localEulerAngles(Engine::Vector3{pitch, 0, pivot->localEulerAngles().z});
}

void PlayerMovement::FixedUpdate() {
    const float dt = Engine::Time::deltaTime();
    // The measured velocity below divides by dt, so a zero or denormal step is skipped.
    if (dt < std::numeric_limits<float>::min()) return;
    Engine::CharacterController* controller = _characterController.get();
    PlayerControls* controls = _controls.get();
    const Player* player = _player.get();
    const ActorHealth* health = player ? player->actorHealth.get() : nullptr;
    const bool clone = IsNetworkClone();

    Engine::Vector3 wanted{0, 0, 0};
    // A dead, downed or reviving player keeps a zero wanted velocity but still goes through the
    // move, so it slows down and falls. A player without health counts as able to act.
    const bool canAct = !(health && (health->isDead || health->isDowned)) && !(player && player->isReviving());
    if (canAct && controls) {
        if (!clone) OnLookDelta(controls->GetFrameLookDelta());
        Engine::Vector3 move{controls->movement.x, 0, controls->movement.y};
        if (!std::isfinite(move.x) || !std::isfinite(move.z)) move = {0, 0, 0};
        // Only input longer than 1 is shortened: (1, 1) becomes about (0.71, 0.71), while a
        // half-pressed stick keeps its half speed.
        if (const float length = std::sqrt(move.x * move.x + move.z * move.z); length > 1) move /= length;
        wanted = transform()->TransformDirection(move * moveSpeed());
    }
    float acceleration = _acceleration;
    if (controller && !controller->isGrounded()) acceleration *= _airMovement;
    const auto lengthSquared = [](const Engine::Vector3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; };
    // The squared lengths include the vertical part, so a fast fall also selects the deceleration
    // factor.
    if (lengthSquared(wanted) < lengthSquared(velocity)) acceleration *= _decelerationMultiplier;
    _knockedTimer.Update(dt);
    if (_knockedTimer.running()) acceleration = 0;

    const Engine::Vector3 start = transform()->position();
    if (clone || !controller) return;  // a network copy chases its synced ghost instead
    // With acceleration 10 and a dt of 0.02 the blend covers 0.2 of the gap, so from rest toward
    // 10 the first step gives 2. The clamp keeps a long step from overshooting the wanted
    // velocity.
    const Engine::Vector3 next = velocity + (wanted - velocity) * Engine::Clamp01(acceleration * dt) +
                                 Engine::Physics::gravity() * _gravityMultiplier * dt;
    const Engine::CollisionFlags flags = controller->Move(next * dt);
    // Measured from the distance covered, so speed lost against a wall is not carried into the
    // next step.
    velocity = (transform()->position() - start) / dt;
    // On the ground the vertical part is dropped, so neither gravity nor a climbed step builds up
    // as speed.
    if ((flags & Engine::CollisionFlags::Below) != Engine::CollisionFlags::None || controller->isGrounded())
        velocity.y = 0;
}
