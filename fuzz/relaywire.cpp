// Fuzzes the relay's message reader: the first byte picks the relay's side (even) or the client's (odd), the rest is
// one message. Any bytes are either refused with a reason or read as a message that encodes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/network/RelayWire.h"

namespace {

template <typename Message>
void Check(const std::optional<Message>& message, const std::string& error, std::span<const std::uint8_t> bytes) {
    if (!message) {
        if (error.empty()) __builtin_trap();  // a refusal always says why
        return;
    }
    const std::vector<std::uint8_t> again = Engine::RelayWire::Encode(*message);
    if (again != std::vector<std::uint8_t>(bytes.begin(), bytes.end())) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    std::string error;
    if (data[0] % 2 == 0)
        Check(Engine::RelayWire::DecodeClient(bytes, error), error, bytes);
    else
        Check(Engine::RelayWire::DecodeRelay(bytes, error), error, bytes);
    return 0;
}
