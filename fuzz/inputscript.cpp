// Fuzzes the runner's input script reader: any text reads as a script or is refused with "line N: reason", and a
// script that reads runs its first frames, its waits met every other frame, through the engine's input queue.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/InputScript.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

constexpr int FramesRun = 12;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Debug::SetSink([](const Engine::LogEntry&) {});
    Engine::EngineLoop::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto script = InputScript::Parse(text, error);
    if (!script) {
        Check(error.rfind("line ", 0) == 0);
        return 0;
    }
    Check(script->eventCount() <= InputScript::MaxEvents);
    Check(script->lastFrame() <= InputScript::MaxFrame);
    int calls = 0;
    for (int frame = 1; frame <= FramesRun; ++frame) {
        script->QueueStep([&](const InputScript::Wait&) { return ++calls % 2 == 0; });
        Check(script->clock() <= frame);
        Engine::EngineLoop::RunFrame();
    }
    return 0;
}
