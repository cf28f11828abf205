// AnalyticsBackend: the base of the analytics services that Analytics hands every call to; each call does nothing
// here. A real service overrides what it records.
#pragma once

#include <cstdint>
#include <string>

class AnalyticsBackend {
public:
    virtual ~AnalyticsBackend() = default;

    virtual void StartView() {}
    virtual void EndView() {}
    virtual void StartGame() {}
    virtual void Event(const std::string& eventName, const std::string& group, bool unique) {
        (void)eventName, (void)group, (void)unique;
    }
    virtual void CounterMetric(const std::string& eventName, const std::string& level, bool unique) {
        (void)eventName, (void)level, (void)unique;
    }
    virtual void AverageMetric(const std::string& eventName, const std::string& level, double value, bool unique) {
        (void)eventName, (void)level, (void)value, (void)unique;
    }
    virtual void RangedMetric(const std::string& eventName, const std::string& level, std::int32_t value,
                              bool unique) {
        (void)eventName, (void)level, (void)value, (void)unique;
    }
    virtual void Flush() {}
};
