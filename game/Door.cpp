// The door's opening and shutting, its visitors, its timer and its navigation node.
#include "game/Door.h"

#include "audio/MultiAudioSource.h"
#include "engine/animation/Animation.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Collider.h"
#include "engine/rendering/OcclusionPortal.h"
#include "framework/LayerPresets.h"
#include "framework/TriggerTracker.h"
#include "framework/DebugUtils.h"
#include "game/GameController.h"

const Engine::TypeInfo& Door::Type() {
    static const auto info = Engine::TypeInfo::Define<Door, Engine::Behaviour>("Door")
                                 .Field("_tracker", &Door::_tracker)
                                 .Field("isLocked", &Door::isLocked)
                                 .Field("_openSound", &Door::_openSound)
                                 .Field("_closeSound", &Door::_closeSound)
                                 .Field("_errorSound", &Door::_errorSound)
                                 .Field("_minOpenTime", &Door::_minOpenTime)
                                 .Field("_crossFadeTime", &Door::_crossFadeTime)
                                 .Field("_displayObject", &Door::_displayObject)
                                 .Message("OnRestartLevel", &Door::OnRestartLevel);
    return info;
}

void Door::Awake() {
    _startedLocked = isLocked;
    _animation = sceneObject()->GetComponent<Engine::Animation>();
    _occlusionPortal = sceneObject()->GetComponent<Engine::OcclusionPortal>();
    _audioSource = sceneObject()->GetComponent<MultiAudioSource>();
    _openTimer = Framework::GameTimer(_minOpenTime);
}

void Door::Start() {
    if (Engine::OcclusionPortal* portal = _occlusionPortal.get()) portal->open = false;
    _isOpen = false;
    _blockedNode = LevelNodeBlocks::ClosestNode(transform()->position());
    if (isLocked) BlockNode(true);
}

void Door::BlockNode(bool closed) {
    if (!_blockedNode) return;
    LevelNodeBlocks::SetClosed(_blockedNode, closed);
    _nodeClosed = closed;
}

bool Door::AnimationPlaying() const {
    const Engine::Animation* animation = _animation.get();
    if (!animation) return false;
    // A door clip that holds its last pose (clamped forever) stays enabled past its end; it has run by then.
    for (const Engine::AnimationState& state : animation->states())
        if (state.enabled &&
            (state.EffectiveWrapMode() != Engine::WrapMode::ClampForever || state.time < state.length()))
            return true;
    return false;
}

void Door::PlaySound(Engine::AudioClip* clip) {
    if (MultiAudioSource* source = _audioSource.get(); source && clip) source->PlayOneShot(clip);
}

void Door::Open(bool silent) {
    if (_isOpen) return;
    if (!silent) PlaySound(_openSound.get());
    if (Engine::SceneObject* display = _displayObject.get()) display->SetActive(false);
    if (Engine::Animation* animation = _animation.get()) animation->Play(OpenClip);
    _isOpen = true;
    _openTimer.Reset();
    if (isLocked) BlockNode(false);
    DebugUtils::Log("Door ", sceneObject()->name(), " opens", silent ? " silently" : "");
}

void Door::OpenFromPartiallyClosed() {
    if (_isOpen) return;
    PlaySound(_openSound.get());
    if (Engine::Animation* animation = _animation.get()) animation->CrossFade(OpenClip, _crossFadeTime);
    _isOpen = true;
    _openTimer.Reset();
}

void Door::Close() {
    if (!_isOpen) return;
    if (Engine::Animation* animation = _animation.get()) animation->Play(CloseClip);
    _isOpen = false;
    PlaySound(_closeSound.get());
}

void Door::OpenForVisitor() {
    if (AnimationPlaying())
        OpenFromPartiallyClosed();
    else
        Open(false);
}

void Door::OnTriggerEnter(Engine::Collider* other) {
    const GameController* controller = GameController::instance();
    if (!other || !controller || controller->state() != GameController::State::Playing || _isOpen) return;
    if (!isLocked) {
        OpenForVisitor();
        return;
    }
    if (other->sceneObject()->layer() == LayerPresets::Player()) PlaySound(_errorSound.get());
}

void Door::OnTriggerStay(Engine::Collider*) {
    if (_isOpen) {
        _openTimer.Reset();
        return;
    }
    // Only in play, as for a visitor entering: the exit sequence shuts the exit door on the players standing by
    // it, and a stay must not open it again behind them.
    const GameController* controller = GameController::instance();
    if (!isLocked && controller && controller->state() == GameController::State::Playing) OpenForVisitor();
}

void Door::Update() {
    // What lies behind the doorway is seen while the door stands open or moves.
    if (Engine::OcclusionPortal* portal = _occlusionPortal.get()) portal->open = _isOpen || AnimationPlaying();
    // The node follows the door: closed while it is locked and shut, whoever locked or shut it (the alarm opens
    // it, a script may lock it and shut it again behind the players), open otherwise.
    if (const bool shut = isLocked && !_isOpen; shut != _nodeClosed) BlockNode(shut);
    if (!_isOpen || isLocked) return;
    if (_openTimer.Update(Engine::Time::deltaTime()) && !AnimationPlaying()) Close();
}

void Door::OnRestartLevel() {
    if (Engine::Animation* animation = _animation.get()) {
        // Played from its start and sampled there: the door stands shut.
        if (animation->Play(OpenClip)) animation->Sample();
        animation->Stop();
    }
    _isOpen = false;
    if (Engine::SceneObject* display = _displayObject.get()) display->SetActive(true);
    // A script may have locked or unlocked the door during the level; its node follows the lock it had at the start.
    isLocked = _startedLocked;
    if (isLocked)
        BlockNode(true);
    else if (_nodeClosed)
        BlockNode(false);
}
