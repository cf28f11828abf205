// The memory goal the long-running benchmarks guard: what a run holds after its first simulated minute may grow by
// at most GrowthLimitKiB to its end, both in the allocator's own count (the same for the same run) and in the
// resident size the device sees.
#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineLoop.h"
#include "engine/core/Time.h"

namespace Bench {

constexpr long GrowthLimitKiB = 256;

// Kibibytes of resident memory the process made itself (RssAnon: heap, stacks, mappings), without the pages of the
// program's own code and files, which grow as later levels run code the first minute did not.
inline long ResidentKiB() {
    long kib = 0;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "RssAnon: %ld kB", &kib) == 1) break;
        std::fclose(status);
    }
    return kib;
}

// Kibibytes the allocator hands out now.
inline long HeapInUseKiB() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

struct MemorySample {
    long residentKiB = 0;
    long heapKiB = 0;
    // Free memory the allocator keeps is handed back first, so the resident size is what the run holds, not the
    // high-water mark of a larger level before.
    static MemorySample Now() {
        malloc_trim(0);
        return {ResidentKiB(), HeapInUseKiB()};
    }
};

// With BENCH_LEAK_KIB_PER_MINUTE=N in the environment, the running engine leaks N KiB (written, so resident) each
// simulated minute: how the check itself is shown to catch a leak. Installed on the engine running now.
inline void LeakWhenAsked() {
    const char* asked = std::getenv("BENCH_LEAK_KIB_PER_MINUTE");
    const long kib = asked ? std::atol(asked) : 0;
    if (kib <= 0) return;
    auto minutes = std::make_shared<int>(0);
    Engine::EngineLoop::AddPhaseHook(Engine::FramePhase::Update, [kib, minutes] {
        static std::vector<std::unique_ptr<char[]>> leaked;
        while (Engine::Time::time() >= 60.0f * static_cast<float>(*minutes + 1)) {
            ++*minutes;
            leaked.emplace_back(new char[static_cast<std::size_t>(kib) * 1024]);
            std::memset(leaked.back().get(), 1, static_cast<std::size_t>(kib) * 1024);
        }
    });
}

// Records both growths as counters and fails the benchmark when the heap's, or with `resident` also the resident
// size's, is past the limit. A run that loads levels of different sizes leaves the allocator's pages fragmented,
// so its resident size may grow while what it holds shrinks: there only the heap is judged.
enum class Judge { HeapAndResident, Heap };
inline void CheckGrowth(benchmark::State& state, const MemorySample& minute1, const MemorySample& end,
                        Judge judge = Judge::HeapAndResident) {
    const long resident = end.residentKiB - minute1.residentKiB, heap = end.heapKiB - minute1.heapKiB;
    state.counters["rss_minute1_KiB"] = static_cast<double>(minute1.residentKiB);
    state.counters["rss_growth_KiB"] = static_cast<double>(resident);
    state.counters["heap_growth_KiB"] = static_cast<double>(heap);
    if (heap > GrowthLimitKiB || (judge == Judge::HeapAndResident && resident > GrowthLimitKiB)) {
        const std::string why = "memory grew by more than " + std::to_string(GrowthLimitKiB) +
                                " KiB after the first minute: resident " + std::to_string(resident) + " KiB, heap " +
                                std::to_string(heap) + " KiB";
        state.SkipWithError(why.c_str());
    }
}

}  // namespace Bench
