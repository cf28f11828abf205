// Analytics: the self-creating front that hands every analytics call to the registered backends, in order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/AutoSingletonBehaviour.h"
#include "services/AnalyticsBackend.h"

namespace Engine {
class TypeInfo;
}

class Analytics : public AutoSingletonBehaviour<Analytics> {
public:
    // Appends the backend, then starts its view.
    static void RegisterBackend(std::shared_ptr<AnalyticsBackend> backend);
    // Ends every backend's view and forgets them all; nothing when the front does not exist.
    static void ClearBackends();

    static void StartGame();
    static void Event(const std::string& eventName, const std::string& group, bool unique);

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;

private:
    // A snapshot of the backends, so a backend that registers another while it runs does not disturb the walk.
    static std::vector<std::shared_ptr<AnalyticsBackend>> Backends();

    std::vector<std::shared_ptr<AnalyticsBackend>> _backends;
};
