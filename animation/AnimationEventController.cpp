// Animation events: the start-up conversion of their times, their delivery and sound events.
#include "animation/AnimationEventController.h"

#include <cmath>

#include "audio/SoundController.h"
#include "engine/core/TypeInfo.h"
#include "framework/DebugUtils.h"

using AddedAnimationEvent = AnimationEventController::AddedAnimationEvent;

const Engine::TypeInfo& AddedAnimationEvent::Type() {
    using EventType = AddedAnimationEvent::AddedEventType;
    static const auto info =
        Engine::TypeInfo::Define<AddedAnimationEvent>("AnimationEventController.AddedAnimationEvent")
            .Enum(Engine::EnumInfo::Define<EventType>("AnimationEventController.AddedAnimationEvent.AddedEventType")
                      .Value("SoundEffect", EventType::SoundEffect)
                      .Value("FunctionCall", EventType::FunctionCall))
            .Field("eventType", &AddedAnimationEvent::eventType)
            .Field("eventTime", &AddedAnimationEvent::eventTime)
            .Field("stringParameter", &AddedAnimationEvent::stringParameter)
            .Field("functionName", &AddedAnimationEvent::functionName)
            .Field("targetObject", &AddedAnimationEvent::targetObject);
    return info;
}

const Engine::TypeInfo& AnimationEventController::AnimationEventGroup::Type() {
    static const auto info =
        Engine::TypeInfo::Define<AnimationEventGroup>("AnimationEventController.AnimationEventGroup")
            .Field("clipName", &AnimationEventGroup::clipName)
            .Field("events", &AnimationEventGroup::events);
    return info;
}

// PlaySound is registered as a message because sound events arrive by name: Start writes
// "PlaySound" into them and FireEvent sends that name to the target.
const Engine::TypeInfo& AnimationEventController::Type() {
    static const auto info =
        Engine::TypeInfo::Define<AnimationEventController, Engine::Behaviour>("AnimationEventController")
            .Field("subject", &AnimationEventController::subject)
            .Field("_eventGroups", &AnimationEventController::_eventGroups)
            .Message("PlaySound", &AnimationEventController::PlaySound);
    return info;
}

void AddedAnimationEvent::FireEvent() const {
    Engine::SceneObject* target = targetObject.get();
    // Both values may be filled in by Start, so an event authored without them does nothing until
    // then.
    if (!target || functionName.empty()) return;
    target->SendMessage(functionName, stringParameter, Engine::SendMessageOptions::DontRequireReceiver);
}

const AnimationEventController::EventList* AnimationEventController::GetEventsForClip(
    const std::string& clipName) const {
    // With duplicate clip names the first group wins. The result points into _eventGroups, so it
    // must not be kept across a change to that list.
    for (const AnimationEventGroup& group : _eventGroups)
        if (group.clipName == clipName) return &group.events;
    return nullptr;
}

void AnimationEventController::PlaySound(std::string soundEvent) {
    // The hook takes precedence over the sound controller; with neither present the sound is
    // dropped silently.
    if (fireSoundEvent)
        fireSoundEvent(soundEvent, -1);
    else if (SoundController::hasInstance())
        SoundController::FireEvent(soundEvent, -1);
}

void AnimationEventController::Start() {
    Engine::Animation* player = _animation.get();
    for (AnimationEventGroup& group : _eventGroups) {
        Engine::AnimationClip* clip = player ? player->GetClip(group.clipName) : nullptr;
        // Without a player every group ends here, and its events keep their authored times, names
        // and targets.
        if (!clip) {
            DebugUtils::LogWarning("Unable to find animation clip named: ", group.clipName);
            continue;
        }
        for (const auto& event : group.events) {
            if (!event) continue;
            // seconds.frames: the two decimals count frames of the clip's frame rate.
            const float whole = std::floor(event->eventTime);
            // At 30 frames per second 2.15 means 2 seconds and 15 frames: 2 + 0.15 * 100 / 30 =
            // 2.5 seconds. The result overwrites the authored value in the shared record, so each
            // event must be converted only once; a second pass would read 2.5 as 2 seconds and 50
            // frames. A frame rate of 0 leaves the time as authored.
            if (clip->frameRate > 0) event->eventTime = whole + (event->eventTime - whole) * 100 / clip->frameRate;
            // Replaces any authored function name, so a sound event always goes out as the
            // PlaySound message.
            if (event->eventType == AddedAnimationEvent::AddedEventType::SoundEffect) event->functionName = "PlaySound";
            // The default target is this controller's own object, where PlaySound can receive the
            // message; an authored target is kept.
            if (!event->targetObject) event->targetObject = sceneObject();
        }
    }
}
