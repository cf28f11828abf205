// AnalyticsBackendDummy: a backend that writes one development log line per call, for checking what the game
// sends without a real analytics service.
#pragma once

#include <memory>
#include <string>

#include "services/AnalyticsBackend.h"

class AnalyticsBackendDummy : public AnalyticsBackend {
public:
    // The key a real service would need; the dummy ignores it.
    explicit AnalyticsBackendDummy(const std::string& key);

    // Makes a dummy backend and registers it.
    static std::shared_ptr<AnalyticsBackendDummy> Init(const std::string& key);

    void StartView() override;
    void EndView() override;
    void StartGame() override;
    void Event(const std::string& eventName, const std::string& group, bool unique) override;
    void CounterMetric(const std::string& eventName, const std::string& level, bool unique) override;
    void AverageMetric(const std::string& eventName, const std::string& level, double value, bool unique) override;
    void RangedMetric(const std::string& eventName, const std::string& level, std::int32_t value,
                      bool unique) override;
    void Flush() override;
};
