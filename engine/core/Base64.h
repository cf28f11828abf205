// Base64: the standard alphabet with "=" padding (RFC 4648), as the platform's text codec writes and reads it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Base64 {
public:
    static std::string Encode(std::span<const std::uint8_t> bytes);

    // The bytes of the text, or false with the reason. White space (space, tab, CR, LF) anywhere is skipped, as the
    // platform's decoder does; the rest must be whole groups of four characters, with at most two "=" and only at
    // the end. Bits left over in the last character are ignored.
    static bool Decode(std::string_view text, std::vector<std::uint8_t>& bytes, std::string& error);
};

}  // namespace Engine
