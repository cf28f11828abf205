// Fuzzes the base64 codec: any text either decodes or is refused; what decodes encodes to a text that decodes to
// the same bytes, and any bytes survive an encoding and a decoding.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (Engine::Base64::Decode(text, bytes, error)) {
        if (!error.empty()) __builtin_trap();
        const std::string again = Engine::Base64::Encode(bytes);
        std::vector<std::uint8_t> back;
        if (!Engine::Base64::Decode(again, back, error) || back != bytes) __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();  // a refusal always says why
    }

    const std::string encoded = Engine::Base64::Encode(std::span(data, size));
    if (encoded.size() != (size + 2) / 3 * 4) __builtin_trap();
    std::vector<std::uint8_t> decoded;
    if (!Engine::Base64::Decode(encoded, decoded, error)) __builtin_trap();
    if (decoded != std::vector<std::uint8_t>(data, data + size)) __builtin_trap();
    return 0;
}
