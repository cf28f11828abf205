// Fuzzes the debug launcher's reader of the level server's scene list: whatever the answer, every name kept is a
// bounded scene name, escaped into a request it stays the same, and there are never more than the cap.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "debug/DebugMenu.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Debug::SetSink([](const Engine::LogEntry&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    const auto names = DebugMenu::ParseSceneList(answer);
    if (names.size() > DebugMenu::MaxNetworkScenes) __builtin_trap();
    for (const auto& name : names) {
        if (!DebugMenu::IsSceneName(name)) __builtin_trap();
        if (DebugMenu::EscapeQueryValue(name) != name) __builtin_trap();
    }
    return 0;
}
