// Fuzzes the settings reader, which reads a stored settings record whole or, when a field does not read, field by
// field: whatever it gives must store and read back to the same record.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Base64.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/XmlRecordSerializer.h"
#include "framework/GlobalSaveData.h"
#include "registration/RegisterGameTypes.h"
#include "framework/SaveMetaData.h"
#include "framework/SaveSystem.h"

namespace {

using Framework::SaveSystem;

constexpr int Slot = 59;

std::string Xml(const GlobalSaveData& record) {
    return Engine::XmlRecordSerializer::Serialize(record).value_or("");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    RegisterGameTypes();
    Engine::Debug::SetSink([](const Engine::LogEntry&) {});
    Engine::PlayerPrefs::Open({});  // in memory only
    return 0;
}

// The first byte picks the form of the rest: 0 the stored text itself; 1 the record's bytes (header and payload)
// as base64; 2 the payload alone, behind a valid header and scrambled as a save is, so the XML reader is reached.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    std::string stored;
    switch (data[0] % 3) {
        case 0:
            stored.assign(reinterpret_cast<const char*>(rest.data()), rest.size());
            break;
        case 1:
            stored = Engine::Base64::Encode(rest);
            break;
        default: {
            const Framework::SaveMetaData header = Framework::SaveMetaData::Create();
            std::vector<std::uint8_t> bytes = header.ToBytes();
            std::vector<std::uint8_t> payload(rest.begin(), rest.end());
            SaveSystem::EncodeDecode(payload, header.encryptionScheme);
            bytes.insert(bytes.end(), payload.begin(), payload.end());
            stored = Engine::Base64::Encode(bytes);
            break;
        }
    }
    Engine::PlayerPrefs::SetString(SaveSystem::GetSaveSlotKey(Slot), stored);
    const std::shared_ptr<GlobalSaveData> settings = GlobalSaveData::Load(Slot);
    if (settings) {
        const auto again = SaveSystem::EncodeData(settings);
        if (!again) __builtin_trap();
        const auto back = SaveSystem::DecodeData<GlobalSaveData>(*again);
        if (!back || Xml(*back) != Xml(*settings)) __builtin_trap();
    }
    Engine::PlayerPrefs::DeleteAll();
    return 0;
}
