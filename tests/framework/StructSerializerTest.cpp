// Records written to a bit stream field by field: widths, fixed point, text, references, and hostile streams.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EnumInfo.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/testing/EngineTest.h"
#include "framework/BitBuffer.h"
#include "framework/StructSerializer.h"

using Engine::LogLevel;
using Engine::TypeInfo;
using Framework::BitBuffer;
using Framework::BitPrecision;
using Framework::CompressedEnum;
using Framework::SerializeAsFixed;
using Framework::StructSerializer;

namespace {

// Five signed bits hold -16 to 15; values outside that range lose their upper bits.
struct Narrow {
    std::int32_t value = 0;
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Narrow>("SerNarrow").Field("value", &Narrow::value, BitPrecision(5));
        return info;
    }
};

// No range is given, so the default of -255 to 255 applies. Eight bits give 256 codes, which are
// 255 steps of 2.
struct Fixed8 {
    float value = 0;
    static const TypeInfo& Type() {
        static const auto info =
            TypeInfo::Define<Fixed8>("SerFixed8").Field("value", &Fixed8::value, SerializeAsFixed(8));
        return info;
    }
};

// Ten bits over 0 to 1 give 1023 steps, each a little under a thousandth.
struct UnitFixed {
    float value = 0;
    static const TypeInfo& Type() {
        static const auto info =
            TypeInfo::Define<UnitFixed>("SerUnitFixed").Field("value", &UnitFixed::value, SerializeAsFixed(10, 0, 1));
        return info;
    }
};

// Four of the fields travel. The one registered with a leading underscore is treated as non-public
// and takes no bits.
struct Widths {
    std::uint32_t u32 = 0;
    std::uint64_t u64 = 0;
    std::int64_t i64 = 0;
    std::uint32_t narrowUnsigned = 0;
    std::int32_t hidden = 0;
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Widths>("SerWidths")
                                     .Field("u32", &Widths::u32)
                                     .Field("u64", &Widths::u64)
                                     .Field("i64", &Widths::i64)
                                     .Field("narrowUnsigned", &Widths::narrowUnsigned, BitPrecision(3))
                                     .Field("_hidden", &Widths::hidden);
        return info;
    }
};

// Every attribute here is wrong for its field and is refused in favour of the field's own width.
struct Misfit {
    std::int32_t wide = 0;
    std::uint64_t wider = 0;
    float flagged = 0;
    std::int32_t fixedInt = 0;
    std::int32_t negative = 0;
    float badFixed = 0;
    static const TypeInfo& Type() {
        // The refusals differ in cause: 40 and 65 bits exceed the field, -1 is no width, a float
        // takes no BitPrecision, an integer takes no fixed point, and a range from 1 to 1 leaves
        // nothing to divide into steps.
        static const auto info = TypeInfo::Define<Misfit>("SerMisfit")
                                     .Field("wide", &Misfit::wide, BitPrecision(40))
                                     .Field("wider", &Misfit::wider, BitPrecision(65))
                                     .Field("flagged", &Misfit::flagged, BitPrecision(8))
                                     .Field("fixedInt", &Misfit::fixedInt, SerializeAsFixed(8))
                                     .Field("negative", &Misfit::negative, BitPrecision(-1))
                                     .Field("badFixed", &Misfit::badFixed, SerializeAsFixed(8, 1, 1));
        return info;
    }
};

// The supported field comes last on purpose. If one of the fields before it took even a single
// bit, kept would read back wrong.
struct Unsupported {
    std::int16_t small = 0;
    bool flag = false;
    double precise = 0;
    Engine::Ref<Engine::SceneObject> target;
    std::int32_t kept = 0;
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Unsupported>("SerUnsupported")
                                     .Field("small", &Unsupported::small)
                                     .Field("flag", &Unsupported::flag)
                                     .Field("precise", &Unsupported::precise)
                                     .Field("target", &Unsupported::target)
                                     .Field("kept", &Unsupported::kept);
        return info;
    }
};

struct Named {
    std::string name;
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Named>("SerNamed").Field("name", &Named::name);
        return info;
    }
};

struct Pair {
    std::int32_t a = 0;
    std::int32_t b = 0;
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Pair>("SerPair").Field("a", &Pair::a).Field("b", &Pair::b);
        return info;
    }
};

struct Holder {
    std::shared_ptr<Pair> pair;
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Holder>("SerHolder").Field("pair", &Holder::pair);
        return info;
    }
};

// Each node costs 33 bits: 32 for the value and one that says whether another node follows.
struct Node {
    std::int32_t value = 0;
    std::shared_ptr<Node> next;
    static const TypeInfo& Type() {
        static const auto info =
            TypeInfo::Define<Node>("SerNode").Field("value", &Node::value).Field("next", &Node::next);
        return info;
    }
};

// The last field follows the array, so it reads back correctly only if the reader consumes exactly
// the bits the array wrote.
struct Pose {
    Pair pair;
    Engine::Vector3 position;
    Engine::Quaternion rotation;
    std::vector<std::int32_t> items;
    std::int32_t after = 0;
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Pose>("SerPose")
                                     .Field("pair", &Pose::pair)
                                     .Field("position", &Pose::position)
                                     .Field("rotation", &Pose::rotation)
                                     .Field("items", &Pose::items)
                                     .Field("after", &Pose::after);
        return info;
    }
};

// The declared values run from -3 to 5. Four signed bits hold -8 to 7, so they cover the range and
// also leave codes that name no member.
enum class Mode : std::int32_t { Reverse = -3, Idle = 0, Fast = 5 };
enum class Loose : std::int32_t { One = 1 };

struct Modes {
    Mode compressed = Mode::Idle;
    Mode narrow = Mode::Idle;
    Mode full = Mode::Idle;
    Loose unregistered = Loose::One;
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Modes>("SerModes")
                                     .Field("compressed", &Modes::compressed, CompressedEnum())
                                     .Field("narrow", &Modes::narrow, BitPrecision(4))
                                     .Field("full", &Modes::full)
                                     .Field("unregistered", &Modes::unregistered, CompressedEnum());
        return info;
    }
};

class StructSerializerTest : public Engine::Testing::EngineTest {
protected:
    // Mode is registered and Loose is deliberately left out, because one test needs an enumeration
    // whose values are unknown to the type registry.
    void SetUp() override {
        EngineTest::SetUp();
        TypeInfo::RegisterEnum(Engine::EnumInfo::Define<Mode>("SerMode")
                                   .Value("Reverse", Mode::Reverse)
                                   .Value("Idle", Mode::Idle)
                                   .Value("Fast", Mode::Fast));
    }

    template <class T>
    static BitBuffer Written(const T& value) {
        // A new buffer for each call means its bit count belongs to this one value.
        BitBuffer buffer;
        StructSerializer::ToBuffer(value, buffer);
        return buffer;
    }

    template <class T>
    static T RoundTrip(const T& value) {
        // The value passes through the byte array, as it would between two peers. It is written
        // again on each call, so a test that also calls Written sees whatever a write logs twice.
        BitBuffer reader(Written(value).ToArray());
        // The result starts from the type's defaults, so a field that does not travel comes back
        // as its default and not as the value sent.
        T result;
        EXPECT_TRUE(StructSerializer::ToStruct(reader, result));
        return result;
    }

    // Counting the matches lets a test demand exactly one report, which a plain Contains check
    // could not tell from several.
    int ErrorsContaining(std::string_view text) {
        int n = 0;
        for (const auto& e : log().entries())
            n += e.level == LogLevel::Error && e.text.find(text) != std::string::npos;
        return n;
    }
};

// Comparing bit patterns is stricter than comparing floats: 0.0 and -0.0 compare equal but differ
// in their sign bit.
std::uint32_t Bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

}  // namespace

TEST_F(StructSerializerTest, AVectorAfterAFlagTakesBitsOneToNinetySixAndComesBackExactly) {
    const Engine::Vector3 v(1.5f, -2.0f, 0.0f);
    BitBuffer writer;
    // The single flag bit pushes the vector off the byte boundary, so each component straddles
    // bytes. The total is 1 + 3 * 32 = 97 bits.
    writer.Write(true);
    StructSerializer::ToBuffer(v, writer);
    EXPECT_EQ(writer.bitCount(), 97);

    BitBuffer reader(writer.ToArray());
    EXPECT_TRUE(reader.Read());
    EXPECT_EQ(reader.ReadBits(32), Bits(1.5f));
    EXPECT_EQ(reader.ReadBits(32), Bits(-2.0f));
    EXPECT_EQ(reader.ReadBits(32), Bits(0.0f));

    // The checks above consumed the whole vector, so the reader goes back to the bit just after
    // the flag.
    reader.Seek(1);
    Engine::Vector3 back;
    ASSERT_TRUE(StructSerializer::ToStruct(reader, back));
    EXPECT_EQ(Bits(back.x), Bits(1.5f));
    EXPECT_EQ(Bits(back.y), Bits(-2.0f));
    EXPECT_EQ(Bits(back.z), Bits(0.0f));
    EXPECT_EQ(log().entries().size(), 0u);
}

TEST_F(StructSerializerTest, ARotationIsXYZWInOneHundredTwentyEightBits) {
    Engine::Quaternion q;
    q.x = 0.1f;
    q.y = -0.2f;
    q.z = 0.3f;
    q.w = 0.9f;
    BitBuffer writer = Written(q);
    EXPECT_EQ(writer.bitCount(), 128);
    BitBuffer reader(writer.ToArray());
    for (float expected : {0.1f, -0.2f, 0.3f, 0.9f})
        EXPECT_EQ(reader.ReadBits(32), Bits(expected));
    EXPECT_EQ(RoundTrip(q), q);
}

TEST_F(StructSerializerTest, BitPrecisionKeepsTheLowBitsAndSignExtends) {
    struct Case {
        std::int32_t value;
        std::uint64_t bits;  // least significant first
        std::int32_t back;
    };
    // Only the low five bits are kept, and the top one of those becomes the sign. 20 is 10100,
    // whose top bit counts as -16, so it reads back as -16 + 4 = -12. 15 and -16 are the ends of
    // the range and survive.
    const Case cases[] = {{-3, 0b11101, -3}, {20, 0b10100, -12}, {15, 0b01111, 15}, {-16, 0b10000, -16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        BitBuffer writer = Written(Narrow{c.value});
        EXPECT_EQ(writer.bitCount(), 5);
        EXPECT_EQ(BitBuffer(writer.ToArray()).ReadBits(5), c.bits);
        EXPECT_EQ(RoundTrip(Narrow{c.value}).value, c.back);
    }
}

TEST_F(StructSerializerTest, FixedPointCodesOverTheirRangeAndClampWithAWarning) {
    struct Case {
        float value;
        std::uint64_t code;
        float back;
        bool warns;
    };
    // Codes are cut down, not rounded: 0 lies (0 + 255) / 2 = 127.5 steps up, becomes code 127 and
    // returns as -255 + 127 * 2 = -1. Values outside the range take the nearest end, and NaN takes
    // the lower end.
    const Case cases[] = {
        {0.0f, 127, -1.0f, false},  // the step is 510 / 255 = 2, so 0 lands a step low
        {255.0f, 255, 255.0f, false},
        {-255.0f, 0, -255.0f, false},
        {300.0f, 255, 255.0f, true},
        {-1000.0f, 0, -255.0f, true},
        {std::numeric_limits<float>::quiet_NaN(), 0, -255.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        log().Clear();
        BitBuffer writer = Written(Fixed8{c.value});
        EXPECT_EQ(writer.bitCount(), 8);
        EXPECT_EQ(BitBuffer(writer.ToArray()).ReadBits(8), c.code);
        EXPECT_FLOAT_EQ(RoundTrip(Fixed8{c.value}).value, c.back);
        // The record is written twice since the log was cleared, once by Written and once inside
        // RoundTrip, so one warning per write makes two.
        EXPECT_EQ(log().Count(LogLevel::Warning), c.warns ? 2 : 0) << "once per write";
    }
    log().Clear();
    Written(Fixed8{300.0f});
    ASSERT_EQ(log().entries().size(), 1u);
    EXPECT_EQ(log().entries()[0].text,
              "Truncation on floating point field value when serialized as fixed point value!  Value was: 300 min: "
              "-255 max: 255");
}

TEST_F(StructSerializerTest, FixedPointOverAChosenRangeStaysWithinOneStep) {
    for (float value : {0.0f, 0.25f, 0.5f, 0.999f, 1.0f}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(Written(UnitFixed{value}).bitCount(), 10);
        const float back = RoundTrip(UnitFixed{value}).value;
        // Cutting down means the result is never above the value and loses less than one step.
        // 0.25 lies 255.75 steps up, is sent as 255 and returns as about 0.2493.
        EXPECT_LE(back, value);
        EXPECT_GT(back, value - 1.0f / 1023.0f);
    }
    EXPECT_EQ(log().entries().size(), 0u);
}

TEST_F(StructSerializerTest, AFixedPointValueReadBackWritesTheSameCodeAgain) {
    // A value relayed from one stream to the next must not slide a step with every copy.
    auto check = [](auto record, int bits) {
        // Each possible code is forged directly, 256 for eight bits and 1024 for ten, so the check
        // does not depend on picking suitable floats. Since writing cuts down, a value read back
        // even slightly below its step would be written as the next lower code.
        for (std::uint64_t code = 0; code < (std::uint64_t{1} << bits); ++code) {
            BitBuffer forged;
            forged.WriteBits(code, bits);
            BitBuffer reader(forged.ToArray());
            // A fatal assertion returns only from the lambda, so a failure in one record type
            // still lets the other be checked.
            ASSERT_TRUE(StructSerializer::ToStruct(reader, record));
            BitBuffer again;
            StructSerializer::ToBuffer(record, again);
            ASSERT_EQ(BitBuffer(again.ToArray()).ReadBits(bits), code) << "value " << record.value;
        }
    };
    check(Fixed8{}, 8);
    check(UnitFixed{}, 10);
    EXPECT_EQ(log().entries().size(), 0u);
}

TEST_F(StructSerializerTest, IntegersWithoutAWidthTakeTheirFullWidth) {
    Widths w;
    // The values are chosen to expose a wrong width. The top bit of u32 is set, u64 uses both
    // halves, and 2 to the power of 31 in i64 would turn negative if it were sign-extended from 32
    // bits.
    w.u32 = 0xFFFFFFF0u;
    w.u64 = 0xFEDCBA9876543210ull;
    w.i64 = std::int64_t{1} << 31;
    w.narrowUnsigned = 13;  // 101 in three bits
    w.hidden = 99;
    EXPECT_EQ(Written(w).bitCount(), 32 + 64 + 64 + 3) << "the non-public field stays out";
    const Widths back = RoundTrip(w);
    EXPECT_EQ(back.u32, w.u32);
    EXPECT_EQ(back.u64, w.u64);
    EXPECT_EQ(back.i64, w.i64);
    EXPECT_EQ(back.narrowUnsigned, 5u) << "zero-extended, not sign-extended";
    EXPECT_EQ(back.hidden, 0);
    EXPECT_EQ(log().entries().size(), 0u);
}

TEST_F(StructSerializerTest, AttributesThatDoNotFitTheirFieldAreRefusedOnceWhenTheTypeIsFirstUsed) {
    // No other test here uses this type. That matters because the refusals are logged only at its
    // first use, and an earlier use would leave nothing to count.
    Misfit m;
    m.wide = -123456789;
    m.wider = ~0ull;
    m.flagged = 3.25f;
    m.fixedInt = 77;
    m.negative = -5;
    m.badFixed = 1e9f;
    BitBuffer writer = Written(m);
    EXPECT_EQ(writer.bitCount(), 32 + 64 + 32 + 32 + 32 + 32) << "each field falls back to its own width";
    EXPECT_EQ(ErrorsContaining("BitPrecision(40) on field wide does not fit its 32-bit int32"), 1);
    EXPECT_EQ(ErrorsContaining("BitPrecision(65) on field wider does not fit its 64-bit uint64"), 1);
    EXPECT_EQ(ErrorsContaining("Cannot use attribute BitPrecision on float, consider using SerializeAsFixed"), 1);
    EXPECT_EQ(ErrorsContaining("Cannot use SerializeAsFixed attribute on type int32"), 1);
    EXPECT_EQ(ErrorsContaining("BitPrecision(-1) on field negative"), 1);
    EXPECT_EQ(ErrorsContaining("SerializeAsFixed on field badFixed needs"), 1);
    // Together with the six single matches above, this shows that nothing else was logged.
    EXPECT_EQ(log().entries().size(), 6u);

    log().Clear();
    const Misfit back = RoundTrip(m);
    EXPECT_EQ(log().entries().size(), 0u) << "described once";
    EXPECT_EQ(back.wide, m.wide);
    EXPECT_EQ(back.wider, m.wider);
    EXPECT_EQ(back.flagged, m.flagged);
    EXPECT_EQ(back.fixedInt, m.fixedInt);
    EXPECT_EQ(back.negative, m.negative);
    EXPECT_EQ(back.badFixed, m.badFixed);
}

TEST_F(StructSerializerTest, UnsupportedKindsAreReportedOnceAndTakeNoBits) {
    Unsupported u;
    // The unsupported fields get values other than their defaults, so reading back 0 and false
    // proves they were not sent.
    u.small = 7;
    u.flag = true;
    u.precise = 2.5;
    u.kept = 42;
    BitBuffer writer = Written(u);
    EXPECT_EQ(writer.bitCount(), 32);
    for (const char* name : {"int16", "bool", "double", "Ref<"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ErrorsContaining(std::string("Unsupported type: ") + name), 1);
    }
    log().Clear();
    const Unsupported back = RoundTrip(u);
    EXPECT_EQ(back.kept, 42);
    EXPECT_EQ(back.small, 0);
    EXPECT_FALSE(back.flag);
    EXPECT_EQ(log().entries().size(), 0u);
}

TEST_F(StructSerializerTest, TextIsACountThenOneAsciiBytePerCharacter) {
    struct Case {
        std::string text;
        std::string back;
    };
    const Case cases[] = {
        {"", ""},
        {"Zed", "Zed"},
        {"caf\xC3\xA9s", "caf?s"},          // one accented letter: five characters, five bytes
        {"go \xF0\x9F\x94\xA5!", "go ?!"},  // a four-byte character is still one
        {"bad\xFFz", "bad?z"},              // a stray byte too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.back);
        BitBuffer writer = Written(Named{c.text});
        // The size is taken from the expected text, because characters are counted and not source
        // bytes. The accented word has six bytes but five characters, giving 32 + 5 * 8 = 72 bits.
        EXPECT_EQ(writer.bitCount(), 32 + 8 * static_cast<std::int64_t>(c.back.size()));
        BitBuffer reader(writer.ToArray());
        EXPECT_EQ(reader.ReadBits(32), c.back.size());
        EXPECT_EQ(RoundTrip(Named{c.text}).name, c.back);
    }
    EXPECT_EQ(log().entries().size(), 0u);
}

TEST_F(StructSerializerTest, TextFromAPeerIsCheckedBeforeItIsRead) {
    struct Case {
        const char* name;
        std::uint32_t count;
        std::vector<std::uint8_t> bytes;
        bool ok;
        std::string text;
        int errors;
    };
    // The count is compared with what is left in the stream: 4 asks for 32 bits where only 24
    // remain, and the read fails with one error. 0xFFFFFFFF is -1 as a signed integer and counts
    // as empty text, without an error.
    const Case cases[] = {
        {"a count far beyond the bytes", 0x7FFFFFFFu, {'a', 'b', 'c'}, false, "", 1},
        {"a count one byte too long", 4, {'a', 'b', 'c'}, false, "", 1},
        {"a negative count is empty text", 0xFFFFFFFFu, {}, true, "", 0},
        {"bytes above 127 read as '?'", 3, {'o', 0xC3, 0xA9}, true, "o??", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log().Clear();
        BitBuffer forged;
        forged.Write(c.count, 32);
        for (std::uint8_t b : c.bytes)
            forged.Write(b, 8);
        BitBuffer reader(forged.ToArray());
        // The starting text shows that a failed read does not leave the old value in place; it
        // ends up empty.
        Named named{"unchanged"};
        EXPECT_EQ(StructSerializer::ToStruct(reader, named), c.ok);
        EXPECT_EQ(named.name, c.text);
        EXPECT_EQ(log().Count(LogLevel::Error), c.errors);
    }
}

TEST_F(StructSerializerTest, AReferenceTakesOnePresenceBitThenItsFields) {
    // An empty reference costs its presence bit and nothing more.
    EXPECT_EQ(Written(Holder{}).bitCount(), 1);
    EXPECT_EQ(RoundTrip(Holder{}).pair, nullptr);

    Holder h{std::make_shared<Pair>(Pair{-7, 8})};
    BitBuffer writer = Written(h);
    // One presence bit and two 32-bit integers make 65.
    EXPECT_EQ(writer.bitCount(), 65);
    EXPECT_TRUE(BitBuffer(writer.ToArray()).Read()) << "the presence bit comes first";
    const Holder back = RoundTrip(h);
    ASSERT_NE(back.pair, nullptr);
    EXPECT_NE(back.pair, h.pair) << "a new object";
    EXPECT_EQ(back.pair->a, -7);
    EXPECT_EQ(back.pair->b, 8);
}

TEST_F(StructSerializerTest, ARecordThatRefersToItsOwnTypeNestsOnlySoDeep) {
    // A chain longer than the bound, and one that loops back on itself.
    auto head = std::make_shared<Node>();
    auto tail = head;
    // Each node holds its position, with 0 at the head, so the reading loop below can tell that no
    // node was skipped or repeated.
    for (int i = 1; i < 100; ++i) {
        tail->next = std::make_shared<Node>(Node{i, nullptr});
        tail = tail->next;
    }
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "loop" : "chain");
        log().Clear();
        // The second pass turns the same chain into a ring. The depth bound cuts in before the
        // hundredth node, so both passes write the same records.
        if (loop) tail->next = head;
        BitBuffer writer = Written(*head);
        EXPECT_EQ(log().Count(LogLevel::Error), 1) << "reported once per write";
        const int nodes = StructSerializer::MaxDepth + 1;
        // The head sits at depth 0, hence one node more than the bound. The last one written has
        // its presence bit clear, which keeps the shortened stream readable.
        EXPECT_EQ(writer.bitCount(), nodes * 33);

        BitBuffer reader(writer.ToArray());
        Node back;
        ASSERT_TRUE(StructSerializer::ToStruct(reader, back));
        int count = 1;
        for (const Node* n = &back; n->next; n = n->next.get()) {
            EXPECT_EQ(n->next->value, count);
            ++count;
        }
        EXPECT_EQ(count, nodes);
    }
    tail->next = nullptr;  // break the loop so the chain can be freed

    // A forged stream that claims a deeper chain is refused whole.
    BitBuffer forged;
    for (int i = 0; i < 40; ++i) {
        forged.Write(static_cast<std::uint32_t>(i), 32);
        forged.Write(true);
    }
    BitBuffer reader(forged.ToArray());
    log().Clear();
    // The 5 is there to be overwritten: a refused stream resets the whole record to its defaults,
    // including the nodes already read.
    Node back{5, nullptr};
    EXPECT_FALSE(StructSerializer::ToStruct(reader, back));
    EXPECT_EQ(back.value, 0);
    EXPECT_EQ(back.next, nullptr);
    EXPECT_EQ(log().Count(LogLevel::Error), 1);
}

TEST_F(StructSerializerTest, NestedRecordsVectorsAndArraysInline) {
    Pose p;
    p.pair = {1, -2};
    p.position = {3.5f, -4.0f, 5.25f};
    p.rotation.x = 0.5f;
    p.rotation.y = 0.5f;
    p.rotation.z = -0.5f;
    p.rotation.w = 0.5f;
    p.items = {1, 2, 3};
    p.after = 77;
    BitBuffer writer = Written(p);
    EXPECT_EQ(writer.bitCount(), 64 + 96 + 128 + 1 + 32) << "an array is only its presence bit";
    EXPECT_TRUE(log().Contains("Array field items of SerPose travels as a presence bit", LogLevel::Warning));
    const Pose back = RoundTrip(p);
    EXPECT_EQ(back.pair.a, 1);
    EXPECT_EQ(back.pair.b, -2);
    EXPECT_EQ(back.position, p.position);
    EXPECT_EQ(back.rotation, p.rotation);
    EXPECT_TRUE(back.items.empty());
    // Three items were written and none come back, yet this field is intact, so writer and reader
    // agree on the single bit the array takes.
    EXPECT_EQ(back.after, 77);
}

TEST_F(StructSerializerTest, EnumerationsAsSignedIntegersOfTheirWidth) {
    Modes m;
    m.compressed = Mode::Reverse;
    m.narrow = Mode::Fast;
    m.full = Mode::Reverse;
    BitBuffer writer = Written(m);
    // Both messages come from describing the type during the write above. The registered
    // enumeration gets its computed width, while the unregistered one is refused compression and
    // takes the full 32 bits.
    EXPECT_TRUE(log().Contains("Bits required for SerMode is 4", LogLevel::Debug));
    EXPECT_TRUE(log().Contains("CompressedEnum on field unregistered needs its enumeration's values registered",
                               LogLevel::Error));
    EXPECT_EQ(writer.bitCount(), 4 + 4 + 32 + 32);
    const Modes back = RoundTrip(m);
    EXPECT_EQ(back.compressed, Mode::Reverse);
    EXPECT_EQ(back.narrow, Mode::Fast);
    EXPECT_EQ(back.full, Mode::Reverse);
    EXPECT_EQ(back.unregistered, Loose::One);

    // A value the enumeration does not declare fails the read.
    BitBuffer forged;
    // 7 fits in four signed bits, so the width alone does not rule it out; the check against the
    // declared values does. The remaining fields hold declared or plain values, so this one alone
    // makes the read fail.
    forged.Write(0x7u, 4);
    forged.Write(0x0u, 4);
    forged.Write(0u, 32);
    forged.Write(1u, 32);
    BitBuffer reader(forged.ToArray());
    log().Clear();
    Modes hostile;
    EXPECT_FALSE(StructSerializer::ToStruct(reader, hostile));
    EXPECT_TRUE(log().Contains("Value 7 is not a declared value of SerMode", LogLevel::Error));
    EXPECT_EQ(hostile.compressed, Mode::Idle);
}

TEST_F(StructSerializerTest, AShortStreamFailsTheReadOnceAndLeavesTheDefaultValue) {
    // The first four bytes are the integer 1, lowest byte first. Only 8 bits are left for the
    // second field, which needs 32.
    BitBuffer reader(std::vector<std::uint8_t>{1, 0, 0, 0, 2});
    // Values other than the default show that the failed read resets the record.
    Pair p{9, 9};
    EXPECT_FALSE(StructSerializer::ToStruct(reader, p));
    EXPECT_EQ(p.a, 0) << "the first field was read, but the whole value is dropped";
    EXPECT_EQ(p.b, 0);
    EXPECT_EQ(log().entries().size(), 1u);
    EXPECT_TRUE(log().Contains("Read past end of buffer: 32"));
}

TEST(StructSerializerWidthTest, BitsRequiredForSignedRanges) {
    struct Case {
        int min;
        int max;
        int bits;
    };
    // The width is that of the larger magnitude plus one sign bit, with the lower bound counted by
    // its magnitude. 255 needs 8 + 1 = 9, -256 needs 9 + 1 = 10, and 2 to 3 still needs 2 + 1 = 3
    // although both are positive. A range of only 0 keeps the sign bit.
    const Case cases[] = {{0, 0, 1}, {-1, 1, 2},  {-1, 0, 2},    {2, 3, 3},        {-4, 3, 4},
                          {0, 7, 4}, {0, 255, 9}, {-256, 0, 10}, {INT_MIN, 0, 33}, {0, INT_MAX, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + " to " + std::to_string(c.max));
        EXPECT_EQ(StructSerializer::GetBitsRequiredForSignedInt(c.min, c.max), c.bits);
    }
}

TEST(StructSerializerWidthTest, SignExtensionAtEveryEdgeWidth) {
    struct Case {
        std::uint32_t data;
        int bits;
        std::uint32_t expected;
    };
    // In 10111 the fifth bit is set, so the bits above it fill with ones; in 00111 it is clear and
    // 7 stays 7. Widths 0 and 32 are listed because shifting a 32-bit value by 32 is undefined in
    // C++, so neither end can rely on a plain shift.
    const Case cases[] = {
        {0b10111, 5, 0xFFFFFFF7u}, {0b00111, 5, 7}, {0, 0, 0}, {0x80000000u, 32, 0x80000000u}, {1, 1, 0xFFFFFFFFu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(StructSerializer::SignExtend(c.data, c.bits), c.expected);
    }
    EXPECT_EQ(StructSerializer::SignExtend(std::uint64_t{1} << 63, 64), std::uint64_t{1} << 63);
    // With 64-bit data, bit 31 is the sign of a 32-bit field and has to spread over the whole
    // upper half. At the full width of 64 the value is returned unchanged.
    EXPECT_EQ(StructSerializer::SignExtend(std::uint64_t{0x80000000u}, 32), 0xFFFFFFFF80000000ull);
    EXPECT_EQ(StructSerializer::SignExtend(std::uint64_t{0}, 0), 0u);
}
