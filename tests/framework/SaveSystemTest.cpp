// The save-slot store: the format byte by byte, scrambling, slots, the checked header, binary records, log lines.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Base64.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/XmlRecordSerializer.h"
#include "engine/testing/EngineTest.h"
#include "framework/SaveMetaData.h"
#include "framework/SaveSystem.h"

namespace {

using Engine::LogLevel;
using Engine::PlayerPrefs;
using Engine::TypeInfo;
using Framework::SaveMetaData;
using Framework::SaveSystem;
using Bytes = std::vector<std::uint8_t>;

// Takes save records from object to stored text and back, and checks each layer by itself. A
// record becomes XML or, if it has WriteBinary and ReadBinary, a binary stream. The XML is
// scrambled, set behind a 28-byte header and kept as base64 text under a slot key in PlayerPrefs.
// The small records below cover both kinds, and the fixture pins the clock, the time zone and the
// enum names so that results are predictable. Failure tests look for a null or false result
// together with the logged error.
enum class Difficulty { Easy, Medium, Hard, Nightmare };

struct Weapon {
    bool available = false;
    int ammoCount = 0;
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Weapon>("Campaign::Weapon")
                                     .Field("available", &Weapon::available)
                                     .Field("ammoCount", &Weapon::ammoCount);
        return info;
    }
};

// The name given to Define is also the XML root element, which is why a text encoded from Scores
// is refused when a Campaign is asked for.
struct Campaign {
    std::vector<Weapon> weapons;
    std::string playerName;
    std::string currentLevel;
    Difficulty difficulty = Difficulty::Medium;
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Campaign>("Campaign")
                                     .Field("weapons", &Campaign::weapons)
                                     .Field("playerName", &Campaign::playerName)
                                     .Field("currentLevel", &Campaign::currentLevel)
                                     .Field("difficulty", &Campaign::difficulty);
        return info;
    }
};

struct Scores {
    int best = 0;
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Scores>("Scores").Field("best", &Scores::best);
        return info;
    }
};

// A record that writes its own binary form; version 1 had no owner.
struct Progress {
    static constexpr std::uint32_t BinaryVersion = 2;
    std::string owner;
    std::vector<std::int32_t> counters;

    // Must write in the order in which ReadBinary reads, since nothing in the body marks the
    // fields. Owner P1 and three counters give 4 + 2 bytes of text, 4 of count and 3 * 4 of
    // numbers, 22 in all.
    void WriteBinary(SaveSystem::BinaryWriter& writer) const {
        writer.WriteString(owner);
        writer.WriteCount(counters.size());
        for (auto c : counters)
            writer.WriteInt32(c);
    }
    // Follows the version found in the stream, not BinaryVersion. The single reads aren't checked;
    // failed() at the end decides whether the record counts as read.
    bool ReadBinary(SaveSystem::BinaryReader& reader, std::uint32_t version) {
        // A version 1 body starts with the count, so reading a string there would take the count
        // for a text length. The owner then keeps its empty value.
        if (version >= 2) owner = reader.ReadString();
        // 4 is the size of one counter in bytes, which lets the reader refuse a count that the
        // remaining bytes can't hold.
        const std::size_t count = reader.ReadCount(4);
        counters.clear();
        for (std::size_t i = 0; i < count; ++i)
            counters.push_back(reader.ReadInt32());
        return !reader.failed();
    }
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Progress>("AchievementStore");
        return info;
    }
};

// Has the same BinaryVersion as Progress and also starts with an owner, so the type name in the
// stream is what must tell the two apart.
struct OtherProgress {
    static constexpr std::uint32_t BinaryVersion = 2;
    std::string owner;
    void WriteBinary(SaveSystem::BinaryWriter& writer) const { writer.WriteString(owner); }
    bool ReadBinary(SaveSystem::BinaryReader& reader, std::uint32_t) {
        owner = reader.ReadString();
        return true;
    }
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<OtherProgress>("OtherStore");
        return info;
    }
};

// 2024-01-02 03:04:05 UTC.
constexpr std::int64_t FixedUnixSeconds = 1704164645;

class SaveSystemTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // XML holds these names instead of numbers. A value outside the list, such as 7, makes the
        // encoding fail.
        TypeInfo::RegisterEnum(Engine::EnumInfo::Define<Difficulty>("GameSession::Difficulty")
                                   .Value("Easy", Difficulty::Easy)
                                   .Value("Medium", Difficulty::Medium)
                                   .Value("Hard", Difficulty::Hard)
                                   .Value("Nightmare", Difficulty::Nightmare));
        Engine::Time::utcNow(std::chrono::system_clock::time_point{std::chrono::seconds{FixedUnixSeconds}});
        // Two hours ahead of UTC, so the local time 05:04:05 can't be mistaken for the UTC time
        // 03:04:05.
        Engine::Time::utcOffset(std::chrono::minutes{120});
    }

    static std::shared_ptr<Campaign> MakeCampaign() {
        auto save = std::make_shared<Campaign>();
        save->weapons = {{true, 50}, {true, 8}, {false, 0}, {false, 0}};
        save->playerName = "Player";
        save->currentLevel = "E1M2";
        // Hard differs from the member's initial Medium, so a value lost on the way would show.
        save->difficulty = Difficulty::Hard;
        return save;
    }

    // A text that doesn't decode fails the test but doesn't stop it, so a caller has to check the
    // size before it steps into the bytes.
    static Bytes Decoded(const std::string& text) {
        Bytes bytes;
        std::string error;
        EXPECT_TRUE(Engine::Base64::Decode(text, bytes, error)) << error;
        return bytes;
    }

    // A record text with the header fields given and the payload as it is, unscrambled.
    static std::string Record(std::int32_t version, std::int32_t encryption, std::int32_t compression,
                              std::string_view payload) {
        SaveMetaData header;
        header.version = version;
        header.encryptionScheme = static_cast<Framework::EncryptionScheme>(encryption);
        header.compressionScheme = static_cast<Framework::CompressionScheme>(compression);
        Bytes bytes = header.ToBytes();
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return Engine::Base64::Encode(bytes);
    }

    static std::string CampaignXml() { return *Engine::XmlRecordSerializer::Serialize(*MakeCampaign()); }

    int Errors() { return log().Count(LogLevel::Error); }
};

// The slot number goes into the key as it is, with no range check: even -1 gives a key.
TEST_F(SaveSystemTest, SlotKeys) {
    EXPECT_EQ(SaveSystem::GetSaveSlotKey(65), "SAVE_SLOT65");
    EXPECT_EQ(SaveSystem::GetSaveSlotKey(59), "SAVE_SLOT59");
    EXPECT_EQ(SaveSystem::GetSaveSlotKey(0), "SAVE_SLOT0");
    EXPECT_EQ(SaveSystem::GetSaveSlotKey(-1), "SAVE_SLOT-1");
}

// The 28 bytes are the version (4), the date (8) and four 4-byte numbers: encryption, compression
// and two zeros.
TEST_F(SaveSystemTest, TheHeaderIsTwentyEightLittleEndianBytes) {
    const Bytes bytes = SaveMetaData::Create().ToBytes();
    // A tick is 100 ns, ten million to the second, and the added constant is the tick count from
    // the start of year 1 to the start of 1970. The sum here is 638397614450000000.
    const std::uint64_t ticks = static_cast<std::uint64_t>(FixedUnixSeconds) * 10'000'000 + 621'355'968'000'000'000;
    const std::uint64_t date = ticks | (1ull << 63);
    Bytes expected = {1, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        expected.push_back(static_cast<std::uint8_t>(date >> (8 * i)));
    for (std::uint8_t b : {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})
        expected.push_back(b);
    EXPECT_EQ(bytes, expected);
    // Byte 11 is the highest byte of the date, which starts at offset 4 and runs little-endian for
    // 8 bytes.
    EXPECT_EQ(bytes[11] & 0xC0, 0x80) << "bit 63 set and bit 62 clear mark a local time";

    const std::string text = Engine::Base64::Encode(bytes);
    // 28 bytes are nine groups of three and one byte over, so base64 needs 10 * 4 characters and
    // ends in two padding signs.
    EXPECT_EQ(text.size(), 40u) << "a record with an empty payload is 40 characters";
    EXPECT_TRUE(text.ends_with("=="));

    SaveMetaData back;
    EXPECT_EQ(back.FromBytes(bytes), 28);
    EXPECT_EQ(back.version, 1);
    EXPECT_EQ(back.dateSaved, static_cast<std::int64_t>(date));
    EXPECT_EQ(back.encryptionScheme, Framework::EncryptionScheme::XorKey);
}

TEST_F(SaveSystemTest, ScramblingTouchesFourBytesOfEveryEightAndIsItsOwnInverse) {
    SaveSystem::xorKey(0x04030201u);
    // Zeros XORed with the key show the key itself: 0x04030201 in little-endian order is 1, 2, 3,
    // 4. The other four bytes of each eight stay zero.
    Bytes data(16, 0);
    SaveSystem::EncodeDecode(data, SaveSystem::EncryptionScheme::XorKey);
    EXPECT_EQ(data, (Bytes{1, 2, 3, 4, 0, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0}));
    SaveSystem::EncodeDecode(data, SaveSystem::EncryptionScheme::XorKey);
    EXPECT_EQ(data, Bytes(16, 0));
    SaveSystem::EncodeDecode(data, SaveSystem::EncryptionScheme::None);
    EXPECT_EQ(data, Bytes(16, 0));
    // Eleven bytes end inside the second group of eight, so the last three meet just the first
    // three key bytes: 0xFF becomes 0xFE, 0xFD and 0xFC.
    Bytes odd(11, 0xFF);
    SaveSystem::EncodeDecode(odd, SaveSystem::EncryptionScheme::XorKey);
    EXPECT_EQ(odd, (Bytes{0xFE, 0xFD, 0xFC, 0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFD, 0xFC}));

    Restart();
    EXPECT_EQ(SaveSystem::xorKey(), SaveSystem::DefaultXorKey) << "each engine start puts the built-in key back";
}

TEST_F(SaveSystemTest, TheStoredTextIsTheHeaderThenTheScrambledUtf8Xml) {
    auto save = MakeCampaign();
    // Holds a two-byte and a four-byte UTF-8 sequence, which a conversion to ASCII would lose.
    save->playerName = "Zo\xC3\xAB \xF0\x9F\x8E\xAE";
    const auto text = SaveSystem::EncodeData(save);
    ASSERT_TRUE(text);
    Bytes bytes = Decoded(*text);
    ASSERT_GT(bytes.size(), 28u);
    Bytes payload(bytes.begin() + 28, bytes.end());
    const std::string xml = *Engine::XmlRecordSerializer::Serialize(*save);
    EXPECT_NE(std::string(payload.begin(), payload.end()), xml) << "the payload is scrambled";
    SaveSystem::EncodeDecode(payload, SaveSystem::EncryptionScheme::XorKey);
    EXPECT_EQ(std::string(payload.begin(), payload.end()), xml) << "the name is kept as UTF-8, not as '?'";

    const auto back = SaveSystem::DecodeData<Campaign>(*text);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->playerName, save->playerName);
    EXPECT_EQ(back->difficulty, Difficulty::Hard);
    EXPECT_EQ(back->weapons.size(), 4u);
}

TEST_F(SaveSystemTest, SlotsLiveInThePreferenceStoreAndSurviveARestart) {
    EXPECT_FALSE(SaveSystem::SaveSlotUsed(60));
    const int saves = PlayerPrefs::saveCount();
    EXPECT_TRUE(SaveSystem::SaveGameData(60, MakeCampaign()));
    EXPECT_TRUE(SaveSystem::SaveSlotUsed(60));
    EXPECT_EQ(PlayerPrefs::saveCount(), saves + 1) << "a save is flushed at once";

    // The restart makes the load depend on what reached the disk rather than on values kept in
    // memory.
    Restart();
    const auto back = SaveSystem::LoadGameData<Campaign>(60);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->currentLevel, "E1M2");

    const int beforeClear = PlayerPrefs::saveCount();
    SaveSystem::ClearGameData(60);
    EXPECT_FALSE(SaveSystem::SaveSlotUsed(60));
    EXPECT_EQ(PlayerPrefs::saveCount(), beforeClear + 1);
    // A cleared slot and one never used look alike to the caller: null, and no error line.
    EXPECT_EQ(SaveSystem::LoadGameData<Campaign>(60), nullptr);
    EXPECT_EQ(SaveSystem::LoadGameData<Campaign>(61), nullptr);
    EXPECT_EQ(Errors(), 0) << "an empty slot is no error";
}

TEST_F(SaveSystemTest, UndecodableTextsGiveNullWithOneErrorEach) {
    // The other key may be set only while this text is encoded. Were it still set during decoding,
    // the text would read correctly and the case would test nothing.
    SaveSystem::xorKey(0x11111111u);
    const std::string otherKey = *SaveSystem::EncodeData(MakeCampaign());
    SaveSystem::xorKey(SaveSystem::DefaultXorKey);
    const std::string otherType = *SaveSystem::EncodeData(std::make_shared<Scores>());

    // The version rows carry plain XML under a header that says scheme 1. Their single error is
    // still the one about the version, so the version is judged before the payload is read.
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"", "fewer than its 28-byte header"},
        {"AAAA", "holds 3 bytes, fewer than its 28-byte header"},
        {"not base64!", "not base64"},
        {Record(2, 1, 0, CampaignXml()), "version 2"},
        {Record(0, 1, 0, CampaignXml()), "version 0"},
        {Record(1, 0, 1, CampaignXml()), "compression scheme 1"},
        {Record(1, 0, 0, ""), "root element is missing"},
        {Record(1, 0, 0, "<Campaign><difficulty>Easyish</difficulty></Campaign>"), "not a valid value"},
        {otherKey, "There is an error in the XML document"},
        {otherType, "<Scores> was not expected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // Cleared for each row, so the one error counted below belongs to this call.
        log().Clear();
        EXPECT_EQ(SaveSystem::DecodeData<Campaign>(c.text), nullptr);
        ASSERT_EQ(Errors(), 1) << "one line, not one per missing byte or bit";
        EXPECT_TRUE(log().Contains(c.error, LogLevel::Error)) << log().entries()[0].text;
    }

    log().Clear();
    // This text gives null without an error line, unlike the malformed texts above.
    EXPECT_EQ(SaveSystem::DecodeData<Campaign>("INVALID_DATA"), nullptr);
    EXPECT_EQ(Errors(), 0);
}

// Other encryption numbers aren't refused, unlike version 2 or compression scheme 1. The payload
// is taken as plain, so the unscrambled XML in these records loads.
TEST_F(SaveSystemTest, OnlySchemeOneIsUnscrambled) {
    for (std::int32_t scheme : {0, 2, -1}) {
        SCOPED_TRACE(scheme);
        const auto back = SaveSystem::DecodeData<Campaign>(Record(1, scheme, 0, CampaignXml()));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->currentLevel, "E1M2");
    }
}

TEST_F(SaveSystemTest, AFailedEncodingStoresNothingAndKeepsTheEarlierRecord) {
    ASSERT_TRUE(SaveSystem::SaveGameData(61, MakeCampaign()));
    const int saves = PlayerPrefs::saveCount();

    auto broken = MakeCampaign();
    broken->currentLevel = "E2M1";
    // 7 is not among the registered values, so the XML writer fails. The level was changed as
    // well, so that a wrongly stored record could be told from the earlier one.
    broken->difficulty = static_cast<Difficulty>(7);
    EXPECT_FALSE(SaveSystem::SaveGameData(61, broken));
    EXPECT_TRUE(log().Contains("not a valid value for GameSession::Difficulty", LogLevel::Error));
    EXPECT_TRUE(log().Contains("Could not encode the save data", LogLevel::Error));
    EXPECT_EQ(PlayerPrefs::saveCount(), saves);

    const auto kept = SaveSystem::LoadGameData<Campaign>(61);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->currentLevel, "E1M2");

    log().Clear();
    EXPECT_FALSE(SaveSystem::SaveGameData<Campaign>(61, nullptr));
    EXPECT_TRUE(log().Contains("Cannot save a null object!", LogLevel::Error));
    EXPECT_FALSE(SaveSystem::EncodeData<Campaign>(nullptr));
    EXPECT_TRUE(log().Contains("Cannot encode a null object!", LogLevel::Error));
}

TEST_F(SaveSystemTest, AWriteThatFailsIsAFailedSaveAndTheSlotKeepsItsEarlierRecord) {
    ASSERT_TRUE(SaveSystem::SaveGameData(61, MakeCampaign()));
    // The store's temp file cannot be made where a folder holds its name, so the write fails.
    const auto temp = dataFolder() / (std::string(PlayerPrefs::FileName) + std::string(PlayerPrefs::TempSuffix) +
                                      std::to_string(::getpid()));
    // Makes a folder at the temp path and another inside it. A folder can't be opened as a file
    // for writing, and a non-empty one isn't removed by a plain delete.
    std::filesystem::create_directories(temp / "blocker");

    auto later = MakeCampaign();
    later->currentLevel = "E3M1";
    log().Clear();
    EXPECT_FALSE(SaveSystem::SaveGameData(61, later));
    EXPECT_TRUE(log().Contains("could not be written", LogLevel::Error));
    // The failed write must be undone in memory too; otherwise the slot would give E3M1 until the
    // next start and E1M2 after it.
    auto kept = SaveSystem::LoadGameData<Campaign>(61);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->currentLevel, "E1M2") << "in memory";
    EXPECT_FALSE(SaveSystem::SaveGameData(62, later));
    EXPECT_FALSE(SaveSystem::SaveSlotUsed(62)) << "a slot that was empty stays empty";

    std::filesystem::remove_all(temp);
    Restart();
    kept = SaveSystem::LoadGameData<Campaign>(61);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->currentLevel, "E1M2") << "on disk";
    EXPECT_FALSE(SaveSystem::SaveSlotUsed(62));
}

TEST_F(SaveSystemTest, OutsideDevelopmentBuildsOnlyTheTwoEngineLinesAreLogged) {
    Engine::Application::isDevelopmentBuild(false);
    auto broken = MakeCampaign();
    broken->difficulty = static_cast<Difficulty>(7);
    // The encoder's own line stays, while the "Could not encode the save data" line seen in a
    // development build is gone, hence a single entry.
    EXPECT_FALSE(SaveSystem::SaveGameData(60, broken));
    EXPECT_EQ(log().entries().size(), 1u);
    EXPECT_TRUE(log().Contains("not a valid value", LogLevel::Error)) << "the encoder's error reaches every build";

    log().Clear();
    EXPECT_EQ(SaveSystem::DecodeData<Campaign>("AAAA"), nullptr);
    EXPECT_TRUE(log().entries().empty()) << "decoding errors are development lines";

    ASSERT_TRUE(SaveSystem::SaveGameData(2, std::make_shared<Progress>()));
    log().Clear();
    EXPECT_NE(SaveSystem::LoadGameData<Progress>(2), nullptr);
    ASSERT_EQ(log().entries().size(), 1u);
    EXPECT_EQ(log().entries()[0].text, "AchievementStore") << "the binary record's type name reaches every build";
    Engine::Application::isDevelopmentBuild(true);
}

TEST_F(SaveSystemTest, BinaryRecordsRoundTripThroughTheirOwnStream) {
    auto progress = std::make_shared<Progress>();
    progress->owner = "P1";
    // The negative counter checks that the sign survives, as all four of its bytes are in use.
    progress->counters = {3, -7, 1000000};
    ASSERT_TRUE(SaveSystem::SaveGameData(2, progress));
    Restart();
    const auto back = SaveSystem::LoadGameData<Progress>(2);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->owner, "P1");
    EXPECT_EQ(back->counters, progress->counters);

    const auto stream = SaveSystem::ObjectToByteArray(progress);
    ASSERT_TRUE(stream);
    EXPECT_EQ(SaveSystem::ByteArrayToObject<Progress>(*stream)->counters, progress->counters);
    EXPECT_FALSE(SaveSystem::ObjectToByteArray<Progress>(nullptr)) << "null for null";
}

TEST_F(SaveSystemTest, BinaryStreamsAreCheckedBeforeTheRecordReadsThem) {
    auto progress = std::make_shared<Progress>();
    progress->owner = "P1";
    progress->counters = {1, 2, 3};
    const Bytes good = *SaveSystem::ObjectToByteArray(progress);
    // format (1) + name (4 + 16) + version (4) + length (4) = 29 bytes before the body.
    constexpr std::size_t Body = 29;
    // The body adds 4 + 2 bytes for P1, 4 for the count and 12 for the counters, 51 in total. If
    // the layout changes, this stops the test before the offsets below patch the wrong bytes.
    ASSERT_EQ(good.size(), Body + 4 + 2 + 4 + 3 * 4);

    // Overwrites four bytes of a copy, little-endian. Body - 8 = 21 is the version, Body = 29 the
    // length of the owner text and Body + 6 = 35 the number of counters.
    auto patched = [&](std::size_t at, std::uint32_t value) {
        Bytes bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
        return bytes;
    };
    // The length field still says 22 while 19 body bytes are left.
    Bytes truncated(good.begin(), good.end() - 3);
    Bytes trailing = good;
    trailing.push_back(0);
    trailing[Body - 4] += 1;  // the length counts the extra byte: the record leaves it unread
    Bytes otherFormat = good;
    otherFormat[0] = 2;

    const struct {
        const char* what;
        Bytes bytes;
        const char* error;
    } cases[] = {
        {"empty", {}, "is damaged"},
        {"other format", otherFormat, "stream format 2"},
        {"other type", *SaveSystem::ObjectToByteArray(std::make_shared<OtherProgress>()), "another type"},
        {"newer version", patched(Body - 8, 3), "version 3"},
        {"version 0", patched(Body - 8, 0), "version 0"},
        {"truncated", truncated, "claims"},
        {"unread bytes", trailing, "did not take"},
        {"huge count", patched(Body + 6, 0xFFFFFFFFu), "cannot fit"},
        {"huge text", patched(Body, 0x7FFFFFFFu), "more than a record may hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log().Clear();
        EXPECT_EQ(SaveSystem::ByteArrayToObject<Progress>(c.bytes), nullptr);
        ASSERT_EQ(Errors(), 1);
        EXPECT_TRUE(log().Contains(c.error, LogLevel::Error)) << log().entries()[0].text;
    }

    // A stream of the older version is still read.
    SaveSystem::BinaryWriter body;
    // No owner is written, as version 1 had none: the count 2 and the two numbers make 12 bytes.
    body.WriteCount(2);
    body.WriteInt32(5);
    body.WriteInt32(6);
    SaveSystem::BinaryWriter v1;
    // Builds the stream's prefix by hand in its fixed order: format, type name, version, body
    // length.
    v1.WriteByte(SaveSystem::BinaryStreamFormat);
    v1.WriteString("AchievementStore");
    v1.WriteUInt32(1);
    v1.WriteUInt32(static_cast<std::uint32_t>(body.bytes().size()));
    Bytes old = v1.bytes();
    old.insert(old.end(), body.bytes().begin(), body.bytes().end());
    const auto read = SaveSystem::ByteArrayToObject<Progress>(old);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->owner, "");
    EXPECT_EQ(read->counters, (std::vector<std::int32_t>{5, 6}));
}

TEST_F(SaveSystemTest, TheHeaderPrints) {
    SaveMetaData header = SaveMetaData::Create();
    log().Clear();
    header.DebugPrint();
    EXPECT_TRUE(
        log().Contains("Date created: 2024-01-02 05:04:05 Save version: 1 Compression scheme: None "
                       "Encryption scheme: XorKey"))
        << "the date is shown in local time";
    // Unlike DebugPrint, this shows the date as its raw number, and also the two zeros that end
    // the header.
    header.Dump();
    EXPECT_TRUE(
        log().Contains("SaveMetaData dump:\n1\n" + std::to_string(header.dateSaved) + "\nXorKey\nNone\n0\n0\n"));

    // A UTC date (bit 62) whose ticks pass the year 9999.
    EXPECT_EQ(SaveMetaData::LocalDateText(std::numeric_limits<std::int64_t>::max(), std::chrono::minutes{0}),
              "(invalid date)");

    log().Clear();
    SaveMetaData partial;
    // Six bytes hold the whole version and two of the date's eight. What is there is still read:
    // 9, 9 gives 0x0909, the encryption stays None, and the result is the 6 bytes taken instead of
    // 28.
    const Bytes bytes = {1, 0, 0, 0, 9, 9};
    EXPECT_EQ(partial.FromBytes(bytes), 6);
    EXPECT_EQ(partial.version, 1);
    EXPECT_EQ(partial.dateSaved, 0x0909);
    EXPECT_EQ(partial.encryptionScheme, Framework::EncryptionScheme::None);
    EXPECT_EQ(Errors(), 1) << "a short header is one error";
}

}  // namespace
