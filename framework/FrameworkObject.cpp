// The framework object: persistence, the frame rate and the memory purge.
#include "framework/FrameworkObject.h"

#include "engine/core/Application.h"
#include "engine/core/Resources.h"
#include "engine/core/TypeInfo.h"
#include "framework/DebugUtils.h"

void FrameworkObject::Awake() {
    if (hasInstance()) {
        // At once, not at the end of the frame: a second copy must never run alongside the first.
        Engine::Object::DestroyImmediate(sceneObject());
        return;
    }
    SingletonBehaviour::Awake();
    Engine::Object::DontDestroyOnLoad(sceneObject());
    Engine::Application::targetFrameRate(TargetFrameRate);
}

void FrameworkObject::QueueMemoryPurge() {
    DebugUtils::LogWarning("Memory Purge Queued");
    purgeQueued = true;
    FrameworkObject* framework = instance();
    if (!framework) return;
    framework->queueCounter += 1;
    if (framework->queueCounter >= maxQueueCounter) PurgeUnusedAssets();
}

void FrameworkObject::PurgeIfQueued() {
    if (purgeQueued) PurgeUnusedAssets();
}

void FrameworkObject::PurgeUnusedAssets() {
    DebugUtils::Log("Unloading unused assets...");
    // Frees every asset that nothing refers to. No garbage-collected memory exists, so there is nothing more to
    // collect.
    Engine::Resources::UnloadUnusedAssets();
    purgeQueued = false;
    if (FrameworkObject* framework = instance()) framework->queueCounter = 0;
}

void FrameworkObject::QueueMemoryPurge(std::string) {
    QueueMemoryPurge();
}

void FrameworkObject::PurgeUnusedAssets(std::string) {
    PurgeUnusedAssets();
}

const Engine::TypeInfo& FrameworkObject::Type() {
    using Self = FrameworkObject;
    static const auto info =
        Engine::TypeInfo::Define<Self, Engine::Behaviour>("FrameworkObject")
            .Message("QueueMemoryPurge", static_cast<void (Self::*)(std::string)>(&Self::QueueMemoryPurge))
            .Message("PurgeUnusedAssets", static_cast<void (Self::*)(std::string)>(&Self::PurgeUnusedAssets));
    return info;
}
