// The save record format: sealing a payload, opening it with its header checked, and the binary record stream.
#include "framework/SaveSystem.h"

#include <bit>
#include <cstring>
#include <limits>

#include "engine/core/Base64.h"
#include "engine/core/PlayerPrefs.h"

namespace Framework {

// Turns a record's payload into stored text and back, and provides the stream of numbers and texts
// for records with a binary form. Saving runs through XmlPayload or WrapBinary, then Seal and
// Store; loading runs through LoadText, Open and, for binary records, UnwrapBinary, so the two
// directions have to keep the same layout. The writer and the reader remember their first failure,
// which lets a caller make many calls and check once at the end. Seal and Open share the static
// key, so a scrambled record opens correctly only under the key it was sealed with.
void SaveSystem::BinaryWriter::Put(std::uint64_t value, int byteCount) {
    for (int i = 0; i < byteCount; ++i)
        _bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void SaveSystem::BinaryWriter::WriteFloat(float value) {
    Put(std::bit_cast<std::uint32_t>(value), 4);
}

void SaveSystem::BinaryWriter::WriteDouble(double value) {
    Put(std::bit_cast<std::uint64_t>(value), 8);
}

void SaveSystem::BinaryWriter::WriteString(std::string_view value) {
    // The limit is the reader's own, 1,048,576 bytes, so no text is written that ReadString would
    // refuse as too long. "abc" becomes 03 00 00 00 61 62 63.
    if (value.size() > BinaryReader::MaxStringBytes) {
        Fail("a text of " + std::to_string(value.size()) + " bytes is longer than a record may hold");
        return;
    }
    Put(value.size(), 4);
    _bytes.insert(_bytes.end(), value.begin(), value.end());
}

void SaveSystem::BinaryWriter::WriteCount(std::size_t count) {
    if (count > std::numeric_limits<std::uint32_t>::max()) {
        Fail("a count of " + std::to_string(count) + " entries does not fit the stream");
        return;
    }
    Put(count, 4);
}

void SaveSystem::BinaryWriter::Fail(std::string problem) {
    // An empty error means success, so a failure reported without a reason gets a general one; the
    // first failure is the one kept.
    if (_error.empty()) _error = problem.empty() ? std::string("the record refused to be written") : std::move(problem);
}

bool SaveSystem::BinaryReader::Need(std::size_t byteCount, const char* what) {
    if (failed()) return false;
    // The subtraction cannot wrap, as the position never passes the end, whereas position plus a
    // huge count could.
    if (_bytes.size() - _position >= byteCount) return true;
    Fail(std::string("the data ends inside ") + what);
    return false;
}

std::uint64_t SaveSystem::BinaryReader::Get(int byteCount) {
    // A number is taken whole or not at all: with 3 bytes left, a 4-byte read fails, gives 0 and
    // leaves the position alone.
    if (!Need(static_cast<std::size_t>(byteCount), "a number")) return 0;
    std::uint64_t value = 0;
    for (int i = 0; i < byteCount; ++i)
        value |= std::uint64_t{_bytes[_position++]} << (8 * i);
    return value;
}

bool SaveSystem::BinaryReader::ReadBool() {
    const std::uint8_t value = ReadByte();
    // WriteBool writes 0 or 1, so another value means damaged data or a reader out of step with
    // the writer.
    if (value > 1) {
        Fail("a boolean holds " + std::to_string(value));
        return false;
    }
    return value == 1;
}

std::uint8_t SaveSystem::BinaryReader::ReadByte() {
    return static_cast<std::uint8_t>(Get(1));
}

float SaveSystem::BinaryReader::ReadFloat() {
    return std::bit_cast<float>(static_cast<std::uint32_t>(Get(4)));
}

double SaveSystem::BinaryReader::ReadDouble() {
    return std::bit_cast<double>(Get(8));
}

std::string SaveSystem::BinaryReader::ReadString() {
    const std::uint32_t length = ReadUInt32();
    if (failed()) return {};
    if (length > MaxStringBytes) {
        Fail("a text claims " + std::to_string(length) + " bytes, more than a record may hold");
        return {};
    }
    if (!Need(length, "a text")) return {};
    std::string value(reinterpret_cast<const char*>(_bytes.data() + _position), length);
    _position += length;
    return value;
}

std::size_t SaveSystem::BinaryReader::ReadCount(std::size_t minBytesPerEntry) {
    const std::uint32_t count = ReadUInt32();
    if (failed()) return 0;
    const std::size_t perEntry = minBytesPerEntry == 0 ? 1 : minBytesPerEntry;
    // Dividing avoids the overflow that count times entry size could have: 10 bytes left at 4 per
    // entry allow 2 entries, and a count of 3 fails.
    if (count > remaining() / perEntry) {
        // The message is built before Fail runs; afterwards remaining() would give 0.
        Fail("a count of " + std::to_string(count) + " entries cannot fit in the " + std::to_string(remaining()) +
             " bytes left");
        return 0;
    }
    return count;
}

void SaveSystem::BinaryReader::Fail(std::string problem) {
    if (_error.empty()) _error = problem.empty() ? std::string("the record refused the data") : std::move(problem);
}

std::string SaveSystem::GetSaveSlotKey(int saveSlot) {
    return std::string(_saveDataKey) + std::to_string(saveSlot);
}

bool SaveSystem::SaveSlotUsed(int saveSlot) {
    return Engine::PlayerPrefs::HasKey(GetSaveSlotKey(saveSlot));
}

void SaveSystem::ClearGameData(int saveSlot) {
    Engine::PlayerPrefs::DeleteKey(GetSaveSlotKey(saveSlot));
    Engine::PlayerPrefs::Save();
}

bool SaveSystem::Store(int saveSlot, const std::string& text) {
    const std::string key = GetSaveSlotKey(saveSlot);
    // Whether the key existed is noted apart from its text, so that undoing a failed write removes
    // a new key rather than leaving an empty text under it.
    const bool had = Engine::PlayerPrefs::HasKey(key);
    const std::string earlier = Engine::PlayerPrefs::GetString(key);
    Engine::PlayerPrefs::SetString(key, text);
    if (Engine::PlayerPrefs::Save()) return true;
    // The disk keeps the earlier record, so the store in memory goes back to it too.
    if (had)
        Engine::PlayerPrefs::SetString(key, earlier);
    else
        Engine::PlayerPrefs::DeleteKey(key);
    return false;
}

std::string SaveSystem::LoadText(int saveSlot) {
    return Engine::PlayerPrefs::GetString(GetSaveSlotKey(saveSlot), _invalidData);
}

// XOR with the same pattern undoes itself, so this one method serves both Seal and Open.
void SaveSystem::EncodeDecode(std::span<std::uint8_t> data, EncryptionScheme scheme) {
    if (scheme != EncryptionScheme::XorKey) return;
    // The key as a 64-bit little-endian number: its four bytes, then four zero bytes.
    std::uint8_t pattern[8] = {};
    // A key of 0x04030201 gives the pattern 01 02 03 04 00 00 00 00.
    for (int i = 0; i < 4; ++i)
        pattern[i] = static_cast<std::uint8_t>(_xorKey >> (8 * i));
    // Eight bytes at a time; the pattern is copied as bytes, so the host's byte order does not matter.
    std::uint64_t word = 0;
    std::memcpy(&word, pattern, sizeof word);
    std::size_t i = 0;
    for (; i + 8 <= data.size(); i += 8) {
        std::uint64_t chunk = 0;
        std::memcpy(&chunk, data.data() + i, sizeof chunk);
        chunk ^= word;
        std::memcpy(data.data() + i, &chunk, sizeof chunk);
    }
    // The index is a multiple of 8 here, so the pattern goes on in step: of 20 bytes, the loop
    // above takes 16 and this one the last 4.
    for (; i < data.size(); ++i)
        data[i] ^= pattern[i % 8];
}

std::string SaveSystem::Seal(std::span<const std::uint8_t> payload) {
    const SaveMetaData header = SaveMetaData::Create();
    std::vector<std::uint8_t> bytes = header.ToBytes();
    const std::size_t start = bytes.size();
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    // The header stays unscrambled, because Open must read the scheme from it before it can
    // unscramble the rest.
    EncodeDecode(std::span(bytes).subspan(start), header.encryptionScheme);
    return Engine::Base64::Encode(bytes);
}

bool SaveSystem::Open(std::string_view text, std::vector<std::uint8_t>& payload) {
    payload.clear();
    // LoadText gives this text for a slot without one, so it is turned away before the decoder
    // could log an error.
    if (text == _invalidData) return false;
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!Engine::Base64::Decode(text, bytes, error)) {
        DebugUtils::LogError("The save data is not base64: ", error);
        return false;
    }
    // Checked before the header is read, so `consumed` is the full 28 bytes and marks the
    // payload's start. A record of exactly 28 bytes opens with an empty payload.
    if (bytes.size() < SaveMetaData::Size) {
        DebugUtils::LogError("The save data holds ", bytes.size(), " bytes, fewer than its ", SaveMetaData::Size,
                             "-byte header");
        return false;
    }
    SaveMetaData header;
    const auto consumed = static_cast<std::size_t>(header.Serialize(false, bytes));
    // The match is exact: an older version is refused like a newer one.
    if (header.version != SaveGameVersion) {
        DebugUtils::LogError("The save data has version ", header.version, "; this build reads version ",
                             SaveGameVersion);
        return false;
    }
    if (header.compressionScheme != CompressionScheme::None) {
        DebugUtils::LogError("The save data uses compression scheme ",
                             static_cast<std::int32_t>(header.compressionScheme), ", which this build cannot read");
        return false;
    }
    payload.assign(bytes.begin() + static_cast<std::ptrdiff_t>(consumed), bytes.end());
    // Only XorKey unscrambles; any other value leaves the payload as it is.
    EncodeDecode(payload, header.encryptionScheme);
    return true;
}

bool SaveSystem::XmlPayload(const void* record, const Engine::TypeInfo& type, std::vector<std::uint8_t>& payload,
                            std::string& error) {
    std::string xml;
    if (!Engine::XmlRecordSerializer::Write(record, type, xml, error)) return false;
    payload.assign(xml.begin(), xml.end());  // UTF-8, which leaves an ASCII record byte for byte as it was
    return true;
}

std::vector<std::uint8_t> SaveSystem::WrapBinary(const Engine::TypeInfo& type, std::uint32_t version,
                                                 std::span<const std::uint8_t> body) {
    BinaryWriter writer;
    // With a type name of 8 bytes, 1 + 4 + 8 + 4 + 4 = 21 bytes come before the body. UnwrapBinary
    // reads the same fields in the same order.
    writer.WriteByte(BinaryStreamFormat);
    writer.WriteString(type.name());
    writer.WriteUInt32(version);
    writer.WriteUInt32(static_cast<std::uint32_t>(body.size()));
    std::vector<std::uint8_t> stream = writer.bytes();
    stream.insert(stream.end(), body.begin(), body.end());
    return stream;
}

bool SaveSystem::UnwrapBinary(std::span<const std::uint8_t> stream, const Engine::TypeInfo& type,
                              std::uint32_t newestVersion, std::span<const std::uint8_t>& body, std::uint32_t& version,
                              std::string& error) {
    BinaryReader reader(stream);
    // All four fields are read before the one test, as a failed reader gives 0 or empty text from
    // then on.
    const std::uint8_t format = reader.ReadByte();
    const std::string name = reader.ReadString();
    version = reader.ReadUInt32();
    const std::uint32_t length = reader.ReadUInt32();
    const std::string what = "The binary " + type.name() + " record ";
    if (reader.failed()) {
        error = what + "is damaged: " + reader.error();
        return false;
    }
    if (format != BinaryStreamFormat) {
        error = what + "has stream format " + std::to_string(format) + "; this build reads format " +
                std::to_string(BinaryStreamFormat);
        return false;
    }
    if (name != type.name()) {
        error = what + "holds another type of record";
        return false;
    }
    // With a newest version of 3, versions 1 to 3 pass this test and 0 and 4 are refused; the
    // record's reader therefore has to handle the older layouts.
    if (version == 0 || version > newestVersion) {
        error = what + "has version " + std::to_string(version) + "; this build reads versions 1 to " +
                std::to_string(newestVersion);
        return false;
    }
    // The lengths must be equal, so a cut-off body and extra bytes after it are both refused.
    if (length != reader.remaining()) {
        error = what + "claims " + std::to_string(length) + " bytes of body and holds " +
                std::to_string(reader.remaining());
        return false;
    }
    // The body is a view into the caller's stream, not a copy, so the stream's bytes have to
    // outlive it.
    body = stream.subspan(stream.size() - length);
    return true;
}

}  // namespace Framework
