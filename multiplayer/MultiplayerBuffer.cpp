// The payload writer and reader: numbers, vectors, players, texts and nested buffers on a bit buffer.
#include "multiplayer/MultiplayerBuffer.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerLog.h"
#include "multiplayer/MultiplayerPlayer.h"

namespace {

// Turns game values into a bit stream and back. Each Serialize overload handles both directions
// according to the buffer's mode, so sender and receiver must make the same calls in the same
// order. Writes go through the writer from Writes(), which EndWrites() closes before the bits are
// read, copied or replaced. Reads first pass CanRead, and a failure sticks: later reads fail too,
// until data() or Clear() resets the flag. Callers can therefore read a whole message and check
// readFailed() once at the end.
constexpr int NoPlayerIndex = -1;

// The bytes as UTF-8, each malformed sequence (its longest valid start) replaced by U+FFFD.
std::string DecodeUtf8(std::span<const std::uint8_t> bytes) {
    static constexpr char Replacement[] = "\xEF\xBF\xBD";
    std::string text;
    text.reserve(bytes.size());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t lead = bytes[i];
        if (lead < 0x80) {
            text += static_cast<char>(lead);
            ++i;
            continue;
        }
        // A length of 0 marks a byte that cannot start a sequence: 0x80 to 0xC1, or 0xF5 and
        // above. The second byte's range is narrowed for some leads to refuse overlong forms; E0
        // 80, for example, would spell a value below U+0800 in three bytes.
        int length = 0;
        std::uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
        }
        if (length == 0) {
            text += Replacement;
            ++i;
            continue;
        }
        // Counts the bytes accepted so far, the lead included. For E2 82 41 it stops at 2: the
        // first two bytes become one replacement and 41 is then read afresh as "A".
        std::size_t taken = 1;
        bool valid = true;
        for (; taken < static_cast<std::size_t>(length); ++taken) {
            if (i + taken >= n) {
                valid = false;
                break;
            }
            const std::uint8_t b = bytes[i + taken];
            const std::uint8_t min = taken == 1 ? low : 0x80;
            const std::uint8_t max = taken == 1 ? high : 0xBF;
            if (b < min || b > max) {
                valid = false;
                break;
            }
        }
        if (valid)
            text.append(reinterpret_cast<const char*>(&bytes[i]), taken);
        else
            text += Replacement;
        // Only accepted bytes are skipped, so the byte that broke a sequence is examined again as
        // a possible lead. The count is at least 1, so the loop moves on every time.
        i += taken;
    }
    return text;
}

// The components as 32-bit IEEE words in order.
void WriteFloats(Framework::BitBuffer::Writer& writer, std::initializer_list<float> values) {
    // Values are written unchecked. The reading side refuses NaN and infinity, so a sender that
    // writes one makes the receiver's read fail.
    for (float v : values) writer.WriteBits(std::bit_cast<std::uint32_t>(v), 32);
}

// Reads count floats (the caller checked they are there); false when one is not finite.
template <std::size_t N>
bool ReadFiniteFloats(Framework::BitBuffer& bits, std::array<float, N>& out) {
    Framework::BitBuffer::Reader reader(bits);
    // The loop goes on after a bad component, so the read position ends behind the whole value
    // either way.
    bool finite = true;
    for (float& v : out) {
        v = std::bit_cast<float>(static_cast<std::uint32_t>(reader.ReadBits(32)));
        finite = finite && std::isfinite(v);
    }
    return finite;
}

}  // namespace

MultiplayerBuffer::MultiplayerBuffer() = default;

MultiplayerBuffer::MultiplayerBuffer(std::span<const std::uint8_t> bytes)
    : _mode(SerializeMode::Reading), _bits(bytes) {}

// The comma expression closes the other buffer's pending writes before its bits are copied;
// without it the copy could miss them.
MultiplayerBuffer::MultiplayerBuffer(const MultiplayerBuffer& other)
    : _mode(other._mode), _bits((other.EndWrites(), other._bits)), _readFailed(other._readFailed) {}

MultiplayerBuffer::MultiplayerBuffer(MultiplayerBuffer&& other) noexcept
    : _mode(other._mode), _bits((other.EndWrites(), std::move(other._bits))), _readFailed(other._readFailed) {}

MultiplayerBuffer& MultiplayerBuffer::operator=(const MultiplayerBuffer& other) {
    if (this == &other) return *this;
    // Both sides are closed: this one because its bits are about to be replaced, the other because
    // its bits are about to be copied.
    EndWrites();
    other.EndWrites();
    _mode = other._mode;
    _bits = other._bits;
    _readFailed = other._readFailed;
    return *this;
}

MultiplayerBuffer& MultiplayerBuffer::operator=(MultiplayerBuffer&& other) noexcept {
    if (this == &other) return *this;
    EndWrites();
    other.EndWrites();
    _mode = other._mode;
    _bits = std::move(other._bits);
    _readFailed = other._readFailed;
    return *this;
}

// Replaces the content and forgives an earlier failure, but leaves the mode alone: a writing
// buffer stays a writing one.
void MultiplayerBuffer::data(std::span<const std::uint8_t> bytes) {
    EndWrites();
    _bits = Framework::BitBuffer(bytes);
    _readFailed = false;
}

void MultiplayerBuffer::Clear() {
    EndWrites();
    _bits.Clear();
    _readFailed = false;
}

// Consumes nothing; it only tests, and records a failure. With 12 bits left, asking for 16 sets
// the flag, and after that even a 1-bit read is refused. The 64-bit parameter leaves room for a
// byte length multiplied by 8.
bool MultiplayerBuffer::CanRead(std::int64_t numBits) {
    EndWrites();
    if (_readFailed) return false;
    // Checked here rather than by the bit buffer, which would log each failed read.
    if (numBits < 0 || numBits > _bits.bitsRemaining()) {
        _readFailed = true;
        return false;
    }
    return true;
}

std::uint32_t MultiplayerBuffer::ReadNumber(int numBits) {
    // A failed read gives 0, which is also a valid value; only the flag tells the two apart.
    if (!CanRead(numBits)) return 0;
    return static_cast<std::uint32_t>(_bits.ReadBits(numBits));
}

void MultiplayerBuffer::WriteNumber(std::uint32_t value, int numBits) {
    Writes().WriteBits(value, numBits);
}

void MultiplayerBuffer::WriteBytes(std::span<const std::uint8_t> bytes) {
    Framework::BitBuffer::Writer& writer = Writes();
    std::size_t i = 0;
    // Whole groups of eight bytes go out as 64-bit words and the rest singly: 20 bytes make two
    // words and four single bytes. The memcpy is there because the source need not be aligned for
    // a 64-bit read.
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        writer.WriteBits(word, 64);
    }
    for (; i < bytes.size(); ++i) writer.WriteBits(bytes[i], 8);
}

std::int32_t MultiplayerBuffer::ReadLength() {
    const auto length = static_cast<std::int32_t>(ReadNumber(32));
    if (_readFailed) return -1;
    // The length comes from the sender, so it must fit the bits really left before anything is
    // sized by it. A length of 10 needs 80 bits and fails with 72 left; a negative one gives a
    // negative bit count, which CanRead refuses as well.
    if (!CanRead(std::int64_t{length} * 8)) return -1;
    return length;
}

bool MultiplayerBuffer::ReadFinite(float& value) {
    value = std::bit_cast<float>(ReadNumber(32));
    if (_readFailed) {
        value = 0;
        return false;
    }
    // NaN or infinity counts as a failed read, so it cannot reach game code. The value becomes 0
    // and the rest of the buffer is refused.
    if (!std::isfinite(value)) {
        _readFailed = true;
        value = 0;
        return false;
    }
    return true;
}

void MultiplayerBuffer::Serialize(bool& value) {
    if (isWriting()) {
        Writes().Write(value);
        return;
    }
    // A failed read leaves false here, and zero in the integer overloads below.
    value = ReadNumber(1) != 0;
}

void MultiplayerBuffer::Serialize(std::uint8_t& value) {
    if (isWriting()) {
        WriteNumber(value, 8);
        return;
    }
    value = static_cast<std::uint8_t>(ReadNumber(8));
}

void MultiplayerBuffer::Serialize(char16_t& value) {
    if (isWriting()) {
        WriteNumber(value, 16);
        return;
    }
    value = static_cast<char16_t>(ReadNumber(16));
}

void MultiplayerBuffer::Serialize(std::int16_t& value) {
    if (isWriting()) {
        // The cast to 16 unsigned bits comes first so that the sign is not spread over the wider
        // number: -2 is passed as 0xFFFE, not 0xFFFFFFFE.
        WriteNumber(static_cast<std::uint16_t>(value), 16);
        return;
    }
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(ReadNumber(16)));
}

void MultiplayerBuffer::Serialize(std::int32_t& value) {
    if (isWriting()) {
        WriteNumber(static_cast<std::uint32_t>(value), 32);
        return;
    }
    value = static_cast<std::int32_t>(ReadNumber(32));
}

void MultiplayerBuffer::Serialize(float& value) {
    if (isWriting()) {
        WriteNumber(std::bit_cast<std::uint32_t>(value), 32);
        return;
    }
    ReadFinite(value);
}

void MultiplayerBuffer::Serialize(Engine::Vector3& value) {
    if (isWriting()) {
        WriteFloats(Writes(), {value.x, value.y, value.z});
        return;
    }
    std::array<float, 3> c{};
    // All 96 bits are checked at once, so a short buffer yields no half-read vector. A failure of
    // either kind gives the default vector and sets the flag.
    if (!CanRead(96) || !ReadFiniteFloats(_bits, c)) {
        _readFailed = true;
        value = Engine::Vector3();
        return;
    }
    value = Engine::Vector3(c[0], c[1], c[2]);
}

void MultiplayerBuffer::Serialize(Engine::Quaternion& value) {
    if (isWriting()) {
        WriteFloats(Writes(), {value.x, value.y, value.z, value.w});
        return;
    }
    std::array<float, 4> c{};
    // Same rule as for the vector, with four components and 128 bits.
    if (!CanRead(128) || !ReadFiniteFloats(_bits, c)) {
        _readFailed = true;
        value = Engine::Quaternion();
        return;
    }
    value.x = c[0];
    value.y = c[1];
    value.z = c[2];
    value.w = c[3];
}

void MultiplayerBuffer::Serialize(std::shared_ptr<MultiplayerPlayer>& value) {
    if (isWriting()) {
        // Players travel as their index. A null player is logged but still written, as -1, so the
        // stream keeps its layout and the fields behind it stay readable.
        std::int32_t index = NoPlayerIndex;
        if (value)
            index = value->playerIndex;
        else
            MultiplayerLog::LogError("Cannot serialize write a null player!");
        Serialize(index);
        return;
    }
    value = nullptr;
    std::int32_t index = 0;
    Serialize(index);
    if (_readFailed) return;
    // An index outside -1 to MaxPlayers - 1 cannot come from a valid writer and fails the buffer.
    // An index in range that nobody holds only gives null and a log line, and reading can go on.
    if (index < NoPlayerIndex || index >= MultiplayerPlayer::MaxPlayers) {
        _readFailed = true;
        return;
    }
    if (index != NoPlayerIndex && Multiplayer::backend()) value = Multiplayer::GetPlayerFromIndex(index);
    if (!value) MultiplayerLog::LogError("Serialize read a null player!");
}

void MultiplayerBuffer::Serialize(std::string& value) {
    if (isWriting()) {
        // The prefix counts bytes, not characters: a two-byte character such as U+00E9 is written
        // with length 2.
        WriteNumber(static_cast<std::uint32_t>(value.size()), 32);
        WriteBytes(std::span(reinterpret_cast<const std::uint8_t*>(value.data()), value.size()));
        return;
    }
    value.clear();
    const std::int32_t length = ReadLength();
    if (length < 0) return;
    // ReadLength has already checked that these bits are there. Malformed UTF-8 is replaced rather
    // than treated as a failure.
    value = DecodeUtf8(_bits.Read(length * 8));
}

void MultiplayerBuffer::Serialize(MultiplayerBuffer& value) {
    if (isWriting()) {
        // The nested content is carried as whole bytes, so its exact bit count is lost: 13 bits
        // written arrive as 16 readable ones.
        const std::vector<std::uint8_t> bytes = value.data();
        WriteNumber(static_cast<std::uint32_t>(bytes.size()), 32);
        WriteBytes(bytes);
        return;
    }
    const std::int32_t length = ReadLength();
    // On failure the nested buffer keeps its old content, whereas the text overload has already
    // emptied its value.
    if (length < 0) return;
    // The nested buffer's own mode does not change here, so it must already be in reading mode for
    // its values to be read back.
    value.data(_bits.Read(length * 8));
}
