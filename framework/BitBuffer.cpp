// The bit stream's writes, bounded reads, seeking and hash.
#include "framework/BitBuffer.h"

#include <algorithm>
#include <string>

#include "framework/Crc32.h"
#include "framework/DebugUtils.h"

namespace Framework {
namespace {

constexpr std::size_t MaxZeroFilledFailure = 8;  // bytes a failed read still hands back, the widest number

const Crc32& SharedHasher() {
    static const Crc32 hasher;
    return hasher;
}

std::int64_t BytesFor(std::int64_t numBits) {
    return (numBits + 7) / 8;
}

}  // namespace

BitBuffer::BitBuffer() : _buffer(1, 0) {}

BitBuffer::BitBuffer(std::span<const std::uint8_t> data)
    : _buffer(data.begin(), data.end()), _bitCount(static_cast<std::int64_t>(data.size()) * 8) {}

void BitBuffer::Clear() {
    _buffer.assign(1, 0);
    _bitLocation = 0;
    _bitCount = 0;
    _readPastEnd = false;
}

void BitBuffer::Grow(std::int64_t numBits) {
    const auto needed = static_cast<std::size_t>(BytesFor(_bitLocation + numBits));
    if (_buffer.size() < needed) _buffer.resize(needed, 0);
}

void BitBuffer::WriteRaw(std::uint64_t value, int numBits) {
    if (numBits < 64) value &= (std::uint64_t{1} << numBits) - 1;
    Grow(numBits);
    while (numBits > 0) {
        const int offset = static_cast<int>(_bitLocation & 7);
        const int chunk = std::min(8 - offset, numBits);
        // value holds no bits above numBits, so the byte takes exactly this chunk.
        _buffer[static_cast<std::size_t>(_bitLocation >> 3)] |= static_cast<std::uint8_t>(value << offset);
        value >>= chunk;
        _bitLocation += chunk;
        numBits -= chunk;
    }
    _bitCount = std::max(_bitCount, _bitLocation);
}

void BitBuffer::WriteZeros(std::int64_t numBits) {
    if (numBits <= 0) return;
    Grow(numBits);
    _bitLocation += numBits;
    _bitCount = std::max(_bitCount, _bitLocation);
}

void BitBuffer::WriteArray(std::span<const std::uint8_t> data, std::int64_t numBits) {
    numBits = std::min(numBits, static_cast<std::int64_t>(data.size()) * 8);
    for (std::size_t i = 0; numBits > 0; ++i) {
        const int chunk = static_cast<int>(std::min<std::int64_t>(8, numBits));
        WriteRaw(data[i], chunk);
        numBits -= chunk;
    }
}

void BitBuffer::Write(bool bit) {
    WriteRaw(bit ? 1u : 0u, 1);
}

void BitBuffer::Write(std::uint8_t data, int numBits) {
    Write(std::uint32_t{data}, numBits);
}

void BitBuffer::Write(std::uint32_t value, int numBits) {
    if (numBits < 0) {
        DebugUtils::LogError("Cannot write a negative number of bits: ", numBits);
        return;
    }
    WriteRaw(value, std::min(numBits, 32));
    WriteZeros(numBits - 32);
}

void BitBuffer::Write(std::span<const std::uint8_t> data, int numBits) {
    if (numBits < 0) {
        DebugUtils::LogError("Cannot write a negative number of bits: ", numBits);
        return;
    }
    WriteArray(data, numBits);
}

void BitBuffer::Write(std::span<const std::uint8_t> data) {
    WriteArray(data, static_cast<std::int64_t>(data.size()) * 8);
}

void BitBuffer::Write(const BitBuffer& data) {
    if (&data == this) {
        const std::vector<std::uint8_t> copy = _buffer;
        WriteArray(copy, _bitCount);
        return;
    }
    WriteArray(data._buffer, data._bitCount);
}

void BitBuffer::WriteBits(std::uint64_t value, int numBits) {
    if (numBits < 0 || numBits > 64) {
        DebugUtils::LogError("Cannot write ", numBits, " bits of a 64-bit value");
        return;
    }
    WriteRaw(value, numBits);
}

std::int64_t BitBuffer::bitsRemaining() const {
    return static_cast<std::int64_t>(_buffer.size()) * 8 - _bitLocation;
}

void BitBuffer::ReadFailed() {
    DebugUtils::LogError("Read past end of buffer: ", _bitLocation);
    _readPastEnd = true;
}

std::uint64_t BitBuffer::ReadRaw(int numBits) {
    std::uint64_t value = 0;
    for (int done = 0; done < numBits;) {
        const int offset = static_cast<int>(_bitLocation & 7);
        const int chunk = std::min(8 - offset, numBits - done);
        const std::uint64_t bits =
            (_buffer[static_cast<std::size_t>(_bitLocation >> 3)] >> offset) & ((1u << chunk) - 1);
        value |= bits << done;
        done += chunk;
        _bitLocation += chunk;
    }
    return value;
}

bool BitBuffer::Read() {
    if (bitsRemaining() < 1) {
        ReadFailed();
        return false;
    }
    return ReadRaw(1) != 0;
}

std::vector<std::uint8_t> BitBuffer::Read(int numBits) {
    return Read(numBits, 0);
}

std::vector<std::uint8_t> BitBuffer::Read(int numBits, int minBytes) {
    const auto size =
        static_cast<std::size_t>(std::max<std::int64_t>(BytesFor(std::max(numBits, 0)), std::max(minBytes, 0)));
    if (numBits < 0 || minBytes < 0) {
        DebugUtils::LogError("Cannot read ", numBits, " bits into at least ", minBytes, " bytes");
        return std::vector<std::uint8_t>(size <= MaxZeroFilledFailure ? size : 0, 0);
    }
    // Checked before allocating: the count may come from a peer.
    if (numBits > bitsRemaining()) {
        ReadFailed();
        return std::vector<std::uint8_t>(size <= MaxZeroFilledFailure ? size : 0, 0);
    }
    std::vector<std::uint8_t> result(size, 0);
    for (std::size_t i = 0; numBits > 0; ++i) {
        const int chunk = std::min(8, numBits);
        result[i] = static_cast<std::uint8_t>(ReadRaw(chunk));
        numBits -= chunk;
    }
    return result;
}

std::uint64_t BitBuffer::ReadBits(int numBits) {
    if (numBits < 0 || numBits > 64) {
        DebugUtils::LogError("Cannot read ", numBits, " bits as a 64-bit value");
        return 0;
    }
    if (numBits > bitsRemaining()) {
        ReadFailed();
        return 0;
    }
    return ReadRaw(numBits);
}

void BitBuffer::Seek(std::int64_t seekPosition) {
    if (seekPosition > _bitCount) {
        DebugUtils::LogError("Cannot seek past end of buffer!");
        return;
    }
    if (seekPosition < 0) {
        DebugUtils::LogError("Cannot seek before the start of the buffer!");
        return;
    }
    _bitLocation = seekPosition;
}

void BitBuffer::Dump() const {
    DebugUtils::Log("Buffer length: ", _buffer.size());
    DebugUtils::Log("Bit location: ", _bitLocation);
    std::string bytes;
    for (std::uint8_t b : _buffer)
        bytes += std::to_string(b) + ' ';
    DebugUtils::Log("buf: ", bytes);
    DebugUtils::Log("Hash: ", hash());
}

std::uint32_t BitBuffer::hash() const {
    return SharedHasher().ComputeChecksum(_buffer);
}

}  // namespace Framework
