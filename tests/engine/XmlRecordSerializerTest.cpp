// The XML record serializer: exact text, round trips of every kind, tolerant reading, and what it must refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/XmlRecordSerializer.h"

namespace {

using Engine::EnumInfo;
using Engine::LogCapture;
using Engine::LogLevel;
using Engine::Quaternion;
using Engine::TypeInfo;
using Engine::Vector2;
using Engine::Vector3;
using Engine::Vector4;
using Engine::XmlRecordSerializer;

// Runs small record types through the XML serializer in both directions, steered by the field
// tables that each type registers in Type(). The fixture's Write, Refusal and Read wrap the calls
// that return an error string, while some tests use Serialize and Deserialize, which log the error
// instead. Expected texts and hand-written documents pin the format down, so a mistake shared by
// writer and reader can't hide in a round trip. The later tests hold the limits: bad values,
// reference fields, cycles, depth and array length.
enum class Level { Easy, Medium, Hard, Nightmare };

// Registered as "Pack::Slot" but written as <Slot>: only the last part of a registered name
// becomes the element name.
struct Slot {
    bool available = false;
    int ammoCount = 0;
    // The defaulted comparison lets whole vectors of slots be checked with one EXPECT_EQ.
    bool operator==(const Slot&) const = default;
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Slot>("Pack::Slot")
                                     .Field("available", &Slot::available)
                                     .Field("ammoCount", &Slot::ammoCount);
        return info;
    }
};

struct Hero {
    std::vector<Slot> inventoryDetails;
    int currentWeaponIndex = 0;
    float playerHealth = 0;
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Hero>("Pack::Hero")
                                     .Field("inventoryDetails", &Hero::inventoryDetails)
                                     .Field("currentWeaponIndex", &Hero::currentWeaponIndex)
                                     .Field("playerHealth", &Hero::playerHealth);
        return info;
    }
};

struct Pack {
    // Starts with two null entries rather than empty, so a document without <players> can be told
    // from one that gives a list: a list that is present replaces these entries.
    std::vector<std::shared_ptr<Hero>> players = std::vector<std::shared_ptr<Hero>>(2);
    std::string currentLevel;
    Level difficulty = Level::Medium;
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Pack>("Pack")
                                     .Field("players", &Pack::players)
                                     .Field("currentLevel", &Pack::currentLevel)
                                     .Field("difficulty", &Pack::difficulty);
        return info;
    }
};

// Several first values differ from zero, so a field the document leaves out can be told from one
// that was reset.
struct Prefs {
    std::string playerName;
    float brightness = 1.4f;
    int quality = 1;
    Vector2 fireButtonOffset{0, 0};
    bool autoAim = true;
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Prefs>("Prefs")
                                     .Field("playerName", &Prefs::playerName)
                                     .Field("brightness", &Prefs::brightness)
                                     .Field("quality", &Prefs::quality)
                                     .Field("fireButtonOffset", &Prefs::fireButtonOffset)
                                     .Field("autoAim", &Prefs::autoAim);
        return info;
    }
};

// One field for each kind of value the serializer carries, so a single round trip covers them all.
// A new kind needs a member, a Field entry, a value in the round-trip test and a check there.
struct Kinds {
    std::string text;
    bool flag = false;
    std::int8_t i8 = 0;
    std::int16_t i16 = 0;
    std::int32_t i32 = 0;
    std::int64_t i64 = 0;
    std::uint8_t u8 = 0;
    std::uint16_t u16 = 0;
    std::uint32_t u32 = 0;
    std::uint64_t u64 = 0;
    char c = 0;
    float f = 0;
    double d = 0;
    Vector2 v2{0, 0};
    Vector3 v3{0, 0, 0};
    Vector4 v4{0, 0, 0, 0};
    Quaternion q{1, 0, 0, 0};
    Level level = Level::Easy;
    Slot slot;
    std::shared_ptr<Hero> hero;
    std::vector<int> numbers;
    std::vector<std::string> words;
    std::vector<Level> levels;
    std::vector<std::vector<int>> grid;
    std::vector<Vector2> points;
    // Registered like the others, so the leading underscore is all that marks it as non-public
    // here. Its first value of 3 differs from the 99 set later, so a read that touched it would
    // show.
    int _hidden = 3;
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Kinds>("Kinds")
                                     .Field("text", &Kinds::text)
                                     .Field("flag", &Kinds::flag)
                                     .Field("i8", &Kinds::i8)
                                     .Field("i16", &Kinds::i16)
                                     .Field("i32", &Kinds::i32)
                                     .Field("i64", &Kinds::i64)
                                     .Field("u8", &Kinds::u8)
                                     .Field("u16", &Kinds::u16)
                                     .Field("u32", &Kinds::u32)
                                     .Field("u64", &Kinds::u64)
                                     .Field("c", &Kinds::c)
                                     .Field("f", &Kinds::f)
                                     .Field("d", &Kinds::d)
                                     .Field("v2", &Kinds::v2)
                                     .Field("v3", &Kinds::v3)
                                     .Field("v4", &Kinds::v4)
                                     .Field("q", &Kinds::q)
                                     .Field("level", &Kinds::level)
                                     .Field("slot", &Kinds::slot)
                                     .Field("hero", &Kinds::hero)
                                     .Field("numbers", &Kinds::numbers)
                                     .Field("words", &Kinds::words)
                                     .Field("levels", &Kinds::levels)
                                     .Field("grid", &Kinds::grid)
                                     .Field("points", &Kinds::points)
                                     .Field("_hidden", &Kinds::_hidden);
        return info;
    }
};

// Float and double stand side by side because each needs its own shortest text: 0.1 as a float and
// 0.1 as a double are different numbers.
struct Real {
    float value = 0;
    double wide = 0;
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Real>("Real").Field("value", &Real::value).Field("wide", &Real::wide);
        return info;
    }
};

// A record that can hold its own type, used to build both a cycle and a long chain.
struct Node {
    int value = 0;
    std::shared_ptr<Node> next;
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Node>("Node").Field("value", &Node::value).Field("next", &Node::next);
        return info;
    }
};

// The reference field can't be carried as text, and it makes the whole type unusable for the
// serializer, even though value alone would be fine.
struct WithReference {
    int value = 0;
    Engine::Ref<Engine::SceneObject> target;
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<WithReference>("WithReference")
                                     .Field("value", &WithReference::value)
                                     .Field("target", &WithReference::target);
        return info;
    }
};

// Kept as a std::string so that the documents below can be joined with + and bind the namespace to
// a prefix of their choice.
const std::string Xsi = std::string(XmlRecordSerializer::SchemaInstanceNamespace);

class XmlRecordSerializerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Enum fields are written by name, so the names must be registered before a record with a
        // Level is used. The qualified name appears in error texts, while list entries use only
        // <Level>.
        TypeInfo::RegisterEnum(EnumInfo::Define<Level>("Session::Level")
                                   .Value("Easy", Level::Easy)
                                   .Value("Medium", Level::Medium)
                                   .Value("Hard", Level::Hard)
                                   .Value("Nightmare", Level::Nightmare));
    }

    // The checks are EXPECT and not ASSERT because GoogleTest's fatal checks work only in
    // functions that return void.
    template <class T>
    std::string Write(const T& record) {
        std::string xml, error;
        EXPECT_TRUE(XmlRecordSerializer::Write(&record, T::Type(), xml, error)) << error;
        return xml;
    }

    // The text starts as "untouched", so finding it empty proves that the writer cleared it and
    // didn't merely return early. The error goes back to the caller to be searched.
    template <class T>
    std::string Refusal(const T& record) {
        std::string xml = "untouched", error;
        EXPECT_FALSE(XmlRecordSerializer::Write(&record, T::Type(), xml, error));
        EXPECT_TRUE(xml.empty()) << "a refused record leaves no half-written text";
        return error;
    }

    // Reads into a new T, so whatever the document leaves out shows the type's own first value.
    template <class T>
    std::shared_ptr<T> Read(const std::string& xml) {
        auto record = std::make_shared<T>();
        std::string error;
        EXPECT_TRUE(XmlRecordSerializer::Read(xml, record.get(), T::Type(), error)) << error;
        return record;
    }

    // The text of the first element of that name.
    static std::string ElementText(const std::string& xml, const std::string& name) {
        const auto start = xml.find("<" + name + ">");
        // An element that is absent, or written in the short form <name />, gives this marker, so
        // it can't be mistaken for empty text.
        if (start == std::string::npos) return "(missing)";
        // Skips the opening tag: the name plus its two brackets, 7 characters for "value".
        const auto from = start + name.size() + 2;
        return xml.substr(from, xml.find("</" + name + ">", from) - from);
    }
};

TEST_F(XmlRecordSerializerTest, WritesASaveRecordInThePlatformsForm) {
    Pack pack;
    // Only the first of the two entries is filled; the second stays null to bring out the nil
    // form.
    pack.players[0] = std::make_shared<Hero>();
    pack.players[0]->inventoryDetails = {{true, 5}, {false, 0}};
    pack.players[0]->currentWeaponIndex = 1;
    pack.players[0]->playerHealth = 87.5f;
    pack.currentLevel = "E1M1";
    pack.difficulty = Level::Hard;

    // Compared character by character, so the two-space indent, the space before "/>", both
    // namespace declarations and the final line break are all part of the format.
    const std::string expected = R"(<?xml version="1.0" encoding="utf-8"?>
<Pack xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <players>
    <Hero>
      <inventoryDetails>
        <Slot>
          <available>true</available>
          <ammoCount>5</ammoCount>
        </Slot>
        <Slot>
          <available>false</available>
          <ammoCount>0</ammoCount>
        </Slot>
      </inventoryDetails>
      <currentWeaponIndex>1</currentWeaponIndex>
      <playerHealth>87.5</playerHealth>
    </Hero>
    <Hero xsi:nil="true" />
  </players>
  <currentLevel>E1M1</currentLevel>
  <difficulty>Hard</difficulty>
</Pack>
)";
    EXPECT_EQ(Write(pack), expected);

    // Reads the fixed text and not the writer's output, so the reader is tested on its own.
    const auto back = Read<Pack>(expected);
    ASSERT_EQ(back->players.size(), 2u);
    ASSERT_NE(back->players[0], nullptr);
    EXPECT_EQ(back->players[1], nullptr) << "a nil entry keeps its place as null";
    EXPECT_EQ(back->players[0]->inventoryDetails, (std::vector<Slot>{{true, 5}, {false, 0}}));
    EXPECT_EQ(back->players[0]->currentWeaponIndex, 1);
    EXPECT_EQ(back->players[0]->playerHealth, 87.5f);
    EXPECT_EQ(back->currentLevel, "E1M1");
    EXPECT_EQ(back->difficulty, Level::Hard);
}

TEST_F(XmlRecordSerializerTest, EveryKindRoundTrips) {
    Kinds k;
    // Two-byte and four-byte UTF-8, the characters XML must escape, and white space at the end.
    // XML parsers turn a raw CR LF into a single LF, so the carriage return survives only if it is
    // written as a character reference.
    k.text = "Zo\xC3\xAB \xF0\x9F\x8E\xAE a&b<c>\"d'\r\n\tend  ";
    k.flag = true;
    // The extremes of each width. The signed minimums matter most: -128 has no positive
    // counterpart in 8 bits, so reading the digits first and negating afterwards in the same type
    // would overflow.
    k.i8 = -128;
    k.i16 = -32768;
    k.i32 = std::numeric_limits<std::int32_t>::min();
    k.i64 = std::numeric_limits<std::int64_t>::min();
    k.u8 = 255;
    k.u16 = 65535;
    k.u32 = std::numeric_limits<std::uint32_t>::max();
    k.u64 = std::numeric_limits<std::uint64_t>::max();
    // Above ASCII, and negative where char is signed. As a bare byte it would be broken UTF-8, so
    // it can't simply be copied into the text.
    k.c = '\xE9';
    k.f = 0.1f;
    // A third has no exact decimal form, so equality after reading holds only if enough digits
    // were written.
    k.d = 1.0 / 3.0;
    k.v2 = {1.5f, -2.25f};
    k.v3 = {1, 2, 3};
    k.v4 = {0.25f, 0.5f, 0.75f, 1};
    k.q = Quaternion(0.5f, 0.1f, 0.2f, 0.3f);
    k.level = Level::Nightmare;
    k.slot = {true, 42};
    k.hero = std::make_shared<Hero>();
    k.hero->playerHealth = 100;
    k.numbers = {3, -1, 0};
    // An empty string must stay an entry, in the form <string />, or the later words would move
    // up.
    k.words = {"", "two words", "<x>"};
    k.levels = {Level::Easy, Level::Hard};
    // The empty row in the middle must come back as an empty row and not vanish.
    k.grid = {{1, 2}, {}, {3}};
    k.points = {{1, 2}, {3, 4}};
    k._hidden = 99;

    const std::string xml = Write(k);
    EXPECT_EQ(xml.find("_hidden"), std::string::npos) << "a non-public field is not written";
    EXPECT_NE(xml.find("<Level>Hard</Level>"), std::string::npos) << "enum entries are named after the enum";
    // Each row of the grid is an entry named after its element type, <ArrayOfInt>.
    EXPECT_NE(xml.find("<ArrayOfInt>"), std::string::npos);
    EXPECT_NE(xml.find("<string />"), std::string::npos);

    const auto back = Read<Kinds>(xml);
    EXPECT_EQ(back->text, k.text);
    EXPECT_TRUE(back->flag);
    EXPECT_EQ(back->i8, k.i8);
    EXPECT_EQ(back->i16, k.i16);
    EXPECT_EQ(back->i32, k.i32);
    EXPECT_EQ(back->i64, k.i64);
    EXPECT_EQ(back->u8, k.u8);
    EXPECT_EQ(back->u16, k.u16);
    EXPECT_EQ(back->u32, k.u32);
    EXPECT_EQ(back->u64, k.u64);
    EXPECT_EQ(back->c, k.c);
    // Exact equality on purpose: the text has to give back the same number, not a near one.
    EXPECT_EQ(back->f, k.f);
    EXPECT_EQ(back->d, k.d);
    EXPECT_EQ(back->v2, k.v2);
    EXPECT_EQ(back->v3, k.v3);
    EXPECT_EQ(back->v4, k.v4);
    EXPECT_EQ(back->q, k.q);
    EXPECT_EQ(back->level, Level::Nightmare);
    EXPECT_EQ(back->slot, k.slot);
    ASSERT_NE(back->hero, nullptr);
    EXPECT_EQ(back->hero->playerHealth, 100);
    EXPECT_EQ(back->numbers, k.numbers);
    EXPECT_EQ(back->words, k.words);
    EXPECT_EQ(back->levels, k.levels);
    EXPECT_EQ(back->grid, k.grid);
    EXPECT_EQ(back->points, k.points);
    EXPECT_EQ(back->_hidden, 3) << "a non-public field keeps its first value";
}

TEST_F(XmlRecordSerializerTest, NumbersAreInvariantAndFloatsShortestRoundTrip) {
    // Large and small magnitudes take an exponent with a sign and at least two digits, as in
    // 1E-05, while 16777216 is still written out in full. Infinities and NaN have words of their
    // own.
    const struct {
        float value;
        const char* text;
    } cases[] = {{0.1f, "0.1"},
                 {1.4f, "1.4"},
                 {100.0f, "100"},
                 {16777216.0f, "16777216"},
                 {1e20f, "1E+20"},
                 {1e-5f, "1E-05"},
                 {-0.0f, "-0"},
                 {3.4028235e38f, "3.4028235E+38"},
                 {std::numeric_limits<float>::infinity(), "INF"},
                 {-std::numeric_limits<float>::infinity(), "-INF"},
                 {std::numeric_limits<float>::quiet_NaN(), "NaN"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Real real;
        real.value = c.value;
        const std::string xml = Write(real);
        EXPECT_EQ(ElementText(xml, "value"), c.text);
        const auto back = Read<Real>(xml);
        // NaN is not equal to itself, so it needs its own check.
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(back->value));
        } else {
            EXPECT_EQ(back->value, c.value);
            // Negative zero equals zero, so equality alone would miss a lost sign.
            EXPECT_EQ(std::signbit(back->value), std::signbit(c.value));
        }
    }
    // A double that went through float on its way would print as 0.10000000149011612.
    Real wide;
    wide.wide = 0.1;
    EXPECT_EQ(ElementText(Write(wide), "wide"), "0.1");
}

TEST_F(XmlRecordSerializerTest, ValueTextsTheReaderAcceptsAndRefuses) {
    // Spaces around a value, a leading plus and an exponent are fine. A decimal comma,
    // hexadecimal, empty text and C++'s own "inf" are not. 1e40 is beyond the largest float, about
    // 3.4e38, and 2147483648 is one more than an int can hold. Booleans must be in lower case or a
    // digit.
    const struct {
        const char* field;
        const char* text;
        bool accepted;
    } cases[] = {
        {"brightness", " 2.5 ", true}, {"brightness", "+1.5", true},     {"brightness", "1e3", true},
        {"brightness", "1,5", false},  {"brightness", "inf", false},     {"brightness", "0x1p3", false},
        {"brightness", "", false},     {"brightness", "1e40", false},    {"brightness", "+-1", false},
        {"quality", "+7", true},       {"quality", " -0 ", true},        {"quality", "7a", false},
        {"quality", "1.0", false},     {"quality", "2147483648", false}, {"autoAim", " false ", true},
        {"autoAim", "0", true},        {"autoAim", "True", false},       {"autoAim", "yes", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = \"" + c.text + "\"");
        const std::string xml = std::string("<Prefs><") + c.field + ">" + c.text + "</" + c.field + "></Prefs>";
        // A new record for each case, so an accepted value can't carry over into the next.
        Prefs prefs;
        std::string error;
        EXPECT_EQ(XmlRecordSerializer::Read(xml, &prefs, Prefs::Type(), error), c.accepted) << error;
        if (!c.accepted) {
            // A refusal must name the field, since the reader's caller has no other hint of where
            // the document went wrong.
            EXPECT_NE(error.find(std::string("field ") + c.field), std::string::npos) << error;
        }
    }
}

TEST_F(XmlRecordSerializerTest, MissingUnknownReorderedAndDuplicateElements) {
    // The vector is given only its y, so x keeps its first value of 0.
    const auto prefs = Read<Prefs>("<Prefs><quality>3</quality><fireButtonOffset><y>2</y></fireButtonOffset></Prefs>");
    EXPECT_EQ(prefs->quality, 3);
    EXPECT_EQ(prefs->brightness, 1.4f) << "a missing element leaves the first value";
    EXPECT_TRUE(prefs->autoAim);
    EXPECT_EQ(prefs->fireButtonOffset, Vector2(0, 2)) << "a missing component keeps its value";

    // The declaration says utf-16 although the string holds single-byte text, and the reader still
    // takes it: the declared encoding doesn't decide how the bytes are read. The prefix "i" stands
    // where the writer would put "xsi".
    const std::string xml = "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<Pack xmlns:i=\"" + Xsi + R"(">
  <!-- newer builds may add fields -->
  <difficulty>Hard</difficulty>
  <extra><currentLevel>NotThis</currentLevel></extra>
  <currentLevel>First</currentLevel>
  <currentLevel xmlns="urn:elsewhere">Namespaced</currentLevel>
  <players>
    <Stranger />
    <Hero><playerHealth> 50 </playerHealth><unknown>1</unknown></Hero>
    <Hero i:nil="true"/>
    <Hero><currentWeaponIndex>2</currentWeaponIndex></Hero>
  </players>
  <currentLevel>Second</currentLevel>
</Pack>)";
    const auto pack = Read<Pack>(xml);
    EXPECT_EQ(pack->difficulty, Level::Hard);
    EXPECT_EQ(pack->currentLevel, "Second") << "a later duplicate wins; nested and namespaced elements are not fields";
    // Of the four children <Stranger /> is skipped without leaving a gap, so the three Hero
    // entries take indexes 0 to 2.
    ASSERT_EQ(pack->players.size(), 3u) << "entries of another name are ignored";
    ASSERT_NE(pack->players[0], nullptr);
    EXPECT_EQ(pack->players[0]->playerHealth, 50.0f);
    EXPECT_EQ(pack->players[1], nullptr) << "nil is recognised by its namespace, whatever the prefix";
    ASSERT_NE(pack->players[2], nullptr);
    EXPECT_EQ(pack->players[2]->currentWeaponIndex, 2);
    // An entry's missing field falls back to Hero's own first value, not to that of the entry
    // before it.
    EXPECT_EQ(pack->players[2]->playerHealth, 0.0f);

    // The three leading bytes are the UTF-8 byte order mark, which the reader must step over
    // before the root.
    const auto bare = Read<Pack>("\xEF\xBB\xBF<Pack/>");
    EXPECT_EQ(bare->players.size(), 2u) << "a missing array keeps its first value: two empty entries";
    EXPECT_EQ(bare->difficulty, Level::Medium);
}

TEST_F(XmlRecordSerializerTest, UnreadableDocumentsGiveNullWithTheReadersError) {
    // Each error is a fragment to look for in the log line. The cases run from documents without a
    // root, through broken markup and a wrong or second root, to values that don't fit their field
    // and characters XML doesn't allow.
    const struct {
        std::string xml;
        const char* error;
    } cases[] = {
        {"", "root element is missing"},
        {" \n ", "root element is missing"},
        {"<?xml version=\"1.0\"?>", "root element is missing"},
        {"<Pack><currentLevel>E1</Pack>", "line 1"},
        {"<Pack>", "line 1"},
        {"<Other />", "<Other> was not expected"},
        {"<Pack xmlns=\"urn:x\" />", "was not expected"},
        {"<Pack/><Pack/>", "second root element"},
        {"<Pack><difficulty>Impossible</difficulty></Pack>", "field difficulty \"Impossible\" is not a valid value"},
        {"<Pack><players><Hero><currentWeaponIndex>1.5</currentWeaponIndex></Hero></players></Pack>",
         "field players[0].currentWeaponIndex expects int"},
        {"<Pack><players><Hero><playerHealth>1,5</playerHealth></Hero></players></Pack>", "expects a float"},
        {"<Pack xmlns:xsi=\"" + Xsi + "\"><difficulty xsi:nil=\"true\" /></Pack>", "cannot be null"},
        {"<Pack><currentLevel>\xFF</currentLevel></Pack>", "not valid UTF-8"},
        {"<Pack><currentLevel>\x01</currentLevel></Pack>", "not valid UTF-8 or is a character XML cannot hold"},
        {"<Pack><currentLevel>&#1;</currentLevel></Pack>", "character reference"},
        {"<Pack><currentLevel><b>x</b></currentLevel></Pack>", "holds elements"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        // A new capture for each case, so the count below is of this document's errors alone.
        LogCapture log;
        EXPECT_EQ(XmlRecordSerializer::Deserialize<Pack>(c.xml), nullptr);
        // Exactly one error is expected, and the fatal check also guards the access to
        // entries()[0] on the next line.
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_NE(log.entries()[0].text.find(c.error), std::string::npos) << log.entries()[0].text;
    }
}

TEST_F(XmlRecordSerializerTest, ANilRootReadsAsNullWithoutAnError) {
    LogCapture log;
    // A nil root is a proper null record. A null from Deserialize therefore doesn't by itself mean
    // failure; only the logged error tells the two apart.
    EXPECT_EQ(XmlRecordSerializer::Deserialize<Pack>("<Pack xmlns:xsi=\"" + Xsi + "\" xsi:nil=\"true\" />"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(XmlRecordSerializerTest, RecordsItCannotWriteAreRefused) {
    Kinds badEnum;
    // The four levels are 0 to 3. The enum can hold 9, but no name is registered for it, so there
    // is no text to write.
    badEnum.level = static_cast<Level>(9);
    EXPECT_NE(Refusal(badEnum).find("field level holds 9, which is not a valid value for Session::Level"),
              std::string::npos);

    // A control character, a two-byte sequence cut after its first byte, an encoded surrogate, and
    // a NUL. The last is given its length of 5 because a plain literal would end at the NUL and
    // pass as clean text.
    const std::string badTexts[] = {"bell\x07", "cut \xC3", "surrogate \xED\xA0\x80", std::string("nul\0x", 5)};
    for (const auto& text : badTexts) {
        SCOPED_TRACE(text);
        Kinds badText;
        badText.text = text;
        EXPECT_NE(Refusal(badText).find("field text holds a character XML cannot carry"), std::string::npos);
    }

    Kinds badEntry;
    // The good first entry shows that the error's index points at the bad one and not merely at
    // the list.
    badEntry.words = {"fine", "\x1B[31m"};
    EXPECT_NE(Refusal(badEntry).find("field words[1]"), std::string::npos);

    LogCapture log;
    // Serialize gives an empty optional where Write returns false and fills an error string.
    EXPECT_EQ(XmlRecordSerializer::Serialize(badEnum), std::nullopt);
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << "Serialize logs the refusal";
}

TEST_F(XmlRecordSerializerTest, TypesItCannotCarryAreRefusedBothWays) {
    // The target is left empty and the record is refused all the same, so the field's type decides
    // and not its value.
    WithReference record;
    const std::string error = Refusal(record);
    EXPECT_NE(error.find("target is a reference to an engine object"), std::string::npos) << error;
    std::string readError;
    EXPECT_FALSE(XmlRecordSerializer::Read("<WithReference />", &record, WithReference::Type(), readError));
    // The document doesn't mention target either, yet reading gives the same message as writing:
    // the type is refused before its content counts.
    EXPECT_EQ(readError, error);
}

TEST_F(XmlRecordSerializerTest, CyclesAndDeepNestingAreRefusedNotFollowed) {
    auto loop = std::make_shared<Node>();
    // The shortest cycle, a node that is its own next. Following it would never end.
    loop->next = loop;
    EXPECT_NE(Refusal(*loop).find("circular reference"), std::string::npos);
    // Breaks the cycle, since a shared_ptr that owns itself is never released.
    loop->next.reset();

    // The same record twice, not in a cycle, is written twice.
    auto shared = std::make_shared<Hero>();
    Pack twice;
    twice.players = {shared, shared};
    EXPECT_EQ(Read<Pack>(Write(twice))->players.size(), 2u);

    Node head;
    Node* tail = &head;
    // The chain goes five nodes past the limit without a cycle, so the depth rule alone has to
    // stop it.
    for (int i = 0; i < XmlRecordSerializer::MaxDepth + 5; ++i) {
        tail->next = std::make_shared<Node>();
        tail = tail->next.get();
    }
    EXPECT_NE(Refusal(head).find("nests deeper"), std::string::npos);

    // The same rule for reading: 5000 nested elements must end in an error, not in recursion that
    // goes as deep as the document asks.
    std::string deep = "<Node>";
    for (int i = 0; i < 5000; ++i)
        deep += "<next>";
    for (int i = 0; i < 5000; ++i)
        deep += "</next>";
    deep += "</Node>";
    Node read;
    std::string error;
    EXPECT_FALSE(XmlRecordSerializer::Read(deep, &read, Node::Type(), error));
    EXPECT_NE(error.find("nests deeper"), std::string::npos) << error;
}

TEST_F(XmlRecordSerializerTest, AnArrayLongerThanTheLimitIsRefused) {
    std::string xml = "<Pack><players>";
    // The <= makes it one entry more than the limit, the smallest array that must be refused.
    for (std::size_t i = 0; i <= XmlRecordSerializer::MaxArrayLength; ++i)
        xml += "<Hero/>";
    xml += "</players></Pack>";
    Pack pack;
    std::string error;
    EXPECT_FALSE(XmlRecordSerializer::Read(xml, &pack, Pack::Type(), error));
    EXPECT_NE(error.find("more than"), std::string::npos) << error;
}

}  // namespace
