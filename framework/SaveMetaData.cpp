// The save header's byte form, its creation from the engine's clock and its development prints.
#include "framework/SaveMetaData.h"

#include <bit>
#include <cstdio>

#include "engine/core/Time.h"
#include "framework/DebugUtils.h"

namespace Framework {
namespace {

// Converts the save header between its fields and a fixed little-endian byte layout, and its date
// between a clock time and a tick number whose top two bits give the kind. Create fills the header
// of a new record; ToBytes and FromBytes mirror each other and must agree on the order and width
// of the fields, and Serialize picks one of them. ToBinaryDate builds the form of date that
// LocalDateText takes apart and prints.
constexpr std::int64_t TicksPerSecond = 10'000'000;
constexpr std::int64_t TicksAtUnixEpoch = 621'355'968'000'000'000;  // 1970-01-01 counted from 0001-01-01
// Lies below 2^62, so a tick count within the range never reaches the two kind bits.
constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;        // 9999-12-31 23:59:59.9999999
constexpr std::uint64_t LocalKind = 1ull << 63;
constexpr std::uint64_t UtcKind = 1ull << 62;
constexpr std::uint64_t TicksMask = UtcKind - 1;

void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The field at `offset`; bytes past the end of the data read 0.
std::uint64_t GetLittleEndian(std::span<const std::uint8_t> data, std::size_t offset, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        const std::size_t at = offset + static_cast<std::size_t>(i);
        // The byte is widened before the shift, since a shift of 32 or more would be too wide for
        // an int. Data of 6 bytes still gives the field at offset 4 its two lowest bytes.
        if (at < data.size()) value |= std::uint64_t{data[at]} << (8 * i);
    }
    return value;
}

}  // namespace

SaveMetaData SaveMetaData::Create() {
    SaveMetaData header;
    // Must equal SaveSystem::SaveGameVersion, as Open refuses a record with another version.
    header.version = 1;
    header.dateSaved = ToBinaryDate(Engine::Time::utcNow());
    header.encryptionScheme = EncryptionScheme::XorKey;
    header.compressionScheme = CompressionScheme::None;
    return header;
}

std::int64_t SaveMetaData::Serialize(bool serialize, std::vector<std::uint8_t>& buffer) {
    if (serialize) {
        buffer = ToBytes();
        return 0;
    }
    return FromBytes(buffer);
}

std::vector<std::uint8_t> SaveMetaData::ToBytes() const {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(Size);
    // The fields are written one by one because the struct in memory may hold padding; 4 + 8 + 4 *
    // 4 gives exactly the 28 bytes of Size.
    PutLittleEndian(bytes, static_cast<std::uint32_t>(version), 4);
    PutLittleEndian(bytes, static_cast<std::uint64_t>(dateSaved), 8);
    PutLittleEndian(bytes, static_cast<std::uint32_t>(encryptionScheme), 4);
    PutLittleEndian(bytes, static_cast<std::uint32_t>(compressionScheme), 4);
    PutLittleEndian(bytes, static_cast<std::uint32_t>(reserved1), 4);
    PutLittleEndian(bytes, static_cast<std::uint32_t>(reserved2), 4);
    return bytes;
}

std::int64_t SaveMetaData::FromBytes(std::span<const std::uint8_t> bytes) {
    version = static_cast<std::int32_t>(GetLittleEndian(bytes, 0, 4));
    dateSaved = static_cast<std::int64_t>(GetLittleEndian(bytes, 4, 8));
    // The casts also keep numbers that no enumerator names, so the caller has to check the schemes
    // it depends on.
    encryptionScheme = static_cast<EncryptionScheme>(static_cast<std::int32_t>(GetLittleEndian(bytes, 12, 4)));
    compressionScheme = static_cast<CompressionScheme>(static_cast<std::int32_t>(GetLittleEndian(bytes, 16, 4)));
    reserved1 = static_cast<std::int32_t>(GetLittleEndian(bytes, 20, 4));
    reserved2 = static_cast<std::int32_t>(GetLittleEndian(bytes, 24, 4));
    // Longer data is normal, as SaveSystem::Open passes the whole record: 100 bytes still give 28,
    // the offset of the payload.
    if (bytes.size() >= Size) return static_cast<std::int64_t>(Size);
    DebugUtils::LogError("Read past end of buffer: the save header takes ", Size, " bytes, the data holds ",
                         bytes.size());
    return static_cast<std::int64_t>(bytes.size());
}

void SaveMetaData::DebugPrint() const {
    DebugUtils::Log("Date created: ", LocalDateText(dateSaved, Engine::Time::utcOffset()), " Save version: ", version,
                    " Compression scheme: ", compressionScheme, " Encryption scheme: ", encryptionScheme);
}

void SaveMetaData::Dump() const {
    DebugUtils::Log("SaveMetaData dump:\n", version, "\n", dateSaved, "\n", encryptionScheme, "\n", compressionScheme,
                    "\n", reserved1, "\n", reserved2, "\n");
}

std::int64_t SaveMetaData::ToBinaryDate(std::chrono::system_clock::time_point utc) {
    using namespace std::chrono;
    // floor rounds towards the past on both sides of 1970: 250 ns after it is tick 2, 250 ns
    // before it is tick -3.
    const auto sinceEpoch = floor<duration<std::int64_t, std::ratio<1, TicksPerSecond>>>(utc.time_since_epoch());
    std::int64_t ticks = sinceEpoch.count() + TicksAtUnixEpoch;
    // A negative count would set the kind bits in the cast below, so the range is enforced before
    // the bits are joined.
    if (ticks < 0) ticks = 0;
    if (ticks > MaxTicks) ticks = MaxTicks;
    return std::bit_cast<std::int64_t>(LocalKind | static_cast<std::uint64_t>(ticks));
}

std::string SaveMetaData::LocalDateText(std::int64_t binaryDate, std::chrono::minutes utcOffset) {
    using namespace std::chrono;
    const auto bits = std::bit_cast<std::uint64_t>(binaryDate);
    const auto kind = bits & (LocalKind | UtcKind);
    if (kind == (LocalKind | UtcKind)) return "(invalid date)";
    std::int64_t ticks = static_cast<std::int64_t>(bits & TicksMask);
    if (ticks > MaxTicks) return "(invalid date)";
    // Local and UTC dates count UTC ticks; a date of no kind is shown as it was written.
    if (kind != 0) ticks += static_cast<std::int64_t>(utcOffset.count()) * 60 * TicksPerSecond;
    // The offset can carry a date near either end out of the range, so the test is repeated.
    if (ticks < 0 || ticks > MaxTicks) return "(invalid date)";
    const std::int64_t seconds = ticks / TicksPerSecond;
    const std::int64_t days = seconds / 86400;
    const std::int64_t inDay = seconds % 86400;
    // Day 0 is 0001-01-01: the ticks of the Unix epoch give 62,135,596,800 seconds, or 719,162
    // days, which the calendar types turn into 1970-01-01.
    const year_month_day date{sys_days{year{1} / January / 1} + std::chrono::days{days}};
    char text[32];
    // Second 45,296 of a day prints as 12:34:56.
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(inDay / 3600), static_cast<int>(inDay / 60 % 60), static_cast<int>(inDay % 60));
    return text;
}

}  // namespace Framework
