// AnimationEventController: per clip name, the events at given times of the clip (sounds and messages), which the
// clip nodes fire as their clips pass them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/core/Argument.h"
#include "engine/core/Behaviour.h"
#include "engine/core/SceneObject.h"

class AnimationEventController : public Engine::Behaviour {
public:
    // One event; shared between the controller and the clip nodes, so the start-up conversion reaches both.
    class AddedAnimationEvent : public Engine::SharedRecord {
    public:
        enum class AddedEventType { SoundEffect = 0, FunctionCall = 1 };

        AddedEventType eventType = AddedEventType::SoundEffect;
        float eventTime = 0;  // authored as seconds.frames, seconds once the controller has started
        std::string stringParameter;
        std::string functionName;
        Engine::Ref<Engine::SceneObject> targetObject;

        // Sends functionName(stringParameter) to the target, no receiver required; nothing without either.
        void FireEvent() const;

        static const Engine::TypeInfo& Type();
    };

    struct AnimationEventGroup {
        std::string clipName;
        std::vector<std::shared_ptr<AddedAnimationEvent>> events;

        static const Engine::TypeInfo& Type();
    };

    using EventList = std::vector<std::shared_ptr<AddedAnimationEvent>>;

    // Where sound events go instead of the sound controller, when set (tests record them here).
    static inline std::function<int(const std::string& eventName, int id)> fireSoundEvent;

    Engine::Ref<Engine::Animation> subject;
    std::vector<AnimationEventGroup> _eventGroups;

    // The events of the first group of exactly that clip name; null when none has it.
    const EventList* GetEventsForClip(const std::string& clipName) const;
    // Fires the named sound event as a new sound.
    void PlaySound(std::string soundEvent);

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override { _animation = subject; }
    void Start() override;

private:
    Engine::Ref<Engine::Animation> _animation;
};
