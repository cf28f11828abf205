// Crc32: the table-driven CRC-32 of zlib and PNG (reflected polynomial 0xEDB88320), used for a bit buffer's hash.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace Framework {

class Crc32 {
public:
    Crc32();

    std::uint32_t ComputeChecksum(std::span<const std::uint8_t> bytes) const;
    // The same checksum, least significant byte first.
    std::array<std::uint8_t, 4> ComputeChecksumBytes(std::span<const std::uint8_t> bytes) const;

    // The byte-at-a-time table: entry i is the CRC of the single byte i.
    const std::array<std::uint32_t, 256>& table() const { return _tables[0]; }

private:
    // The running register over the bytes, sixteen at a time.
    std::uint32_t Update(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count) const;
    // x^(8 * count) modulo the polynomial: what appending count bytes multiplies a checksum by.
    std::uint32_t ShiftForBytes(std::uint64_t count) const;

    // Sixteen bytes per step: table k holds the CRC of a byte followed by k zero bytes, so sixteen independent look-ups
    // replace sixteen dependent ones.
    static constexpr int Slices = 16;
    std::array<std::array<std::uint32_t, 256>, Slices> _tables{};
    std::array<std::uint32_t, 64> _powers{};  // x^(2^k) modulo the polynomial
};

}  // namespace Framework
