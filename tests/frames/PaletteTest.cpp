// The greybox palette: the materials' colours come from their asset files, so the kinds of things a player must tell
// apart at a glance (walls, floors, players, each enemy type, pickups) draw in colours far from each other.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/RunnerOptions.h"
#include "engine/core/Resources.h"
#include "engine/rendering/Material.h"
#include "engine/testing/EngineTest.h"

namespace {

class PaletteTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        settings.assetsFolder = RunnerOptions::DefaultAssetsFolder();
        EngineTest::SetUp();
    }
};

float Distance(const Engine::Color& a, const Engine::Color& b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

TEST_F(PaletteTest, EachKindOfThingHasAColourOfItsOwnFromItsMaterialFile) {
    const std::vector<std::string> kinds = {"Geometry/Wall",       "Geometry/Floor",      "Geometry/Pickup",
                                            "Geometry/Sky",        "Players/PlayerBody",  "Enemies/TrooperBody",
                                            "Enemies/CrawlerBody", "Enemies/TankTracks", "Effects/Tazer"};
    std::vector<Engine::Color> colors;
    for (const std::string& kind : kinds) {
        const Engine::Material* material = Engine::Resources::Load<Engine::Material>(kind);
        ASSERT_NE(material, nullptr) << kind;
        EXPECT_TRUE(material->HasProperty(Engine::Material::MainColor)) << kind;
        EXPECT_EQ(material->color().a, 1.0f) << kind;
        colors.push_back(material->color());
    }
    for (std::size_t i = 0; i < kinds.size(); ++i)
        for (std::size_t j = i + 1; j < kinds.size(); ++j)
            EXPECT_GT(Distance(colors[i], colors[j]), 0.12f) << kinds[i] << " and " << kinds[j] << " look alike";
}

// A copy keeps the file's colour; a colour set since overrides it, in the copy alone.
TEST_F(PaletteTest, TheFilesColourIsCopiedAndASetColourOverridesIt) {
    const Engine::Material* player = Engine::Resources::Load<Engine::Material>("Players/PlayerBody");
    ASSERT_NE(player, nullptr);
    Engine::Material copy(*player);
    EXPECT_EQ(copy.color(), player->color());
    copy.color({1, 0, 1, 1});
    EXPECT_EQ(copy.color(), Engine::Color(1, 0, 1, 1));
    EXPECT_NE(player->color(), copy.color());
    Engine::Material other("other");
    other.CopyPropertiesFromMaterial(*player);
    EXPECT_EQ(other.color(), player->color());
}

}  // namespace
