// The preference store: values in memory, read from and written to prefs.json of the data folder.
#include "engine/core/PlayerPrefs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <thread>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/core/FileReading.h"
#include "engine/core/JsonRecordReader.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/XmlRecordText.h"

namespace Engine {
namespace {

using Json = nlohmann::json;
using Value = std::variant<int, float, std::string>;

constexpr int FormatVersion = 1;

using Values = std::map<std::string, Value, std::less<>>;

struct State {
    std::filesystem::path folder;
    Values values;
    // What this game changed since it read or wrote the file: a key set (its value) or deleted (none), and whether
    // it deleted everything first. A write applies these to the file as it finds it.
    std::map<std::string, std::optional<Value>, std::less<>> changes;
    bool clearedAll = false;
    bool keepDamagedFile = false;  // the file did not parse: left as it is until the next Save
    int saveCount = 0;
    std::string writeFailure;
    bool dirty() const { return clearedAll || !changes.empty(); }
};

State& TheState() {
    static State state;
    return state;
}

std::filesystem::path StoreFile(const State& state) {
    return state.folder / PlayerPrefs::FileName;
}

std::string TempPrefix() {
    return std::string(PlayerPrefs::FileName) + std::string(PlayerPrefs::TempSuffix);
}

std::filesystem::path TempFile(const State& state) {
    return state.folder / (TempPrefix() + std::to_string(::getpid()));
}

// The lock every reader and writer of the store holds: an exclusive lock on the lock file, which the system lets go
// when its process ends, however it ends. The lock file itself stays: removing it would let two games lock two files.
class StoreLock {
public:
    StoreLock() = default;
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    ~StoreLock() {
        if (_fd >= 0) ::close(_fd);  // closing lets the lock go
    }

    // False with the problem when the lock file cannot be opened or another game holds the lock too long.
    bool Acquire(const std::filesystem::path& folder, std::string& problem) {
        const std::string name = std::string(PlayerPrefs::FileName) + std::string(PlayerPrefs::LockSuffix);
        const std::string file = (folder / name).string();
        _fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (_fd < 0) {
            problem = "lock " + file + ": " + std::strerror(errno);
            return false;
        }
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(PlayerPrefs::LockWaitMilliseconds);
        while (::flock(_fd, LOCK_EX | LOCK_NB) != 0) {
            const int code = errno;
            if (code == EINTR) continue;
            if (code != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
                problem = "lock " + file + ": " +
                          (code == EWOULDBLOCK ? "another game held it for " +
                                                     std::to_string(PlayerPrefs::LockWaitMilliseconds / 1000) + " s"
                                               : std::string(std::strerror(code)));
                ::close(_fd);
                _fd = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

private:
    int _fd = -1;
};

// Removes the temp files beside the store whose writers are gone: a write that never reached its rename, the store
// still whole. A temp file of a running process is its write in progress and is left alone.
void RemoveUnfinishedWrites(const State& state) {
    const std::string prefix = TempPrefix();
    std::error_code listing;
    for (const auto& entry : std::filesystem::directory_iterator(state.folder, listing)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix) || name.size() == prefix.size() || name.size() > prefix.size() + 9) continue;
        long pid = 0;
        bool digits = true;
        for (std::size_t i = prefix.size(); i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9') digits = false;
            else pid = pid * 10 + (name[i] - '0');
        }
        if (!digits || pid <= 0) continue;
        const bool gone = pid == ::getpid() || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
        if (!gone) continue;
        std::error_code error;
        if (std::filesystem::remove(entry.path(), error))
            Debug::LogWarning("PlayerPrefs: removed an unfinished write (" + name + "); the last saved store is read");
    }
}

// JSON has no NaN or infinity, so those floats are written as text.
Json FloatToJson(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return value;
}

bool FloatFromJson(const Json& value, float& out) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (text == "NaN")
            out = std::numeric_limits<float>::quiet_NaN();
        else if (text == "Infinity")
            out = std::numeric_limits<float>::infinity();
        else if (text == "-Infinity")
            out = -std::numeric_limits<float>::infinity();
        else
            return false;
        return true;
    }
    if (!value.is_number()) return false;
    const double d = value.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return false;
    out = static_cast<float>(d);
    return true;
}

// One stored entry, {"type": "int" | "float" | "string", "value": ...}; false when it is malformed.
bool EntryFromJson(const Json& entry, Value& out) {
    if (!entry.is_object()) return false;
    auto type = entry.find("type");
    auto value = entry.find("value");
    if (type == entry.end() || value == entry.end() || !type->is_string()) return false;
    const auto& kind = type->get_ref<const std::string&>();
    if (kind == "int") {
        if (value->is_number_unsigned()) {
            const auto u = value->get<std::uint64_t>();
            if (!std::in_range<int>(u)) return false;
            out = static_cast<int>(u);
            return true;
        }
        if (!value->is_number_integer()) return false;
        const auto s = value->get<std::int64_t>();
        if (!std::in_range<int>(s)) return false;
        out = static_cast<int>(s);
        return true;
    }
    if (kind == "float") {
        float f = 0;
        if (!FloatFromJson(*value, f)) return false;
        out = f;
        return true;
    }
    if (kind == "string") {
        if (!value->is_string()) return false;
        out = value->get<std::string>();
        return true;
    }
    return false;
}

Json EntryToJson(const Value& value) {
    if (const int* i = std::get_if<int>(&value)) return {{"type", "int"}, {"value", *i}};
    if (const float* f = std::get_if<float>(&value)) return {{"type", "float"}, {"value", FloatToJson(*f)}};
    return {{"type", "string"}, {"value", std::get<std::string>(value)}};
}


// Reads the store file into values. False when the file is damaged; a missing file is an empty store.
bool ReadStore(const State& state, Values& into, std::string& problem, bool warnDropped = true) {
    const auto file = StoreFile(state);
    std::error_code error;
    if (!std::filesystem::exists(file, error)) return true;
    std::string contents;
    if (!Detail::ReadWholeFile(file, PlayerPrefs::MaxFileBytes, contents, problem)) return false;
    Json json;
    if (!Detail::ParseJson(contents, PlayerPrefs::MaxFileDepth, json, problem)) return false;
    auto values = json.is_object() ? json.find("values") : json.end();
    if (!json.is_object() || values == json.end() || !values->is_object()) {
        problem = "it holds no \"values\" object";
        return false;
    }
    int dropped = 0;
    std::string firstDropped;
    for (const auto& [key, entry] : values->items()) {
        Value value;
        if (EntryFromJson(entry, value)) {
            into[key] = std::move(value);
        } else if (dropped++ == 0) {
            firstDropped = key;
        }
    }
    if (dropped > 0 && warnDropped)
        Debug::LogWarning("PlayerPrefs: " + std::string(PlayerPrefs::FileName) + " has " + std::to_string(dropped) +
                          " malformed entries, dropped (the first is \"" + firstDropped + "\")");
    return true;
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Whether the two files hold the same bytes (a file too big to read whole: the same size).
bool SameContents(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    const auto size = std::filesystem::file_size(a, error);
    if (error || std::filesystem::file_size(b, error) != size || error) return false;
    if (size > PlayerPrefs::MaxFileBytes) return true;
    std::string first, second, problem;
    return Detail::ReadWholeFile(a, size, first, problem) && Detail::ReadWholeFile(b, size, second, problem) &&
           first == second;
}

// Copies a store file that could not be read to "prefs.json.damaged-<UTC time>" beside it (with "-2", "-3"... when
// that name is taken), unless a copy of it is there already from an earlier start. The copy's name, or empty with
// the reason.
std::string CopyAside(const State& state, std::string& problem) {
    const std::string prefix = std::string(PlayerPrefs::FileName) + std::string(PlayerPrefs::DamagedSuffix);
    std::error_code listing;
    for (const auto& entry : std::filesystem::directory_iterator(state.folder, listing)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && SameContents(entry.path(), StoreFile(state))) return name;
    }
    const DateTime t = Time::ToDateTime(Time::utcNow(), std::chrono::minutes{0});
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02dT%02d%02d%02dZ", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    const std::string base = prefix + stamp;
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const std::string name = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        std::error_code error;
        if (std::filesystem::exists(state.folder / name, error)) continue;
        if (std::filesystem::copy_file(StoreFile(state), state.folder / name, error)) return name;
        problem = error.message();
        return {};
    }
    problem = "every name for the copy is taken";
    return {};
}

// The values this game's write leaves in the file: the file's values as they are now (none after a DeleteAll) with
// this game's changes applied.
Values Merged(const State& state, Values onDisk) {
    Values merged = state.clearedAll ? Values{} : std::move(onDisk);
    for (const auto& [key, change] : state.changes) {
        if (change) merged.insert_or_assign(key, *change);
        else merged.erase(key);
    }
    return merged;
}

bool Failed(State& state, const std::string& cause) {
    Debug::LogError("PlayerPrefs: the store could not be written (" + cause + "); the last saved store is kept");
    if (state.writeFailure.empty()) state.writeFailure = cause;
    return false;
}

// Writes the store under the lock: the file as it is now with this game's changes, to a temp file of this process,
// flushed to disk and renamed over the store, so the store file is always either the old one or the new one. A
// damaged file is replaced only when replaceDamaged and once it is copied aside.
bool WriteStore(State& state, bool replaceDamaged) {
    std::error_code ignored;
    std::filesystem::create_directories(state.folder, ignored);
    StoreLock lock;
    if (std::string problem; !lock.Acquire(state.folder, problem)) return Failed(state, problem);

    Values onDisk;
    if (std::string problem; !ReadStore(state, onDisk, problem, false)) {
        if (!replaceDamaged) {
            Debug::LogWarning("PlayerPrefs: " + std::string(PlayerPrefs::FileName) +
                              " was damaged and nothing called Save; it is left as it was and this run's changes "
                              "are not written");
            return false;
        }
        std::string copyProblem;
        if (CopyAside(state, copyProblem).empty()) {
            Debug::LogError("PlayerPrefs: the store is not written: the damaged " +
                            std::string(PlayerPrefs::FileName) + " it would replace could not be copied aside (" +
                            copyProblem + ")");
            if (state.writeFailure.empty())
                state.writeFailure = "the damaged " + StoreFile(state).string() + " could not be copied aside (" +
                                     copyProblem + ")";
            return false;
        }
        onDisk.clear();
    }
    Values merged = Merged(state, std::move(onDisk));

    Json values = Json::object();
    for (const auto& [key, value] : merged)
        values[key] = EntryToJson(value);
    const Json document = {{"version", FormatVersion}, {"values", std::move(values)}};
    const std::string text = document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";

    ++state.saveCount;
    const std::string temp = TempFile(state).string();
    const std::string store = StoreFile(state).string();
    auto fail = [&state, &temp](const char* step, int code) {
        ::unlink(temp.c_str());
        return Failed(state, std::string(step) + " " + temp + ": " + std::strerror(code));
    };
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("open", errno);
    if (!WriteAll(fd, text) || ::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        return fail("write", code);
    }
    if (::close(fd) != 0) return fail("close", errno);
    if (::rename(temp.c_str(), store.c_str()) != 0) return fail("rename", errno);
    // The rename itself is made durable by flushing the folder.
    const int folder = ::open(state.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    state.values = std::move(merged);
    state.changes.clear();
    state.clearedAll = false;
    state.keepDamagedFile = false;
    return true;
}

bool ValidKey(std::string_view key) {
    char32_t code = 0;
    for (std::size_t i = 0; i < key.size();) {
        const std::size_t length = XmlRecordText::DecodeUtf8(key, i, code);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

template <class V>
const V* Find(std::string_view key) {
    const auto& values = TheState().values;
    auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<V>(&it->second);
}

void Set(std::string_view key, Value value) {
    if (!ValidKey(key)) {
        Debug::LogError("PlayerPrefs: a key that is not valid UTF-8 is refused; nothing is stored");
        return;
    }
    State& state = TheState();
    state.changes.insert_or_assign(std::string(key), value);
    state.values.insert_or_assign(std::string(key), std::move(value));
}

}  // namespace

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    const int* value = Find<int>(key);
    return value ? *value : defaultValue;
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    const float* value = Find<float>(key);
    return value ? *value : defaultValue;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    const std::string* value = Find<std::string>(key);
    return value ? *value : std::string(defaultValue);
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
    Set(key, value);
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
    Set(key, value);
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}

bool PlayerPrefs::HasKey(std::string_view key) {
    const auto& values = TheState().values;
    return values.find(key) != values.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    State& state = TheState();
    auto it = state.values.find(key);
    if (it == state.values.end()) return;
    state.values.erase(it);
    state.changes.insert_or_assign(std::string(key), std::nullopt);
}

void PlayerPrefs::DeleteAll() {
    State& state = TheState();
    state.values.clear();
    state.changes.clear();
    state.clearedAll = true;
}

bool PlayerPrefs::Save() {
    State& state = TheState();
    if (state.folder.empty()) return false;
    return WriteStore(state, true);
}

int PlayerPrefs::saveCount() {
    return TheState().saveCount;
}

const std::string& PlayerPrefs::writeFailure() {
    return TheState().writeFailure;
}

void PlayerPrefs::Open(const std::filesystem::path& dataFolder) {
    State& state = TheState();
    state = State{};
    state.folder = dataFolder;
    std::error_code error;
    if (state.folder.empty() || !std::filesystem::is_directory(state.folder, error)) return;
    // Under the lock, so no write of another game is between its temp file and its rename. Without the lock (a
    // folder this game cannot write) the store is still read, as a write there fails anyway.
    StoreLock lock;
    std::string lockProblem;
    if (lock.Acquire(state.folder, lockProblem)) RemoveUnfinishedWrites(state);
    std::string problem;
    if (!ReadStore(state, state.values, problem)) {
        state.values.clear();
        state.keepDamagedFile = true;
        std::string copyProblem;
        const std::string copy = CopyAside(state, copyProblem);
        Debug::LogError("PlayerPrefs: " + std::string(FileName) + " is damaged (" + problem +
                        "); the store starts empty and the file is kept until the next Save" +
                        (copy.empty() ? "; it could not be copied aside (" + copyProblem + "), so nothing replaces it"
                                      : "; a copy is kept as " + copy));
    }
}

void PlayerPrefs::Close() {
    State& state = TheState();
    if (!state.folder.empty() && state.dirty()) WriteStore(state, !state.keepDamagedFile);
    state.folder.clear();
    state.values.clear();
    state.changes.clear();
    state.clearedAll = false;
    state.keepDamagedFile = false;
}

}  // namespace Engine
