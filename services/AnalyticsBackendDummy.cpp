// The logging analytics backend.
#include "services/AnalyticsBackendDummy.h"

#include "framework/DebugUtils.h"
#include "services/Analytics.h"

// Turns each analytics call into a log line and keeps no state, so repeated or unpaired calls are
// logged just as they arrive. Init is the usual way in: it builds the backend and hands it to the
// Analytics front, which then drives the overrides below.
AnalyticsBackendDummy::AnalyticsBackendDummy(const std::string&) { DebugUtils::Log("Created Dummy Analytics Backend"); }

std::shared_ptr<AnalyticsBackendDummy> AnalyticsBackendDummy::Init(const std::string& key) {
    auto backend = std::make_shared<AnalyticsBackendDummy>(key);
    // With a front in place, registering calls StartView at once, so the log shows the creation
    // line and then the StartView line before Init returns. The backend is returned to the caller
    // even if there was no front to take it.
    Analytics::RegisterBackend(backend);
    return backend;
}

void AnalyticsBackendDummy::StartView() { DebugUtils::Log("AnalyticsBackendDummy: StartView()"); }
void AnalyticsBackendDummy::EndView() { DebugUtils::Log("AnalyticsBackendDummy: EndView()"); }
void AnalyticsBackendDummy::StartGame() { DebugUtils::Log("AnalyticsBackendDummy: StartGame()"); }
void AnalyticsBackendDummy::Flush() { DebugUtils::Log("AnalyticsBackendDummy: Flush()"); }

void AnalyticsBackendDummy::Event(const std::string& eventName, const std::string& group, bool unique) {
    DebugUtils::Log("AnalyticsBackendDummy: Event() eventName: ", eventName, " group: ", group, " unique: ", unique);
}

void AnalyticsBackendDummy::CounterMetric(const std::string& eventName, const std::string& level, bool unique) {
    DebugUtils::Log("AnalyticsBackendDummy: CounterMetric() eventName: ", eventName, " level: ", level,
                    " unique: ", unique);
}

// The level is left out of the line. The value is narrowed to a 32-bit float before it is logged,
// so 16777217 would show as 16777216.
void AnalyticsBackendDummy::AverageMetric(const std::string& eventName, const std::string&, double value,
                                          bool unique) {
    DebugUtils::Log("AnalyticsBackendDummy: AverageMetric() eventName: ", eventName,
                    " value: ", static_cast<float>(value), " unique: ", unique);
}

// The level is left out here too, but the integer value is logged without any narrowing.
void AnalyticsBackendDummy::RangedMetric(const std::string& eventName, const std::string&, std::int32_t value,
                                         bool unique) {
    DebugUtils::Log("AnalyticsBackendDummy: RangedMetric() eventName: ", eventName, " value: ", value,
                    " unique: ", unique);
}
