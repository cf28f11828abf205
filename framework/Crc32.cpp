// The CRC-32 tables and the sliced checksum loop, run in three lanes over long inputs.
#include "framework/Crc32.h"

namespace Framework {
namespace {

constexpr std::uint32_t Polynomial = 0xEDB88320u;
constexpr std::size_t Lanes = 3;
constexpr std::size_t MinimumLaneInput = 16 * 1024;  // below this, joining the lanes costs more than it saves

// Little-endian whatever the host, which compilers turn into a plain load.
inline std::uint32_t Load32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// The product of two polynomials modulo the CRC polynomial, in its reflected bit order (x^0 is bit 31).
std::uint32_t MultiplyModPolynomial(std::uint32_t a, std::uint32_t b) {
    std::uint32_t product = 0;
    for (std::uint32_t bit = 1u << 31; bit != 0; bit >>= 1) {
        if (a & bit) product ^= b;
        b = (b & 1u) ? (b >> 1) ^ Polynomial : b >> 1;
    }
    return product;
}

}  // namespace

Crc32::Crc32() {
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t entry = i;
        for (int bit = 0; bit < 8; ++bit)
            entry = (entry & 1u) ? (entry >> 1) ^ Polynomial : entry >> 1;
        _tables[0][i] = entry;
    }
    for (int k = 1; k < Slices; ++k)
        for (int i = 0; i < 256; ++i) {
            const std::uint32_t previous = _tables[k - 1][i];
            _tables[k][i] = (previous >> 8) ^ _tables[0][previous & 0xFFu];
        }
    _powers[0] = 1u << 30;  // x^1
    for (std::size_t k = 1; k < _powers.size(); ++k)
        _powers[k] = MultiplyModPolynomial(_powers[k - 1], _powers[k - 1]);
}

std::uint32_t Crc32::Update(std::uint32_t crc, const std::uint8_t* p, std::size_t n) const {
    const auto& t = _tables;
    while (n >= 16) {
        const std::uint32_t a = Load32(p) ^ crc;
        const std::uint32_t b = Load32(p + 4);
        const std::uint32_t c = Load32(p + 8);
        const std::uint32_t d = Load32(p + 12);
        crc = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^ t[11][b & 0xFF] ^
              t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^ t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^
              t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^ t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^
              t[0][d >> 24];
        p += 16;
        n -= 16;
    }
    while (n-- > 0)
        crc = t[0][(crc ^ *p++) & 0xFFu] ^ (crc >> 8);
    return crc;
}

std::uint32_t Crc32::ShiftForBytes(std::uint64_t count) const {
    std::uint32_t shift = 1u << 31;  // x^0
    for (std::size_t k = 3; count != 0 && k < _powers.size(); ++k, count >>= 1)
        if (count & 1) shift = MultiplyModPolynomial(shift, _powers[k]);
    return shift;
}

std::uint32_t Crc32::ComputeChecksum(std::span<const std::uint8_t> bytes) const {
    const std::uint8_t* p = bytes.data();
    const std::size_t n = bytes.size();
    if (n < MinimumLaneInput) return Update(0xFFFFFFFFu, p, n) ^ 0xFFFFFFFFu;

    // One chain of look-ups leaves the processor waiting on each step's result, so three thirds of the input run
    // side by side and their checksums are joined: crc(A then B) = crc(A) * x^(8 * |B|) + crc(B).
    const std::size_t laneLength = n / Lanes / 16 * 16;
    std::uint32_t lane[Lanes] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    const auto& t = _tables;
    for (std::size_t offset = 0; offset < laneLength; offset += 16)
        for (std::size_t i = 0; i < Lanes; ++i) {
            const std::uint8_t* q = p + i * laneLength + offset;
            const std::uint32_t a = Load32(q) ^ lane[i];
            const std::uint32_t b = Load32(q + 4);
            const std::uint32_t c = Load32(q + 8);
            const std::uint32_t d = Load32(q + 12);
            lane[i] = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
                      t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
                      t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^ t[3][d & 0xFF] ^
                      t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
        }
    const std::uint32_t shift = ShiftForBytes(laneLength);
    std::uint32_t crc = lane[0] ^ 0xFFFFFFFFu;
    for (std::size_t i = 1; i < Lanes; ++i)
        crc = MultiplyModPolynomial(shift, crc) ^ lane[i] ^ 0xFFFFFFFFu;
    const std::size_t done = Lanes * laneLength;
    return Update(crc ^ 0xFFFFFFFFu, p + done, n - done) ^ 0xFFFFFFFFu;
}

std::array<std::uint8_t, 4> Crc32::ComputeChecksumBytes(std::span<const std::uint8_t> bytes) const {
    const std::uint32_t crc = ComputeChecksum(bytes);
    return {static_cast<std::uint8_t>(crc), static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc >> 16),
            static_cast<std::uint8_t>(crc >> 24)};
}

}  // namespace Framework
