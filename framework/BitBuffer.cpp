// The bit stream's writes, bounded reads, seeking and hash.
#include "framework/BitBuffer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "framework/Crc32.h"
#include "framework/DebugUtils.h"

namespace Framework {
namespace {

// Keeps a growable stream of bits in 64-bit words, with one position shared by reads and writes. A
// write goes through BeforeWrite, then Grow, then Put, so room exists before bits are stored. A
// read calls Settle, compares the width with bitsRemaining(), takes its bits and ends with
// AfterRead. When too few bits remain, it logs, sets _readPastEnd and gives back a zero, false or
// a substitute array instead of stream data.
constexpr std::size_t MaxZeroFilledFailure = 8;  // bytes a failed read still hands back, the widest number
constexpr std::size_t InitialWords = 8;

// Stream byte i is byte i of the word array in memory, which holds on little-endian machines only.
static_assert(std::endian::native == std::endian::little, "the bit stream keeps its bytes in little-endian words");

const Crc32& SharedHasher() {
    static const Crc32 hasher;
    return hasher;
}

// Rounds up to whole bytes: 9 bits give 16 / 8 = 2, and 0 bits give 0.
std::int64_t BytesFor(std::int64_t numBits) {
    return (numBits + 7) / 8;
}

// The words that hold the bytes, and the zero word after them.
std::size_t WordsFor(std::size_t bytes) {
    // 9 bytes need two words, so the result is 3; even 0 bytes give 1.
    return (bytes + 7) / 8 + 1;
}

// memcpy because p need not be aligned. Eight readable bytes must follow p.
std::uint64_t LoadWord(const std::uint8_t* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

void StoreWord(std::uint8_t* p, std::uint64_t word) {
    std::memcpy(p, &word, sizeof word);
}

}  // namespace

// The last of the eight words is not counted as room, so the limit starts at 7 * 64 = 448 bits.
BitBuffer::BitBuffer()
    : _words(InitialWords, 0), _baseBytes(1), _limitBits(static_cast<std::int64_t>(InitialWords - 1) * 64) {
    TakePending();
}

BitBuffer::BitBuffer(std::span<const std::uint8_t> data)
    : _words(WordsFor(data.size()), 0),
      _baseBytes(data.size()),
      _limitBits(static_cast<std::int64_t>(_words.size() - 1) * 64),
      _bitCount(static_cast<std::int64_t>(data.size()) * 8) {
    // Skipped for empty data, whose pointer may be null.
    if (!data.empty()) std::memcpy(_words.data(), data.data(), data.size());
}

void BitBuffer::Clear() {
    DropPending();
    // Done before the fields below are reset, while byteCount() still covers the old contents. The
    // - 1 leaves out the spare word.
    std::fill(_words.begin(), _words.begin() + static_cast<std::ptrdiff_t>(WordsFor(byteCount()) - 1), Word{0});
    _baseBytes = 1;
    _bitLocation = 0;
    _bitCount = 0;
    _readAhead = false;
    _readPastEnd = false;
    _limitBits = LimitBits();
    // A buffer built from empty data has only the spare word; this gives it a word to write in.
    Reserve(1);
    TakePending();
}

void BitBuffer::BeforeWrite() {
    DropPending();
    if (!_readAhead) return;
    _readAhead = false;
    _limitBits = LimitBits();
}

void BitBuffer::Reserve(std::size_t bytes) {
    const std::size_t words = WordsFor(bytes);
    if (words <= _words.size()) return;
    // Doubling, so a stream written a field at a time grows a logarithmic number of times.
    _words.resize(std::max(words, _words.size() * 2), 0);
    // With _readAhead set the limit stays as it is, and whoever clears the flag recomputes it.
    if (!_readAhead) _limitBits = LimitBits();
}

void BitBuffer::Grow(std::int64_t numBits) {
    // Measured from the position, not the end, so overwriting after a seek back may need no
    // growth. At bit 60, 10 more bits reach bit 70, which takes 9 bytes.
    const auto needed = static_cast<std::size_t>(BytesFor(_bitLocation + numBits));
    Reserve(needed);
}

std::vector<std::uint8_t> BitBuffer::ToArray() const {
    return std::vector<std::uint8_t>(bytes(), bytes() + byteCount());
}

void BitBuffer::WriteRaw(std::uint64_t value, int numBits) {
    if (numBits <= 0) return;
    BeforeWrite();
    Grow(numBits);
    Put(value, numBits);
}

void BitBuffer::WriteZeros(std::int64_t numBits) {
    if (numBits <= 0) return;
    BeforeWrite();
    Grow(numBits);
    _bitLocation += numBits;
}

void BitBuffer::WriteArray(std::span<const std::uint8_t> data, std::int64_t numBits) {
    // Never reads beyond the given bytes, even when the caller asks for more bits.
    numBits = std::min(numBits, static_cast<std::int64_t>(data.size()) * 8);
    if (numBits <= 0) return;
    BeforeWrite();
    // Room for the whole array at once, so the writes below do not reallocate piece by piece.
    Grow(numBits);
    std::size_t i = 0;
    for (; numBits >= 64; i += 8, numBits -= 64) WriteRaw(LoadWord(data.data() + i), 64);
    // The tail goes a byte at a time, since LoadWord would read past the end of data. 20 bits are
    // written as 8, 8 and 4, the last taken from the low bits of its byte.
    for (; numBits > 0; ++i) {
        const int chunk = static_cast<int>(std::min<std::int64_t>(8, numBits));
        WriteRaw(data[i], chunk);
        numBits -= chunk;
    }
}

void BitBuffer::WriteSlow(std::uint32_t value, int numBits) {
    if (numBits < 0) {
        DebugUtils::LogError("Cannot write a negative number of bits: ", numBits);
        return;
    }
    WriteRaw(value, std::min(numBits, 32));
    // Widths above 32 are padded with zeros: 40 writes the value's 32 bits and then 8 more. For 32
    // or less this does nothing.
    WriteZeros(numBits - 32);
    TakePending();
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
    // Appending a buffer to itself needs a copy, because growing can move the words the span
    // points into.
    if (&data == this) {
        const std::vector<std::uint8_t> copy = ToArray();
        WriteArray(copy, count());
        return;
    }
    WriteArray(std::span<const std::uint8_t>(data.bytes(), data.byteCount()), data.count());
}

void BitBuffer::WriteBitsSlow(std::uint64_t value, int numBits) {
    if (numBits < 0 || numBits > 64) {
        DebugUtils::LogError("Cannot write ", numBits, " bits of a 64-bit value");
        return;
    }
    WriteRaw(value, numBits);
    TakePending();
}

void BitBuffer::ReadFailed() {
    DebugUtils::LogError("Read past end of buffer: ", _bitLocation);
    _readPastEnd = true;
}

std::uint64_t BitBuffer::ReadRaw(int numBits) {
    return Take(numBits);
}

bool BitBuffer::ReadSlow() {
    Settle();
    if (bitsRemaining() < 1) {
        ReadFailed();
        return false;
    }
    const bool bit = ReadRaw(1) != 0;
    AfterRead();
    return bit;
}

BitBufferBytes BitBuffer::ReadArray(int numBits, int minBytes) {
    // The larger of the two sizes wins: 12 bits with minBytes 4 give 4 bytes, not 2. Negative
    // arguments count as 0 here and are reported below.
    const auto size =
        static_cast<std::size_t>(std::max<std::int64_t>(BytesFor(std::max(numBits, 0)), std::max(minBytes, 0)));
    bool ok = numBits >= 0 && minBytes >= 0;
    if (!ok) DebugUtils::LogError("Cannot read ", numBits, " bits into at least ", minBytes, " bytes");
    Settle();
    // Checked before allocating: the count may come from a peer.
    if (ok && numBits > bitsRemaining()) {
        ReadFailed();
        ok = false;
    }
    // One object for every outcome, made in the caller's place.
    BitBufferBytes result(ok || size <= MaxZeroFilledFailure ? size : 0);
    // A failed 32-bit read still returns 4 bytes, but a failed 100-byte read returns an empty
    // array.
    if (!ok) return result;
    std::uint8_t* out = result.data();
    std::size_t i = 0;
    for (; numBits >= 64; i += 8, numBits -= 64) StoreWord(out + i, ReadRaw(64));
    if (numBits > 0) {
        std::uint64_t last = ReadRaw(numBits);
        if (size <= BitBufferBytes::InlineBytes && i + 8 <= BitBufferBytes::InlineBytes) {
            // Held in the object: one store, the bits above numBits being 0.
            StoreWord(out + i, last);
        } else {
            // Byte by byte, so nothing is written past the array.
            for (; numBits > 0; ++i, numBits -= 8, last >>= 8) out[i] = static_cast<std::uint8_t>(last);
        }
    }
    AfterRead();
    return result;
}

// Failure returns 0, which a valid read can also give. Running out of bits sets _readPastEnd as
// well; a bad width is only logged.
std::uint64_t BitBuffer::ReadBitsSlow(int numBits) {
    if (numBits < 0 || numBits > 64) {
        DebugUtils::LogError("Cannot read ", numBits, " bits as a 64-bit value");
        return 0;
    }
    Settle();
    if (numBits > bitsRemaining()) {
        ReadFailed();
        return 0;
    }
    const std::uint64_t value = ReadRaw(numBits);
    AfterRead();
    return value;
}

void BitBuffer::Writer::BadWidth(int numBits) {
    DebugUtils::LogError("Cannot write ", numBits, " bits of a 64-bit value");
}

void BitBuffer::Seek(std::int64_t seekPosition) {
    Settle();
    // Seeking exactly to the end is allowed. Both refusals return before the position changes.
    if (seekPosition > _bitCount) {
        DebugUtils::LogError("Cannot seek past end of buffer!");
        return;
    }
    if (seekPosition < 0) {
        DebugUtils::LogError("Cannot seek before the start of the buffer!");
        return;
    }
    DropPending();
    _bitLocation = seekPosition;
    // Within the count: a position a read had taken past it is left behind.
    _readAhead = false;
    _limitBits = LimitBits();
}

void BitBuffer::Dump() const {
    DebugUtils::Log("Buffer length: ", byteCount());
    DebugUtils::Log("Bit location: ", _bitLocation);
    std::string text;
    for (std::size_t i = 0, n = byteCount(); i < n; ++i)
        text += std::to_string(bytes()[i]) + ' ';
    DebugUtils::Log("buf: ", text);
    DebugUtils::Log("Hash: ", hash());
}

// Hashes the same bytes ToArray returns, so a partly filled last byte counts whole.
std::uint32_t BitBuffer::hash() const {
    return SharedHasher().ComputeChecksum(std::span<const std::uint8_t>(bytes(), byteCount()));
}

}  // namespace Framework
