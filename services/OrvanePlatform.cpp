// The kit platforms' common parts and the iOS variant.
#include "services/OrvanePlatform.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"
#include "services/OrvanePlatformIOS.h"

// Gives the platforms a shared error line and implements part of the iOS side, where the logging
// calls write to the engine's log. An advert is a single pending completion: ShowAd stores it, and
// the AdComplete message takes it out and runs it. The SetVolume message parses a level from text
// and hands it to whatever handler OnSetVolume holds.
const Engine::TypeInfo& Orvane::Platform::Type() {
    static const auto info = Engine::TypeInfo::Define<Orvane::Platform, Engine::Behaviour>("Orvane.Platform");
    return info;
}

void Orvane::Platform::WriteErrorLine(const std::string& message, const std::exception* exception) {
    std::string line = message;
    // The brackets follow the message directly: "load failed" with an exception saying "timeout"
    // gives "load failed(timeout)".
    if (exception) line += std::string("(") + exception->what() + ")";
    Engine::Debug::LogError(line);
}

const Engine::TypeInfo& Orvane::PlatformIOS::Type() {
    static const auto info = Engine::TypeInfo::Define<Orvane::PlatformIOS, Orvane::Platform>("Orvane.PlatformIOS")
                                 .Message("AdComplete", &Orvane::PlatformIOS::AdComplete)
                                 .Message("SetVolume", &Orvane::PlatformIOS::SetVolume);
    return info;
}

void Orvane::PlatformIOS::LogEvent(const std::string& type, int, int, int, const std::string&, const std::string&,
                                   const std::string&) {
    Engine::Debug::Log(type);
}

void Orvane::PlatformIOS::LogDebug(const std::string& message) { Engine::Debug::Log(message); }
void Orvane::PlatformIOS::LogInfo(const std::string& message) { Engine::Debug::Log(message); }

void Orvane::PlatformIOS::LogError(const std::string& message, const std::exception* exception) {
    WriteErrorLine(message, exception);
}

void Orvane::PlatformIOS::Event(const std::string& tag, const std::vector<std::string>& values) {
    std::string line = tag + "(";
    for (std::size_t i = 0; i < values.size(); ++i) line += (i ? "," : "") + values[i];
    Engine::Debug::Log(line + ")");
}

void Orvane::PlatformIOS::ShowAd(const std::string& tag, Completion callback) {
    // One completion is held at a time; the one replaced is dropped without being run.
    if (adCallback) Engine::Debug::LogWarning("Orvane: an advert is pending on iOS; " + tag + " takes its place");
    adCallback = std::move(callback);
}

void Orvane::PlatformIOS::AdComplete() {
    Engine::Debug::Log(std::string("Orvane: AdComplete received from iOS") + (adCallback ? "" : " with no advert pending"));
    if (!adCallback) return;
    // Cleared before it runs, so a completion that asks for the next advert keeps it.
    Completion completion = std::move(adCallback);
    // The explicit null makes the pending test false whatever state the move leaves behind.
    adCallback = nullptr;
    completion();
}

void Orvane::PlatformIOS::SetVolume(const std::string& volume) {
    if (volume.empty()) {
        Engine::Debug::LogError("Provided volume is null (?\?)");
        return;
    }
    char* end = nullptr;
    const float value = std::strtof(volume.c_str(), &end);
    // The whole text must be a finite number: 0.5 passes, while 0.5x stops early, abc converts
    // nothing and 1e99 overflows to infinity, and these are ignored without a log line.
    if (end != volume.c_str() + volume.size() || !std::isfinite(value)) return;
    if (!OnSetVolume) {
        Engine::Debug::LogError("No volume handler (?\?)");
        return;
    }
    OnSetVolume(value);
}
