// RenderLog: what the frame asked of the device, in order: renders, blits, keyword and property writes, texture
// allocations and read-backs. Counts are always kept; entries only while the log is on, so tests can read the
// order of a chain's steps and the runner can print a frame's counts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class RenderLogKind : std::uint8_t { Render, Blit, Keyword, Property, Allocation, Release, ReadPixels, Hint };

struct RenderLogEntry {
    RenderLogKind kind = RenderLogKind::Render;
    std::string name;   // the camera, material, keyword, property or texture concerned
    std::string owner;  // for a property or keyword: the material's name, or "global"; for a hint: "restore"/"discard"
    int sourceId = 0;   // texture instance ids; 0 means the screen or none
    int targetId = 0;
    int width = 0;  // the target's (or the allocated texture's) size in pixels
    int height = 0;
    int depth = 0;      // an allocation's depth bits
    int pass = -1;      // a blit's material pass; -1 for all passes
    int count = 0;      // a render: the renderers it drew
    bool on = false;    // a keyword: switched on
    float value = 0;    // a float property's value
    std::string tag;    // a render's replacement tag; a property's kind ("float", "color", "texture", "vector")
};

class RenderLog {
public:
    static bool enabled();
    static void enabled(bool value);

    static void Add(RenderLogEntry entry);
    // Counts the kind even when entries are off.
    static void Count(RenderLogKind kind);
    static bool recording() { return _recording; }

    static const std::vector<RenderLogEntry>& entries();
    static void Clear();  // entries and counts
    static std::uint64_t count(RenderLogKind kind);

    // The counts since the last Clear as one line: "Render log: 9 renders, 18 blits, ...".
    static std::string Summary();

private:
    static inline bool _recording = false;
};

}  // namespace Engine
