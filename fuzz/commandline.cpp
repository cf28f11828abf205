// Fuzzes the runner's command line: the bytes are the arguments, split at each zero byte. Any arguments parse into
// options within their ranges, or are refused with a reason.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/RunnerOptions.h"
#include "engine/core/Log.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

constexpr std::size_t MaxArguments = 64;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Debug::SetSink([](const Engine::LogEntry&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] != 0) {
            arguments.back() += static_cast<char>(data[i]);
        } else if (arguments.size() < MaxArguments) {
            arguments.emplace_back();
        }
    }
    if (size == 0) arguments.clear();
    std::string error;
    const auto options = RunnerOptions::Parse(arguments, error);
    if (!options) {
        Check(!error.empty());
        return 0;
    }
    Check(options->frames >= 0);
    Check(options->players >= 2 && options->players <= 4);
    Check(options->leaveAfter >= 0);
    Check(options->relayPort >= 1 && options->relayPort <= 65535);
    Check(options->fragLimit >= 0);
    Check(options->localPlayers >= 1 && options->localPlayers <= 4);
    // The same arguments read the same way again.
    std::string again;
    const auto second = RunnerOptions::Parse(arguments, again);
    Check(second && second->job == options->job && second->frames == options->frames &&
          second->roomName == options->roomName && second->relayPort == options->relayPort);
    return 0;
}
