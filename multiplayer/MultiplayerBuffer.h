// MultiplayerBuffer: the payload writer and reader of every state sync and remote call between peers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "framework/BitBuffer.h"

class MultiplayerPlayer;

// One buffer either writes (its bytes will be sent) or reads (its bytes came from a peer). Each Serialize appends
// the value when writing and reads the next value into it when reading, so one routine describes a component's state
// on both sides. Values are packed to the bit, least significant bit first, with no tags or padding:
//   bool 1 | byte 8 | char16_t 16 | int16 16 | int32 32 | float 32 (IEEE bits) | Vector3 96 (x, y, z)
//   Quaternion 128 (x, y, z, w) | player 32 (its index, -1 for none) | text 32 + 8n (n = UTF-8 byte count)
//   nested buffer 32 + 8n (its whole bytes)
//
// Reading trusts nothing: a value that does not fit in the bytes left, a length below 0 or beyond the bytes left, a
// player index outside -1 to 31 and a float that is not finite all fail. A failed read yields the neutral value
// (0, false, empty, no player), reads nothing more, and sets the sticky readFailed(); the buffer logs nothing of its
// own for it, so the packet's reader drops the whole packet and logs once.
class MultiplayerBuffer {
public:
    enum class SerializeMode { Reading = 0, Writing = 1 };

    // A writer over an empty bit buffer.
    MultiplayerBuffer();
    // A reader over a copy of the bytes, from the first bit.
    explicit MultiplayerBuffer(std::span<const std::uint8_t> bytes);
    // A copy or a move takes the bytes written so far; the source keeps its own.
    MultiplayerBuffer(const MultiplayerBuffer& other);
    MultiplayerBuffer(MultiplayerBuffer&& other) noexcept;
    MultiplayerBuffer& operator=(const MultiplayerBuffer& other);
    MultiplayerBuffer& operator=(MultiplayerBuffer&& other) noexcept;
    ~MultiplayerBuffer() = default;

    SerializeMode mode() const { return _mode; }
    void mode(SerializeMode value) {
        if (value != SerializeMode::Writing) EndWrites();
        _mode = value;
    }
    bool isReading() const { return _mode == SerializeMode::Reading; }
    bool isWriting() const { return _mode == SerializeMode::Writing; }

    // The bits written so far rounded up to whole bytes (at least one byte), or a reader's bytes.
    std::vector<std::uint8_t> data() const {
        EndWrites();
        return _bits.ToArray();
    }
    // A new bit buffer that reads the bytes from the first bit; the mode is left as it is.
    void data(std::span<const std::uint8_t> bytes);

    // Empties the bit buffer and rewinds it; also clears readFailed().
    void Clear();

    void Serialize(bool& value);
    void Serialize(std::uint8_t& value);
    void Serialize(char16_t& value);  // one UTF-16 code unit
    void Serialize(std::int16_t& value);
    void Serialize(std::int32_t& value);
    void Serialize(float& value);
    void Serialize(Engine::Vector3& value);
    void Serialize(Engine::Quaternion& value);
    // Travels as the player index; reads back the session's participant with that index, or none (logged).
    void Serialize(std::shared_ptr<MultiplayerPlayer>& value);
    // UTF-8; malformed sequences read back as U+FFFD.
    void Serialize(std::string& value);
    // Writes the nested buffer's bytes; reading replaces its data and leaves its mode alone, so the caller sets
    // it to Reading before reading from it.
    void Serialize(MultiplayerBuffer& value);

    bool readFailed() const { return _readFailed; }
    // The bits a read can still take, the fill bits of the last byte included.
    std::int64_t bitsRemaining() const {
        EndWrites();
        return _bits.bitsRemaining();
    }

private:
    // True when numBits can be read; otherwise marks the read failed.
    bool CanRead(std::int64_t numBits);
    std::uint32_t ReadNumber(int numBits);
    void WriteNumber(std::uint32_t value, int numBits);
    void WriteBytes(std::span<const std::uint8_t> bytes);
    // The record's fields go through one batch writer, opened by the first write and closed before anything else
    // looks at the bits (the bytes, a mode change, a copy, Clear).
    Framework::BitBuffer::Writer& Writes() {
        if (!_writer) _writer.emplace(_bits);
        return *_writer;
    }
    void EndWrites() const { _writer.reset(); }
    // A byte count read from the peer, checked against the bytes left; -1 when it fails.
    std::int32_t ReadLength();
    bool ReadFinite(float& value);

    SerializeMode _mode = SerializeMode::Writing;
    // Mutable: the open writer is closed (its last word stored) by the const readers of the bytes.
    mutable Framework::BitBuffer _bits;
    mutable std::optional<Framework::BitBuffer::Writer> _writer;  // after _bits: it goes first
    bool _readFailed = false;
};
