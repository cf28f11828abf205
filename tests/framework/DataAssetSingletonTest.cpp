// Data-asset singletons: loaded on first use from the resources under their type's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/DataAsset.h"
#include "engine/core/Resources.h"
#include "engine/core/TypeInfo.h"
#include "engine/testing/EngineTest.h"
#include "framework/DataAssetSingleton.h"

namespace {

class Tuning : public DataAssetSingleton<Tuning> {
public:
    // The default of 1 differs from the 7 in the asset file, so a reading of 7 proves that the
    // file was loaded.
    int level = 1;
    static const Engine::TypeInfo& Type() {
        static const auto info =
            Engine::TypeInfo::Define<Tuning, Engine::DataAsset>("Tuning").Field("level", &Tuning::level);
        return info;
    }
};

// No asset is ever provided under this name, so each lookup has to fail.
class Absent : public DataAssetSingleton<Absent> {
public:
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<Absent, Engine::DataAsset>("Absent");
        return info;
    }
};

// Exists to have an asset of the wrong type stored under its name.
class Misfiled : public DataAssetSingleton<Misfiled> {
public:
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<Misfiled, Engine::DataAsset>("Misfiled");
        return info;
    }
};

class DataAssetSingletonTest : public Engine::Testing::EngineTest {
protected:
    // The types are registered before any asset is loaded, because the file refers to its type by
    // the name "Tuning" only. The folder is created before the file, as the stream would not
    // create it.
    void SetUp() override {
        EngineTest::SetUp();
        Engine::RegisterType<Tuning>();
        Engine::RegisterType<Absent>();
        Engine::RegisterType<Misfiled>();
        std::filesystem::create_directories(dataFolder() / "assets" / "Resources");
        std::ofstream(dataFolder() / "assets" / "Resources" / "Tuning.json") << R"({"type": "Tuning", "level": 7})";
        Engine::Resources::SetRoot(dataFolder() / "assets");
    }

    // Counts matching errors instead of just finding one, so the tests can tell a report on every
    // read from a single report. Each comparison adds 0 or 1.
    int ErrorsContaining(const std::string& text) {
        int count = 0;
        for (const auto& e : log().entries())
            count += e.level == Engine::LogLevel::Error && e.text.find(text) != std::string::npos;
        return count;
    }
};

}  // namespace

TEST_F(DataAssetSingletonTest, LoadsTheAssetNamedAfterItsTypeOnce) {
    Tuning* tuning = Tuning::instance();
    ASSERT_NE(tuning, nullptr);
    EXPECT_EQ(tuning->level, 7);
    EXPECT_EQ(Tuning::instance(), tuning);
    EXPECT_EQ(ErrorsContaining("Error getting"), 0);
}

// Two reads give two errors, so a failed lookup is not remembered and the next read tries again.
TEST_F(DataAssetSingletonTest, MissingAssetIsNullAndReportedOnEveryRead) {
    EXPECT_EQ(Absent::instance(), nullptr);
    EXPECT_EQ(Absent::instance(), nullptr);
    EXPECT_EQ(ErrorsContaining("Error getting the Absent resource"), 2);
}

TEST_F(DataAssetSingletonTest, AssetOfAnotherTypeCountsAsMissing) {
    // The add is asserted first; if it failed, the lookup would return null merely because nothing
    // was there.
    ASSERT_TRUE(Engine::Resources::Add("Misfiled", std::make_unique<Tuning>()));
    EXPECT_EQ(Misfiled::instance(), nullptr);
    EXPECT_EQ(ErrorsContaining("Error getting the Misfiled resource"), 1);
}

TEST_F(DataAssetSingletonTest, TheLoadedAssetStaysThroughAPurge) {
    // The reference is taken before the purge and checked after it, ahead of the read of level,
    // which needs a live object.
    Engine::Ref<Tuning> first(Tuning::instance());
    ASSERT_NE(first, nullptr);
    Engine::Resources::UnloadUnusedAssets();
    EXPECT_NE(first, nullptr) << "a purge must not free the singleton's asset";
    // The same address shows that the asset was kept, not freed and loaded again.
    EXPECT_EQ(Tuning::instance(), first.get());
    EXPECT_EQ(first->level, 7);
}
