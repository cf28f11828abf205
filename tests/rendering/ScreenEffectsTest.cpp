// The effect chain on a player camera built from the level's own main camera: the order of its steps in the render
// log, pass-through while a capture renders, the extra cameras by depth, draw distance and fog, the fallback taking
// over at quality 1 and giving back, the mutant fade, and the hidden cameras going with the chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneFile.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/GraphicsSettings.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/Shader.h"
#include "framework/LayerPresets.h"
#include "framework/SaveGameManager.h"
#include "game/GameSession.h"
#include "player/CameraController.h"
#include "rendering/CaptureBlurredShot.h"
#include "rendering/CopyTexture.h"
#include "rendering/OnlyDisplayOnCamera.h"
#include "rendering/QualityController.h"
#include "rendering/ScreenEffects.h"
#include "rendering/ScreenEffectsFallback.h"
#include "rendering/ScreenMelt.h"
#include "tests/game/CampaignRoadFixture.h"
#include "tests/rendering/RenderingFixture.h"

namespace {

// The step lines with the hidden cameras' numbered names replaced by what they are; the reflection's keywords, which
// the camera also carries, are left out.
std::vector<std::string> ChainSteps(const std::vector<std::string>& steps) {
    // Gives the log in a form that can be compared as a whole list, which needs names that stay
    // the same from run to run.
    std::vector<std::string> lines;
    for (std::string line : steps) {
        if (line.rfind("keyword ", 0) == 0) continue;
        // Only the beginning is compared, because the number after it varies. The second space
        // belongs to the camera's name, which itself starts with one.
        if (line.rfind("render  camera id", 0) == 0) line = "render distortion camera";
        if (line.rfind("render Coop effect Camera id", 0) == 0) line = "render overlay camera";
        lines.push_back(line);
    }
    return lines;
}

// Puts each test into the running first level with one known player camera and an empty render
// log, so that the steps a test reads come from its own actions.
class ScreenEffectsTest : public CampaignRoadTest {
protected:
    void SetUp() override {
        CampaignRoadTest::SetUp();
        // A fatal failure in SetUp keeps gtest from running the test body, so a body can rely on
        // the saves and the camera being there.
        ASSERT_NE(Starter(), nullptr);
        StartNewGameAt("E1M1", false, GameSession::Difficulty::Medium);
        ASSERT_TRUE(StepUntil(GameController::State::Playing, "E1M1"));
        saves = SaveGameManager::instance();
        ASSERT_NE(saves, nullptr);
        // The fallback test looks for this value in its sprite's _Brightness.
        saves->globalSaveData[0]->brightness = 1.2f;
        session = GameSession::instance();
        // The first player's camera, a copy of the level's main camera with the components its scene gives it.
        camera = CameraController::instance()->GetPlayerCamera(0);
        ASSERT_NE(camera, nullptr);
        chain = camera->GetComponent<ScreenEffects>();
        fallback = camera->GetComponent<ScreenEffectsFallback>();
        EXPECT_NE(chain, nullptr);
        EXPECT_NE(fallback, nullptr);
        // Only the player camera renders: the HUD's and any other are off, and so is the security monitor's copy,
        // whose blits would otherwise open every frame's log.
        for (Engine::Camera* other : Engine::Camera::allCameras())
            if (other != camera) other->enabled(false);
        // The copies are switched off as components, since disabling cameras does not stop their
        // blits.
        for (CopyTexture* copy : Engine::FindObjectsOfType<CopyTexture>())
            copy->enabled(false);
        // Switched on and emptied only once the level is playing, so that nothing from loading it
        // shows up in a test's steps.
        Engine::RenderLog::enabled(true);
        Engine::RenderLog::Clear();
    }

    // Returns copies in log order, so a result stays valid after the log is cleared.
    static std::vector<Engine::RenderLogEntry> Entries(Engine::RenderLogKind kind) {
        std::vector<Engine::RenderLogEntry> found;
        for (const auto& entry : Engine::RenderLog::entries())
            if (entry.kind == kind) found.push_back(entry);
        return found;
    }
    static std::vector<std::string> Steps() { return RenderSteps(Engine::RenderLog::entries()); }

    // The new camera is enabled and renders by itself until the chain's AddCamera takes it over
    // and disables it.
    Engine::Camera* MakeExtra(const char* name, float depth) {
        Engine::Camera* extra = Engine::SceneObject::Create(name)->AddComponent<Engine::Camera>();
        extra->depth = depth;
        return extra;
    }

    SaveGameManager* saves = nullptr;
    GameSession* session = nullptr;
    // The scene owns these three. They belong to one object, so a test that changes to another
    // camera has to replace them together.
    Engine::Camera* camera = nullptr;
    ScreenEffects* chain = nullptr;
    ScreenEffectsFallback* fallback = nullptr;
};

}  // namespace

TEST_F(ScreenEffectsTest, AFrameRunsTheChainsStepsInOrder) {
    // Co-op is set so that the overlay camera takes part in the frame.
    session->gameMode = GameSession::GameMode::Coop;
    // The player camera has depth 0, so 1 and -1 put one extra camera on either side of it: the
    // deeper is drawn after the player's view, the shallower before it.
    chain->AddCamera(MakeExtra("Weapon", 1));
    chain->AddCamera(MakeExtra("Sky", -1));
    camera->GetComponent<ScreenMelt>()->PerformMelt();
    // PerformMelt has already rendered the view once for its photograph. Clearing afterwards keeps
    // that render out of the frame compared below.
    Engine::RenderLog::Clear();
    Step();
    // The whole list is compared, so a missing, additional or swapped step fails. The distortion
    // copy has to come after the overlay, or the distortion would work from a frame without it,
    // and the melt comes last because it covers the finished picture.
    EXPECT_EQ(ChainSteps(Steps()), (std::vector<std::string>{
                                       "render Sky",                        // a shallower extra camera, before
                                       "alloc 1280x720",                    // the frame the chain reads (the level-2 screen)
                                       "render " + camera->sceneObject()->name(),
                                       "render overlay camera",             // the co-op overlay into the frame
                                       "alloc 256x256",                     // the distortion pass's copy
                                       "blit copy -1 256x256",
                                       "global _FrameBuffer",
                                       "render distortion camera",
                                       "render WeaponCamera",               // the player's own weapon camera
                                       "render Weapon",                     // a deeper extra camera, into the frame
                                       "blit ColourBalance -1 1280x720",   // onto the screen
                                       "blit ScreenMelt -1 1280x720",      // the melt over it
                                   }));
    EXPECT_EQ(Engine::RenderTexture::temporariesInUse(), 0);
    // The distortion layers are taken out of the player camera's mask, so that its own render does
    // not draw them in addition to the hidden camera's.
    EXPECT_EQ(camera->cullingMask & static_cast<std::uint32_t>(LayerPresets::DistortionMask()), 0u);
    // The flag is static and thus shared between chains, so a value left set would carry over into
    // later frames.
    EXPECT_FALSE(ScreenEffects::_insideEffect);
}

TEST_F(ScreenEffectsTest, WhileACaptureRendersTheChainOnlyCopiesTheFrame) {
    // Co-op again, so that the missing overlay is due to the capture and not to the game mode.
    session->gameMode = GameSession::GameMode::Coop;
    auto* capture = Engine::SceneObject::Create("Capture")->AddComponent<CaptureBlurredShot>();
    // Renders the camera within the call, which is why the log can be read without stepping a
    // frame.
    capture->Capture({camera});
    for (const std::string& line : Steps()) {
        EXPECT_EQ(line.find("ColourBalance"), std::string::npos) << line;
        EXPECT_EQ(line.find("camera id"), std::string::npos) << line;
        EXPECT_EQ(line.find("Coop effect"), std::string::npos) << line;
    }
    const auto renders = Entries(Engine::RenderLogKind::Render);
    // A single render means that the player's weapon camera stays out too, along with the hidden
    // ones.
    ASSERT_EQ(renders.size(), 1u);
    EXPECT_EQ(renders[0].name, camera->sceneObject()->name());
}

TEST_F(ScreenEffectsTest, ExtraCamerasAreDrawnByDepthAndAnEqualDepthIsNeverDrawn) {
    // Depth 0 equals the player camera's. Shallower cameras are drawn before it and deeper ones
    // after, so this one belongs to neither group.
    Engine::Camera* same = MakeExtra("Same", 0);
    Engine::Camera* own = MakeExtra("OwnTarget", 2);
    // Owned by the test and kept to its end, because the camera draws into it during the second
    // step.
    auto texture = std::make_unique<Engine::RenderTexture>(64, 64, 0);
    own->targetTexture = texture.get();
    // The deeper camera goes in first, so that the order checked below has to come from sorting.
    // The repeated camera, the chain's own camera and null leave the list unchanged.
    chain->AddCamera(own);
    chain->AddCamera(same);
    chain->AddCamera(same);
    chain->AddCamera(camera);
    chain->AddCamera(nullptr);
    ASSERT_EQ(chain->additionalCameras.size(), 3u) << "the player's weapon camera and the two new ones";
    EXPECT_EQ(chain->additionalCameras[0].get(), same) << "sorted by depth";
    EXPECT_FALSE(same->enabled()) << "the chain draws it from now on";
    Step();
    std::vector<std::string> renders;
    for (const auto& e : Entries(Engine::RenderLogKind::Render)) renders.push_back(e.name);
    EXPECT_EQ(std::count(renders.begin(), renders.end(), "Same"), 0);
    EXPECT_EQ(std::count(renders.begin(), renders.end(), "OwnTarget"), 0) << "the chain skips one with its target";

    QualityController::instance()->SetQuality(1);  // the fallback draws it
    // Without clearing, the counts below would mix this frame with the one drawn by the chain.
    Engine::RenderLog::Clear();
    Step();
    renders.clear();
    for (const auto& e : Entries(Engine::RenderLogKind::Render)) renders.push_back(e.name);
    EXPECT_EQ(std::count(renders.begin(), renders.end(), "OwnTarget"), 1);
    EXPECT_EQ(std::count(renders.begin(), renders.end(), "Same"), 0);
}

TEST_F(ScreenEffectsTest, TheDrawDistanceSetsTheFarPlaneAndTheFogAndADistanceOfZeroIsIgnored) {
    QualityController* quality = QualityController::instance();
    ASSERT_NE(quality, nullptr);
    quality->_customSettings = {{200, true}};
    // The controller takes over the edited table first, and only then can the chain read the new
    // distance from it.
    quality->UpdateCustomSettings();
    chain->UpdateDrawDistance();
    EXPECT_FLOAT_EQ(camera->farClipPlane, 200);
    EXPECT_NEAR(Engine::RenderSettings::fogDensity(), 0.0093082f, 1e-7f);
    EXPECT_TRUE(Engine::RenderSettings::fog());

    // This entry also asks for no fog. Since its distance is refused the whole entry is passed
    // over, so the fog stays on with its old density.
    quality->_customSettings = {{0, false}};
    quality->UpdateCustomSettings();
    // Goes through the notice a quality change sends, where the first half of the test called the
    // update directly.
    chain->OnQualitySettingsChanged();
    EXPECT_FLOAT_EQ(camera->farClipPlane, 200) << "kept";
    EXPECT_NEAR(Engine::RenderSettings::fogDensity(), 0.0093082f, 1e-7f);
    EXPECT_TRUE(Engine::RenderSettings::fog());
    EXPECT_TRUE(log().Contains("draw distance 0 ignored"));
}

TEST_F(ScreenEffectsTest, AtQualityOneTheFallbackTakesOverAndAtTwoItGivesBack) {
    // A camera copied from the level's main camera, as the camera controller makes the players' cameras.
    camera->enabled(false);
    // The camera, chain and fallback are replaced together, because the checks below compare the
    // fallback's sprite with the camera it belongs to.
    camera = Engine::Instantiate(CameraController::instance()->_mainCamera->sceneObject())->GetComponent<Engine::Camera>();
    // Activated explicitly, so that the copy's components run even if the object it was made from
    // was inactive.
    camera->sceneObject()->SetActive(true);
    chain = camera->GetComponent<ScreenEffects>();
    fallback = camera->GetComponent<ScreenEffectsFallback>();
    // Gives the fallback some frames to create its sprite before the test asks for it.
    Step(3);
    Engine::SceneObject* sprite = fallback->colourBalanceFallbackSprite();
    ASSERT_NE(sprite, nullptr) << "the fallback made its sprite from the template";
    auto* renderer = sprite->GetComponent<Engine::Renderer>();
    auto* filter = sprite->GetComponent<OnlyDisplayOnCamera>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(sprite->transform()->parent(), camera->transform());
    EXPECT_FLOAT_EQ(renderer->material()->GetFloat("_Brightness"), 1.2f);
    EXPECT_TRUE(chain->enabled());
    EXPECT_FALSE(renderer->enabled());

    QualityController::instance()->SetQuality(1);
    // Checked before any frame runs: the chain reacts within SetQuality itself, while the sprite's
    // renderer only changes during the next step.
    EXPECT_FALSE(chain->enabled()) << "the notice switched the chain off";
    Engine::RenderLog::Clear();
    Step();
    EXPECT_TRUE(renderer->enabled()) << "the sprite shows from the next cull";
    // The enabled renderer alone is not enough, since the filter hides the sprite from cameras
    // other than its target.
    EXPECT_EQ(filter->targetCamera.get(), camera);
    for (const std::string& line : Steps()) EXPECT_EQ(line.find("ColourBalance"), std::string::npos) << line;

    QualityController::instance()->SetQuality(2);
    EXPECT_TRUE(chain->enabled());
    Engine::RenderLog::Clear();
    Step();
    EXPECT_FALSE(renderer->enabled());
    // Giving back undoes both halves of the takeover, the renderer and the filter's target.
    EXPECT_EQ(filter->targetCamera.get(), nullptr);
    const auto blits = Entries(Engine::RenderLogKind::Blit);
    EXPECT_TRUE(std::any_of(blits.begin(), blits.end(), [](const auto& e) { return e.name == "ColourBalance"; }));
}

TEST_F(ScreenEffectsTest, OnlyTheTargetCameraShowsTheFilteredObject) {
    Engine::SceneObject* sprite = Engine::SceneFile::LoadTemplate("Effects/ColourBalanceFallbackSprite");
    ASSERT_NE(sprite, nullptr);
    // Works on an instance, so that activating and retargeting it leaves the loaded template as it
    // was.
    sprite = Engine::Instantiate(sprite);
    sprite->SetActive(true);
    auto* filter = sprite->GetComponent<OnlyDisplayOnCamera>();
    ASSERT_NE(filter, nullptr);
    Engine::Camera* other = MakeExtra("Other", 5);
    filter->targetCamera = other;
    // The cameras are rendered by hand, one at a time. Hiding is a scale of zero that stays until
    // another render changes it, so each check has to follow its own render directly.
    camera->Render();
    EXPECT_EQ(sprite->transform()->localScale(), Engine::Vector3(0, 0, 0));
    other->Render();
    EXPECT_EQ(sprite->transform()->localScale(), Engine::Vector3(1, 1, 1));
    filter->targetCamera = nullptr;
    other->Render();
    EXPECT_EQ(sprite->transform()->localScale(), Engine::Vector3(0, 0, 0)) << "no target hides it everywhere";
}

TEST_F(ScreenEffectsTest, TheMutantFadeRunsOnRealTimeAndEndsOnItsValues) {
    chain->saturation(0.4f);
    chain->SetMutant(true);
    // Half a second into a fade of about one second should be near 0.5. The wide limits leave room
    // for the length of single frames.
    StepSeconds(0.5f);
    const float halfway = Engine::Shader::GetGlobalFloat("_mutantPreyVision");
    EXPECT_GT(halfway, 0.3f);
    EXPECT_LT(halfway, 0.7f);
    // Another 40 frames are about 0.67 seconds, which takes the total past the end of the fade,
    // where the value has to be exactly 1 and not merely close.
    Step(40);
    EXPECT_FLOAT_EQ(Engine::Shader::GetGlobalFloat("_mutantPreyVision"), 1);
    chain->SetMutant(false);
    // 70 frames are about 1.17 seconds, enough for the whole way back to exactly 0.
    Step(70);
    EXPECT_FLOAT_EQ(Engine::Shader::GetGlobalFloat("_mutantPreyVision"), 0);
}

TEST_F(ScreenEffectsTest, TheHiddenDistortionCameraGoesWithTheChainThatMadeIt) {
    // Held by a reference that reads as null once the camera is destroyed, which the last check
    // depends on.
    Engine::Ref<Engine::Camera> effect = chain->GetEffectCamera(camera);
    ASSERT_TRUE(effect);
    EXPECT_EQ(chain->GetEffectCamera(camera), effect.get()) << "made once per camera";
    // Kept disabled so that the engine does not draw it as a camera of its own; the chain renders
    // it at its place in the frame.
    EXPECT_FALSE(effect->enabled());
    Engine::Object::Destroy(camera->sceneObject());
    // Only the player camera's object was destroyed, so the hidden camera can disappear in this
    // step only because the chain takes it along.
    Step();
    EXPECT_EQ(effect.get(), nullptr);
}
