// Fuzzes the relay's packet reader: the first byte picks the relay's side (even) or the client's (odd), the rest is
// one packet (a lone message or a batch). Any bytes are either refused with a reason or read as messages that
// encode, and gather, back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/network/RelayWire.h"

namespace {

template <typename Message>
void Check(const std::optional<std::vector<Message>>& messages, const std::string& error,
           std::span<const std::uint8_t> bytes) {
    if (!messages) {
        if (error.empty()) __builtin_trap();  // a refusal always says why
        return;
    }
    if (messages->empty()) __builtin_trap();
    Engine::RelayWire::PacketBuilder packet;
    for (const auto& message : *messages) {
        const std::vector<std::uint8_t> encoded = Engine::RelayWire::Encode(message);
        if (encoded.empty() || !packet.Add(encoded)) __builtin_trap();
    }
    if (packet.Take() != std::vector<std::uint8_t>(bytes.begin(), bytes.end())) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    std::string error;
    if (data[0] % 2 == 0)
        Check(Engine::RelayWire::DecodeClientPacket(bytes, error), error, bytes);
    else
        Check(Engine::RelayWire::DecodeRelayPacket(bytes, error), error, bytes);
    return 0;
}
