// Door: an animated level door that opens for whoever comes near and shuts after a while; a locked one opens only
// when code (the alarm, a script) opens it, and holds the navigation node at its place closed until then.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/rendering/OcclusionPortal.h"
#include "framework/GameTimer.h"
#include "game/LevelNodeBlocks.h"

class MultiAudioSource;
class TriggerTracker;
namespace Engine {
class Animation;
class AudioClip;
class SceneObject;
class TypeInfo;
}  // namespace Engine

class Door : public Engine::Behaviour {
public:
    static constexpr const char* OpenClip = "Door open";
    static constexpr const char* CloseClip = "Door close";

    Engine::Ref<TriggerTracker> _tracker;  // set in the scene for others; the door itself does not use it
    bool isLocked = false;                 // set in the scene
    Engine::Ref<Engine::AudioClip> _openSound;
    Engine::Ref<Engine::AudioClip> _closeSound;
    Engine::Ref<Engine::AudioClip> _errorSound;
    float _minOpenTime = 3;      // seconds open after the last moment anything was inside
    float _crossFadeTime = 0.1f;  // seconds, when a closing door turns back
    Engine::Ref<Engine::SceneObject> _displayObject;  // the lock display, shown while shut

    // Open or opening.
    bool isOpen() const { return _isOpen; }
    void isOpen(bool value) { _isOpen = value; }

    // Opens a shut door; `silent` skips its sound.
    void Open(bool silent);
    void Close();
    // Turns a door that is still closing back to open.
    void OpenFromPartiallyClosed();
    // Shut and locked again as the level placed it, with its node closed again when locked.
    void OnRestartLevel();

    const LevelNodeBlocks::Node& blockedNode() const { return _blockedNode; }
    Engine::OcclusionPortal* occlusionPortal() const { return _occlusionPortal.get(); }

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Engine::Collider* other) override;
    void OnTriggerStay(Engine::Collider* other) override;

private:
    // Whether a clip of the door is still running: a clip clamped at its end has run.
    bool AnimationPlaying() const;
    void PlaySound(Engine::AudioClip* clip);
    void OpenForVisitor();
    void BlockNode(bool closed);

    bool _isOpen = false;
    bool _startedLocked = false;  // the scene's isLocked, which a restart puts back
    Engine::Ref<Engine::Animation> _animation;
    Engine::Ref<Engine::OcclusionPortal> _occlusionPortal;  // on the door's own object; a door may have none
    Engine::Ref<MultiAudioSource> _audioSource;
    Framework::GameTimer _openTimer{3};
    LevelNodeBlocks::Node _blockedNode;
    bool _nodeClosed = false;  // this door holds its node closed
};
