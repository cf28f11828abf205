// Scene and template files: the sample scenes build, and a bad file is one clear error with nothing left behind.
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/SceneFile.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "framework/FrameworkTypes.h"
#include "engine/core/Layers.h"
#include "framework/BuildPrefs.h"
#include "game/CutsceneController.h"
#include "game/Door.h"
#include "game/IntroLogoSetup.h"
#include "game/KVDialogSystem.h"
#include "game/GameController.h"
#include "game/LevelExit.h"
#include "engine/rendering/Camera.h"
#include "hud/HUD.h"
#include "player/CameraController.h"
#include "player/Player.h"
#include "player/Weapon.h"
#include "player/PlayerManager.h"
#include "tests/game/GameFlowTest.h"

namespace {

// Builds scenes and templates from sample assets, from JSON text held in the tests and from files
// written to a temporary tree, then checks the objects that exist and the errors logged. Inline
// text goes through BuildBad, which registers it as a scene, loads it and steps the engine once;
// named scenes take the same load-then-step path. The log belongs to the fixture and keeps
// growing, so a test that counts errors for several inputs has to clear it before each one.
class SceneFileTest : public GameFlowTest {
protected:
    void SetUp() override {
        GameFlowTest::SetUp();
        // Component names in the JSON, such as "Door", are looked up among the registered types,
        // so registration has to come before any scene is built.
        Framework::RegisterTypes();
    }

    // Builds the text as the scene "Bad" and returns the errors logged.
    int BuildBad(const std::string& text) {
        // The lambda keeps its own copy of the text, so the builder stays valid however late it
        // runs. Every call registers "Bad" again, and the loop over bad files relies on the newest
        // builder being the one that runs.
        Engine::SceneManager::Register("Bad", [text] { Engine::SceneFile::BuildFromText(text, "Scenes/Bad.json"); });
        Engine::SceneManager::LoadScene("Bad");
        Step();
        // This counts errors in the whole log, including those from before the call, so the result
        // is the number for this text only if the caller cleared the log first.
        return log().Count(Engine::LogLevel::Error);
    }

    // Entries are scanned in log order and the text is returned by value, so it outlives a later
    // Clear. With no error logged the result is an empty string, which then fails the caller's
    // search for the file name.
    std::string FirstError() {
        for (const auto& entry : log().entries())
            if (entry.level == Engine::LogLevel::Error) return entry.text;
        return {};
    }
};

// A scene registered in one engine (a test's stand-in for a level) is gone in the next: the level's file builds.
TEST_F(SceneFileTest, AStandInRegisteredInOneEngineDoesNotShadowTheLevelFileInTheNext) {
    Engine::SceneManager::Register("E1M1", [] { Engine::SceneObject::Create("Stand-in"); });
    Engine::SceneManager::Register("StandInOnly", [] {});
    Restart();
    // The root is set after the restart so that the new engine finds the real E1M1 file under the
    // source assets.
    Engine::Resources::SetRoot(SourceAssets());
    // This name shows on its own that registrations are dropped. E1M1 could not show it, because
    // its level file makes Exists true with or without a registration.
    EXPECT_FALSE(Engine::SceneManager::Exists("StandInOnly"));
    Engine::SceneManager::LoadScene("E1M1");
    Step();
    EXPECT_EQ(Engine::SceneObject::Find("Stand-in"), nullptr);
    EXPECT_NE(Engine::SceneObject::FindWithTag("Entrance"), nullptr);
}

TEST_F(SceneFileTest, TheSampleLevelBuildsWithItsReferencesSet) {
    Engine::SceneManager::LoadScene("E1M1");
    Step();
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 0);
    // Warnings are held to zero as well, so a sample level that loads with a mere complaint also
    // fails here.
    EXPECT_EQ(log().Count(Engine::LogLevel::Warning), 0);
    Engine::SceneObject* entrance = Engine::SceneObject::FindWithTag("Entrance");
    ASSERT_NE(entrance, nullptr);
    EXPECT_NE(entrance->GetComponent<Door>(), nullptr);
    // The door's solid leaf is on the Door layer; its volume on the root stays off it, so shots pass through.
    ASSERT_FALSE(entrance->transform()->children().empty());
    EXPECT_EQ(entrance->transform()->children().front()->sceneObject()->layer(), Engine::Layers::NameToLayer("Door"));
    EXPECT_NE(entrance->layer(), Engine::Layers::NameToLayer("Door"));
    EXPECT_FLOAT_EQ(entrance->transform()->position().z, 3.0f);
    EXPECT_TRUE(Engine::FindObjectOfType<LevelExit>());
    ASSERT_TRUE(GameController::hasInstance());
    EXPECT_TRUE(PlayerManager::hasInstance());
    const CameraController* cameras = CameraController::instance();
    ASSERT_NE(cameras, nullptr);
    ASSERT_NE(cameras->_mainCamera.get(), nullptr);
    EXPECT_EQ(cameras->_mainCamera->sceneObject()->tag(), Engine::Camera::MainCameraTag);
    EXPECT_EQ(cameras->_mainCamera->transform()->parent(), cameras->transform()) << "it travels with the level";
    EXPECT_NE(cameras->_startingCameraTransform.get(), nullptr);
    const HUD* hud = cameras->_HUDtemplate.get();
    ASSERT_NE(hud, nullptr) << "the HUD template";
    EXPECT_NE(hud->dialogSystem.get(), nullptr);
    EXPECT_NE(hud->sceneObject()->GetComponentInChildren<Engine::Camera>(true), nullptr) << "the HUD's own camera";
}

TEST_F(SceneFileTest, ATemplateKeepsReferencesInsideItsCopies) {
    Engine::SceneObject* player = Engine::SceneFile::LoadTemplate("Players/Player");
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->isTemplate());
    // Comparing pointers, not contents, is what proves the second load returned the same template
    // object instead of building another.
    EXPECT_EQ(Engine::SceneFile::LoadTemplate("Players/Player"), player) << "read once, then kept";
    Engine::SceneObject* copy = Engine::Instantiate(player);
    ASSERT_NE(copy, nullptr);
    const Player* component = copy->GetComponent<Player>();
    ASSERT_NE(component, nullptr);
    ASSERT_NE(component->currentWeapon.get(), nullptr);
    // A reference copied unchanged would still point at the template's weapon, whose root is the
    // template. Only a reference remapped to the new hierarchy has the copy's transform as its
    // root.
    EXPECT_EQ(component->currentWeapon->sceneObject()->transform()->root(), copy->transform())
        << "the copy's weapon, not the template's";
}

// One row of the table below: name labels the failure trace, and text is a std::string because
// several rows assemble their JSON at run time.
struct BadFile {
    const char* name;
    std::string text;
    const char* mentions;  // a part of the error that names what is wrong
};

// Writes all the openers and then all the closers, so Nested(3, "[", "]") gives "[[[]]]". The
// reserve of depth * 2 fits one-character brackets; longer ones would still work, with the string
// growing as needed.
std::string Nested(std::size_t depth, const char* open, const char* close) {
    std::string text;
    text.reserve(depth * 2);
    for (std::size_t i = 0; i < depth; ++i) text += open;
    for (std::size_t i = 0; i < depth; ++i) text += close;
    return text;
}

// More than an error line should ever quote.
constexpr std::size_t LongestErrorLine = 400;

TEST_F(SceneFileTest, ABadFileIsOneErrorAndNothingOfItIsLoaded) {
    // Apart from the row cut off right after "objects", every row holds an object named "Keep",
    // and several place it before the faulty part. Finding no "Keep" afterwards therefore shows
    // that objects ahead of the fault are not left behind either. A new row should follow the same
    // pattern.
    const BadFile cases[] = {
        {"bad field",
         R"({"objects":[{"name":"Keep","components":[{"type":"Door"}]},
                        {"name":"Gate","components":[{"type":"Door","isLocked":"yes"}]}]})",
         "object \"Gate\", component Door, field \"isLocked\""},
        {"unknown component", R"({"objects":[{"name":"Keep"},{"name":"Thing","components":[{"type":"Teleporter"}]}]})",
         "object \"Thing\" has a component of the type \"Teleporter\", which is not registered"},
        {"dangling reference",
         R"({"objects":[{"name":"Keep","children":[{"name":"Menu","components":[
              {"type":"MenuManager","loadingMenu":{"object":"Keep/Nowhere"}}]}]}]})",
         "object \"Keep/Menu\", component MenuManager, field \"loadingMenu\" names the object \"Keep/Nowhere\""},
        {"named component the object lacks",
         R"({"objects":[{"name":"Keep","components":[{"type":"Door"}]},{"name":"Picture","components":[
              {"type":"LocalizedAsset","localizeTarget":{"object":"Keep","component":"GuiSprite"}}]}]})",
         "names the component \"GuiSprite\" of \"Keep\""},
        {"unknown field", R"({"objects":[{"name":"Keep","components":[{"type":"Door","isLokced":true}]}]})",
         "has no field \"isLokced\""},
        {"unknown key", R"({"objects":[{"name":"Keep","postion":{"x":1}}]})", "unknown key \"postion\""},
        {"not JSON", R"({"objects":[)", "is not valid JSON"},
        // Deep values are refused by the parser, before anything recurses through them or copies them.
        {"deep layer value", R"({"objects":[{"name":"Keep","layer":)" + Nested(100'000, "[", "]") + "}]}",
         "nests deeper than"},
        {"deep component field",
         R"({"objects":[{"name":"Keep","components":[{"type":"Door","isLocked":)" + Nested(1'000'000, "[", "]") +
             "}]}]}",
         "nests deeper than"},
        {"children nested past the cap", "{\"objects\":[" + [] {
             std::string open, close;
             // The <= makes one wrapper more than the cap: with a limit of 64 the loop runs 65
             // times, and "Leaf" sits one level deeper still. With < there would be 64 wrappers,
             // and only the leaf would pass the limit.
             for (int i = 0; i <= Engine::SceneFile::MaxDepth; ++i) {
                 open += R"({"name":"Keep","children":[)";
                 // Every level closes with the same "]}", matching its array and then its object,
                 // so appending in opening order still gives balanced text.
                 close += "]}";
             }
             return open + R"({"name":"Leaf"})" + close;
         }() + "]}",
         "nests deeper than 64"},
        // What the file holds is quoted short, however long it is.
        {"unterminated long string", R"({"objects":[{"name":"Keep","tag":")" + std::string(30'000, 'x'),
         "is not valid JSON"},
        {"long unknown key", R"({"objects":[{"name":"Keep",")" + std::string(30'000, 'k') + R"(":1}]})",
         "unknown key \"kkkk"},
        {"long layer name", R"({"objects":[{"name":"Keep","layer":")" + std::string(30'000, 'L') + R"("}]})",
         "which names no layer"},
    };
    for (const BadFile& bad : cases) {
        SCOPED_TRACE(bad.name);
        // Without this the errors of earlier rows would add up, and both the count of one and
        // FirstError would refer to the wrong file.
        log().Clear();
        // Exactly one is required: zero would mean the fault went unnoticed, and two or more that
        // one fault set off follow-on errors.
        EXPECT_EQ(BuildBad(bad.text), 1);
        const std::string error = FirstError();
        EXPECT_NE(error.find("Scenes/Bad.json"), std::string::npos) << error;
        // The failure output is cut to 400 characters because some rows hold 30,000-character
        // strings that would flood the report if an error quoted them in full.
        EXPECT_NE(error.find(bad.mentions), std::string::npos) << error.substr(0, LongestErrorLine);
        EXPECT_LT(error.size(), LongestErrorLine) << error.substr(0, LongestErrorLine);
        EXPECT_EQ(Engine::SceneObject::Find("Keep"), nullptr) << "the file does not half-apply";
        // Doors are counted by type because a component could survive even when no object is found
        // by name. In the first row, "Keep" has a valid Door ahead of the faulty one on "Gate".
        EXPECT_EQ(Engine::FindObjectsOfType<Door>().size(), 0u);
    }
}

// A scene or a template reached through a link out of its folder is refused, and nothing of the outside file
// reaches the log; links that stay inside are followed.
TEST_F(SceneFileTest, ScenesAndTemplatesRefuseLinksOutOfTheirFolder) {
    const auto root = dataFolder() / "linked-assets";
    std::filesystem::create_directories(root / "Scenes");
    std::filesystem::create_directories(root / "Resources" / "Props");
    // The marker is the template name inside the outside file, so it would turn up as an object
    // name if the file were loaded, or in the log if its content were quoted.
    const std::string secret = "SECRET-CONTENT-OUTSIDE";
    // Each stream is a temporary destroyed at the end of its statement, which flushes and closes
    // the file before anything loads it.
    std::ofstream(root / "outside.json") << R"({"template":{"name":")" << secret << R"("}})";
    std::ofstream(root / "Resources" / "Props" / "Crate.json") << R"({"template":{"name":"Crate"}})";
    std::ofstream(root / "Scenes" / "Room.json") << R"({"objects":[{"name":"Keep"}]})";
    // The target lies inside the asset root but outside Resources, so this also fixes the boundary
    // at the Resources folder and not at the root.
    std::filesystem::create_symlink(root / "outside.json", root / "Resources" / "Props" / "Leak.json");
    // Here the link is a folder in the middle of the path: "Up/outside" ends in an ordinary file,
    // so looking at the last path element alone would miss it.
    std::filesystem::create_directory_symlink(root, root / "Resources" / "Up");
    std::filesystem::create_symlink(root / "outside.json", root / "Scenes" / "Leak.json");
    std::filesystem::create_symlink(root / "Resources" / "Props" / "Crate.json",
                                    root / "Resources" / "Props" / "Alias.json");
    Engine::Resources::SetRoot(root);

    for (const char* path : {"Props/Leak", "Up/outside"}) {
        SCOPED_TRACE(path);
        log().Clear();
        EXPECT_EQ(Engine::SceneFile::LoadTemplate(path), nullptr);
        EXPECT_EQ(log().Count(Engine::LogLevel::Error), 1);
        EXPECT_TRUE(log().Contains("leads outside the Resources folder through a link", Engine::LogLevel::Error));
        EXPECT_FALSE(log().Contains(secret));
        EXPECT_EQ(Engine::SceneObject::Find(secret), nullptr);
    }
    log().Clear();
    Engine::SceneManager::LoadScene("Leak");
    Step();
    EXPECT_TRUE(log().Contains("Scenes/Leak.json leads outside the Scenes folder through a link",
                               Engine::LogLevel::Error));
    EXPECT_FALSE(log().Contains(secret));

    log().Clear();
    Engine::SceneObject* alias = Engine::SceneFile::LoadTemplate("Props/Alias");
    ASSERT_NE(alias, nullptr);
    // The name comes from the template's content, not from the path asked for, which shows that
    // the link was followed to Crate.json.
    EXPECT_EQ(alias->name(), "Crate");
    // An ordinary scene loads after the refusals, so refusing a link does not stop later loads
    // from the same folder.
    Engine::SceneManager::LoadScene("Room");
    Step();
    EXPECT_NE(Engine::SceneObject::Find("Keep"), nullptr);
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 0);
}

TEST_F(SceneFileTest, NamesThatCouldLeaveTheSceneFolderAreNoSceneFiles) {
    // The names cover a climb to the parent folder, a forward slash, an empty name, a leading dot
    // and a backslash. "Scenes/E1M1" is refused even though E1M1 itself exists, because a scene
    // name is not a path.
    for (const char* name : {"../Resources/LevelMetadata", "Scenes/E1M1", "", ".hidden", "E1M1\\x"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Engine::SceneFile::Exists(name));
        EXPECT_FALSE(Engine::SceneManager::Exists(name));
    }
    // The counterpart to the loop: a check that refused every name would pass the cases above and
    // fail here.
    EXPECT_TRUE(Engine::SceneManager::Exists("E1M1"));
}

}  // namespace

namespace {

TEST_F(SceneFileTest, TheIntroShotIsNamedByThePublisherSetting) {
    const std::string scene = R"({"objects":[{"name":"Intro","components":[
        {"type":"CutsceneController","_cutsceneShots":[{"name":"Logo","time":4},{"name":"Title","time":3}]},
        {"type":"IntroLogoSetup"}]}]})";
    Engine::SceneManager::Register("Intro", [scene] { Engine::SceneFile::BuildFromText(scene, "Scenes/Intro.json"); });
    Engine::SceneManager::LoadScene("Intro");
    Step();
    const CutsceneController* cutscene = CutsceneController::instance();
    ASSERT_NE(cutscene, nullptr);
    // The cast is there to reach the accessor from the const instance; the test reads the shots
    // and changes none of them.
    auto& shots = const_cast<CutsceneController*>(cutscene)->cutsceneShots();
    ASSERT_EQ(shots.size(), 2u);
    // The expectation is worked out from the same preference the component depends on, so the test
    // holds under either publisher setting. An unset preference reads as "" through the default
    // given here.
    const bool marrowick = BuildPrefs::GetString("publisher", "") == IntroLogoSetup::MarrowickPublisher;
    EXPECT_EQ(shots[0].name, marrowick ? "Game Intro" : "Game Intro_NO_MW");
    EXPECT_EQ(shots[1].name, "Title") << "only the first shot is renamed";
}

}  // namespace
