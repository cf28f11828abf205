// Fuzzes the achievement store's reader: raw bodies given straight to it, and whole stored records behind valid
// base64. What it accepts keeps its bounds and encodes again to the same store.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/core/Base64.h"
#include "engine/core/Log.h"
#include "framework/SaveSystem.h"
#include "registration/RegisterGameTypes.h"
#include "services/AchievementManager.h"

namespace {

using Framework::SaveSystem;
using Store = AchievementManager::AchievementStore;

void CheckBounds(const Store& store) {
    if (store.achievements.size() > Store::MaxAchievements) __builtin_trap();
    for (const auto& entry : store.achievements)
        if (entry.id.size() > Store::MaxIdLength) __builtin_trap();
}

bool Same(const Store& a, const Store& b) {
    if (a.achievements.size() != b.achievements.size()) return false;
    for (std::size_t i = 0; i < a.achievements.size(); ++i) {
        const auto& x = a.achievements[i];
        const auto& y = b.achievements[i];
        if (x.id != y.id || x.progressValue != y.progressValue || x.targetAmount != y.targetAmount) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    RegisterGameTypes();
    Engine::Debug::SetSink([](const Engine::LogEntry&) {});
    return 0;
}

// The first byte picks the route: even, the rest is a body for the reader at that byte's version; odd, the rest is
// a stored record's bytes (header and payload).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        Store store;
        SaveSystem::BinaryReader reader(rest);
        if (store.ReadBinary(reader, data[0] / 2) && !reader.failed()) CheckBounds(store);
        return 0;
    }
    const auto store = SaveSystem::DecodeData<Store>(Engine::Base64::Encode(rest));
    if (!store) return 0;
    CheckBounds(*store);
    const auto again = SaveSystem::EncodeData(store);
    if (!again) __builtin_trap();
    const auto back = SaveSystem::DecodeData<Store>(*again);
    if (!back || !Same(*back, *store)) __builtin_trap();
    return 0;
}
