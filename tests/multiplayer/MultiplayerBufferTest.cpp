// The payload buffer: each type's bits on the wire, one routine run both ways, and reads of hostile bytes.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "TestBackend.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/EngineTest.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerBuffer.h"
#include "multiplayer/MultiplayerPlayer.h"
#include "multiplayer/MultiplayerTypes.h"

using Bytes = std::vector<std::uint8_t>;
using PlayerPtr = std::shared_ptr<MultiplayerPlayer>;

namespace {

// Fixture that gives each test a Session object carrying the Multiplayer component and a test
// backend with one remote player at index 5. Player values need this, because they travel as an
// index and are turned back into a player on reading.
class MultiplayerBufferTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterMultiplayerTypes();
        Engine::SceneObject::Create("Session")->AddComponent<Multiplayer>();
        remote = backend.AddRemote(5);
        Multiplayer::SwitchBackend(&backend);
        // Setting up may log on its own, so the log is emptied last. Tests that expect no entries,
        // or exactly one error, then see only what their own reads and writes logged.
        log().Clear();
    }
    void TearDown() override {
        // The backend is a member of this fixture, so Multiplayer has to let go of its address
        // before the fixture is destroyed.
        Multiplayer::SwitchBackend(nullptr);
        EngineTest::TearDown();
    }

    // Returns the bytes of a buffer holding just this one value. Serialize needs a variable it can
    // also read into, so the by-value parameter lets callers pass literals. T picks the wire
    // width, which is why callers spell out std::int16_t{-2} rather than -2.
    template <class T>
    static Bytes Written(T value) {
        MultiplayerBuffer buffer;
        buffer.Serialize(value);
        return buffer.data();
    }

    Testing::TestBackend backend;
    PlayerPtr remote;
};

// Every value the game sends, in one routine that runs unchanged on both sides.
struct Everything {
    bool flag = false;
    std::uint8_t byte = 0;
    char16_t character = 0;
    std::int16_t shortNumber = 0;
    std::int32_t number = 0;
    float real = 0;
    Engine::Vector3 position;
    Engine::Quaternion rotation;
    PlayerPtr player;
    std::string text;

    // The order of these calls is the wire format: nothing in the stream names a field, so reader
    // and writer must make the same calls in the same order. The one-bit flag comes first, which
    // leaves every later field starting off a byte boundary.
    void Serialize(MultiplayerBuffer& buffer) {
        buffer.Serialize(flag);
        buffer.Serialize(byte);
        buffer.Serialize(character);
        buffer.Serialize(shortNumber);
        buffer.Serialize(number);
        buffer.Serialize(real);
        buffer.Serialize(position);
        buffer.Serialize(rotation);
        buffer.Serialize(player);
        buffer.Serialize(text);
    }
};

TEST_F(MultiplayerBufferTest, EachTypeGoesOnTheWireLeastSignificantBitFirst) {
    struct Case {
        std::string label;
        Bytes bytes;
        Bytes expected;
    };
    MultiplayerBuffer empty;
    // Counts and player indexes take 32 bits, low byte first. 1.0f has the bits 0x3F800000 and so
    // goes out as 00 00 80 3F. A buffer with nothing written still yields one zero byte, so
    // nesting it sends a count of 1 followed by that byte, five bytes in all.
    const std::vector<Case> cases = {
        {"true", Written(true), {0x01}},
        {"byte", Written(std::uint8_t{0xA5}), {0xA5}},
        {"character", Written(char16_t{0x20AC}), {0xAC, 0x20}},
        {"16-bit", Written(std::int16_t{-2}), {0xFE, 0xFF}},
        {"32-bit", Written(std::int32_t{0x12345678}), {0x78, 0x56, 0x34, 0x12}},
        {"float", Written(1.0f), {0x00, 0x00, 0x80, 0x3F}},
        {"vector",
         Written(Engine::Vector3(1, -2, 0)),
         {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00}},
        {"rotation x, y, z, w",
         Written(Engine::Quaternion(-2, 1, 0, 0)),  // w = -2, x = 1
         {0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0xC0}},
        {"player", Written(remote), {0x05, 0x00, 0x00, 0x00}},
        {"empty text", Written(std::string()), {0x00, 0x00, 0x00, 0x00}},
        {"text counts UTF-8 bytes",
         Written(std::string("\xC3\xA9\xC3\xA9\xC3\xA9")),
         {0x06, 0, 0, 0, 0xC3, 0xA9, 0xC3, 0xA9, 0xC3, 0xA9}},
        {"empty nested buffer", Written(empty), {0x01, 0x00, 0x00, 0x00, 0x00}},
        {"nothing written", MultiplayerBuffer().data(), {0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.bytes, c.expected);
    }
}

TEST_F(MultiplayerBufferTest, ValuesCrossByteBoundariesUnaligned) {
    MultiplayerBuffer buffer;
    bool flag = true;
    std::int32_t number = -1;
    buffer.Serialize(flag);
    buffer.Serialize(number);
    // The flag takes bit 0 and the 32 ones of -1 take bits 1 to 32, which gives four full bytes
    // and a single bit in the fifth.
    EXPECT_EQ(buffer.data(), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x01}));  // 33 bits, the last byte's upper 7 zero

    // Writing goes on at bit 33 although data() has just been called. The set bit of 0x80
    // therefore lands on bit 40, the lowest bit of the sixth byte. Had data() padded the stream to
    // a whole byte, the size would still be 6, but the read below would not give 0x80.
    std::uint8_t byte = 0x80;
    buffer.Serialize(byte);
    EXPECT_EQ(buffer.data().size(), 6u);  // 41 bits

    MultiplayerBuffer reader(buffer.data());
    bool flagRead = false;
    std::int32_t numberRead = 0;
    std::uint8_t byteRead = 0;
    reader.Serialize(flagRead);
    reader.Serialize(numberRead);
    reader.Serialize(byteRead);
    EXPECT_TRUE(flagRead);
    EXPECT_EQ(numberRead, -1);
    EXPECT_EQ(byteRead, 0x80);
    EXPECT_FALSE(reader.readFailed());
    EXPECT_TRUE(log().entries().empty());
}

TEST_F(MultiplayerBufferTest, OneRoutineRunOnAWriterAndAReaderRestoresEveryValue) {
    Everything sent;
    sent.flag = true;
    sent.byte = 200;
    sent.character = u'\u00E9';
    sent.shortNumber = -12345;
    // The smallest 32-bit value, written as a subtraction because 2147483648 does not fit an int
    // before the minus is applied.
    sent.number = -2147483647 - 1;
    sent.real = -0.125f;
    sent.position = Engine::Vector3(1.5f, -3, 1e20f);
    sent.rotation = Engine::Quaternion(0.5f, -0.5f, 0.5f, -0.5f);
    sent.player = remote;
    // Twelve bytes for seven characters, mixing one-, two- and three-byte UTF-8 sequences, so a
    // count of characters instead of bytes would cut the text short.
    sent.text = "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC";
    MultiplayerBuffer writer;
    sent.Serialize(writer);

    MultiplayerBuffer reader(writer.data());
    ASSERT_TRUE(reader.isReading());
    Everything received;
    received.Serialize(reader);
    EXPECT_FALSE(reader.readFailed());
    EXPECT_EQ(received.flag, sent.flag);
    EXPECT_EQ(received.byte, sent.byte);
    EXPECT_EQ(received.character, sent.character);
    EXPECT_EQ(received.shortNumber, sent.shortNumber);
    EXPECT_EQ(received.number, sent.number);
    EXPECT_EQ(received.real, sent.real);
    EXPECT_EQ(received.position, sent.position);
    EXPECT_EQ(received.rotation, sent.rotation);
    // Compares pointers: index 5 has to lead back to the very same player object, not to an equal
    // copy.
    EXPECT_EQ(received.player, remote);
    EXPECT_EQ(received.text, sent.text);
    EXPECT_TRUE(log().entries().empty());
}

TEST_F(MultiplayerBufferTest, ANestedBufferTravelsWholeAndIsReadByTheCallersOwnBuffer) {
    MultiplayerBuffer inner;
    std::int16_t value = 300;
    bool flag = true;
    inner.Serialize(flag);
    inner.Serialize(value);
    MultiplayerBuffer outer;
    outer.Serialize(inner);
    // Marks the spot right after the nested buffer. The inner 17 bits fill 3 bytes, so this number
    // starts at bit 32 + 24 = 56, and it only reads back as 77 if the nested read consumed exactly
    // its own bytes.
    std::int32_t after = 77;
    outer.Serialize(after);

    MultiplayerBuffer reader(outer.data());
    MultiplayerBuffer nested;
    reader.Serialize(nested);
    reader.Serialize(after);
    EXPECT_EQ(after, 77);
    EXPECT_TRUE(nested.isWriting());  // its mode is the caller's to set
    EXPECT_EQ(nested.data(), inner.data());
    // The nested buffer arrives in writing mode with its bytes already in place. Switching the
    // mode makes the next Serialize calls read from its first bit.
    nested.mode(MultiplayerBuffer::SerializeMode::Reading);
    bool flagRead = false;
    std::int16_t valueRead = 0;
    nested.Serialize(flagRead);
    nested.Serialize(valueRead);
    EXPECT_TRUE(flagRead);
    EXPECT_EQ(valueRead, 300);
}

TEST_F(MultiplayerBufferTest, ThePlayerValueIsTheIndexAndNoPlayerIsLoggedEitherWay) {
    PlayerPtr none;
    // A missing player is written as -1, all 32 bits set. The error is logged, yet the value still
    // goes out, so the fields after it keep their place.
    EXPECT_EQ(Written(none), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(log().Contains("Cannot serialize write a null player!", Engine::LogLevel::Error));

    log().Clear();
    // Index 9 is well formed but belongs to nobody, so it gives a null player and one logged error
    // without failing the buffer. The next number, 0x2A, is still read as 42. An index such as 32
    // or -2 fails the read instead, as the hostile cases below show.
    MultiplayerBuffer reader(Bytes{0x09, 0, 0, 0, 0x2A, 0, 0, 0});  // nobody has index 9
    // Starts out as a real player, so that a null afterwards proves the read overwrote it.
    PlayerPtr player = remote;
    std::int32_t after = 0;
    reader.Serialize(player);
    reader.Serialize(after);
    EXPECT_EQ(player, nullptr);
    EXPECT_EQ(after, 42);
    EXPECT_FALSE(reader.readFailed());
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 1);
    EXPECT_TRUE(log().Contains("Serialize read a null player!"));
}

TEST_F(MultiplayerBufferTest, FillBitsOfTheLastByteReadAsZeroWithoutFailing) {
    // One written bit becomes a whole byte, and the reader knows only the byte count. It cannot
    // tell the seven fill bits from data, so they read as false, and failure begins with the ninth
    // bit.
    MultiplayerBuffer reader(Written(true));
    bool bits[8] = {};
    for (bool& bit : bits)
        reader.Serialize(bit);
    EXPECT_TRUE(bits[0]);
    for (int i = 1; i < 8; ++i)
        EXPECT_FALSE(bits[i]);
    EXPECT_FALSE(reader.readFailed());

    bool past = true;
    reader.Serialize(past);
    EXPECT_FALSE(past);
    EXPECT_TRUE(reader.readFailed());
}

TEST_F(MultiplayerBufferTest, HostileBytesFailTheReadSilentlyAndStickyWithNeutralValues) {
    const auto nanBits = std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN());
    // Lays out a 32-bit value as the wire does, low byte first: 32 becomes 20 00 00 00.
    const auto le = [](std::uint32_t v) {
        return Bytes{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                     static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    };
    const auto join = [](Bytes a, const Bytes& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        std::string label;
        Bytes bytes;
        std::function<bool(MultiplayerBuffer&)> readsNeutral;  // reads one value; true when it came back neutral
    };
    // Each of these readers starts from a value that is not neutral, so leaving the variable
    // untouched on failure counts as an error too.
    auto text = [](MultiplayerBuffer& b) {
        std::string v = "old";
        b.Serialize(v);
        return v.empty();
    };
    auto number = [](MultiplayerBuffer& b) {
        std::int32_t v = 5;
        b.Serialize(v);
        return v == 0;
    };
    auto player = [this](MultiplayerBuffer& b) {
        PlayerPtr v = remote;
        b.Serialize(v);
        return v == nullptr;
    };
    auto real = [](MultiplayerBuffer& b) {
        float v = 5;
        b.Serialize(v);
        return v == 0;
    };
    auto vector = [](MultiplayerBuffer& b) {
        Engine::Vector3 v(5, 5, 5);
        b.Serialize(v);
        return v == Engine::Vector3();
    };
    // Neutral for a nested buffer is the single zero byte that an empty buffer's data() returns.
    auto nested = [](MultiplayerBuffer& b) {
        MultiplayerBuffer v;
        b.Serialize(v);
        return v.data() == Bytes{0x00};
    };
    // Counts are signed 32-bit numbers and must be checked against the bytes that are left. The
    // extremes matter: 0x7FFFFFFF bytes, turned into bits, no longer fit 32 bits, and 0x80000000
    // is the most negative count. For players, -1 is what a null player writes, so -2 stands for
    // the negative indexes that are out of range. 0x7F800000 and 0xFF800000 are plus and minus
    // infinity.
    const std::vector<Case> cases = {
        {"a number cut short", Bytes{0x01, 0x02, 0x03}, number},
        {"an empty packet", Bytes{}, number},
        {"a negative text count", le(0xFFFFFFFF), text},
        {"a text count far past the packet", join(le(0x7FFFFFFF), Bytes{0x41, 0x42}), text},
        {"a text one byte short", join(le(3), Bytes{0x41, 0x42}), text},
        {"a nested count past the packet", join(le(9), Bytes{0x41}), nested},
        {"a negative nested count", le(0x80000000), nested},
        {"a player index of 32", le(32), player},
        {"a player index of -2", le(0xFFFFFFFE), player},
        {"a float that is not a number", le(nanBits), real},
        {"an infinite float", le(0x7F800000), real},
        {"a vector with an infinite component", join(join(le(0), le(0xFF800000)), le(0)), vector},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MultiplayerBuffer reader(c.bytes);
        EXPECT_TRUE(c.readsNeutral(reader));
        EXPECT_TRUE(reader.readFailed());
        // The log is not cleared between cases, so one stray entry makes every later case fail as
        // well; the first label reported is the one to look at.
        EXPECT_TRUE(log().entries().empty());
    }
}

TEST_F(MultiplayerBufferTest, AfterAFailedReadNothingMoreIsRead) {
    // The last four bytes would read as 42 on their own. Getting 0 for them shows that the failed
    // text count stops later reads, even where enough bytes remain.
    MultiplayerBuffer reader(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x2A, 0x00, 0x00, 0x00});
    std::string text;
    reader.Serialize(text);  // a count of -1
    std::int32_t number = 5;
    reader.Serialize(number);
    EXPECT_EQ(number, 0);
    EXPECT_TRUE(reader.readFailed());

    // Clear also lifts the failure, so the same buffer object can be used again.
    reader.Clear();
    EXPECT_FALSE(reader.readFailed());
}

TEST_F(MultiplayerBufferTest, MalformedUtf8ReadsAsReplacementCharacters) {
    struct Case {
        std::string label;
        Bytes bytes;
        std::string expected;
    };
    // U+FFFD, the replacement character, in UTF-8.
    const std::string r = "\xEF\xBF\xBD";
    // A sequence is given up at the first byte that cannot continue it, and that byte is then
    // looked at afresh. After C3 the 'b' survives. E0 cannot be followed by 80, nor ED by A0, so
    // each of those three bytes gets its own replacement. E2 82 is a proper beginning that merely
    // stops, so it gets one for both bytes.
    const std::vector<Case> cases = {
        {"a lone lead byte", {'a', 0xC3, 'b'}, "a" + r + "b"},
        {"a byte that never starts UTF-8", {0xFF}, r},
        {"an overlong form", {0xE0, 0x80, 0x80}, r + r + r},
        {"an encoded surrogate", {0xED, 0xA0, 0x80}, r + r + r},
        {"a sequence cut by the end", {'x', 0xE2, 0x82}, "x" + r},
        {"valid multi-byte text", {0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}, "\xE2\x82\xAC\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Only the low byte of the count is filled in, which is enough because the longest case
        // has 7 bytes. A case of 256 bytes or more would need the other three.
        Bytes packet = {static_cast<std::uint8_t>(c.bytes.size()), 0, 0, 0};
        packet.insert(packet.end(), c.bytes.begin(), c.bytes.end());
        MultiplayerBuffer reader(packet);
        std::string text;
        reader.Serialize(text);
        EXPECT_EQ(text, c.expected);
        EXPECT_FALSE(reader.readFailed());
    }
}

// A record's fields go through one batch writer that stays open between calls: whatever looks at the bytes meanwhile
// (data(), a copy, a move, a switch to reading, the bits left) sees every field written so far, and the writing goes
// on after it. Each step's bytes are those of a buffer written in one go.
TEST_F(MultiplayerBufferTest, AnOpenRecordShowsEveryFieldToWhateverLooksAtItAndGoesOn) {
    std::int32_t number = 0x0A0B0C0D;
    bool flag = true;
    std::uint8_t byte = 0xC3;
    std::string text = "a text longer than one word of the stream";
    // Builds the expected bytes from the first fields of the record and looks at them only once,
    // at the end. Its order of flag, number, text and byte must match the order in which the steps
    // below write them.
    const auto oneGo = [&](int fields) {
        MultiplayerBuffer b;
        if (fields > 0) b.Serialize(flag);
        if (fields > 1) b.Serialize(number);
        if (fields > 2) b.Serialize(text);
        if (fields > 3) b.Serialize(byte);
        return b.data();
    };

    MultiplayerBuffer buffer;
    buffer.Serialize(flag);
    EXPECT_EQ(buffer.data(), oneGo(1));
    buffer.Serialize(number);
    const MultiplayerBuffer copy = buffer;
    EXPECT_EQ(copy.data(), oneGo(2)) << "a copy made while the record is open";
    // On a buffer being written, this is the room left in the last byte: 40 - 33 = 7.
    EXPECT_EQ(buffer.bitsRemaining(), 0 + 7) << "33 bits in 5 bytes";
    buffer.Serialize(text);
    EXPECT_EQ(buffer.data(), oneGo(3));
    // From here on the record continues in the new object, and the emptied one is not used again.
    MultiplayerBuffer moved = std::move(buffer);
    moved.Serialize(byte);
    EXPECT_EQ(moved.data(), oneGo(4)) << "a move carries the open record on";
    MultiplayerBuffer assigned;
    // One bit is already pending here. If the assignment kept it, everything taken over from the
    // other buffer would be shifted or overwritten.
    assigned.Serialize(flag);  // its own open record, replaced whole
    assigned = moved;
    EXPECT_EQ(assigned.data(), oneGo(4));

    moved.mode(MultiplayerBuffer::SerializeMode::Reading);
    // Handing the buffer its own bytes restarts it at the first bit, so the whole record can be
    // read back from the object that wrote it.
    moved.data(moved.data());
    bool flagRead = false;
    std::int32_t numberRead = 0;
    std::string textRead;
    std::uint8_t byteRead = 0;
    moved.Serialize(flagRead);
    moved.Serialize(numberRead);
    moved.Serialize(textRead);
    moved.Serialize(byteRead);
    EXPECT_TRUE(flagRead);
    EXPECT_EQ(numberRead, number);
    EXPECT_EQ(textRead, text);
    EXPECT_EQ(byteRead, byte);
    EXPECT_FALSE(moved.readFailed());
}

TEST_F(MultiplayerBufferTest, DataAndClearRestartTheBitBuffer) {
    MultiplayerBuffer buffer;
    std::int32_t value = 0x01020304;
    buffer.Serialize(value);
    // Drops the 32 bits written so far, which leaves the same single zero byte as a new buffer,
    // still in writing mode.
    buffer.Clear();
    EXPECT_EQ(buffer.data(), Bytes{0x00});
    EXPECT_TRUE(buffer.isWriting());

    // Replaces the content while the buffer is in writing mode. After the switch to reading, the
    // first 32 bits are 0x2A, so the old 0x01020304 must turn into 42.
    buffer.data(Bytes{0x2A, 0, 0, 0});
    EXPECT_TRUE(buffer.isWriting());  // the mode stays
    buffer.mode(MultiplayerBuffer::SerializeMode::Reading);
    buffer.Serialize(value);
    EXPECT_EQ(value, 42);
}

}  // namespace
