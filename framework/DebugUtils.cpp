// The logging gate's checks, number texts and the local clock reading.
#include "framework/DebugUtils.h"

#include <charconv>
#include <chrono>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"

namespace {

// Spells the special values and the exponent as the platform's number texts do.
template <class F>
void AppendNumber(std::string& out, F value) {
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-Infinity" : "Infinity";
        return;
    }
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc{}) return;
    for (char* c = buffer; c != end; ++c)
        if (*c == 'e') *c = 'E';
    out.append(buffer, end);
}

}  // namespace

bool DebugUtils::isLoggingOn() {
    return enableLogging && Engine::Application::isDevelopmentBuild();
}

void DebugUtils::AppendShortest(std::string& out, float value) {
    AppendNumber(out, value);
}

void DebugUtils::AppendShortest(std::string& out, double value) {
    AppendNumber(out, value);
}

void DebugUtils::AppendFixed(std::string& out, float value, int decimals) {
    if (!std::isfinite(value)) {
        AppendNumber(out, value);
        return;
    }
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error == std::errc{}) out.append(buffer, end);
}

void DebugUtils::AppendObject(std::string& out, const Engine::Object& object) {
    // A component goes by its scene object's name.
    const auto* component = dynamic_cast<const Engine::Component*>(&object);
    out += component && component->sceneObject() ? component->sceneObject()->name() : object.name();
    const Engine::TypeInfo* info = Engine::TypeInfo::Of(object);
    out += " (";
    out += info ? info->name() : "Object";
    out += ')';
}

double DebugUtils::millisecondsPassedToday() {
    if (!isLoggingOn()) return 0;
    // The engine's clock, so a run whose clock is set logs the same times again.
    const auto local = Engine::Time::utcNow() + Engine::Time::utcOffset();
    return std::chrono::duration<double, std::milli>(local - std::chrono::floor<std::chrono::days>(local)).count();
}
