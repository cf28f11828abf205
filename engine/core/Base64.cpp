// The base64 encoder and a decoder that checks every character and the padding before it writes a byte.
#include "engine/core/Base64.h"

#include <array>

namespace Engine {
namespace {

// Converts bytes to base64 text and back. Encode takes 3 bytes at a time as a 24-bit group and
// looks up four 6-bit indices in the alphabet. Decode uses the reverse table, built at compile
// time from the same alphabet, to gather 6 bits a character, and writes 3 bytes for each full
// group. The total length and the padding count are judged after the pass, before the last partial
// group is written.
constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The three markers lie above 63, so the single test v < 64 in Decode tells a digit from the rest.
constexpr std::uint8_t Invalid = 0xFF;
constexpr std::uint8_t Padding = 0xFE;
constexpr std::uint8_t Blank = 0xFD;

constexpr std::array<std::uint8_t, 256> MakeValues() {
    std::array<std::uint8_t, 256> values{};
    // Must come first: the loops below overwrite the entries that have a meaning, and whatever
    // remains is refused.
    for (auto& v : values)
        v = Invalid;
    for (std::uint8_t i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(Alphabet[i])] = i;
    values['='] = Padding;
    for (char c : {' ', '\t', '\r', '\n'})
        values[static_cast<unsigned char>(c)] = Blank;
    return values;
}

constexpr auto Values = MakeValues();

}  // namespace

std::string Base64::Encode(std::span<const std::uint8_t> bytes) {
    // Rounds up to whole groups, so 4 bytes take 8 characters. Filling with '=' puts the padding
    // in place beforehand.
    std::string text((bytes.size() + 2) / 3 * 4, '=');
    char* out = text.data();
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The bytes of "Man" make 0x4D616E, which splits into 19, 22, 5 and 46: "TWFu".
        const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        *out++ = Alphabet[(group >> 18) & 63];
        *out++ = Alphabet[(group >> 12) & 63];
        *out++ = Alphabet[(group >> 6) & 63];
        *out++ = Alphabet[group & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // The absent bytes count as zero bits: "M" alone gives 19 and 16, so "TQ==".
        std::uint32_t group = std::uint32_t{bytes[i]} << 16;
        if (rest == 2) group |= std::uint32_t{bytes[i + 1]} << 8;
        *out++ = Alphabet[(group >> 18) & 63];
        *out++ = Alphabet[(group >> 12) & 63];
        if (rest == 2) *out = Alphabet[(group >> 6) & 63];  // the rest stays '='
    }
    return text;
}

bool Base64::Decode(std::string_view text, std::vector<std::uint8_t>& bytes, std::string& error) {
    // One pass that checks each character as it decodes; a refused text leaves no bytes.
    bytes.resize(text.size() / 4 * 3 + 3);
    // The buffer has 3 bytes for each possible group and 3 to spare for the tail, so the writes
    // below need no bounds check.
    std::uint8_t* out = bytes.data();
    std::size_t significant = 0;
    std::size_t padding = 0;
    std::uint32_t group = 0;
    int count = 0;
    auto refuse = [&](const char* problem) {
        bytes.clear();
        error = problem;
        return false;
    };
    // Blanks match no branch and are passed over, even inside a group or between two padding
    // characters.
    for (char c : text) {
        const std::uint8_t v = Values[static_cast<unsigned char>(c)];
        if (v < 64) {
            if (padding > 0) return refuse("the text holds base64 characters after its padding");
            ++significant;
            group = (group << 6) | v;
            if (++count == 4) {
                *out++ = static_cast<std::uint8_t>(group >> 16);
                *out++ = static_cast<std::uint8_t>(group >> 8);
                *out++ = static_cast<std::uint8_t>(group);
                group = 0;
                count = 0;
            }
        } else if (v == Padding) {
            ++padding;
            // Padding counts towards the groups of four, but adds no bits to the group.
            ++significant;
        } else if (v == Invalid) {
            return refuse("the text holds a character outside the base64 alphabet");
        }
    }
    if (significant % 4 != 0) return refuse("the text's length is not a multiple of four base64 characters");
    // Together with the check above this leaves count at 0, 2 or 3, as "T===" is refused here. In
    // "TQ==" the two digits make 19 * 64 + 16 = 1232, and dropping the 4 spare bits gives 77, the
    // "M".
    if (padding > 2) return refuse("the text ends in more than two padding characters");
    // The last group lost its padded characters: 2 characters give one byte, 3 give two.
    if (count == 2) {
        *out++ = static_cast<std::uint8_t>(group >> 4);
    } else if (count == 3) {
        *out++ = static_cast<std::uint8_t>(group >> 10);
        *out++ = static_cast<std::uint8_t>(group >> 2);
    }
    // Trims the buffer to the bytes really written.
    bytes.resize(static_cast<std::size_t>(out - bytes.data()));
    return true;
}

}  // namespace Engine
