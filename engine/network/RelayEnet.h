// RelayEnet: what the relay and its client share of ENet: start-up, the two channels and a checked send.
// Included only by engine/network sources.
#pragma once

#include <enet/enet.h>

#include <cstdint>
#include <vector>

namespace Engine::RelayEnet {

constexpr enet_uint8 ReliableChannel = 0;    // ordered and acknowledged
constexpr enet_uint8 UnreliableChannel = 1;  // unsequenced: as sent
constexpr std::size_t ChannelCount = 2;

inline bool Ready() {
    static const bool ready = enet_initialize() == 0;
    return ready;
}

// Both ends compress each datagram with ENet's range coder; a datagram that would not shrink goes as it is.
inline bool Compress(ENetHost* host) { return enet_host_compress_with_range_coder(host) == 0; }

// Queues the bytes to the peer on the channel of their kind; false when ENet refuses them.
inline bool Send(ENetPeer* peer, const std::vector<std::uint8_t>& bytes, bool reliable) {
    if (bytes.empty() || !peer) return false;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(),
                                            reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
    if (!packet) return false;
    if (enet_peer_send(peer, reliable ? ReliableChannel : UnreliableChannel, packet) < 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

}  // namespace Engine::RelayEnet
