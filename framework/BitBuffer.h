// BitBuffer: the growable bit stream that network payloads, serialized records and save headers are packed into.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace Framework {

namespace BitBufferDetail {
// LowBits[n]: the low n bits set, for n from 0 to 64 (a shift by 64 is not defined).
inline constexpr auto LowBits = [] {
    std::array<unsigned long long, 65> masks{};
    for (int n = 1; n <= 64; ++n) masks[static_cast<std::size_t>(n)] = masks[static_cast<std::size_t>(n - 1)] << 1 | 1;
    return masks;
}();
}  // namespace BitBufferDetail

// One buffer is either a writer, filled from the start, or a reader over a copy of received bytes. Stream bit n is
// bit n mod 8 (least significant first) of byte n / 8; values start at any bit. The stream carries no tags or
// lengths: writer and reader agree on the fields.
//
// Reads never trust the data: a read that does not fit in the bytes that remain logs one error, returns zeros,
// leaves the position where it was and sets the sticky readPastEnd() flag, so a decoder can drop the whole packet
// after reading it. Nothing is allocated for a length the bytes cannot hold.
class BitBuffer {
public:
    // An empty writer: one zero byte, position 0, no bits.
    BitBuffer();
    // A reader over a copy of the bytes: position 0, 8 bits per byte.
    explicit BitBuffer(std::span<const std::uint8_t> data);

    // Back to the empty writer; also clears readPastEnd().
    void Clear();

    // Writes OR into the bytes and never clear a bit, so writing over earlier content after Seek merges with it.
    // The bit count is the highest position writing has reached.
    void Write(bool bit);
    // The low numBits bits of the value, least significant first; bits beyond the value's width are written as 0.
    void Write(std::uint8_t data, int numBits);
    void Write(std::uint32_t value, int numBits) {
        if (numBits >= 0 && numBits <= 32 && FitsInPlace(numBits)) Put(value, numBits);
        else WriteSlow(value, numBits);
    }
    // The first numBits bits of the bytes, byte 0 first; stops at the end of the bytes.
    void Write(std::span<const std::uint8_t> data, int numBits);
    void Write(std::span<const std::uint8_t> data);
    // Exactly data.bitCount() bits of the other buffer, without the fill bits of its last byte.
    void Write(const BitBuffer& data);
    // The low numBits (0 to 64) bits of the value.
    void WriteBits(std::uint64_t value, int numBits);

    bool Read();
    // Reads numBits bits into a zero-filled array of max(ceil(numBits / 8), minBytes) bytes, read bit i at bit i mod 8
    // of byte i / 8. A read that does not fit gives that many zero bytes when they are 8 or fewer (so a conversion
    // to a number still finds its bytes) and an empty array otherwise.
    std::vector<std::uint8_t> Read(int numBits);
    std::vector<std::uint8_t> Read(int numBits, int minBytes);
    // Reads numBits (0 to 64) bits as a number, zero-extended; 0 when they do not fit.
    std::uint64_t ReadBits(int numBits) {
        if (numBits >= 0 && numBits <= 64 && numBits <= bitsRemaining()) return Take(numBits);
        return ReadBitsSlow(numBits);
    }

    // Moves to a bit position from 0 to bitCount(); anything else is logged and ignored.
    void Seek(std::int64_t seekPosition);

    // A copy of every byte, the partly filled last one included.
    std::vector<std::uint8_t> ToArray() const;
    // Writes the length, position, bytes and hash to the development log.
    void Dump() const;

    // The position in whole bytes (the bit position divided by 8), while Seek takes bits.
    std::int64_t seekPosition() const { return _bitLocation / 8; }
    std::int64_t bitCount() const { return _bitCount; }
    // The bits a read can still take: up to the end of the held bytes, fill bits of the last byte included.
    std::int64_t bitsRemaining() const { return static_cast<std::int64_t>(byteCount()) * 8 - _bitLocation; }
    // Set by any read that did not fit; stays set until Clear().
    bool readPastEnd() const { return _readPastEnd; }
    // The CRC-32 of ToArray().
    std::uint32_t hash() const;

    class Writer;
    class Reader;

private:
    // Makes room for numBits more bits at the position; the byte count grows to cover them.
    void Grow(std::int64_t numBits);
    void Reserve(std::size_t bytes);
    void WriteSlow(std::uint32_t value, int numBits);
    std::uint64_t ReadBitsSlow(int numBits);

    // The common cases, inline: a field that lands in the words already held, and a read that fits.
    bool FitsInPlace(int numBits) const { return _bitLocation + numBits < _limitBits; }
    // ORs the low numBits (0 to 64) bits of the value in at the position, into its word and the next one when the
    // bits cross out of it; the words must be there. Consecutive fields land in the same aligned word.
    void Put(std::uint64_t value, int numBits) {
        if (numBits <= 0) return;
        const Word bits = numBits < 64 ? value & ((Word{1} << numBits) - 1) : value;
        const int offset = static_cast<int>(_bitLocation & 63);
        const auto index = static_cast<std::size_t>(_bitLocation >> 6);
        Word* words = _words.data();
        // The next word takes what crosses out of this one, nothing when nothing does (no branch to mispredict).
        words[index] |= bits << offset;
        words[index + 1] |= (bits >> 1) >> (63 - offset);
        const std::int64_t end = _bitLocation + numBits;
        _bitLocation = end;
        if (end > _bitCount) _bitCount = end;
    }
    // Reads numBits (0 to 64) bits that the caller checked are there.
    std::uint64_t Take(int numBits) {
        if (numBits <= 0) return 0;
        const int offset = static_cast<int>(_bitLocation & 63);
        const auto index = static_cast<std::size_t>(_bitLocation >> 6);
        const Word* words = _words.data();
        const Word value = (words[index] >> offset) | ((words[index + 1] << 1) << (63 - offset));
        _bitLocation += numBits;
        return numBits < 64 ? value & ((std::uint64_t{1} << numBits) - 1) : value;
    }
    void WriteRaw(std::uint64_t value, int numBits);
    void WriteZeros(std::int64_t numBits);
    void WriteArray(std::span<const std::uint8_t> data, std::int64_t numBits);
    std::uint64_t ReadRaw(int numBits);
    // Logs the failed read once and flags it.
    void ReadFailed();

    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(_words.data()); }
    // The bytes the stream holds: those it was made with, or as many as the highest bit written needs.
    std::size_t byteCount() const {
        const auto written = static_cast<std::size_t>((_bitCount + 7) >> 3);
        return written > _baseBytes ? written : _baseBytes;
    }

    // A 64-bit word of another type than the positions and counts (std::int64_t, std::size_t), so a store into
    // the words does not make the compiler read those again from memory.
    using Word = unsigned long long;
    static_assert(sizeof(Word) == 8);

    // The stream as little-endian 64-bit words, so a field is read or written with one or two whole words; one
    // zero word more than the bytes need. Every byte past byteCount() is zero.
    std::vector<Word> _words;
    std::size_t _baseBytes = 0;     // the bytes the stream was made with
    std::int64_t _limitBits = 0;    // a field that ends before this bit fits in the words held
    std::int64_t _bitLocation = 0;  // next bit to read or write
    std::int64_t _bitCount = 0;     // valid bits
    bool _readPastEnd = false;
};

// A run of writes with the position and the word being filled kept in locals, so a field does not wait on the
// store of the one before it; they go back into the buffer at Finish() and when the writer goes. The bytes are those
// the buffer's own writes give (merging with earlier content after a Seek alike). While a writer is open, write and
// read the buffer through it only.
class BitBuffer::Writer {
public:
    explicit Writer(BitBuffer& buffer) : _buffer(buffer), _position(buffer._bitLocation) {
        KeepRoom();
        _pending = buffer._words[static_cast<std::size_t>(_position >> 6)];
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    ~Writer() { Finish(); }

    // The low numBits (0 to 64) bits of the value; another width is logged and writes nothing.
    void WriteBits(std::uint64_t value, int numBits) {
        if (static_cast<unsigned>(numBits) > 64) [[unlikely]] {
            BadWidth(numBits);
            return;
        }
        const Word bits = value & BitBufferDetail::LowBits[static_cast<std::size_t>(numBits)];
        const int offset = static_cast<int>(_position & 63);
        _pending |= bits << offset;
        if (offset + numBits >= 64) {
            // The word is full: store it and start the next from what it holds and what crosses into it.
            const auto index = static_cast<std::size_t>(_position >> 6);
            Word* words = _buffer._words.data();
            words[index] = _pending;
            _pending = words[index + 1] | ((bits >> 1) >> (63 - offset));
            _position += numBits;
            KeepRoom();
            return;
        }
        _position += numBits;
    }
    void Write(bool bit) { WriteBits(bit ? 1u : 0u, 1); }

    // Stores the word being filled, the position and the count into the buffer; the writer can go on after it.
    void Finish() {
        _buffer._words[static_cast<std::size_t>(_position >> 6)] = _pending;
        _buffer._bitLocation = _position;
        if (_position > _buffer._bitCount) _buffer._bitCount = _position;
    }

private:
    static void BadWidth(int numBits);
    // Keeps the word after the position's in the buffer, so the next write fits whatever its width. Checked when
    // the position enters a new word (and only then can it be short), after the write, so nothing of the write is
    // held over the rare call.
    void KeepRoom() {
        if (_position >= _buffer._limitBits) [[unlikely]]
            _buffer.Reserve(static_cast<std::size_t>((_position + 64 + 7) >> 3));
    }

    // The words and their limit are read from the buffer each time, which costs two loads off the critical path
    // and keeps the registers for the position and the word being filled.
    BitBuffer& _buffer;
    std::int64_t _position;
    // The word at the position, with what has been written into it; std::uint64_t, which on LP64 machines is another
    // type than the words, so a store into them cannot make the compiler keep this one in memory.
    std::uint64_t _pending;
};

// A run of reads with the position kept in a local, stored back into the buffer at Finish() and when the reader
// goes. Reads check like the buffer's: one that does not fit logs once, gives 0, keeps the position and sets
// readPastEnd().
class BitBuffer::Reader {
public:
    explicit Reader(BitBuffer& buffer)
        : _buffer(buffer),
          _words(buffer._words.data()),
          _end(static_cast<std::int64_t>(buffer.byteCount()) * 8),
          _position(buffer._bitLocation) {}
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader() { Finish(); }

    // numBits (0 to 64) bits as a number, zero-extended; 0 when they do not fit.
    std::uint64_t ReadBits(int numBits) {
        if (static_cast<unsigned>(numBits) > 64 || numBits > _end - _position) [[unlikely]] {
            _buffer._bitLocation = _position;
            return _buffer.ReadBitsSlow(numBits);
        }
        Word value;
        if (numBits <= 56) {
            // One unaligned load from the byte holding the first bit covers any field of up to 57 bits.
            std::memcpy(&value, reinterpret_cast<const unsigned char*>(_words) + (_position >> 3), sizeof value);
            value >>= _position & 7;
        } else {
            const int offset = static_cast<int>(_position & 63);
            const auto index = static_cast<std::size_t>(_position >> 6);
            value = (_words[index] >> offset) | ((_words[index + 1] << 1) << (63 - offset));
        }
        _position += numBits;
        return value & BitBufferDetail::LowBits[static_cast<std::size_t>(numBits)];
    }
    bool Read() { return ReadBits(1) != 0; }
    // The bits a read can still take, as the buffer's bitsRemaining().
    std::int64_t bitsRemaining() const { return _end - _position; }

    void Finish() { _buffer._bitLocation = _position; }

private:
    BitBuffer& _buffer;
    const Word* _words;
    std::int64_t _end;
    std::int64_t _position;
};

}  // namespace Framework
