// SaveSystem: one save record per slot of the preference store, and the record format: header, payload, base64.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/XmlRecordSerializer.h"
#include "framework/DebugUtils.h"
#include "framework/SaveMetaData.h"

namespace Framework {

// A stored record is the base64 text of a 28-byte header (SaveMetaData) and the payload: the record's XML text in
// UTF-8, or, for records that write their own binary form (SelfSerializing below), their binary stream. The payload
// is scrambled with the key.
class SaveSystem {
public:
    using EncryptionScheme = Framework::EncryptionScheme;
    using CompressionScheme = Framework::CompressionScheme;
    using SaveMetaData = Framework::SaveMetaData;

    // Writes the body of a binary record: little-endian numbers, text as a byte count and its UTF-8 bytes.
    class BinaryWriter {
    public:
        void WriteBool(bool value) { WriteByte(value ? 1 : 0); }
        void WriteByte(std::uint8_t value) { _bytes.push_back(value); }
        void WriteInt32(std::int32_t value) { Put(static_cast<std::uint32_t>(value), 4); }
        void WriteUInt32(std::uint32_t value) { Put(value, 4); }
        void WriteInt64(std::int64_t value) { Put(static_cast<std::uint64_t>(value), 8); }
        void WriteUInt64(std::uint64_t value) { Put(value, 8); }
        void WriteFloat(float value);
        void WriteDouble(double value);
        void WriteString(std::string_view value);
        // The number of entries that follow; the reader checks it against the bytes left.
        void WriteCount(std::size_t count);

        // A record that cannot write itself says why; the encoding then fails.
        void Fail(std::string problem);
        bool failed() const { return !_error.empty(); }
        const std::string& error() const { return _error; }
        const std::vector<std::uint8_t>& bytes() const { return _bytes; }

    private:
        void Put(std::uint64_t value, int byteCount);
        std::vector<std::uint8_t> _bytes;
        std::string _error;
    };

    // Reads what BinaryWriter wrote. The first failure sticks: every later read gives 0, false or empty text, and
    // the whole record is refused.
    class BinaryReader {
    public:
        static constexpr std::size_t MaxStringBytes = 1u << 20;

        explicit BinaryReader(std::span<const std::uint8_t> bytes) : _bytes(bytes) {}

        bool ReadBool();
        std::uint8_t ReadByte();
        std::int32_t ReadInt32() { return static_cast<std::int32_t>(Get(4)); }
        std::uint32_t ReadUInt32() { return static_cast<std::uint32_t>(Get(4)); }
        std::int64_t ReadInt64() { return static_cast<std::int64_t>(Get(8)); }
        std::uint64_t ReadUInt64() { return Get(8); }
        float ReadFloat();
        double ReadDouble();
        std::string ReadString();
        // A count of entries that take at least `minBytesPerEntry` each (at least 1 is assumed): a count that the
        // bytes left cannot hold fails the read and gives 0, so a damaged count never drives an allocation.
        std::size_t ReadCount(std::size_t minBytesPerEntry);

        // A record that finds a value out of its range fails the read with the reason.
        void Fail(std::string problem);
        bool failed() const { return !_error.empty(); }
        const std::string& error() const { return _error; }
        std::size_t remaining() const { return failed() ? 0 : _bytes.size() - _position; }

    private:
        std::uint64_t Get(int byteCount);
        bool Need(std::size_t byteCount, const char* what);
        std::span<const std::uint8_t> _bytes;
        std::size_t _position = 0;
        std::string _error;
    };

    static constexpr std::int32_t SaveGameVersion = 1;
    static constexpr EncryptionScheme defaultEncryption = EncryptionScheme::XorKey;
    static constexpr CompressionScheme defaultCompression = CompressionScheme::None;
    // The format of the binary stream around a record's own body.
    static constexpr std::uint8_t BinaryStreamFormat = 1;

    // The scrambling key. Scrambling keeps the records from being read or edited at a glance in the store; it is
    // obfuscation, not protection: the key ships inside every build and half the payload bytes pass unchanged.
    // Every build that reads another's records must use the same key, so the built-in value is the default of a
    // setting rather than a constant, and each engine start puts it back.
    static constexpr std::uint32_t DefaultXorKey = 0x5EC0A1D7u;
    static std::uint32_t xorKey() { return _xorKey; }
    static void xorKey(std::uint32_t value) { _xorKey = value; }

    // "SAVE_SLOT" and the slot number in decimal, a negative one with its minus sign.
    static std::string GetSaveSlotKey(int saveSlot);
    static bool SaveSlotUsed(int saveSlot);

    // Encodes the record and stores it under the slot key, then writes the store to disk. False when the record is
    // null, cannot be encoded or the write fails: then the slot keeps its earlier record, in memory and on disk.
    template <class T>
    static bool SaveGameData(int saveSlot, const std::shared_ptr<T>& obj);
    // The slot's record; null when the slot is empty or its record cannot be decoded.
    template <class T>
    static std::shared_ptr<T> LoadGameData(int saveSlot);
    static void ClearGameData(int saveSlot);

    // The record's stored text; empty when the record is null or cannot be encoded (the reason is logged).
    template <class T>
    static std::optional<std::string> EncodeData(const std::shared_ptr<T>& obj);
    // The record from its stored text; null (with the reason in the development log) when it cannot be decoded.
    template <class T>
    static std::shared_ptr<T> DecodeData(std::string_view base64Encoded);

    // Scrambles or unscrambles the payload in place; only XorKey changes anything. Payload byte i is XORed with
    // byte i mod 8 of the key taken as a 64-bit little-endian number, so bytes 4 to 7 of every 8 pass unchanged.
    static void EncodeDecode(std::span<std::uint8_t> data, EncryptionScheme scheme);

    // The binary stream of a record that writes itself, and the record from one; only such records, of the type
    // the caller names, are ever read. Empty or null (logged) on failure.
    template <class T>
    static std::optional<std::vector<std::uint8_t>> ObjectToByteArray(const std::shared_ptr<T>& obj);
    template <class T>
    static std::shared_ptr<T> ByteArrayToObject(std::span<const std::uint8_t> arrBytes);

private:
    static constexpr std::string_view _saveDataKey = "SAVE_SLOT";
    static constexpr std::string_view _invalidData = "INVALID_DATA";
    static inline std::uint32_t _xorKey = DefaultXorKey;

    // False when the store could not be written; the slot then holds its earlier text again.
    static bool Store(int saveSlot, const std::string& text);
    // The slot's stored text; "INVALID_DATA" when the store holds no text there.
    static std::string LoadText(int saveSlot);
    // Header, scrambled payload, base64.
    static std::string Seal(std::span<const std::uint8_t> payload);
    // The payload of a stored text, unscrambled; false (logged, except for "INVALID_DATA") when there is none.
    static bool Open(std::string_view text, std::vector<std::uint8_t>& payload);
    static bool XmlPayload(const void* record, const Engine::TypeInfo& type, std::vector<std::uint8_t>& payload,
                           std::string& error);
    // The stream around a body: the format, the type's name (checked, never looked up), the record's version and
    // the body's length.
    static std::vector<std::uint8_t> WrapBinary(const Engine::TypeInfo& type, std::uint32_t version,
                                                std::span<const std::uint8_t> body);
    static bool UnwrapBinary(std::span<const std::uint8_t> stream, const Engine::TypeInfo& type,
                             std::uint32_t newestVersion, std::span<const std::uint8_t>& body, std::uint32_t& version,
                             std::string& error);

    template <class T>
    static bool WriteBinaryObject(const T& record, std::vector<std::uint8_t>& stream, std::string& error);
    template <class T>
    static std::shared_ptr<T> ReadBinaryObject(std::span<const std::uint8_t> stream, std::string& error);
};

// A record that writes and reads its own binary form, with the newest version it writes; its reader is given the
// version the stream holds (1 to BinaryVersion) and says false, or fails the reader, for data it cannot take.
template <class T>
concept SelfSerializing = Engine::Detail::RegisteredRecord<T> &&
    requires(const T& record, T& target, SaveSystem::BinaryWriter& writer, SaveSystem::BinaryReader& reader,
             std::uint32_t version) {
    { T::BinaryVersion } -> std::convertible_to<std::uint32_t>;
    record.WriteBinary(writer);
    { target.ReadBinary(reader, version) } -> std::same_as<bool>;
};

template <class T>
bool SaveSystem::WriteBinaryObject(const T& record, std::vector<std::uint8_t>& stream, std::string& error) {
    BinaryWriter writer;
    record.WriteBinary(writer);
    if (writer.failed()) {
        error = "Could not write a " + T::Type().name() + " as a binary record: " + writer.error();
        return false;
    }
    stream = WrapBinary(T::Type(), static_cast<std::uint32_t>(T::BinaryVersion), writer.bytes());
    return true;
}

template <class T>
std::shared_ptr<T> SaveSystem::ReadBinaryObject(std::span<const std::uint8_t> stream, std::string& error) {
    std::span<const std::uint8_t> body;
    std::uint32_t version = 0;
    if (!UnwrapBinary(stream, T::Type(), static_cast<std::uint32_t>(T::BinaryVersion), body, version, error))
        return nullptr;
    auto record = std::make_shared<T>();
    BinaryReader reader(body);
    const bool read = record->ReadBinary(reader, version);
    if (!read || reader.failed()) {
        error = "The binary " + T::Type().name() + " record could not be read: " +
                (reader.failed() ? reader.error() : std::string("its reader refused the data"));
        return nullptr;
    }
    if (reader.remaining() != 0) {
        error = "The binary " + T::Type().name() + " record has " + std::to_string(reader.remaining()) +
                " bytes its reader did not take";
        return nullptr;
    }
    return record;
}

template <class T>
std::optional<std::vector<std::uint8_t>> SaveSystem::ObjectToByteArray(const std::shared_ptr<T>& obj) {
    static_assert(SelfSerializing<T>, "only records that write their own binary form have a binary stream");
    if (!obj) return std::nullopt;
    std::vector<std::uint8_t> stream;
    std::string error;
    if (!WriteBinaryObject(*obj, stream, error)) {
        DebugUtils::LogError(error);
        return std::nullopt;
    }
    return stream;
}

template <class T>
std::shared_ptr<T> SaveSystem::ByteArrayToObject(std::span<const std::uint8_t> arrBytes) {
    static_assert(SelfSerializing<T>, "only records that read their own binary form are read from a binary stream");
    std::string error;
    auto record = ReadBinaryObject<T>(arrBytes, error);
    if (!record) DebugUtils::LogError(error);
    return record;
}

template <class T>
std::optional<std::string> SaveSystem::EncodeData(const std::shared_ptr<T>& obj) {
    static_assert(Engine::Detail::RegisteredRecord<T>, "save records are registered record types");
    if (!obj) {
        DebugUtils::LogError("Cannot encode a null object!");
        return std::nullopt;
    }
    std::vector<std::uint8_t> payload;
    std::string error;
    bool encoded = false;
    if constexpr (SelfSerializing<T>)
        encoded = WriteBinaryObject(*obj, payload, error);
    else
        encoded = XmlPayload(obj.get(), T::Type(), payload, error);
    if (!encoded) {
        // The one encoding line that reaches the engine's log in every build.
        Engine::Debug::LogError(error);
        return std::nullopt;
    }
    return Seal(payload);
}

template <class T>
std::shared_ptr<T> SaveSystem::DecodeData(std::string_view base64Encoded) {
    static_assert(Engine::Detail::RegisteredRecord<T>, "save records are registered record types");
    std::vector<std::uint8_t> payload;
    if (!Open(base64Encoded, payload)) return nullptr;
    std::string error;
    if constexpr (SelfSerializing<T>) {
        Engine::Debug::LogDebug(T::Type().name());
        auto record = ReadBinaryObject<T>(payload, error);
        if (!record) DebugUtils::LogError(error);
        return record;
    } else {
        auto record = std::make_shared<T>();
        bool nil = false;
        const std::string_view text(reinterpret_cast<const char*>(payload.data()), payload.size());
        if (!Engine::XmlRecordSerializer::Read(text, record.get(), T::Type(), error, &nil)) {
            DebugUtils::LogError(error);
            return nullptr;
        }
        return nil ? nullptr : record;
    }
}

template <class T>
bool SaveSystem::SaveGameData(int saveSlot, const std::shared_ptr<T>& obj) {
    if (!obj) {
        DebugUtils::LogError("Cannot save a null object!");
        return false;
    }
    const std::optional<std::string> text = EncodeData(obj);
    if (!text) {
        DebugUtils::LogError("Could not encode the save data");
        return false;
    }
    if (!Store(saveSlot, *text)) {
        DebugUtils::LogError("The save data could not be written to disk");
        return false;
    }
    return true;
}

template <class T>
std::shared_ptr<T> SaveSystem::LoadGameData(int saveSlot) {
    if (!SaveSlotUsed(saveSlot)) return nullptr;
    return DecodeData<T>(LoadText(saveSlot));
}

}  // namespace Framework
