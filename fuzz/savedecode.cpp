// Fuzzes the save decoder on stored texts and on records behind valid base64; what decodes must encode again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Base64.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/XmlRecordSerializer.h"
#include "registration/RegisterGameTypes.h"
#include "framework/SaveGame.h"
#include "framework/SaveSystem.h"
#include "game/GameSession.h"

namespace {

using Engine::TypeInfo;
using Framework::SaveSystem;

using Save = SaveGame;
using Difficulty = GameSession::Difficulty;

// A binary record of two lists. BinaryVersion, WriteBinary and ReadBinary are what it offers the
// save coder, and Type gives the name it goes by there. WriteBinary and ReadBinary must keep the
// same order: counter count, counters, name count, names.
struct Progress {
    static constexpr std::uint32_t BinaryVersion = 1;
    std::vector<std::int32_t> counters;
    std::vector<std::string> unlocked;
    void WriteBinary(SaveSystem::BinaryWriter& writer) const {
        writer.WriteCount(counters.size());
        for (auto c : counters)
            writer.WriteInt32(c);
        writer.WriteCount(unlocked.size());
        for (const auto& u : unlocked)
            writer.WriteString(u);
    }
    // Nothing stops at the first bad read. The loops run on, and the reader's failed state, asked
    // once at the end, decides whether the whole record is refused, so a half-filled list does not
    // count as decoded.
    bool ReadBinary(SaveSystem::BinaryReader& reader, std::uint32_t) {
        const std::size_t count = reader.ReadCount(4);
        for (std::size_t i = 0; i < count; ++i)
            counters.push_back(reader.ReadInt32());
        const std::size_t names = reader.ReadCount(4);
        for (std::size_t i = 0; i < names; ++i)
            unlocked.push_back(reader.ReadString());
        return !reader.failed();
    }
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Progress>("AchievementManager::AchievementStore");
        return info;
    }
};

// The serialized text stands in for an equality test, so two saves compare by all the fields the
// serializer writes.
std::string Xml(const Save& save) {
    return Engine::XmlRecordSerializer::Serialize(save).value_or("");
}

void CheckXml(std::string_view text) {
    const auto save = SaveSystem::DecodeData<Save>(text);
    if (!save) return;
    // The input text is not compared with this encoding, since it need not be laid out as the
    // encoder would. Only the two decoded records have to agree.
    const auto again = SaveSystem::EncodeData(save);
    if (!again) __builtin_trap();
    const auto back = SaveSystem::DecodeData<Save>(*again);
    if (!back || Xml(*back) != Xml(*save)) __builtin_trap();
}

void CheckBinary(std::string_view text) {
    const auto progress = SaveSystem::DecodeData<Progress>(text);
    if (!progress) return;
    const auto again = SaveSystem::EncodeData(progress);
    if (!again) __builtin_trap();
    const auto back = SaveSystem::DecodeData<Progress>(*again);
    // Vector comparison covers length, order and content, so a lost, added or swapped entry traps
    // as well as a changed one.
    if (!back || back->counters != progress->counters || back->unlocked != progress->unlocked) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    RegisterGameTypes();
    Engine::Debug::SetSink([](const Engine::LogEntry&) {});
    return 0;
}

// The first byte picks the route: 0 the rest is the stored text itself; 1 and 2 the rest is the record's bytes
// (header and payload), given valid base64 so the header and payload readers are reached, read as an XML record
// (1) or a binary one (2).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty input has no route byte, and size - 1 would wrap round to a huge length.
    if (size == 0) return 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    // The remainder spreads all 256 byte values over the three routes: 7 gives 1, the XML record,
    // and 5 gives 2, the binary one.
    switch (data[0] % 3) {
        case 0: {
            const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
            CheckXml(text);
            // Stored text does not say here which record it holds, so the same text goes to both
            // decoders, and each may refuse it.
            CheckBinary(text);
            break;
        }
        case 1:
            CheckXml(Engine::Base64::Encode(rest));
            break;
        default:
            CheckBinary(Engine::Base64::Encode(rest));
            break;
    }
    return 0;
}
