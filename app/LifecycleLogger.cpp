// The runner's lifecycle logger.
#include "app/LifecycleLogger.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"

namespace {

// Reads the name through the scene object, so the logger must be attached to one when a lifecycle
// call comes.
void Say(const LifecycleLogger& logger, const std::string& what) {
    Engine::Debug::Log(logger.sceneObject()->name() + " " + what);
}

}  // namespace

// The description is built once, on the first call, and shared after that. Only logEveryFrames is
// registered as a field; updates stays a plain counter.
const Engine::TypeInfo& LifecycleLogger::Type() {
    static const auto info = Engine::TypeInfo::Define<LifecycleLogger, Engine::Behaviour>("LifecycleLogger")
                                 .Field("logEveryFrames", &LifecycleLogger::logEveryFrames);
    return info;
}

void LifecycleLogger::Awake() { Say(*this, "Awake"); }
void LifecycleLogger::OnEnable() { Say(*this, "OnEnable"); }
void LifecycleLogger::Start() { Say(*this, "Start"); }

void LifecycleLogger::Update() {
    // Counted before the test, so the first update is number 1. With logEveryFrames at 60 the
    // lines come at updates 1, 60 and 120; at zero or below only the first is logged, and the
    // check also keeps the remainder from dividing by zero.
    ++updates;
    if (updates == 1 || (logEveryFrames > 0 && updates % logEveryFrames == 0))
        Say(*this, "Update #" + std::to_string(updates) + " at " + std::to_string(Engine::Time::time()) + " s");
}

void LifecycleLogger::OnDisable() { Say(*this, "OnDisable"); }
void LifecycleLogger::OnDestroy() { Say(*this, "OnDestroy after " + std::to_string(updates) + " updates"); }
