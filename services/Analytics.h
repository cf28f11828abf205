// Analytics: the self-creating front that hands every analytics call to the registered backends, in order.
#pragma once

#include <cstdint>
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

    // Each makes the front when there is none and passes the call on to every backend in registration order.
    static void StartView();
    static void EndView();
    static void StartGame();
    static void Flush();
    static void Event(const std::string& eventName, const std::string& group, bool unique);
    static void CounterMetric(const std::string& eventName, const std::string& level, bool unique);
    static void AverageMetric(const std::string& eventName, const std::string& level, double value, bool unique);
    static void RangedMetric(const std::string& eventName, const std::string& level, std::int32_t value, bool unique);

    // Going to the background flushes and ends the view; coming back starts it again.
    void OnApplicationPause(bool paused);

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;

private:
    // A snapshot of the backends, so a backend that registers another while it runs does not disturb the walk.
    static std::vector<std::shared_ptr<AnalyticsBackend>> Backends();

    std::vector<std::shared_ptr<AnalyticsBackend>> _backends;
};
