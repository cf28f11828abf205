// The image effects the shipped content carries, as the game loads it: the glow on the cutscenes' story shots, and
// the first level's security monitor, whose camera draws through a pass-through stage into a feed that the monitor
// copies, shrunk and blurred, onto its screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/GraphicsSettings.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/RenderLog.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/Texture.h"
#include "game/Cutscene.h"
#include "game/CutsceneController.h"
#include "rendering/CheapBloom.h"
#include "rendering/CopyTexture.h"
#include "rendering/DummyImageEffect.h"
#include "tests/game/CampaignRoadFixture.h"

using Engine::RenderLogEntry;
using Engine::RenderLogKind;

namespace {

class ShippedImageEffectsTest : public CampaignRoadTest {
protected:
    void SetUp() override {
        CampaignRoadTest::SetUp();
        Engine::Screen::SetResolution(1920, 1080);
    }

    // Loads the cutscene scene and steps until the shot is the one playing; its copy, or null.
    Cutscene* PlayShot(const std::string& scene, int index) {
        if (Scene() != scene) {
            Engine::SceneManager::LoadScene(scene);
            Step();
        }
        for (int i = 0; i < 60 * 10; ++i) {
            const CutsceneController* controller = CutsceneController::instance();
            if (controller && controller->currentShotIndex() == index)
                return controller->cutsceneShots()[static_cast<std::size_t>(index)].cutscene.get();
            Step();
        }
        return nullptr;
    }

    // One frame with the log on; its entries.
    std::vector<RenderLogEntry> RecordFrame() {
        Engine::RenderLog::enabled(true);
        Engine::RenderLog::Clear();
        Step();
        return Engine::RenderLog::entries();
    }

    // The bloom's steps of a frame after the render of the named camera: that render, then each blit through the
    // bloom's material as "pass <n> <source> > <target> <w>x<h>", its textures named by what they are.
    static std::vector<std::string> BloomSteps(const std::vector<RenderLogEntry>& entries, const std::string& camera,
                                               const CheapBloom& bloom) {
        std::vector<std::string> steps;
        int frame = -1;
        const auto name = [&](int id) -> std::string {
            if (id == 0) return "screen";
            if (id == frame) return "frame";
            for (std::size_t i = 0; i < bloom.bloomBuffers().size(); ++i)
                if (bloom.bloomBuffers()[i] && bloom.bloomBuffers()[i]->GetInstanceID() == id)
                    return "buffer" + std::to_string(i);
            return "other";
        };
        for (const RenderLogEntry& e : entries) {
            if (e.kind == RenderLogKind::Render && e.name == camera) {
                frame = e.targetId;
                steps.push_back("render " + e.name + " > " + name(e.targetId));
            } else if (e.kind == RenderLogKind::Blit && e.name == "CheapBloom") {
                steps.push_back("pass " + std::to_string(e.pass) + " " + name(e.sourceId) + " > " + name(e.targetId) +
                                " " + std::to_string(e.width) + "x" + std::to_string(e.height));
            }
        }
        return steps;
    }
};

}  // namespace

// Each story shot's camera glows: the frame it drew is blurred down into the first quarter-size buffer, across into
// the second, and combined with the frame onto the screen.
TEST_F(ShippedImageEffectsTest, TheCutscenesStoryShotsDrawThroughTheBloom) {
    const struct {
        const char* scene;
        int shot;
        const char* name;
    } shots[] = {{"E1C1", 0, "E1C1_Descent"}, {"E1C1", 1, "E1C1_Arrival"}, {"E1C2", 0, "E1C2_Escape"}};
    for (const auto& s : shots) {
        SCOPED_TRACE(s.name);
        Cutscene* shot = PlayShot(s.scene, s.shot);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->sceneObject()->name(), std::string(s.name) + " (Clone)");
        Engine::Camera* camera = shot->GetComponentInChildren<Engine::Camera>();
        ASSERT_NE(camera, nullptr);
        CheapBloom* bloom = camera->GetComponent<CheapBloom>();
        ASSERT_NE(bloom, nullptr) << "the shot's camera carries the bloom";
        ASSERT_NE(bloom->_bloomMaterial.get(), nullptr) << "its material comes with the template";
        EXPECT_TRUE(bloom->enabled());

        const std::vector<RenderLogEntry> entries = RecordFrame();
        ASSERT_EQ(bloom->bloomBuffers().size(), 2u);
        EXPECT_EQ(BloomSteps(entries, camera->sceneObject()->name(), *bloom),
                  (std::vector<std::string>{"render Camera > frame", "pass 0 frame > buffer0 480x270",
                                            "pass 1 buffer0 > buffer1 480x270", "pass 2 frame > screen 1920x1080"}));
        const float a = 1.0f / 480;
        EXPECT_EQ(bloom->_bloomMaterial->GetVector("_Offsets"), Engine::Vector4(a * 0.5f, 0, a * 2, 0));
        EXPECT_EQ(bloom->_bloomMaterial->GetTexture("_BloomTex"), bloom->bloomBuffers()[1].get());
    }
}

// A device without render textures has no bloom: the shot's camera switches it off and draws straight to the screen.
TEST_F(ShippedImageEffectsTest, WithoutRenderTexturesTheShotsBloomSwitchesItselfOff) {
    Engine::SystemInfo::supportsRenderTextures(false);
    Cutscene* shot = PlayShot("E1C1", 0);
    ASSERT_NE(shot, nullptr);
    Engine::Camera* camera = shot->GetComponentInChildren<Engine::Camera>();
    ASSERT_NE(camera, nullptr);
    CheapBloom* bloom = camera->GetComponent<CheapBloom>();
    ASSERT_NE(bloom, nullptr);
    EXPECT_FALSE(bloom->enabled());

    const std::vector<RenderLogEntry> entries = RecordFrame();
    EXPECT_EQ(BloomSteps(entries, "Camera", *bloom), (std::vector<std::string>{"render Camera > screen"}));
    EXPECT_TRUE(bloom->bloomBuffers().empty()) << "no buffers are made for a bloom that never runs";
}

namespace {

class SecurityMonitorTest : public ShippedImageEffectsTest {
protected:
    void SetUp() override {
        ShippedImageEffectsTest::SetUp();
        StartNewGameAt("E1M1");
        ASSERT_TRUE(StepUntil(GameController::State::Playing, "E1M1"));
        Engine::SceneObject* cameraObject = Engine::SceneObject::Find("SecurityCamera");
        Engine::SceneObject* monitorObject = Engine::SceneObject::Find("SecurityMonitor");
        ASSERT_NE(cameraObject, nullptr);
        ASSERT_NE(monitorObject, nullptr);
        camera = cameraObject->GetComponent<Engine::Camera>();
        copy = monitorObject->GetComponent<CopyTexture>();
        screen = monitorObject->GetComponent<Engine::MeshRenderer>();
        ASSERT_NE(camera, nullptr);
        ASSERT_NE(copy, nullptr) << "the monitor copies the feed onto its screen";
        ASSERT_NE(screen, nullptr);
    }

    // The frame's steps that touch the monitor: the copy's blits ("pass <n>" through its material, "copy" plain), the
    // security camera's target and render, and the writes into the feed or the picture, as
    // "<step> <source> > <target> <w>x<h>", the two textures named and the rest "temp".
    std::vector<std::string> MonitorSteps(const std::vector<RenderLogEntry>& entries) const {
        const int feed = copy->source ? copy->source->GetInstanceID() : -1;
        const int picture = copy->destination ? copy->destination->GetInstanceID() : -1;
        const std::string material = copy->material() ? copy->material()->name() : "(none)";
        const auto name = [&](int id) -> std::string {
            return id == feed ? "feed" : id == picture ? "picture" : id == 0 ? "screen" : "temp";
        };
        std::vector<std::string> steps;
        for (const RenderLogEntry& e : entries) {
            const std::string size = std::to_string(e.width) + "x" + std::to_string(e.height);
            if (e.kind == RenderLogKind::Render && e.name == camera->sceneObject()->name()) {
                steps.push_back("render > " + name(e.targetId) + " " + size);
            } else if (e.kind == RenderLogKind::Blit &&
                       (e.name == material || e.sourceId == feed || e.targetId == feed || e.targetId == picture)) {
                const std::string what = e.name.empty() ? "copy" : "pass " + std::to_string(e.pass);
                steps.push_back(what + " " + name(e.sourceId) + " > " + name(e.targetId) + " " + size);
            } else if (e.kind == RenderLogKind::Allocation && e.width == 256 && e.height == 192) {
                steps.push_back("alloc " + size + " depth " + std::to_string(e.depth));
            }
        }
        return steps;
    }

    Engine::Camera* camera = nullptr;
    CopyTexture* copy = nullptr;
    Engine::MeshRenderer* screen = nullptr;
};

}  // namespace

// The level's objects link the monitor up: the camera renders into the feed the copy reads, and the screen's
// material shows the picture the copy writes.
TEST_F(SecurityMonitorTest, TheMonitorShowsTheFeedOfTheSecurityCamera) {
    ASSERT_NE(copy->source.get(), nullptr);
    EXPECT_EQ(camera->targetTexture.get(), copy->source.get());
    ASSERT_NE(copy->destination.get(), nullptr);
    ASSERT_NE(screen->sharedMaterial(), nullptr);
    EXPECT_EQ(screen->sharedMaterial()->mainTexture(), copy->destination.get());
    EXPECT_NE(camera->GetComponent<DummyImageEffect>(), nullptr);
    EXPECT_TRUE(camera->isActiveAndEnabled());
    EXPECT_GT(camera->transform()->position().z, 14) << "behind the locked door";
    EXPECT_LT(screen->transform()->position().z, 14) << "the screen on the player's side of it";
}

// Each frame the copy shrinks last frame's feed to a quarter, blurs it twice and writes the picture; then the camera
// draws into a pooled target with a depth buffer, and the pass-through stage copies that into the feed, which keeps
// none of its own.
TEST_F(SecurityMonitorTest, EachFrameCopiesTheFeedOntoTheScreenAndTheCameraRefillsIt) {
    EXPECT_EQ(copy->source->depth, 0);
    ASSERT_NE(copy->material(), nullptr) << "made from the level's copy shader";
    EXPECT_EQ(copy->material()->shaderName, "CopyBlur");
    const std::vector<RenderLogEntry> entries = RecordFrame();
    EXPECT_EQ(MonitorSteps(entries), (std::vector<std::string>{
                                         "pass 0 feed > temp 64x48",
                                         "pass 1 temp > temp 64x48",
                                         "pass 2 temp > temp 64x48",
                                         "pass 1 temp > temp 64x48",
                                         "pass 2 temp > temp 64x48",
                                         "copy temp > picture 128x96",
                                         "alloc 256x192 depth 24",
                                         "render > temp 256x192",
                                         "copy temp > feed 256x192",
                                     }));
    EXPECT_EQ(copy->source->lastWriter(), "copy");
    EXPECT_EQ(copy->destination->lastWriter(), "copy");
    EXPECT_EQ(Engine::RenderTexture::temporariesInUse(), 0) << "every working texture went back in the frame";
}
