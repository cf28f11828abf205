// The quality level chosen from the stored setting and the local players, and what follows it: shader level of
// detail, fixed time step, the Android resolution, the level's draw distance record and the notice to every object;
// and the small components that hang on the level or on baked lighting.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/GraphicsSettings.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/Shader.h"
#include "engine/rendering/Texture.h"
#include "framework/GameInfo.h"
#include "framework/SaveGameManager.h"
#include "rendering/MipmapBias.h"
#include "rendering/NonBakedOnly.h"
#include "rendering/QualityController.h"
#include "rendering/RequiresQuality.h"
#include "rendering/ShaderLOD.h"
#include "tests/rendering/RenderingFixture.h"

namespace {

// One counter for all listeners, set up on first use. It is returned by reference, which lets
// Prepare set it back to 0.
int& Notices() {
    static int notices = 0;
    return notices;
}

// Sits in the scene only to count notices; its type record registers the handler under the
// message's name.
class QualityListener : public Engine::Behaviour {
public:
    void OnQualitySettingsChanged() { ++Notices(); }
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<QualityListener, Engine::Behaviour>("QualityListener")
                                     .Message("OnQualitySettingsChanged", &QualityListener::OnQualitySettingsChanged);
        return info;
    }
};

class QualityTest : public RenderingTest {
protected:
    void SetUp() override {
        RenderingTest::SetUp();
        Prepare();
    }

    // What each case starts from; again after a restart of the engine.
    void Prepare() {
        // Registered before the listener is added below, and again after each restart.
        Engine::RegisterType<QualityListener>();
        Notices() = 0;
        saves = Engine::SceneObject::Create("SaveGameManager")->AddComponent<SaveGameManager>();
        Engine::SceneObject::Create("Listener")->AddComponent<QualityListener>();
        Step();  // the save manager loads the stored settings
        // Away from the pick the controller will make, so a pick of any level is a change.
        Engine::QualitySettings::SetQualityLevel(0);
    }

    QualityController* MakeController(int storedQuality, int screenWidth = 1920, int screenHeight = 1080) {
        // Needs the save record to exist, which is why Prepare steps a frame first.
        saves->globalSaveData[0]->quality = storedQuality;
        Engine::Screen::SetResolution(screenWidth, screenHeight);
        Engine::SceneObject* object = Engine::SceneObject::Create("LevelCommon");
        // Kept inactive until the table is filled in, so the controller cannot start on an empty
        // one.
        object->SetActive(false);
        auto* controller = object->AddComponent<QualityController>();
        controller->_customSettings = {{100, false}, {150, true}, {200, true}};
        object->SetActive(true);
        Step();  // it starts
        return controller;
    }

    SaveGameManager* saves = nullptr;
};

}  // namespace

// In these rows the level is the stored setting plus 1 plus the offset, held between 0 and 3:
// split screen gives 1 + 1 - 1 = 1, and 9 + 1 is cut to 3. Levels 0 and 1 step at 1/30 second and
// shrink the screen to three quarters, level 2 turns 1920 x 1080 into 1280 x 720, and level 3
// keeps the size.
TEST_F(QualityTest, TheStoredSettingAndTheLocalPlayersPickTheLevelAndItsSettings) {
    struct Case {
        const char* what;
        int stored, offset, screenWidth, screenHeight;
        int level, lod;
        float step;
        int width, height;
    } cases[] = {
        {"one player at the default setting", 1, 0, 1920, 1080, 2, 250, 0.02f, 1280, 720},
        {"split screen runs a level lower", 1, -1, 1920, 1080, 1, 200, 1.0f / 30, 1440, 810},
        {"the highest setting keeps the native size", 2, 0, 1920, 1080, 3, 300, 0.02f, 1920, 1080},
        {"800 lines is not above 800", 1, 0, 1280, 800, 2, 250, 0.02f, 1280, 800},
        {"a quarter off rounds halves to even", 0, 0, 1366, 768, 1, 200, 1.0f / 30, 1024, 576},
        {"a setting beyond the table clamps to its last level", 9, 0, 1920, 1080, 3, 300, 0.02f, 1920, 1080},
        {"an offset below the table clamps to 0", 0, -3, 1920, 1080, 0, 150, 1.0f / 30, 1440, 810},
        {"a portrait screen counts its larger side as the width", 1, 0, 1080, 1920, 2, 250, 0.02f, 1280, 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts on a restarted engine, so that the level and resolution of the row
        // before cannot carry over. Prepare must follow, to make the objects and renew the saves
        // pointer.
        Restart();
        Prepare();
        QualityController* controller = MakeController(c.stored, c.screenWidth, c.screenHeight);
        // The controller has already picked a level at its start, so a row with an offset picks
        // twice. In the split screen row the size first drops to 1280 x 720 and then becomes 1440
        // x 810, three quarters of the original 1920 x 1080 and not of the reduced size.
        if (c.offset != 0) controller->SetToDefaultQuality(c.offset);
        EXPECT_EQ(Engine::QualitySettings::GetQualityLevel(), c.level);
        EXPECT_EQ(Engine::Shader::globalMaximumLOD(), c.lod);
        EXPECT_FLOAT_EQ(Engine::Time::fixedDeltaTime(), c.step);
        EXPECT_EQ(Engine::Screen::width(), c.width);
        EXPECT_EQ(Engine::Screen::height(), c.height);
        EXPECT_EQ(Engine::Screen::sleepTimeout(), Engine::Screen::NeverSleep);
    }
}

TEST_F(QualityTest, TheFirstPickSendsNoNoticeAndOnlyAChangeIsAppliedAndAnnounced) {
    QualityController* controller = MakeController(1);
    EXPECT_EQ(Notices(), 0) << "the pick at start is applied silently";
    // 123 is a marker that belongs to no level; as long as it stays, the settings were not applied
    // again.
    Engine::Shader::globalMaximumLOD(123);
    controller->SetToDefaultQuality(0);
    EXPECT_EQ(Notices(), 0);
    EXPECT_EQ(Engine::Shader::globalMaximumLOD(), 123) << "nothing is reapplied when the level stays";
    controller->SetQuality(2);
    EXPECT_EQ(Notices(), 0);

    // Offset 0 gave level 2, so -1 gives level 1, whose table entry holds 150.
    controller->SetToDefaultQuality(-1);
    EXPECT_EQ(Notices(), 1);
    EXPECT_EQ(Engine::QualitySettings::GetQualityLevel(), 1);
    ASSERT_TRUE(controller->customSettings());
    EXPECT_FLOAT_EQ(controller->customSettings()->drawDistance, 150);
    // Level 3 has no entry of its own: the table has three, for levels 0 to 2.
    controller->SetQuality(3);
    EXPECT_EQ(Notices(), 2);
    EXPECT_EQ(Engine::Shader::globalMaximumLOD(), 300);
    ASSERT_TRUE(controller->customSettings());
    EXPECT_FLOAT_EQ(controller->customSettings()->drawDistance, 200) << "a level beyond the table uses its last entry";
}

TEST_F(QualityTest, AnEmptyTableLeavesTheRecordUnset) {
    saves->globalSaveData[0]->quality = 1;
    // Built without MakeController, which would fill the table. The level is still picked as
    // usual, 1 + 1 = 2.
    Engine::SceneObject* object = Engine::SceneObject::Create("LevelCommon");
    auto* controller = object->AddComponent<QualityController>();
    Step();
    EXPECT_EQ(Engine::QualitySettings::GetQualityLevel(), 2);
    EXPECT_FALSE(controller->customSettings());
}

TEST_F(QualityTest, OffAndroidTheResolutionIsNeverChanged) {
    // Has to come before MakeController, because the resolution is chosen as the controller
    // starts. The stored 0 gives level 1, which on Android would cut 1920 x 1080 to 1440 x 810, so
    // an unchanged size shows the difference.
    Engine::Application::platform(Engine::RuntimePlatform::LinuxPlayer);
    MakeController(0);
    EXPECT_EQ(Engine::QualitySettings::GetQualityLevel(), 1);
    EXPECT_EQ(Engine::Screen::width(), 1920);
    EXPECT_EQ(Engine::Screen::height(), 1080);
}

TEST_F(QualityTest, TheControllerLogsTheGraphicsDevice) {
    // Set first, since the controller logs it while starting.
    Engine::SystemInfo::SetGraphicsDevice(7, "Tile GPU", 42, "Vendor");
    MakeController(1);
    EXPECT_TRUE(log().Contains("Graphics device ID:7"));
    EXPECT_TRUE(log().Contains("Graphics device name:Tile GPU"));
    EXPECT_TRUE(log().Contains("Graphics device vendor ID:42"));
    EXPECT_TRUE(log().Contains("Graphics device vendor name:Vendor"));
    EXPECT_TRUE(log().Contains("New screen res: 1280x720"));
}

TEST_F(QualityTest, ShaderLODFollowsGameInfosLevelAndDoesNothingWithoutIt) {
    Engine::Shader::globalMaximumLOD(-1);
    Engine::SceneObject::Create("Lone")->AddComponent<ShaderLOD>();
    Step();
    EXPECT_EQ(Engine::Shader::globalMaximumLOD(), -1) << "no GameInfo, nothing set";

    Engine::SceneObject::Create("GameInfo")->AddComponent<GameInfo>();  // Low on a device
    Engine::SceneObject::Create("Lod")->AddComponent<ShaderLOD>();
    Step();
    EXPECT_EQ(Engine::Shader::globalMaximumLOD(), 200);
    GameInfo::instance()->qualityLevel = QualityLevel::Medium;
    // A further ShaderLOD is added to apply the new level; Low gave 200 and Medium gives 300.
    Engine::SceneObject::Create("Lod")->AddComponent<ShaderLOD>();
    Step();
    EXPECT_EQ(Engine::Shader::globalMaximumLOD(), 300);
}

TEST_F(QualityTest, RequiresQualityDeactivatesItsObjectBelowItsLevelWhenEnabled) {
    Engine::QualitySettings::SetQualityLevel(1);
    const auto make = [](const char* name, int level) {
        Engine::SceneObject* object = Engine::SceneObject::Create(name);
        // The required level must be set before the object is enabled, as that is when the check
        // runs.
        object->SetActive(false);
        object->AddComponent<RequiresQuality>()->requiredQualityLevel = level;
        object->SetActive(true);
        return object;
    };
    Engine::SceneObject* low = make("Needs2", 2);
    // Read with no frame stepped, so the object was switched off within SetActive itself.
    EXPECT_FALSE(low->activeSelf());
    Engine::SceneObject* fine = make("Needs1", 1);
    // An equal level is enough.
    EXPECT_TRUE(fine->activeSelf());
    Engine::QualitySettings::SetQualityLevel(0);
    Step();
    EXPECT_TRUE(fine->activeSelf()) << "a later change of level is not followed";
}

TEST_F(QualityTest, MipmapBiasReachesTheSharedTextureAndNonBakedOnlyLeavesBakedScenes) {
    Engine::Texture2D texture(64, 64, Engine::TextureFormat::ARGB32, true);
    Engine::Material material("Floor");
    material.mainTexture(&texture);
    Engine::SceneObject* floor = Engine::SceneObject::Create("Floor");
    floor->AddComponent<Engine::MeshRenderer>()->sharedMaterial(&material);
    floor->AddComponent<MipmapBias>()->_mipmapBias = -0.5f;

    Engine::SceneObject* unbaked = Engine::SceneObject::Create("Unbaked");
    unbaked->AddComponent<NonBakedOnly>();
    Step();
    // The bias is written to the texture itself, so whatever else uses that texture gets it too.
    EXPECT_FLOAT_EQ(texture.mipMapBias, -0.5f);
    EXPECT_FALSE(unbaked->isDestroyed()) << "no light maps: it stays";

    Engine::LightmapSettings::lightmapCount(2);
    // A Ref reads as null once its object is destroyed, which a plain pointer could not tell.
    Engine::Ref<Engine::SceneObject> baked = Engine::SceneObject::Create("Baked");
    baked->AddComponent<NonBakedOnly>();
    Step();
    EXPECT_EQ(baked.get(), nullptr);
}
