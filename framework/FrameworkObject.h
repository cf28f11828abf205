// FrameworkObject: the run-long scene singleton that fixes the target frame rate and runs the queued memory purge.
#pragma once

#include <string>

#include "framework/SingletonBehaviour.h"

namespace Engine {
class TypeInfo;
}

class FrameworkObject : public SingletonBehaviour<FrameworkObject> {
public:
    static constexpr int maxQueueCounter = 5;
    static constexpr int TargetFrameRate = 60;

    // Set by a request, cleared by the purge.
    static inline bool purgeQueued = false;
    int queueCounter = 0;  // requests since the last purge

    // Asks for a purge; the purge runs on the fifth request while a framework object exists.
    static void QueueMemoryPurge();
    // Purges now when a purge has been asked for since the last one.
    static void PurgeIfQueued();
    static void PurgeUnusedAssets();

    // The forms reached as messages by method name; the text is ignored.
    void QueueMemoryPurge(std::string message);
    void PurgeUnusedAssets(std::string message);

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
};
