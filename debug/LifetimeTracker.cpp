// The life-event logger.
#include "debug/LifetimeTracker.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"

// Logs five life events of the component at Debug level. The event overrides differ only in the
// prefix they pass to Write, which appends the object's name and hands this component along with
// the entry. Write adds no separator, so each prefix ends in a space: an object named "Door" gives
// "LTT Awake Door".
void LifetimeTracker::Write(const char* text) const {
    Engine::Debug::Write(Engine::LogLevel::Debug, std::string(text) + sceneObject()->name(), this);
}

void LifetimeTracker::Awake() { Write("LTT Awake "); }
void LifetimeTracker::Start() { Write("LTT Start "); }
void LifetimeTracker::OnEnable() { Write("LTT OnEnable "); }
void LifetimeTracker::OnDisable() { Write("LTT OnDisable "); }
void LifetimeTracker::OnDestroy() { Write("LTT OnDestroy "); }

const Engine::TypeInfo& LifetimeTracker::Type() {
    static const auto info = Engine::TypeInfo::Define<LifetimeTracker, Engine::Behaviour>("LifetimeTracker");
    return info;
}
