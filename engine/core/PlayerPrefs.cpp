// The preference store: values in memory, read from and written to prefs.json of the data folder.
#include "engine/core/PlayerPrefs.h"

#include <fcntl.h>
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

struct State {
    std::filesystem::path folder;
    std::map<std::string, Value, std::less<>> values;
    bool dirty = false;            // changed since read or written
    bool keepDamagedFile = false;  // the file did not parse: left as it is until the next Save
    bool damagedUncopied = false;  // and it could not be copied aside yet: no write may replace it
    int saveCount = 0;
};

State& TheState() {
    static State state;
    return state;
}

std::filesystem::path StoreFile(const State& state) {
    return state.folder / PlayerPrefs::FileName;
}

std::filesystem::path TempFile(const State& state) {
    return state.folder / (std::string(PlayerPrefs::FileName) + std::string(PlayerPrefs::TempSuffix));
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


// Reads the store file into the state. False when the file is damaged; a missing file is an empty store.
bool ReadStore(State& state, std::string& problem) {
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
            state.values[key] = std::move(value);
        } else if (dropped++ == 0) {
            firstDropped = key;
        }
    }
    if (dropped > 0)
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

// Writes the whole store to a temp file, flushes it to disk and renames it over the store, so the store file is
// always either the old one or the new one.
bool WriteStore(State& state) {
    Json values = Json::object();
    for (const auto& [key, value] : state.values)
        values[key] = EntryToJson(value);
    const Json document = {{"version", FormatVersion}, {"values", std::move(values)}};
    const std::string text = document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";

    ++state.saveCount;
    std::error_code ignored;
    std::filesystem::create_directories(state.folder, ignored);
    const std::string temp = TempFile(state).string();
    const std::string store = StoreFile(state).string();
    auto fail = [&temp](const char* step, int code) {
        Debug::LogError(std::string("PlayerPrefs: the store could not be written (") + step + " " + temp + ": " +
                        std::strerror(code) + "); the last saved store is kept");
        ::unlink(temp.c_str());
        return false;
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
    state.dirty = false;
    state.keepDamagedFile = false;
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
    auto it = state.values.find(key);
    if (it == state.values.end())
        state.values.emplace(std::string(key), std::move(value));
    else
        it->second = std::move(value);
    state.dirty = true;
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
    state.dirty = true;
}

void PlayerPrefs::DeleteAll() {
    State& state = TheState();
    state.values.clear();
    state.dirty = true;
}

bool PlayerPrefs::Save() {
    State& state = TheState();
    if (state.folder.empty()) return false;
    if (state.damagedUncopied) {
        std::string problem;
        if (CopyAside(state, problem).empty()) {
            Debug::LogError("PlayerPrefs: the store is not written: the damaged " + std::string(FileName) +
                            " it would replace could not be copied aside (" + problem + ")");
            return false;
        }
        state.damagedUncopied = false;
    }
    return WriteStore(state);
}

int PlayerPrefs::saveCount() {
    return TheState().saveCount;
}

void PlayerPrefs::Open(const std::filesystem::path& dataFolder) {
    State& state = TheState();
    state = State{};
    state.folder = dataFolder;
    if (state.folder.empty()) return;
    // A temp file left beside the store is a write that never reached its rename: the store is still whole.
    std::error_code error;
    const auto temp = TempFile(state);
    if (std::filesystem::exists(temp, error)) {
        std::filesystem::remove(temp, error);
        Debug::LogWarning("PlayerPrefs: removed an unfinished write (" + temp.filename().string() +
                          "); the last saved store is read");
    }
    std::string problem;
    if (!ReadStore(state, problem)) {
        state.values.clear();
        state.keepDamagedFile = true;
        std::string copyProblem;
        const std::string copy = CopyAside(state, copyProblem);
        state.damagedUncopied = copy.empty();
        Debug::LogError("PlayerPrefs: " + std::string(FileName) + " is damaged (" + problem +
                        "); the store starts empty and the file is kept until the next Save" +
                        (copy.empty() ? "; it could not be copied aside (" + copyProblem + "), so nothing replaces it"
                                      : "; a copy is kept as " + copy));
    }
}

void PlayerPrefs::Close() {
    State& state = TheState();
    if (!state.folder.empty() && state.dirty) {
        if (state.keepDamagedFile)
            Debug::LogWarning("PlayerPrefs: " + std::string(FileName) +
                              " was damaged and nothing called Save; it is left as it was and this run's changes "
                              "are not written");
        else
            WriteStore(state);
    }
    state.folder.clear();
    state.values.clear();
    state.dirty = false;
    state.keepDamagedFile = false;
}

}  // namespace Engine
