// SaveMetaData: the 28-byte header of a save record, and the scrambling and compression schemes it names.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Framework {

// Both are stored as signed 32-bit integers.
enum class EncryptionScheme : std::int32_t { None = 0, XorKey = 1 };
enum class CompressionScheme : std::int32_t { None = 0 };

struct SaveMetaData {
    static constexpr std::size_t Size = 28;  // bytes

    std::int32_t version = 0;
    std::int64_t dateSaved = 0;  // a binary date-time (below)
    EncryptionScheme encryptionScheme = EncryptionScheme::None;
    CompressionScheme compressionScheme = CompressionScheme::None;
    std::int32_t reserved1 = 0;
    std::int32_t reserved2 = 0;

    // The header of a new record: the current save version, saved now, scrambled with the key, not compressed.
    static SaveMetaData Create();

    // With `serialize` true, `buffer` becomes the header bytes and the result is 0; with false, the header is read
    // from `buffer` and the result is the number of bytes read.
    std::int64_t Serialize(bool serialize, std::vector<std::uint8_t>& buffer);
    std::vector<std::uint8_t> ToBytes() const;
    // Reads the fields in order; for data shorter than the header, the fields it lacks read 0, one error is logged
    // and the result is the data's length.
    std::int64_t FromBytes(std::span<const std::uint8_t> bytes);

    // Development log lines: the header in one line, and each field on a line of its own.
    void DebugPrint() const;
    void Dump() const;

    // The binary date-time of a moment: bits 0 to 61 count 100-nanosecond ticks of UTC since 1 January 0001 00:00,
    // bit 63 set and bit 62 clear mark it as a local time.
    static std::int64_t ToBinaryDate(std::chrono::system_clock::time_point utc);
    // "yyyy-MM-dd HH:mm:ss" of a binary date-time at the given UTC offset; "(invalid date)" when it holds none.
    static std::string LocalDateText(std::int64_t binaryDate, std::chrono::minutes utcOffset);
};

}  // namespace Framework
