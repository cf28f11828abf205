// The greybox palette: the materials' colours come from their asset files, so the kinds of things a player must tell
// apart at a glance (walls, floors, players, each enemy type, pickups) draw in colours far from each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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
                                            "Enemies/CrawlerBody", "Enemies/TankTracks", "Effects/Tazer",
                                            "Geometry/Door",       "Geometry/Barrel",     "Geometry/Crate"};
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

// Every mesh renderer of the levels and of the things they make (players, enemies, weapons, projectiles) has a
// mesh to draw, unless it draws a sprite, a text, a decal or particles: one without is drawn by no camera, so a door,
// an enemy or a crate in the way is invisible to the player it stops or shoots.
TEST(GreyboxTest, EveryMeshRendererInTheLevelsAndTheirTemplatesHasAMesh) {
    const std::filesystem::path assets = RunnerOptions::DefaultAssetsFolder();
    std::vector<std::filesystem::path> files;
    for (const char* scene : {"E1M0", "E1M1", "E1M2", "E1M3", "MP01", "MP02"})
        files.push_back(assets / "Scenes" / (std::string(scene) + ".json"));
    for (const char* folder : {"Enemies", "Players", "Weapons", "Projectiles"})
        for (const auto& entry : std::filesystem::directory_iterator(assets / "Resources" / folder))
            if (entry.path().extension() == ".json") files.push_back(entry.path());
    const std::vector<std::string> drawnWithoutMesh = {"GuiSprite", "GuiText",        "PackedSprite", "FlatSprite",
                                                       "ParticleSystem", "LineRenderer", "TrailRenderer"};
    std::vector<std::string> bare;
    std::function<void(const nlohmann::json&, const std::string&, const std::string&)> walk =
        [&](const nlohmann::json& object, const std::string& file, const std::string& path) {
            if (!object.is_object()) return;
            const std::string here = path + "/" + object.value("name", std::string("?"));
            bool renderer = false, mesh = false, other = false;
            for (const nlohmann::json& component : object.value("components", nlohmann::json::array())) {
                const std::string type = component.value("type", std::string());
                renderer = renderer || type == "MeshRenderer";
                mesh = mesh || type == "MeshFilter";
                other = other || std::find(drawnWithoutMesh.begin(), drawnWithoutMesh.end(), type) != drawnWithoutMesh.end();
            }
            if (renderer && !mesh && !other) bare.push_back(file + ": " + here);
            for (const nlohmann::json& child : object.value("children", nlohmann::json::array())) walk(child, file, here);
        };
    for (const std::filesystem::path& file : files) {
        std::ifstream in(file);
        const nlohmann::json data = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(data.is_discarded()) << file;
        if (data.contains("objects"))
            for (const nlohmann::json& object : data["objects"]) walk(object, file.filename().string(), "");
        if (data.contains("template")) walk(data["template"], file.filename().string(), "");
    }
    std::string listed;
    for (const std::string& each : bare) listed += "\n  " + each;
    EXPECT_TRUE(bare.empty()) << bare.size() << " mesh renderers draw nothing:" << listed;
}

}  // namespace
