// BitBuffer: the growable bit stream that network payloads, serialized records and save headers are packed into.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <utility>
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

// The bytes an array read gives: up to InlineBytes held in the object itself, so reading a number's bytes allocates
// nothing; longer arrays on the heap. Converts to a byte vector and a span, and compares with a byte vector.
class BitBufferBytes {
public:
    static constexpr std::size_t InlineBytes = 16;

    BitBufferBytes() = default;
    // size zero bytes.
    explicit BitBufferBytes(std::size_t size) : _size(size) {
        if (size > InlineBytes) _heap = std::make_unique<std::uint8_t[]>(size);
    }
    // size (at most InlineBytes) bytes: the little-endian bytes of the value, then zeros.
    BitBufferBytes(std::size_t size, std::uint64_t value) : _size(size), _inline{value, 0} {}
    BitBufferBytes(const BitBufferBytes& other) : BitBufferBytes(other._size) {
        if (_size) std::memcpy(data(), other.data(), _size);
    }
    BitBufferBytes& operator=(const BitBufferBytes& other) {
        if (this != &other) *this = BitBufferBytes(other);
        return *this;
    }
    BitBufferBytes(BitBufferBytes&& other) noexcept
        : _size(std::exchange(other._size, 0)), _inline{other._inline[0], other._inline[1]},
          _heap(std::move(other._heap)) {}
    BitBufferBytes& operator=(BitBufferBytes&& other) noexcept {
        _size = std::exchange(other._size, 0);
        _inline[0] = other._inline[0];
        _inline[1] = other._inline[1];
        _heap = std::move(other._heap);
        return *this;
    }

    std::size_t size() const { return _size; }
    bool empty() const { return _size == 0; }
    std::uint8_t* data() { return _heap ? _heap.get() : reinterpret_cast<std::uint8_t*>(_inline); }
    const std::uint8_t* data() const {
        return _heap ? _heap.get() : reinterpret_cast<const std::uint8_t*>(_inline);
    }
    std::uint8_t& operator[](std::size_t i) { return data()[i]; }
    std::uint8_t operator[](std::size_t i) const { return data()[i]; }
    const std::uint8_t* begin() const { return data(); }
    const std::uint8_t* end() const { return data() + _size; }

    operator std::span<const std::uint8_t>() const { return {data(), _size}; }
    operator std::vector<std::uint8_t>() const { return {begin(), end()}; }
    std::vector<std::uint8_t> vector() const { return {begin(), end()}; }

    friend bool operator==(const BitBufferBytes& a, const BitBufferBytes& b) {
        return a._size == b._size && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator==(const BitBufferBytes& a, const std::vector<std::uint8_t>& b) {
        return a._size == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    std::size_t _size = 0;
    // Little-endian machines only (as the stream's words): byte i of the array is byte i of these.
    std::uint64_t _inline[2] = {0, 0};
    std::unique_ptr<std::uint8_t[]> _heap;
};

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
    void Write(bool bit) { Write(std::uint32_t{bit}, 1); }
    // The low numBits bits of the value, least significant first; bits beyond the value's width are written as 0.
    void Write(std::uint8_t data, int numBits) { Write(std::uint32_t{data}, numBits); }
    void Write(std::uint32_t value, int numBits) {
        const std::int64_t at = _bitLocation;
        const std::int64_t end = at + numBits;
        if (static_cast<unsigned>(numBits) <= 32 && end < _limitBits && at < _pendingEnd) [[likely]] {
            // A field of up to 32 bits into the word being filled. The count is left to count().
            PutPending(Word{value} & ((Word{1} << numBits) - 1), at, end);
            return;
        }
        WriteSlow(value, numBits);
    }
    // The first numBits bits of the bytes, byte 0 first; stops at the end of the bytes.
    void Write(std::span<const std::uint8_t> data, int numBits);
    void Write(std::span<const std::uint8_t> data);
    // Exactly data.bitCount() bits of the other buffer, without the fill bits of its last byte.
    void Write(const BitBuffer& data);
    // The low numBits (0 to 64) bits of the value.
    void WriteBits(std::uint64_t value, int numBits) {
        const std::int64_t at = _bitLocation;
        if (static_cast<unsigned>(numBits) <= 64 && at + numBits < _limitBits && at < _pendingEnd) [[likely]] {
            PutPending(value & BitBufferDetail::LowBits[static_cast<std::size_t>(numBits)], at, at + numBits);
            return;
        }
        WriteBitsSlow(value, numBits);
    }

    bool Read() {
        const std::int64_t at = _bitLocation;
        if (at < _bitCount) [[likely]] {
            _bitLocation = at + 1;
            return (_words.data()[static_cast<std::size_t>(at >> 6)] >> (at & 63)) & 1;
        }
        return ReadSlow();
    }
    // Reads numBits bits into a zero-filled array of max(ceil(numBits / 8), minBytes) bytes, read bit i at bit i mod 8
    // of byte i / 8. A read that does not fit gives that many zero bytes when they are 8 or fewer (so a conversion
    // to a number still finds its bytes) and an empty array otherwise.
    BitBufferBytes Read(int numBits) { return Read(numBits, 0); }
    BitBufferBytes Read(int numBits, int minBytes) {
        const std::int64_t at = _bitLocation;
        // A number's bytes (up to 64 bits within the count) at once, in the caller's place.
        if (static_cast<unsigned>(numBits) <= 64 && static_cast<unsigned>(minBytes) <= BitBufferBytes::InlineBytes &&
            at + numBits <= _bitCount) [[likely]] {
            const auto bytes = static_cast<std::size_t>((numBits + 7) >> 3);
            BitBufferBytes result(bytes > static_cast<std::size_t>(minBytes) ? bytes : static_cast<std::size_t>(minBytes),
                                  Peek(at, numBits));
            _bitLocation = at + numBits;
            return result;
        }
        return ReadArray(numBits, minBytes);
    }
    // Reads numBits (0 to 64) bits as a number, zero-extended; 0 when they do not fit.
    std::uint64_t ReadBits(int numBits) {
        const std::int64_t at = _bitLocation;
        // Within the count (which may lag behind the writes; then the slow path checks the rest).
        if (static_cast<unsigned>(numBits) <= 64 && at + numBits <= _bitCount) [[likely]] {
            _bitLocation = at + numBits;
            return Peek(at, numBits);
        }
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
    std::int64_t bitCount() const { return count(); }
    // The bits a read can still take: up to the end of the held bytes, fill bits of the last byte included.
    std::int64_t bitsRemaining() const { return static_cast<std::int64_t>(byteCount()) * 8 - _bitLocation; }
    // Set by any read that did not fit; stays set until Clear().
    bool readPastEnd() const { return _readPastEnd; }
    // The CRC-32 of ToArray().
    std::uint32_t hash() const;

    class Writer;
    class Reader;

private:
    // A 64-bit word of another type than the positions and counts (std::int64_t, std::size_t), so a store into
    // the words does not make the compiler read those again from memory.
    using Word = unsigned long long;
    static_assert(sizeof(Word) == 8);

    // Makes room for numBits more bits at the position; the byte count grows to cover them.
    void Grow(std::int64_t numBits);
    void Reserve(std::size_t bytes);
    void WriteSlow(std::uint32_t value, int numBits);
    void WriteBitsSlow(std::uint64_t value, int numBits);
    std::uint64_t ReadBitsSlow(int numBits);
    bool ReadSlow();
    BitBufferBytes ReadArray(int numBits, int minBytes);

    // The valid bits. The inline writes only move the position; the count is the highest position writing reached,
    // so it is the larger of the stored count and the position, unless a read took the position past the count
    // (into the fill bits of the last byte). Then readAhead is set, and until a write clears it the inline writes
    // are sent to the slow path (the limit is 0), which clears it.
    std::int64_t count() const { return _readAhead || _bitLocation < _bitCount ? _bitCount : _bitLocation; }
    // Stores the count, before the position moves by anything but a write; the words take the one being filled.
    void Settle() {
        _bitCount = count();
        StorePending();
    }
    // After a read moved the position: marks it when it went past the count.
    void AfterRead() {
        if (_bitLocation > _bitCount) {
            _readAhead = true;
            _limitBits = 0;
        }
    }
    // Before a write from the slow path: a position a read took past the count now counts.
    void BeforeWrite();
    std::int64_t LimitBits() const { return static_cast<std::int64_t>(_words.size() - 1) * 64; }
    // The word the inline writes fill is held in _pending, not in the words, until they leave it: a write then ORs
    // into a member whose place never changes, rather than loading a word whose place depends on the position
    // just stored. _pending is the word that ends at bit _pendingEnd; 0 there means none, and an inline write
    // whose position is not in it (the first after anything else moved the position or touched the words) takes
    // the slow path, which picks up the word at the position again. Inline reads never look at the bits below the
    // position, the only ones the words may lack.
    void PutPending(Word bits, std::int64_t at, std::int64_t end) {
        const int offset = static_cast<int>(at & 63);
        Word word = _pending | bits << offset;
        if (end >= _pendingEnd) {
            // The word is full: it goes into the words, and the next starts from what it holds and what crosses.
            const auto index = static_cast<std::size_t>(at >> 6);
            Word* words = _words.data();
            words[index] = word;
            word = words[index + 1] | ((bits >> 1) >> (63 - offset));
            _pendingEnd += 64;
        }
        _pending = word;
        _bitLocation = end;
    }
    // The word being filled into the words; it stays the one being filled.
    void StorePending() const {
        if (_pendingEnd > 0) _words[static_cast<std::size_t>((_pendingEnd >> 6) - 1)] = _pending;
    }
    // The same, and no word is being filled: before anything but an inline write changes the words or the position.
    void DropPending() {
        StorePending();
        _pendingEnd = 0;
    }
    // After a write of the slow path: the word at the position becomes the one being filled.
    void TakePending() {
        DropPending();
        const auto index = static_cast<std::size_t>(_bitLocation >> 6);
        if (index + 1 >= _words.size()) return;
        _pending = _words[index];
        _pendingEnd = static_cast<std::int64_t>(index + 1) * 64;
    }

    // ORs the low numBits (0 to 64) bits of the value in at the position, into its word and the next one when the
    // bits cross out of it; the words must be there and none being filled. Consecutive fields land in the same
    // aligned word.
    void Put(std::uint64_t value, int numBits) {
        if (numBits <= 0) return;
        const Word bits = numBits < 64 ? value & ((Word{1} << numBits) - 1) : value;
        const int offset = static_cast<int>(_bitLocation & 63);
        const auto index = static_cast<std::size_t>(_bitLocation >> 6);
        Word* words = _words.data();
        // The next word takes what crosses out of this one, nothing when nothing does (no branch to mispredict).
        words[index] |= bits << offset;
        words[index + 1] |= (bits >> 1) >> (63 - offset);
        _bitLocation += numBits;
    }
    // The numBits (0 to 64) bits at the position, which the caller checked are there.
    std::uint64_t Peek(std::int64_t at, int numBits) const {
        Word value;
        if (numBits <= 56) [[likely]] {
            // One unaligned load from the byte holding the first bit covers any field of up to 57 bits; the zero
            // word after the bytes keeps it inside the words.
            std::memcpy(&value, reinterpret_cast<const unsigned char*>(_words.data()) + (at >> 3), sizeof value);
            value >>= at & 7;
        } else {
            const int offset = static_cast<int>(at & 63);
            const auto index = static_cast<std::size_t>(at >> 6);
            const Word* words = _words.data();
            value = (words[index] >> offset) | ((words[index + 1] << 1) << (63 - offset));
        }
        return value & BitBufferDetail::LowBits[static_cast<std::size_t>(numBits)];
    }
    // Reads numBits (0 to 64) bits that the caller checked are there.
    std::uint64_t Take(int numBits) {
        const std::uint64_t value = Peek(_bitLocation, numBits);
        _bitLocation += numBits;
        return value;
    }
    void WriteRaw(std::uint64_t value, int numBits);
    void WriteZeros(std::int64_t numBits);
    void WriteArray(std::span<const std::uint8_t> data, std::int64_t numBits);
    std::uint64_t ReadRaw(int numBits);
    // Logs the failed read once and flags it.
    void ReadFailed();

    const std::uint8_t* bytes() const {
        StorePending();
        return reinterpret_cast<const std::uint8_t*>(_words.data());
    }
    // The bytes the stream holds: those it was made with, or as many as the highest bit written needs.
    std::size_t byteCount() const {
        const auto written = static_cast<std::size_t>((count() + 7) >> 3);
        return written > _baseBytes ? written : _baseBytes;
    }

    // The stream as little-endian 64-bit words, so a field is read or written with one or two whole words; one
    // zero word more than the bytes need. Every byte past byteCount() is zero.
    // Mutable: a reader of the bytes stores the word being filled first (StorePending()).
    mutable std::vector<Word> _words;
    Word _pending = 0;              // the word being filled (PutPending())
    std::int64_t _pendingEnd = 0;   // the bit where it ends; 0: none
    std::size_t _baseBytes = 0;     // the bytes the stream was made with
    std::int64_t _limitBits = 0;    // a field that ends before this bit fits in the words held
    std::int64_t _bitLocation = 0;  // next bit to read or write
    std::int64_t _bitCount = 0;     // valid bits, or fewer while only the inline writes moved on (count())
    bool _readAhead = false;        // a read took the position past the count (count())
    bool _readPastEnd = false;
};

// A run of writes with the position and the word being filled kept in locals, so a field does not wait on the
// store of the one before it; they go back into the buffer at Finish() and when the writer goes. The bytes are those
// the buffer's own writes give (merging with earlier content after a Seek alike). While a writer is open, write and
// read the buffer through it only.
class BitBuffer::Writer {
public:
    explicit Writer(BitBuffer& buffer) : _buffer(buffer), _position(buffer._bitLocation) {
        buffer.BeforeWrite();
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
          _position(buffer._bitLocation) {
        buffer.Settle();
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader() { Finish(); }

    // numBits (0 to 64) bits as a number, zero-extended; 0 when they do not fit.
    std::uint64_t ReadBits(int numBits) {
        if (static_cast<unsigned>(numBits) > 64 || numBits > _end - _position) [[unlikely]] {
            Finish();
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

    void Finish() {
        _buffer._bitLocation = _position;
        _buffer.AfterRead();
    }

private:
    BitBuffer& _buffer;
    const Word* _words;
    std::int64_t _end;
    std::int64_t _position;
};

}  // namespace Framework
