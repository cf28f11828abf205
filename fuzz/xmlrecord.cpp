// Fuzzes the XML record reader; whatever it reads must write back and read again to the same text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/EnumInfo.h"
#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/XmlRecordSerializer.h"

namespace {

using Engine::TypeInfo;

// The members count up from 0 to 3. LLVMFuzzerInitialize registers their names, and the type's
// registered name differs from the one used here.
enum class Mode { Default, SouthPaw, Legacy, LegacySouthPaw };

struct Entry {
    bool available = false;
    int ammoCount = 0;
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Entry>("FuzzRecord::Entry")
                                     .Field("available", &Entry::available)
                                     .Field("ammoCount", &Entry::ammoCount);
        return info;
    }
};

// A member can hold another through partner, so records nest by pointer as well as through lists.
struct Member {
    std::vector<Entry> inventoryDetails;
    int currentWeaponIndex = 0;
    float playerHealth = 0;
    std::shared_ptr<Member> partner;
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Member>("FuzzRecord::Member")
                                     .Field("inventoryDetails", &Member::inventoryDetails)
                                     .Field("currentWeaponIndex", &Member::currentWeaponIndex)
                                     .Field("playerHealth", &Member::playerHealth)
                                     .Field("partner", &Member::partner);
        return info;
    }
};

// Combines the field forms that the reader and writer must handle together: lists of pointers, of
// text, of enums and of lists, a struct held by value, and numbers of several widths. A field
// missing from Type is neither read nor written, so the round trip would not notice it.
struct FuzzRecord {
    // A fresh record already has two entries, both null, so null pointers in a list are part of
    // the starting state.
    std::vector<std::shared_ptr<Member>> players = std::vector<std::shared_ptr<Member>>(2);
    std::string playerName;
    // A default other than zero, and one that a float holds only approximately.
    float brightness = 1.4f;
    double precise = 0;
    std::int64_t score = 0;
    std::uint8_t small = 0;
    char letter = 0;
    Engine::Vector2 offset{0, 0};
    Engine::Quaternion rotation{1, 0, 0, 0};
    Mode mode = Mode::Default;
    Entry single;
    std::vector<std::string> names;
    std::vector<Mode> modes;
    // Each row is a list of its own, so rows may differ in length or be empty.
    std::vector<std::vector<int>> grid;
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<FuzzRecord>("FuzzRecord")
                                     .Field("players", &FuzzRecord::players)
                                     .Field("playerName", &FuzzRecord::playerName)
                                     .Field("brightness", &FuzzRecord::brightness)
                                     .Field("precise", &FuzzRecord::precise)
                                     .Field("score", &FuzzRecord::score)
                                     .Field("small", &FuzzRecord::small)
                                     .Field("letter", &FuzzRecord::letter)
                                     .Field("offset", &FuzzRecord::offset)
                                     .Field("rotation", &FuzzRecord::rotation)
                                     .Field("mode", &FuzzRecord::mode)
                                     .Field("single", &FuzzRecord::single)
                                     .Field("names", &FuzzRecord::names)
                                     .Field("modes", &FuzzRecord::modes)
                                     .Field("grid", &FuzzRecord::grid);
        return info;
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // libFuzzer calls this once before the first input, so the names are known before a Mode field
    // is read.
    TypeInfo::RegisterEnum(Engine::EnumInfo::Define<Mode>("GamepadConfiguration")
                               .Value("Default", Mode::Default)
                               .Value("SouthPaw", Mode::SouthPaw)
                               .Value("Legacy", Mode::Legacy)
                               .Value("LegacySouthPaw", Mode::LegacySouthPaw));
    Engine::Debug::SetSink([](const Engine::LogEntry&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FuzzRecord record;
    std::string error;
    // A refusal is a valid outcome and ends the run. The partly filled record is dropped, and the
    // error text is not examined.
    if (!Engine::XmlRecordSerializer::Read(text, &record, FuzzRecord::Type(), error)) return 0;

    std::string written;
    // Whatever Read accepted must be something Write can express, so a failure here traps instead
    // of returning.
    if (!Engine::XmlRecordSerializer::Write(&record, FuzzRecord::Type(), written, error)) __builtin_trap();
    // A new record, not the first one reused, so that a value missing from the written text cannot
    // survive from the earlier read and hide the loss.
    FuzzRecord again;
    if (!Engine::XmlRecordSerializer::Read(written, &again, FuzzRecord::Type(), error)) __builtin_trap();
    std::string rewritten;
    if (!Engine::XmlRecordSerializer::Write(&again, FuzzRecord::Type(), rewritten, error)) __builtin_trap();
    // The first writing is the reference, not the input, which may be laid out differently and
    // still be valid. Comparing texts also covers the nested pointers and lists without an
    // equality operator for each type.
    if (rewritten != written) __builtin_trap();
    return 0;
}
