// The render log's entries and counts.
#include "engine/rendering/RenderLog.h"

#include <cstdio>

namespace Engine {

namespace {

// Keeps one process-wide log of rendering work in two separate parts, an ordered list of entries
// and a tally per kind. Add stores an entry only while recording is on, whereas Count tallies
// regardless, so a caller that wants both makes both calls.
struct LogState {
    std::vector<RenderLogEntry> entries;
    // One slot per RenderLogKind, indexed by the enum's value: Render is 0 and Hint, the last, is
    // 7. A ninth kind would need a longer array.
    std::array<std::uint64_t, 8> counts{};
};

LogState& L() {
    static LogState state;
    return state;
}

}  // namespace

bool RenderLog::enabled() { return _recording; }
void RenderLog::enabled(bool value) { _recording = value; }

void RenderLog::Add(RenderLogEntry entry) {
    if (_recording) L().entries.push_back(std::move(entry));
}

void RenderLog::Count(RenderLogKind kind) { ++L().counts[static_cast<std::size_t>(kind)]; }

const std::vector<RenderLogEntry>& RenderLog::entries() { return L().entries; }

void RenderLog::Clear() {
    L().entries.clear();
    L().counts.fill(0);
}

std::uint64_t RenderLog::count(RenderLogKind kind) { return L().counts[static_cast<std::size_t>(kind)]; }

// Hint is tallied like the other kinds but has no place in this line.
std::string RenderLog::Summary() {
    char line[256];
    const auto n = [](RenderLogKind kind) { return static_cast<unsigned long long>(count(kind)); };
    std::snprintf(line, sizeof line,
                  "Render log: %llu renders, %llu blits, %llu keyword writes, %llu property writes, %llu texture "
                  "allocations, %llu releases, %llu read-backs",
                  n(RenderLogKind::Render), n(RenderLogKind::Blit), n(RenderLogKind::Keyword),
                  n(RenderLogKind::Property), n(RenderLogKind::Allocation), n(RenderLogKind::Release),
                  n(RenderLogKind::ReadPixels));
    return line;
}

}  // namespace Engine
