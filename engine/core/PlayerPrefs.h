// PlayerPrefs: the platform's key-value store of ints, floats and texts, kept in a file of the data folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

// The store lives in memory. The engine reads it from the data folder when it starts and writes it back at a clean
// shutdown (when something changed); Save writes it at once. A write replaces the file atomically (a temp file
// beside it named after the writing process, flushed to disk, then renamed over it), so a crash leaves the last
// whole store. With no data folder nothing is read or written. A store file that cannot be read is copied aside
// first, under a name holding the time ("prefs.json.damaged-20240102T030405Z"), so nothing the player had is lost
// when the next Save replaces it.
//
// Two games may share one data folder. Each read and write holds a lock on "prefs.json.lock" beside the store, and a
// write merges: it reads the file as it is now and applies only what this game set or deleted since its last write,
// so another game's writes in between are kept (the same key set by both: the later write's value). A temp file is
// removed only by a start that finds its process gone.
class PlayerPrefs {
public:
    static constexpr std::string_view FileName = "prefs.json";
    static constexpr std::string_view TempSuffix = ".tmp-";    // and the writer's process id: a write in progress
    static constexpr std::string_view LockSuffix = ".lock";    // the file whose lock the readers and writers hold
    static constexpr int LockWaitMilliseconds = 10000;         // a lock held longer than this fails the write
    static constexpr std::uintmax_t MaxFileBytes = 16u << 20;  // a bigger store file is refused as damaged
    static constexpr std::string_view DamagedSuffix = ".damaged-";  // and the time: the copy of a damaged store
    static constexpr int MaxFileDepth = 8;  // JSON nesting a store file may have; a deeper one is damaged

    // A key stored with another type reads as the default.
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");

    // A key that is not valid UTF-8 is refused (one logged line) and nothing is stored.
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    // Text is UTF-8; a byte sequence that is not valid UTF-8 is written to the file as U+FFFD.
    static void SetString(std::string_view key, std::string_view value);

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Writes the store now, and counts the write. False when it did not reach the disk (the reason is logged; the
    // file keeps the last saved store) or there is no data folder to write to.
    static bool Save();
    // Writes since the engine started, the one at shutdown included.
    static int saveCount();
    // The cause of the first write since the store was opened that did not reach the disk ("rename /d/prefs.json.tmp-7:
    // No space left on device"), empty when every one did. Kept after Close, so a run can report the write at its
    // shutdown.
    static const std::string& writeFailure();

    // The engine's calls: at start, forget what was held and read the store of the data folder; at a clean
    // shutdown, write it if it changed, then forget it.
    static void Open(const std::filesystem::path& dataFolder);
    static void Close();
};

}  // namespace Engine
