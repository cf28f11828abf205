// Build settings: the caller's default, invariant parsing, duplicate keys, the checked-in configuration, and the
// bit-mask annotation of a field.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/Resources.h"
#include "engine/testing/EngineTest.h"
#include "framework/BitMaskAttribute.h"
#include "framework/BuildConfig.h"
#include "framework/BuildPrefs.h"

namespace {

constexpr const char* CompatibilityKey = "engineNetworkCompatibilityVersion";

// Each test gets its own asset root under the data folder, so what BuildPrefs loads is just what
// the test has written there.
class BuildPrefsTest : public Engine::Testing::EngineTest {
protected:
    // The base SetUp runs first because dataFolder() is used right after it. The Resources folder
    // must exist before WriteAsset runs, since an ofstream creates no directories and would drop
    // the text without an error.
    void SetUp() override {
        EngineTest::SetUp();
        std::filesystem::create_directories(Resources());
        Engine::Resources::SetRoot(dataFolder() / "assets");
    }

    std::filesystem::path Resources() { return dataFolder() / "assets" / "Resources"; }
    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // asset is complete on disk before the next line can load it.
    void WriteAsset(const std::string& name, const std::string& json) { std::ofstream(Resources() / name) << json; }

    // Writes two linked assets: BuildPrefs.json, which names Configs/Test as the current
    // configuration, and that configuration itself. The items text is spliced unchanged into a
    // JSON array, so it must be comma-separated objects, such as two key and val pairs for a
    // duplicate key.
    void WriteConfig(const std::string& items) {
        WriteAsset("BuildPrefs.json", R"({"type": "BuildPrefs", "_currentConfig": "Configs/Test"})");
        std::filesystem::create_directories(Resources() / "Configs");
        WriteAsset("Configs/Test.json", R"({"type": "BuildConfig", "_name": "Test", "_items": [)" + items + "]}");
    }
};

// Each default differs from the neutral value of its type where that matters (true, 7, 2.5), so a
// getter that fell back to false or 0 would be caught.
TEST_F(BuildPrefsTest, WithoutAConfigurationEveryGetterGivesTheCallersDefault) {
    EXPECT_EQ(BuildPrefs::GetString("platform", ""), "");
    EXPECT_EQ(BuildPrefs::GetString(CompatibilityKey, "1.1"), "1.1");
    EXPECT_TRUE(BuildPrefs::GetBool("isUsingAds", true));
    EXPECT_EQ(BuildPrefs::GetInt("count", 7), 7);
    EXPECT_EQ(BuildPrefs::GetFloat("scale", 2.5f), 2.5f);
    EXPECT_FALSE(BuildPrefs::HasKey("platform"));
    EXPECT_EQ(BuildPrefs::configName(), "");
    EXPECT_TRUE(log().Contains("Error getting the BuildPrefs resource", Engine::LogLevel::Error));

    // An asset that points to no configuration counts as none.
    Restart();
    // The root is set again after the restart, before the first read, so that the lookup goes to
    // this test's folder.
    Engine::Resources::SetRoot(dataFolder() / "assets");
    WriteAsset("BuildPrefs.json", R"({"type": "BuildPrefs"})");
    EXPECT_EQ(BuildPrefs::GetString(CompatibilityKey, "1.1"), "1.1");
    EXPECT_EQ(BuildPrefs::configName(), "");
}

TEST_F(BuildPrefsTest, AConfigurationThatLacksAKeyStillGivesTheCallersDefault) {
    WriteConfig(R"({"key": "platform", "val": "OUYA"})");
    EXPECT_EQ(BuildPrefs::configName(), "Test");
    EXPECT_EQ(BuildPrefs::GetString("platform"), "OUYA");
    EXPECT_TRUE(BuildPrefs::HasKey("platform"));
    EXPECT_FALSE(BuildPrefs::HasKey("Platform")) << "keys are case-sensitive";
    EXPECT_EQ(BuildPrefs::GetString(CompatibilityKey, "1.1"), "1.1") << "not empty text";
    EXPECT_TRUE(BuildPrefs::GetBool("isUsingAds", true));
    EXPECT_EQ(BuildPrefs::GetInt("count", 7), 7);
    EXPECT_EQ(BuildPrefs::GetFloat("scale", 2.5f), 2.5f);
}

// The defaults passed below (true, 9, 9 and "x") are never the expected results. A key that is
// present but unreadable must therefore give false or 0, not the caller's default, which is kept
// for absent keys.
TEST_F(BuildPrefsTest, ValuesParseInTheInvariantFormOrReadNeutral) {
    BuildConfig config;
    // One text is read as all three types. For example, "1.5" is no integer and reads 0 but is the
    // float 1.5, and "2147483648" is one more than a 32-bit int can hold, so it reads 0 as an int
    // while the float holds it exactly.
    const struct {
        const char* val;
        bool asBool;
        int asInt;
        float asFloat;
    } cases[] = {
        {" TRUE ", true, 0, 0},
        {"true", true, 0, 0},
        {"False", false, 0, 0},
        {"yes", false, 0, 0},
        {"", false, 0, 0},
        {"42", false, 42, 42},
        {" -7 ", false, -7, -7},
        {"+3", false, 3, 3},
        {"1.5", false, 0, 1.5f},
        {"1,5", false, 0, 0},
        {"2147483648", false, 0, 2147483648.0f},
        {"0x10", false, 0, 0},
        {"2e3", false, 0, 2000},
        {"-0.25", false, 0, -0.25f},
        {"+-1", false, 0, 0},
        {"1.5.2", false, 0, 0},
    };
    for (const auto& c : cases) {
        // The quotes make surrounding spaces and the empty text visible in a failure message.
        SCOPED_TRACE(std::string("\"") + c.val + "\"");
        // The same key is overwritten on every pass, so each case reads only its own text.
        config.SetString("value", c.val);
        EXPECT_EQ(config.GetBool("value", true), c.asBool);
        EXPECT_EQ(config.GetInt("value", 9), c.asInt);
        EXPECT_EQ(config.GetFloat("value", 9), c.asFloat);
        EXPECT_EQ(config.GetString("value", "x"), c.val);
    }
    EXPECT_TRUE(log().Contains("is not true or false", Engine::LogLevel::Warning));
}

// Checks the stored text as well as the value read back. The float 0.1f must be written as "0.1",
// without the digits of its binary rounding, and 1e20f in exponent form, and both must parse to
// the identical float.
TEST_F(BuildPrefsTest, SettersWriteTextsTheGettersReadBack) {
    BuildConfig config;
    config.SetBool("b", true);
    config.SetInt("i", -5);
    config.SetFloat("f", 0.1f);
    config.SetFloat("big", 1e20f);
    EXPECT_EQ(config.GetString("b"), "True");
    EXPECT_EQ(config.GetString("i"), "-5");
    EXPECT_EQ(config.GetString("f"), "0.1");
    EXPECT_EQ(config.GetString("big"), "1E+20");
    EXPECT_TRUE(config.GetBool("b"));
    EXPECT_EQ(config.GetFloat("f"), 0.1f);
    EXPECT_EQ(config.GetFloat("big"), 1e20f);

    config.SetInt("i", 8);
    EXPECT_EQ(config.GetInt("i"), 8) << "a setter changes the existing item";
    config.DeleteKey("i");
    EXPECT_FALSE(config.HasKey("i"));
    EXPECT_EQ(config.GetItem("i"), nullptr);
    // Creating an item is enough to make its key present, even though its text is still empty.
    EXPECT_EQ(config.GetOrCreateItem("new").val, "");
    EXPECT_TRUE(config.HasKey("new"));
}

// Deleting removes one item at a time: the first delete uncovers "Second", and only the second
// delete makes the key absent.
TEST_F(BuildPrefsTest, TheFirstOfTwoItemsWithAKeyCountsUntilItIsDeleted) {
    WriteConfig(R"({"key": "publisher", "val": "First"}, {"key": "publisher", "val": "Second"})");
    EXPECT_EQ(BuildPrefs::GetString("publisher"), "First");
    // Loads the configuration by the path that BuildPrefs.json names. The deletes are made on this
    // object and seen through BuildPrefs, so both must be working on the same loaded instance.
    auto* config = Engine::Resources::Load<BuildConfig>("Configs/Test");
    ASSERT_NE(config, nullptr);
    config->DeleteKey("publisher");
    EXPECT_EQ(BuildPrefs::GetString("publisher"), "Second");
    config->DeleteKey("publisher");
    EXPECT_FALSE(BuildPrefs::HasKey("publisher"));
}

TEST_F(BuildPrefsTest, TheCheckedInConfiguration) {
    // Three parent_path() calls climb from tests/framework/BuildPrefsTest.cpp to the folder that
    // holds tests, whose assets folder is used instead of the temporary one. Moving this source
    // file to another depth means changing the number of calls.
    Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets");
    EXPECT_EQ(BuildPrefs::configName(), "Android");
    EXPECT_EQ(BuildPrefs::GetString("platform"), "Android");
    EXPECT_NE(BuildPrefs::GetString("publisher"), "");
    // The default is true here, so a false result can only come from the configuration.
    EXPECT_FALSE(BuildPrefs::GetBool("isConsoleBuild", true));
    EXPECT_FALSE(BuildPrefs::GetBool("isUsingAds", true));
    EXPECT_EQ(BuildPrefs::GetString(CompatibilityKey), "1.1");
    for (const char* key : {"platform", "publisher", "isConsoleBuild", "isUsingAds", CompatibilityKey})
        EXPECT_TRUE(BuildPrefs::HasKey(key)) << key;
    // Reading the real settings must stay silent; a boolean entry with an unreadable text, for
    // instance, would log a warning.
    EXPECT_EQ(log().Count(Engine::LogLevel::Warning), 0);
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 0);
}

// The bit-mask annotation rides on an integer field's registration, where an editor looks for it.
struct MaskedRecord {
    std::int32_t layers = 0;
    std::int32_t count = 0;
    // The static local builds the type description once, on the first call, and every later call
    // returns the same object. Only layers is given the attribute.
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<MaskedRecord>("MaskedRecord")
                                     .Field("layers", &MaskedRecord::layers, BitMaskAttribute{})
                                     .Field("count", &MaskedRecord::count);
        return info;
    }
};

// The unannotated count field is the control: it shows that the attribute belongs to one field and
// not to the whole type. The null checks are assertions because the pointers are dereferenced
// below.
TEST(BitMaskAttributeTest, TheAnnotatedFieldCarriesItAndNoOtherDoes) {
    const Engine::FieldInfo* layers = MaskedRecord::Type().FindField("layers");
    const Engine::FieldInfo* count = MaskedRecord::Type().FindField("count");
    ASSERT_NE(layers, nullptr);
    ASSERT_NE(count, nullptr);
    EXPECT_NE(layers->FindAttribute(BitMaskAttribute::Name), nullptr);
    EXPECT_TRUE(layers->isPublic);
    EXPECT_EQ(count->FindAttribute(BitMaskAttribute::Name), nullptr);
}

}  // namespace
