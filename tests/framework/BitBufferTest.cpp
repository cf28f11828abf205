// The bit stream's layout, writes over earlier content, bounded reads of hostile lengths, and the CRC-32.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/testing/EngineTest.h"
#include "framework/BitBuffer.h"
#include "framework/Crc32.h"

using Engine::LogLevel;
using Framework::BitBuffer;
using Framework::Crc32;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes Ascii(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Stream bit n of the buffer's bytes.
bool BitAt(const Bytes& bytes, int n) {
    // Bit n sits in byte n / 8, counted up from the least significant end: bit 11 is bit 3 of byte
    // 1. There is no bounds check, so n must stay below eight times the size.
    return (bytes[static_cast<std::size_t>(n / 8)] >> (n % 8)) & 1;
}

// Tests that inspect the captured lines through log() use this fixture. The checksum and layout
// tests look at values alone and use plain TEST.
class BitBufferTest : public Engine::Testing::EngineTest {};

}  // namespace

TEST(Crc32Test, KnownChecksums) {
    const Crc32 crc;
    struct Case {
        Bytes input;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {{}, 0x00000000u},
        {{0x00}, 0xD202EF8Du},
        {Ascii("123456789"), 0xCBF43926u},
        {Ascii("The quick brown fox jumps over the lazy dog"), 0x414FA339u},
        {Bytes(32, 0xFF), 0xFF6CAB0Bu},
    };
    // The inputs differ in length (0, 1, 9, 43 and 32 bytes), so the length in the trace is enough
    // to tell which case failed.
    for (const Case& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.input.size()));
        EXPECT_EQ(crc.ComputeChecksum(c.input), c.expected);
    }
    // The byte form is the same checksum with its lowest byte first: 0xCBF43926 becomes 26 39 F4
    // CB.
    EXPECT_EQ(crc.ComputeChecksumBytes(Ascii("123456789")), (std::array<std::uint8_t, 4>{0x26, 0x39, 0xF4, 0xCB}));
    // Two table entries are pinned because the tests below build their expected values from this
    // table. Entry 255 ties in with the one-zero-byte case above: 0x2D02EF8D ^ 0x00FFFFFF ^
    // 0xFFFFFFFF is 0xD202EF8D.
    EXPECT_EQ(crc.table()[1], 0x77073096u);
    EXPECT_EQ(crc.table()[255], 0x2D02EF8Du);
}

TEST(Crc32Test, SixteenByteStepsAgreeWithTheBytewiseDefinitionAtEveryLengthAndOffset) {
    const Crc32 crc;
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    Bytes data(300);
    for (auto& b : data)
        b = static_cast<std::uint8_t>(random());
    // Eight offsets shift where the data starts in memory. Lengths go up by 7, which shares no
    // factor with 16, so the bytes left over after sixteen-byte steps take each value from 0 to
    // 15.
    for (std::size_t offset = 0; offset < 8; ++offset)
        for (std::size_t length = 0; offset + length <= data.size(); length += 7) {
            // The reference folds in one byte at a time: start from all ones, look up the low
            // byte, shift right by eight, and invert at the end. It shares the table with the code
            // under test, so this checks the stepping, while the literal checksums above check the
            // result independently.
            std::uint32_t expected = 0xFFFFFFFFu;
            for (std::size_t i = offset; i < offset + length; ++i)
                expected = crc.table()[(expected ^ data[i]) & 0xFF] ^ (expected >> 8);
            expected ^= 0xFFFFFFFFu;
            ASSERT_EQ(crc.ComputeChecksum(std::span(data).subspan(offset, length)), expected)
                << "offset " << offset << ", length " << length;
        }
}

TEST(Crc32Test, LongInputsRunInLanesThatJoinToTheSameChecksum) {
    const Crc32 crc;
    std::mt19937 random(11);
    Bytes data(100'003);
    for (auto& b : data)
        b = static_cast<std::uint8_t>(random());
    // The lengths sit one byte below 16 KiB, exactly on it, and well above it. The last, 100003,
    // leaves three bytes over after whole sixteen-byte blocks, so an uneven tail is covered too.
    for (std::size_t length : {std::size_t{16 * 1024 - 1}, std::size_t{16 * 1024}, std::size_t{50'000}, data.size()}) {
        std::uint32_t expected = 0xFFFFFFFFu;
        for (std::size_t i = 0; i < length; ++i)
            expected = crc.table()[(expected ^ data[i]) & 0xFF] ^ (expected >> 8);
        EXPECT_EQ(crc.ComputeChecksum(std::span(data).first(length)), expected ^ 0xFFFFFFFFu) << "length " << length;
    }
    // This literal does not come from the table loop, so it also checks the long path
    // independently. Zeros still give a nonzero checksum because the register starts as all ones.
    EXPECT_EQ(crc.ComputeChecksum(Bytes(1 << 20, 0)), 0xA738EA1Cu) << "one mebibyte of zeros";
}

TEST(BitBufferLayoutTest, AWriterHoldsOneZeroByteAndGrowsAtEachNewByte) {
    BitBuffer buffer;
    // The byte exists before anything is written, so the array has size 1 while the bit count is
    // 0. The hash covers that byte as well.
    EXPECT_EQ(buffer.ToArray(), Bytes{0x00});
    EXPECT_EQ(buffer.bitCount(), 0);
    EXPECT_EQ(buffer.hash(), 0xD202EF8Du) << "the CRC-32 of one zero byte";
    // Even i writes a 1, which sets bits 0, 2, 4 and 6, or 0x55. The eighth bit fills the byte
    // without adding another one.
    for (int i = 0; i < 8; ++i)
        buffer.Write(i % 2 == 0);
    EXPECT_EQ(buffer.ToArray(), Bytes{0x55});
    buffer.Write(false);
    EXPECT_EQ(buffer.ToArray(), (Bytes{0x55, 0x00})) << "the ninth bit adds a byte, even a zero bit";
    EXPECT_EQ(buffer.bitCount(), 9);
    buffer.Clear();
    EXPECT_EQ(buffer.ToArray(), Bytes{0x00});
    EXPECT_EQ(buffer.bitCount(), 0);
}

TEST(BitBufferLayoutTest, ValuesAreLaidOutLeastSignificantBitFirstFromAnyBit) {
    // Each case carries its writes as a plain function pointer. A lambda converts to that only if
    // it captures nothing, so new cases must work through the buffer argument alone.
    struct Case {
        const char* name;
        void (*write)(BitBuffer&);
        Bytes bytes;
        std::int64_t bitCount;
    };
    // A count beyond the source is treated in two ways: a single byte asked for 12 bits is padded
    // with zeros and counts 12, while a one-byte array asked for 20 stops after 8. A count below
    // the source keeps the low bits: 12 bits of 0xABCDEF are 0xDEF, stored as EF 0D.
    const Case cases[] = {
        {"a byte with 12 bits adds four zero bits",
         [](BitBuffer& b) { b.Write(std::uint8_t{0xFF}, 12); },
         {0xFF, 0x00},
         12},
        {"a one-byte array with 20 bits stops at its end", [](BitBuffer& b) { b.Write(Bytes{0xFF}, 20); }, {0xFF}, 8},
        {"the low bits of a 32-bit value", [](BitBuffer& b) { b.Write(0xABCDEFu, 12); }, {0xEF, 0x0D}, 12},
        {"a value after three bits starts at bit 3",
         [](BitBuffer& b) {
             // The flags 1, 0, 1 give 0x05 in bits 0 to 2. Five ones from bit 3 add 0xF8, making
             // 0xFD, and the last two ones open the second byte as 0x03.
             b.Write(true);
             b.Write(false);
             b.Write(true);
             b.Write(0x1Fu, 5);
             b.Write(0x3u, 2);
         },
         {0xFD, 0x03},
         10},
        {"array bytes in order",
         [](BitBuffer& b) {
             // Without a bit count the whole array is written, here three bytes or 24 bits.
             b.Write(Bytes{0x12, 0x34, 0x56});
         },
         {0x12, 0x34, 0x56},
         24},
        {"64 bits across nine bytes",
         [](BitBuffer& b) {
             // The leading zero bit moves the value up by one: its lowest bit lands on stream bit
             // 1, giving 0x02, and its top bit on stream bit 64, the first bit of the ninth byte.
             b.Write(false);
             b.WriteBits(0x8000000000000001ull, 64);
         },
         {0x02, 0, 0, 0, 0, 0, 0, 0, 0x01},
         65},
        {"zero bits write nothing", [](BitBuffer& b) { b.Write(0xFFu, 0); }, {0x00}, 0},
    };
    // Each case starts from a fresh buffer, so the expected bytes and counts do not depend on the
    // order of the table.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BitBuffer buffer;
        c.write(buffer);
        EXPECT_EQ(buffer.ToArray(), c.bytes);
        EXPECT_EQ(buffer.bitCount(), c.bitCount);
    }
}

TEST(BitBufferLayoutTest, AnotherBufferIsWrittenWithoutTheFillBitsOfItsLastByte) {
    BitBuffer inner;
    // Five ones leave three fill bits in the inner byte. Outer holds 101 in bits 0 to 2, and the
    // five ones above it add 0xF8, giving 0xFD. Copying the fill bits too would make the count 11
    // instead of 8.
    for (int i = 0; i < 5; ++i)
        inner.Write(true);
    BitBuffer outer;
    outer.Write(0x5u, 3);
    outer.Write(inner);
    EXPECT_EQ(outer.bitCount(), 8);
    EXPECT_EQ(outer.ToArray(), Bytes{0xFD});
    // Source and destination are the same object here, so the amount to copy has to be settled
    // before the write makes the buffer longer.
    outer.Write(outer);
    EXPECT_EQ(outer.bitCount(), 16);
    EXPECT_EQ(outer.ToArray(), (Bytes{0xFD, 0xFD})) << "a buffer written into itself copies its content first";
}

TEST(BitBufferLayoutTest, WritingAfterSeekMergesIntoEarlierBitsAndKeepsTheCount) {
    BitBuffer buffer;
    buffer.Write(0xF0Fu, 12);  // bit 3 is 1, bit 4 is 0
    buffer.Seek(3);
    // Writing 0 leaves the stored 1 alone but still moves the position to bit 4, which is where
    // the next write sets its bit. That turns the first byte from 0x0F into 0x1F.
    buffer.Write(false);
    EXPECT_TRUE(BitAt(buffer.ToArray(), 3)) << "a 0 bit never clears";
    buffer.Write(true);
    EXPECT_TRUE(BitAt(buffer.ToArray(), 4));
    EXPECT_EQ(buffer.bitCount(), 12) << "the count is the highest position written";
    EXPECT_EQ(buffer.ToArray(), (Bytes{0x1F, 0x0F}));
}

TEST(BitBufferLayoutTest, SeekTakesBitsWhileSeekPositionReadsWholeBytes) {
    BitBuffer buffer;
    // Thirteen bits leave the position at 13, and 13 / 8 is 1. The remaining bits are counted to
    // the end of the held bytes, 16 - 13 = 3, not to the bit count, which would give 0.
    buffer.Write(0x1FFFu, 13);
    EXPECT_EQ(buffer.seekPosition(), 1);
    buffer.Seek(13);
    EXPECT_EQ(buffer.bitsRemaining(), 3) << "bit 13 of a two-byte buffer";
    buffer.Seek(8);
    EXPECT_EQ(buffer.ReadBits(5), 0x1Fu);
    EXPECT_EQ(buffer.bitsRemaining(), 3);
}

TEST_F(BitBufferTest, MixedWidthsRoundTripAtOddAlignments) {
    // One written field: which call wrote it, its width, and the value already cut to that width,
    // which is what must come back.
    struct Field {
        int kind;
        int bits;
        std::uint64_t value;
    };
    std::mt19937_64 random(20240611);
    std::vector<Field> fields;
    BitBuffer writer;
    for (int i = 0; i < 3000; ++i) {
        // Braced initialisers are evaluated left to right, so the kind is drawn before the value
        // and the sequence stays the same for the fixed seed.
        Field f{static_cast<int>(random() % 4), 0, random()};
        switch (f.kind) {
            case 0:  // one flag
                f.bits = 1;
                f.value &= 1;
                writer.Write(f.value != 0);
                break;
            case 1:  // a 32-bit value of any width
                f.bits = static_cast<int>(random() % 33);
                f.value &= f.bits == 32 ? 0xFFFFFFFFull : (1ull << f.bits) - 1;
                writer.Write(static_cast<std::uint32_t>(f.value), f.bits);
                break;
            case 2:  // a 64-bit value of any width
                f.bits = static_cast<int>(random() % 65);
                // Shifting a 64-bit one by 64 is undefined, so the full width needs its own mask.
                f.value &= f.bits == 64 ? ~0ull : (1ull << f.bits) - 1;
                writer.WriteBits(f.value, f.bits);
                break;
            default: {  // little-endian bytes, cut at any bit
                f.bits = static_cast<int>(random() % 65);
                f.value &= f.bits == 64 ? ~0ull : (1ull << f.bits) - 1;
                // The value is split lowest byte first, matching the stream order. With 12 bits,
                // byte 0 goes out whole and then the low four bits of byte 1, so the field reads
                // back as the same number whichever form wrote it.
                Bytes bytes(8);
                for (int k = 0; k < 8; ++k)
                    bytes[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(f.value >> (8 * k));
                writer.Write(bytes, f.bits);
                break;
            }
        }
        fields.push_back(f);
    }

    std::int64_t totalBits = 0;
    for (const Field& f : fields)
        totalBits += f.bits;
    EXPECT_EQ(writer.bitCount(), totalBits);
    EXPECT_EQ(static_cast<std::int64_t>(writer.ToArray().size()), (totalBits + 7) / 8);

    // The stream stores neither widths nor kinds, so the reader must ask for the same widths in
    // the same order. One wrong width would shift each later field.
    BitBuffer reader(writer.ToArray());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Field& f = fields[i];
        std::uint64_t got = 0;
        if (f.kind == 0) {
            got = reader.Read() ? 1 : 0;
        } else if (f.kind == 3 || i % 2 == 0) {
            // The 32-bit and 64-bit fields alternate between this form and ReadBits, since either
            // one may read what the other kinds wrote. The minimum of 8 pads short fields with
            // zero bytes, so the loop can always index eight of them.
            const Bytes bytes = reader.Read(f.bits, 8);
            ASSERT_EQ(bytes.size(), 8u);
            for (int k = 0; k < 8; ++k)
                got |= std::uint64_t{bytes[static_cast<std::size_t>(k)]} << (8 * k);
        } else {
            got = reader.ReadBits(f.bits);
        }
        ASSERT_EQ(got, f.value) << "field " << i << ", kind " << f.kind << ", " << f.bits << " bits";
    }
    EXPECT_FALSE(reader.readPastEnd());
    EXPECT_EQ(log().entries().size(), 0u);
}

TEST_F(BitBufferTest, ANegativeValueTravelsAsItsFourBytesAfterThreeFlags) {
    // As 32 bits, -2 is 0xFFFFFFFE, so the bytes are FE FF FF FF. After three flags each of them
    // straddles two stored bytes.
    const std::int32_t value = -2;
    const Bytes bytes{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                      static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    BitBuffer writer;
    writer.Write(true);
    writer.Write(false);
    writer.Write(true);
    writer.Write(bytes, 32);

    BitBuffer reader(writer.ToArray());
    // 35 bits were written, but a buffer built from bytes cannot tell fill bits from data and
    // counts five whole bytes, 40 bits. That is why five more bits can be read after the number.
    EXPECT_EQ(reader.bitCount(), 40);
    EXPECT_TRUE(reader.Read());
    EXPECT_FALSE(reader.Read());
    EXPECT_TRUE(reader.Read());
    EXPECT_EQ(reader.Read(32, 4), bytes);
    EXPECT_EQ(reader.Read(5), Bytes{0x00}) << "fill bits of the last byte read as 0 without an error";
    EXPECT_EQ(log().entries().size(), 0u);
}

TEST_F(BitBufferTest, ReadingPastTheEndLogsOnceAndGivesZerosWithoutMoving) {
    // A buffer built from an empty array has no bits at all, unlike a default one, which holds a
    // zero byte.
    BitBuffer empty{Bytes{}};
    EXPECT_FALSE(empty.Read());
    EXPECT_FALSE(empty.Read());
    EXPECT_EQ(empty.Read(32, 4), Bytes(4, 0)) << "a number's bytes, all zero";
    EXPECT_EQ(empty.Read(0), Bytes{}) << "nothing asked, nothing wrong";
    EXPECT_EQ(empty.ReadBits(64), 0u);
    // The two flag reads, the four-byte read and the 64-bit read each log a line. The read of zero
    // bits logs none.
    EXPECT_EQ(log().Count(LogLevel::Error), 4) << "one line per failed call, not per missing bit";
    EXPECT_TRUE(log().Contains("Read past end of buffer: 0", LogLevel::Error));
    EXPECT_TRUE(empty.readPastEnd());

    // A read that only partly fits takes nothing, so what follows still lines up.
    BitBuffer reader{Bytes{0xAB, 0x03}};
    // 0xAB is 10101011, and its low six bits are 101011, or 0x2B. The position is now 6, the
    // number that appears in the error below.
    EXPECT_EQ(reader.ReadBits(6), 0x2Bu);
    log().Clear();
    EXPECT_EQ(reader.Read(16, 2), Bytes(2, 0));
    EXPECT_EQ(log().Count(LogLevel::Error), 1);
    EXPECT_TRUE(log().Contains("Read past end of buffer: 6"));
    EXPECT_EQ(reader.bitsRemaining(), 10);
    // The ten bits left are the top two of 0xAB (binary 10) followed by 0x03 moved up by two: 0x02
    // + 0x0C = 0x0E, with a zero second byte. This read succeeds, yet the failure flag from before
    // stays set.
    EXPECT_EQ(reader.Read(10), (Bytes{0xE, 0x0}));
    EXPECT_TRUE(reader.readPastEnd()) << "sticky until Clear";
    reader.Clear();
    EXPECT_FALSE(reader.readPastEnd());
}

TEST_F(BitBufferTest, AHugeLengthOnAShortBufferNeitherAllocatesNorFloodsTheLog) {
    BitBuffer reader{Bytes{1, 2, 3, 4}};
    // Both the bit count and the minimum size are huge. A failed read normally returns its minimum
    // number of zero bytes, as the next refused read does with 2, but here that would mean
    // allocating about 268 million bytes.
    const Bytes result = reader.Read(INT_MAX, INT_MAX / 8);
    EXPECT_TRUE(result.empty()) << "no room is made for a length the bytes cannot hold";
    EXPECT_EQ(log().entries().size(), 1u);
    EXPECT_EQ(reader.bitsRemaining(), 32) << "the position did not move";
    EXPECT_EQ(reader.Read(32, 4), (Bytes{1, 2, 3, 4}));

    log().Clear();
    EXPECT_TRUE(reader.Read(-8, 2) == Bytes(2, 0));
    // The result is a 64-bit value, so 65 bits is refused for its width, whatever the buffer still
    // holds.
    EXPECT_EQ(reader.ReadBits(65), 0u);
    EXPECT_EQ(log().Count(LogLevel::Error), 2) << "negative and too-wide counts are refused";
}

TEST_F(BitBufferTest, SeekingOutsideTheWrittenBitsIsRefused) {
    BitBuffer buffer;
    buffer.Write(0x5u, 3);
    // The buffer holds a whole byte, but only three bits of it are written. The limit for seeking
    // is the bit count, so bit 4 is refused although the byte contains it.
    buffer.Seek(4);
    EXPECT_TRUE(log().Contains("Cannot seek past end of buffer!", LogLevel::Error));
    buffer.Seek(-1);
    EXPECT_EQ(log().Count(LogLevel::Error), 2);
    // This write shows where the position is without asking for it: from bit 3 the count becomes
    // 4, while a seek that had gone through would have made it 5.
    buffer.Write(true);
    EXPECT_EQ(buffer.bitCount(), 4) << "the position stayed at bit 3";
    buffer.Seek(3);
    EXPECT_EQ(log().Count(LogLevel::Error), 2) << "the count itself is a valid position";
}

TEST_F(BitBufferTest, DumpWritesLengthPositionBytesAndHash) {
    BitBuffer buffer;
    // Nine ones fill one byte and the first bit of a second, hence 255 and 1. The length is in
    // bytes and the location in bits.
    buffer.Write(0x1FFu, 9);
    buffer.Dump();
    // This stops the test on a wrong number of lines, because the checks below index the entries
    // directly.
    ASSERT_EQ(log().entries().size(), 4u);
    EXPECT_EQ(log().entries()[0].text, "Buffer length: 2");
    EXPECT_EQ(log().entries()[1].text, "Bit location: 9");
    EXPECT_EQ(log().entries()[2].text, "buf: 255 1 ");
    EXPECT_EQ(log().entries()[3].text, "Hash: " + std::to_string(Crc32().ComputeChecksum(Bytes{255, 1})));
}

// Random writes (any width, at any bit, also over earlier bits after a seek) and reads, each checked against a
// plain model of the stream kept one bit at a time: word boundaries and growth must not show.
TEST_F(BitBufferTest, RandomWritesSeeksAndReadsAgreeWithABitByBitModel) {
    std::mt19937_64 random(11);
    for (int round = 0; round < 50; ++round) {
        BitBuffer buffer;
        std::vector<bool> model;  // the stream's bits
        std::int64_t position = 0;
        for (int op = 0; op < 200; ++op) {
            const int width = static_cast<int>(random() % 65);
            const std::uint64_t value = random();
            if (random() % 8 == 0 && !model.empty()) {
                // The + 1 lets the seek land on the end of the stream as well. A position never
                // goes beyond the end, so the model has no gaps.
                position = static_cast<std::int64_t>(random() % (model.size() + 1));
                buffer.Seek(position);
            }
            // The value is passed uncut, so the bits above the width are random and must not reach
            // the stream.
            buffer.WriteBits(value, width);
            for (int i = 0; i < width; ++i, ++position) {
                const bool bit = width - i > 0 && i < 64 && ((value >> i) & 1);
                // The model grows with the highest position written, so its size is the expected
                // bit count. A write of width 0 changes neither.
                if (static_cast<std::size_t>(position) >= model.size()) model.resize(static_cast<std::size_t>(position) + 1);
                // Writes merge with OR: a 0 written over an earlier 1 leaves the 1.
                model[static_cast<std::size_t>(position)] = model[static_cast<std::size_t>(position)] || bit;
            }
        }
        ASSERT_EQ(buffer.bitCount(), static_cast<std::int64_t>(model.size()));
        const Bytes bytes = buffer.ToArray();
        // The maximum covers a round in which nothing was written, where the buffer still holds
        // its one zero byte.
        ASSERT_EQ(bytes.size(), std::max<std::size_t>(1, (model.size() + 7) / 8));
        for (std::size_t n = 0; n < model.size(); ++n) ASSERT_EQ(BitAt(bytes, static_cast<int>(n)), model[n]) << n;
        for (std::size_t n = model.size(); n < bytes.size() * 8; ++n) ASSERT_FALSE(BitAt(bytes, static_cast<int>(n)));

        // Read back from random places in random widths, through both read forms.
        BitBuffer reader(bytes);
        for (int op = 0; op < 200; ++op) {
            const auto start = static_cast<std::int64_t>(random() % (model.size() + 1));
            const int width = static_cast<int>(random() % 65);
            // A read may run into the fill bits but not beyond the last byte, so no read in this
            // loop fails and the flag checked at the end stays clear.
            if (start + width > static_cast<std::int64_t>(bytes.size() * 8)) continue;
            reader.Seek(std::min<std::int64_t>(start, reader.bitCount()));
            std::uint64_t expected = 0;
            for (int i = 0; i < width; ++i) {
                const auto n = static_cast<std::size_t>(start + i);
                if (n < model.size() && model[n]) expected |= std::uint64_t{1} << i;
            }
            if (op % 2 == 0) {
                ASSERT_EQ(reader.ReadBits(width), expected) << "at " << start << ", " << width << " bits";
            } else {
                // No minimum is given, so the array has just the bytes the width needs, at most
                // eight, and the shifts stay below 64.
                const Bytes read = reader.Read(width);
                std::uint64_t got = 0;
                for (std::size_t i = 0; i < read.size(); ++i) got |= std::uint64_t{read[i]} << (8 * i);
                ASSERT_EQ(got, expected) << "as bytes at " << start << ", " << width << " bits";
            }
            ASSERT_EQ(reader.seekPosition(), (start + width) / 8);
        }
        ASSERT_FALSE(reader.readPastEnd());
    }
}

// One buffer written, read and sought in any order through every form, against a model of its bits, count and
// position after each step: the count is the highest position writing reached, so a read into the fill bits of the
// last byte moves the position without counting, and a write from there counts again. The forms that keep the count
// for later (the inline writes, the batch writer) must give the same count, bytes and bounds as the slow ones.
TEST_F(BitBufferTest, EveryFormInterleavedOnOneBufferKeepsTheCountPositionAndBytesOfAModel) {
    std::mt19937_64 random(31);
    for (int round = 0; round < 60; ++round) {
        BitBuffer buffer;
        std::vector<bool> model;
        // Count and position are kept apart because reads into the fill bits move the position
        // past the count. With 5 bits written, a read can take the position to 8 while the count
        // stays 5.
        std::int64_t count = 0;
        std::int64_t position = 0;
        const auto modelBytes = [&] { return std::max<std::int64_t>(1, (count + 7) / 8); };
        // Bits the model has no entry for read as 0, which covers the fill bits and positions that
        // were counted without being written.
        const auto modelBit = [&](std::int64_t n) {
            return n < static_cast<std::int64_t>(model.size()) && model[static_cast<std::size_t>(n)];
        };
        const auto write = [&](std::uint64_t value, int width) {
            for (int i = 0; i < width; ++i, ++position) {
                if (position >= static_cast<std::int64_t>(model.size())) model.resize(static_cast<std::size_t>(position) + 1);
                if (i < 64 && ((value >> i) & 1)) model[static_cast<std::size_t>(position)] = true;
            }
            // A write of zero bits must not count, even when the position already stands in the
            // fill bits.
            if (width > 0) count = std::max(count, position);
        };
        for (int op = 0; op < 300; ++op) {
            const std::uint64_t value = random();
            // Kind 9 compares contents, 0 seeks, 1 to 4 write and 5 to 8 read. Each branch updates
            // the model beside the buffer, and the checks after the chain compare the two.
            const int kind = static_cast<int>(random() % 10);
            if (kind == 9) {
                // Every reader of the bytes sees the writes so far, the word still being filled included: the
                // bytes, the hash, a copy and another buffer written from this one; and the writes go on after it.
                Bytes want(static_cast<std::size_t>(modelBytes()), 0);
                for (std::int64_t n = 0; n < count; ++n)
                    if (modelBit(n)) want[static_cast<std::size_t>(n / 8)] |= static_cast<std::uint8_t>(1u << (n % 8));
                ASSERT_EQ(buffer.ToArray(), want) << "round " << round << ", op " << op;
                EXPECT_EQ(buffer.hash(), BitBuffer(want).hash());
                const BitBuffer copy = buffer;
                ASSERT_EQ(copy.ToArray(), want) << "round " << round << ", op " << op;
                BitBuffer into;
                into.Write(buffer);
                ASSERT_EQ(into.bitCount(), count);
                ASSERT_EQ(into.ToArray(), want) << "round " << round << ", op " << op;
            } else if (kind == 0) {
                // The target runs from 0 to the count inclusive, as seeking further is refused
                // even when a read has already carried the position past the count.
                const auto to = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(count + 1));
                buffer.Seek(to);
                position = to;
            } else if (kind == 1) {
                const int width = static_cast<int>(random() % 33);
                buffer.Write(static_cast<std::uint32_t>(value), width);
                write(value & 0xFFFFFFFFu, width);
            } else if (kind == 2) {
                buffer.Write((value & 1) != 0);
                write(value & 1, 1);
            } else if (kind == 3) {
                const int width = static_cast<int>(random() % 65);
                buffer.WriteBits(value, width);
                write(value, width);
            } else if (kind == 4) {
                // The writer must go out of scope before the checks below, because its destructor
                // stores the run in the buffer. Opening it is enough to move the count: with count
                // 5 and position 7, a run without any fields makes the count 7, whereas a plain
                // zero-width write leaves 5.
                BitBuffer::Writer writer(buffer);
                for (int i = 0, n = static_cast<int>(random() % 6); i < n; ++i) {
                    const std::uint64_t v = random();
                    const int width = static_cast<int>(random() % 65);
                    writer.WriteBits(v, width);
                    write(v, width);
                }
                // A batch writer's run counts from where it began, as if it had written there.
                count = std::max(count, position);
            } else {
                // A read of a width that fits in the held bytes (the fill bits included), through one of the forms.
                const std::int64_t room = modelBytes() * 8 - position;
                if (room <= 0) continue;
                // The width goes up to the end of the held bytes, not to the count. With 13 bits
                // counted and the position at 10, two bytes are held and up to 6 bits may be read,
                // the last three being fill bits.
                const int width = static_cast<int>(random() % static_cast<std::uint64_t>(std::min<std::int64_t>(room, 64) + 1));
                std::uint64_t expected = 0;
                for (int i = 0; i < width; ++i)
                    if (modelBit(position + i)) expected |= std::uint64_t{1} << i;
                std::uint64_t got = 0;
                if (kind == 5) {
                    got = buffer.ReadBits(width);
                } else if (kind == 6 && width >= 1) {
                    got = buffer.Read() ? 1 : 0;
                    expected &= 1;
                    // This form reads a single bit whatever width was drawn, so the position is
                    // set back here to cancel most of the shared advance below. For width 5 that
                    // is -4 and then +5, one bit in total.
                    position -= width - 1;
                } else if (kind == 7) {
                    // The minimum can be 9 and make the array longer than a 64-bit value. The i <
                    // 8 in the loop avoids a shift by 64, and the extra bytes are padding.
                    const auto bytes = buffer.Read(width, static_cast<int>(random() % 10));
                    for (std::size_t i = 0; i < bytes.size() && i < 8; ++i) got |= std::uint64_t{bytes[i]} << (8 * i);
                } else {
                    // Kind 8 comes here, and so does kind 6 when the width is 0. The reader's
                    // destructor hands the position back to the buffer at the end of this block,
                    // before the checks.
                    BitBuffer::Reader reader(buffer);
                    got = reader.ReadBits(width);
                }
                ASSERT_EQ(got, expected) << "round " << round << ", op " << op << ": " << width << " bits at " << position;
                position += width;
            }
            ASSERT_EQ(buffer.bitCount(), count) << "round " << round << ", op " << op << ", kind " << kind;
            ASSERT_EQ(buffer.bitsRemaining(), modelBytes() * 8 - position) << "round " << round << ", op " << op;
            ASSERT_EQ(buffer.seekPosition(), position / 8);
        }
        const Bytes bytes = buffer.ToArray();
        ASSERT_EQ(static_cast<std::int64_t>(bytes.size()), modelBytes());
        // Beyond the count each bit must be 0, so reads and seeks through the fill bits have left
        // nothing behind.
        for (std::int64_t n = 0; n < modelBytes() * 8; ++n)
            ASSERT_EQ(BitAt(bytes, static_cast<int>(n)), n < count && modelBit(n)) << "round " << round << ", bit " << n;
        // Clear forgets all of it, fill bits included.
        buffer.Clear();
        EXPECT_EQ(buffer.bitCount(), 0);
        EXPECT_EQ(buffer.ToArray(), Bytes{0});
        // A new write after Clear would show any bits left from the old contents, since writes
        // merge with what is already there.
        buffer.Write(0x5u, 3);
        EXPECT_EQ(buffer.ToArray(), Bytes{0x5});
        EXPECT_EQ(buffer.bitCount(), 3);
    }
    EXPECT_FALSE(log().Contains("Read past end")) << "every read fitted";
}

// Array reads on both sides of the sixteen bytes an array holds in itself, after an odd number of bits: the bytes
// and the zero fill up to minBytes, and copies and moves keep them.
TEST_F(BitBufferTest, ArrayReadsOfAnyLengthHoldTheirBytesThroughCopiesAndMoves) {
    std::mt19937 random(5);
    // The lengths lie on both sides of 8 and 16 bytes. The minimum sizes do the same around 16, so
    // padding alone can take a short read over that limit: 9 bytes with a minimum of 17 gives 9
    // data bytes and 8 zeros.
    for (std::size_t length : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 40u}) {
        for (int minBytes : {0, 4, 16, 17, 24}) {
            SCOPED_TRACE(std::to_string(length) + " bytes, at least " + std::to_string(minBytes));
            Bytes data(length);
            for (auto& b : data) b = static_cast<std::uint8_t>(random());
            BitBuffer writer;
            // Three bits in front put each data byte across two stored bytes, so the array cannot
            // be read back by copying whole bytes.
            writer.Write(0x5u, 3);
            writer.Write(data);
            BitBuffer reader(writer.ToArray());
            EXPECT_EQ(reader.ReadBits(3), 0x5u);
            Bytes expected = data;
            expected.resize(std::max(length, static_cast<std::size_t>(minBytes)), 0);
            auto read = reader.Read(static_cast<int>(length * 8), minBytes);
            EXPECT_EQ(read, expected);
            EXPECT_EQ(Bytes(read), expected) << "as a byte vector";
            // The copy is made before the move and checked after it, which shows that it does not
            // depend on the array it came from.
            const auto copy = read;
            auto moved = std::move(read);
            EXPECT_EQ(copy, expected);
            EXPECT_EQ(moved, expected);
            EXPECT_EQ(read.size(), 0u) << "a moved-from array is empty";
            decltype(moved) assigned;
            assigned = copy;
            EXPECT_EQ(assigned, expected);
        }
    }
    EXPECT_EQ(log().entries().size(), 0u);
}

// The batch writer and reader against the buffer's own calls: runs of fields of any width from any position (also
// over earlier bits after a seek, and across the buffer's growth) give the same bytes, count and position, and
// read back the same values.
TEST_F(BitBufferTest, BatchWritesAndReadsMatchTheBuffersOwnCallsBitForBit) {
    std::mt19937_64 random(23);
    for (int round = 0; round < 40; ++round) {
        BitBuffer batched;
        BitBuffer plain;
        for (int run = 0; run < 12; ++run) {
            // The first run starts at bit 0, as there is nothing to seek over yet. Both buffers
            // seek to the same place before the writer is opened, because the writer begins at the
            // buffer's current position.
            if (run > 0 && random() % 3 == 0) {
                const auto position = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(plain.bitCount() + 1));
                batched.Seek(position);
                plain.Seek(position);
            }
            BitBuffer::Writer writer(batched);
            const int fields = static_cast<int>(random() % 300);
            for (int i = 0; i < fields; ++i) {
                const int width = static_cast<int>(random() % 65);
                const std::uint64_t value = random();  // bits beyond the width must not show
                // Half of the one-bit fields go through the flag form and the rest through
                // WriteBits, so the two are mixed within a run.
                if (width == 1 && i % 2 == 0) {
                    writer.Write((value & 1) != 0);
                    plain.Write((value & 1) != 0);
                } else {
                    writer.WriteBits(value, width);
                    plain.WriteBits(value, width);
                }
            }
            // Finish stores the pending bits while the writer is still open. The comparisons need
            // it, as they look at the buffer itself.
            writer.Finish();
            ASSERT_EQ(batched.ToArray(), plain.ToArray()) << "round " << round << ", run " << run;
            ASSERT_EQ(batched.bitCount(), plain.bitCount());
            ASSERT_EQ(batched.seekPosition(), plain.seekPosition());
            // The writer goes on after Finish, and its destructor stores what came after.
            writer.WriteBits(0x2D, 7);
            // These seven bits are not compared at once. The writer closes at the end of the run,
            // and the next run's comparison, or the one after the loop, finds them missing if the
            // destructor did not store them.
            plain.WriteBits(0x2D, 7);
        }
        ASSERT_EQ(batched.ToArray(), plain.ToArray());
        ASSERT_EQ(batched.bitCount(), plain.bitCount());

        BitBuffer readBatched(plain.ToArray());
        BitBuffer readPlain(plain.ToArray());
        while (true) {
            const int width = static_cast<int>(random() % 65);
            // The loop ends at the first width that does not fit, so no read fails and the log
            // stays empty.
            if (width > readPlain.bitsRemaining()) break;
            // A new reader for each field makes the position pass through the buffer every time,
            // so a position that was not stored back would give a wrong value on the next field.
            BitBuffer::Reader reader(readBatched);
            const std::uint64_t got = reader.ReadBits(width);
            ASSERT_EQ(got, readPlain.ReadBits(width)) << width << " bits";
            ASSERT_EQ(reader.bitsRemaining(), readPlain.bitsRemaining());
        }
        EXPECT_EQ(readBatched.seekPosition(), readPlain.seekPosition()) << "the reader stored its position back";
    }
    EXPECT_EQ(log().entries().size(), 0u);
}

TEST_F(BitBufferTest, BatchReadsPastTheEndAndBadWidthsFailAsTheBuffersOwn) {
    BitBuffer buffer{Bytes{0xAB, 0x03}};
    {
        BitBuffer::Reader reader(buffer);
        EXPECT_EQ(reader.ReadBits(6), 0x2Bu);
        EXPECT_EQ(reader.ReadBits(16), 0u) << "only ten bits are left";
        EXPECT_EQ(log().Count(LogLevel::Error), 1);
        EXPECT_TRUE(log().Contains("Read past end of buffer: 6"));
        EXPECT_EQ(reader.bitsRemaining(), 10) << "the failed read took nothing";
        EXPECT_EQ(reader.ReadBits(-1), 0u);
        EXPECT_EQ(reader.ReadBits(65), 0u);
        // The read past the end and the two bad widths make three. None of them moves the
        // position, so the next read still gets the ten remaining bits, 0xE.
        EXPECT_EQ(log().Count(LogLevel::Error), 3);
        EXPECT_EQ(reader.ReadBits(10), 0xEu);
        EXPECT_FALSE(reader.Read());
    }
    EXPECT_EQ(log().Count(LogLevel::Error), 4);
    // The failures happened in the reader, but the flag is found on the buffer it was opened on.
    EXPECT_TRUE(buffer.readPastEnd());
    EXPECT_EQ(buffer.bitsRemaining(), 0);

    BitBuffer out;
    {
        BitBuffer::Writer writer(out);
        // The two ones take bits 0 and 1. Both bad widths leave the position at 2, so the last 1
        // lands on bit 2, giving 0x07 and a count of 3.
        writer.WriteBits(0x3, 2);
        writer.WriteBits(~0ull, 65);
        writer.WriteBits(~0ull, -3);
        writer.WriteBits(0x1, 1);
    }
    EXPECT_EQ(log().Count(LogLevel::Error), 6) << "each bad width is logged";
    EXPECT_TRUE(log().Contains("Cannot write 65 bits of a 64-bit value"));
    EXPECT_EQ(out.ToArray(), Bytes{0x07}) << "and writes nothing";
    EXPECT_EQ(out.bitCount(), 3);
}
