// The blurred capture's size, its ping-pong passes and read-back, the cameras it restores and who owns what it
// returns; the bloom's three passes and the copy's down-sampling and blur passes.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/SceneObject.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/GraphicsSettings.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Texture.h"
#include "rendering/CaptureBlurredShot.h"
#include "rendering/CheapBloom.h"
#include "rendering/CopyTexture.h"
#include "tests/rendering/RenderingFixture.h"

using Engine::RenderLogKind;

namespace {

// Runs the capture, the bloom and the copy against small scenes and judges them mainly by what the
// render log recorded: which target was read, which was written, at what size and with which pass.
// The fixture supplies one capture component and two cameras; a test then calls Capture directly,
// or uses Step so that the components do their work within a frame. The log outlives a single
// call, so a test that counts the entries of a later round clears it first. Returned textures and
// buffers are then checked for size, identity and lifetime.
class CaptureTest : public RenderingTest {
protected:
    void SetUp() override {
        RenderingTest::SetUp();
        // Blits made with this material carry its name in the log, which is how the pass test
        // tells them from other blits.
        blur.name("Blur");
        capture = Engine::SceneObject::Create("Capture")->AddComponent<CaptureBlurredShot>();
        capture->_postProcessMaterial = &blur;
        world = Engine::SceneObject::Create("World")->AddComponent<Engine::Camera>();
        weapon = Engine::SceneObject::Create("Weapon")->AddComponent<Engine::Camera>();
        // Puts Weapon after World in drawing order, whatever order the two are passed in.
        weapon->depth = 1;
    }

    // A member, not a local of SetUp, because the capture is given its address and uses it during
    // the tests.
    Engine::Material blur;
    CaptureBlurredShot* capture = nullptr;
    Engine::Camera* world = nullptr;
    Engine::Camera* weapon = nullptr;
};

}  // namespace

// With a factor of 4 a full screen gives 1920 / 4 = 480 by 1080 / 4 = 270. Two players on a tablet
// get the sides swapped and the long one halved: 1080 / 4 = 270 wide, 1920 / 2 / 4 = 240 high. For
// 1922 the quotient is 480.5, where rounding halves up would give 481.
TEST_F(CaptureTest, TheCaptureIsAQuarterOfTheViewWithHalvesRoundedToEven) {
    Engine::Camera* half = Engine::SceneObject::Create("Half")->AddComponent<Engine::Camera>();
    // The left half of the screen. Just the split-screen case off a tablet reflects it, as 960 / 4
    // = 240; the single-player cases receive the same camera and still get the full width.
    half->rect({0, 0, 0.5f, 1});
    struct Case {
        const char* what;
        int screenWidth, screenHeight, players;
        bool tablet;
        int width, height;
    } cases[] = {
        {"a single player's screen", 1920, 1080, 1, false, 480, 270},
        {"two players sharing a tablet", 1920, 1080, 2, true, 270, 240},
        {"480.5 goes to the even 480", 1922, 1080, 1, false, 480, 270},
        {"split screen off a tablet takes the viewport", 1920, 1080, 2, false, 240, 270},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int w = 0, h = 0;
        CaptureBlurredShot::CaptureSize(c.screenWidth, c.screenHeight, c.players, c.tablet, half, 4, w, h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
    int w = 0, h = 0;
    CaptureBlurredShot::CaptureSize(1920, 1080, 1, false, half, 0, w, h);
    EXPECT_EQ(w, 1920) << "a reduction factor of 0 is taken as 1";
}

// Each iteration is one blit with pass 0, and a closing blit uses pass 1, so n iterations make n +
// 1 blits. The targets swap after each one: an even n ends in B, an odd n in A. With 3 the chain
// is A>B, B>A, A>B, B>A, and the pixels must come from A.
TEST_F(CaptureTest, ThePassesPingPongAndTheResultIsReadFromTheLastWrittenTexture) {
    struct Case {
        int iterations;
        std::vector<std::string> passes;  // from and to, A or B, with the pass
        char result;
    } cases[] = {
        {0, {"A>B 1"}, 'B'},
        {2, {"A>B 0", "B>A 0", "A>B 1"}, 'B'},
        {3, {"A>B 0", "B>A 0", "A>B 0", "B>A 1"}, 'A'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iterations);
        // Without this the blits and reads of earlier cases would be counted again, and the check
        // for exactly one read would fail in the second case.
        Engine::RenderLog::Clear();
        capture->_numIterations = c.iterations;
        std::shared_ptr<Engine::Texture> shot = capture->Capture({world});
        ASSERT_TRUE(shot);
        const auto allocations = Entries(RenderLogKind::Allocation);
        // The two temporaries have the same size and are told apart by depth: A has a 16-bit depth
        // buffer, B has none. The first match of each kind is kept, and 0 means not found yet.
        int a = 0, b = 0;
        for (const auto& e : allocations) {
            if (e.width != 480 || e.height != 270 || e.tag != "temporary") continue;
            if (e.depth == 16 && !a) a = e.targetId;
            if (e.depth == 0 && !b) b = e.targetId;
        }
        ASSERT_NE(a, 0);
        ASSERT_NE(b, 0);
        // An id that is neither temporary becomes "?", so a blit to or from some other texture
        // shows up as a mismatch.
        const auto name = [&](int id) { return id == a ? "A" : id == b ? "B" : "?"; };
        std::vector<std::string> passes;
        for (const auto& e : Entries(RenderLogKind::Blit))
            if (e.name == "Blur")
                passes.push_back(std::string(name(e.sourceId)) + ">" + name(e.targetId) + " " + std::to_string(e.pass));
        EXPECT_EQ(passes, c.passes);
        const auto reads = Entries(RenderLogKind::ReadPixels);
        ASSERT_EQ(reads.size(), 1u);
        EXPECT_EQ(std::string(name(reads[0].sourceId)), std::string(1, c.result));
        EXPECT_EQ(shot->width, 480);
        EXPECT_EQ(shot->height, 270);
        // Checked in each round, so a temporary left unreleased is caught in the case that leaked
        // it.
        EXPECT_EQ(Engine::RenderTexture::temporariesInUse(), 0);
    }
}

// The list is passed in the wrong order with a null in the middle; the null is skipped and World
// still renders before Weapon.
TEST_F(CaptureTest, CamerasPileUpInDepthOrderAndGetBackTheirStateWithAnAutomaticProjectionKeptAutomatic) {
    // Its width of 100 differs from the capture's 480, so the logged width shows that the camera
    // was redirected for the shot.
    auto ownTarget = std::make_unique<Engine::RenderTexture>(100, 100, 0);
    weapon->targetTexture = ownTarget.get();
    weapon->rect({0, 0.5f, 1, 0.5f});
    // Half the width: had the camera kept this viewport during the capture, it would have logged
    // less than 480.
    world->rect({0.5f, 0, 0.5f, 1});
    // One camera has a projection set by hand and the other an automatic one, because the restore
    // must treat them differently: the first gets its matrix back, the second must go on computing
    // its own.
    const Engine::Matrix4x4 custom = Engine::Matrix4x4(2.0f);
    world->projectionMatrix(custom);

    capture->Capture({weapon, nullptr, world});
    std::vector<std::string> renders;
    for (const auto& e : Entries(RenderLogKind::Render)) renders.push_back(e.name);
    EXPECT_EQ(renders, (std::vector<std::string>{"World", "Weapon"}));
    for (const auto& e : Entries(RenderLogKind::Render)) EXPECT_EQ(e.width, 480) << "into the capture, whole";

    EXPECT_EQ(weapon->targetTexture.get(), ownTarget.get());
    EXPECT_EQ(weapon->rect().y, 0.5f);
    EXPECT_FALSE(weapon->hasCustomProjection()) << "an automatic projection is not frozen by the restore";
    const Engine::Matrix4x4 before = weapon->projectionMatrix();
    weapon->fieldOfView = 30;
    EXPECT_NE(weapon->projectionMatrix(), before) << "it still follows the field of view";
    EXPECT_TRUE(world->hasCustomProjection());
    EXPECT_EQ(world->projectionMatrix(), custom);
    EXPECT_EQ(world->rect().x, 0.5f);
    // The flag is static, so if it stayed set it would outlast this capture and this component.
    EXPECT_FALSE(CaptureBlurredShot::capturingShot);
}

// Both results come as a shared_ptr, but the pointer owns the texture just when it is a real
// capture. A fallback handed out the same way must survive the last reset.
TEST_F(CaptureTest, TheCaptureBelongsToTheCallerButTheFallbackIsNeverFreed) {
    std::shared_ptr<Engine::Texture> shot = capture->Capture({world});
    // The Ref does not keep the texture alive; it reads null once the object is gone.
    Engine::Ref<Engine::Texture> held = shot.get();
    shot.reset();
    EXPECT_EQ(held.get(), nullptr) << "dropping the capture frees it";

    // It lives on the stack, so a shared_ptr that deleted it would be freeing memory that never
    // came from the heap.
    Engine::Texture2D fallback(4, 4, Engine::TextureFormat::ARGB32, false);
    capture->_fallbackTexture = &fallback;
    Engine::SystemInfo::supportsRenderTextures(false);
    Engine::RenderLog::Clear();
    std::shared_ptr<Engine::Texture> given = capture->Capture({world});
    EXPECT_EQ(given.get(), &fallback);
    given.reset();
    EXPECT_EQ(Engine::Ref<Engine::Texture>(&fallback).get(), &fallback);
    EXPECT_EQ(Engine::RenderLog::count(RenderLogKind::Render), 0u);
    EXPECT_FALSE(CaptureBlurredShot::capturingShot);
}

// The bloom sits on the World camera's object, and its buffers are a quarter of the 1920 by 1080
// view. One frame runs passes 0, 1 and 2 once each, and the second buffer is what the material
// receives as _BloomTex.
TEST_F(CaptureTest, BloomBlursIntoTwoQuarterBuffersAndCombinesWithTheFrame) {
    Engine::Material bloomMaterial("Bloom");
    auto* bloom = world->sceneObject()->AddComponent<CheapBloom>();
    bloom->_bloomMaterial = &bloomMaterial;
    bloom->_spreadSize = 2;
    Step();
    ASSERT_EQ(bloom->bloomBuffers().size(), 2u);
    const Engine::RenderTexture* first = bloom->bloomBuffers()[0].get();
    EXPECT_EQ(first->width, 480);
    EXPECT_EQ(first->height, 270);
    std::vector<int> passes;
    for (const auto& e : Entries(RenderLogKind::Blit))
        if (e.name == "Bloom") passes.push_back(e.pass);
    EXPECT_EQ(passes, (std::vector<int>{0, 1, 2}));
    // The spread in texture coordinates: 2 / 480 is about 0.00417, so the offsets are about
    // 0.00208 and 0.00833, both along x.
    const float a = 2.0f / 480;
    EXPECT_EQ(bloomMaterial.GetVector("_Offsets"), Engine::Vector4(a * 0.5f, 0, a * 2, 0));
    EXPECT_EQ(bloomMaterial.GetTexture("_BloomTex"), bloom->bloomBuffers()[1].get());
    Step();
    EXPECT_EQ(bloom->bloomBuffers()[0].get(), first) << "the buffers are made once";

    // Must come before the component is added, since the bloom is expected to be disabled straight
    // after AddComponent, with no Step between.
    Engine::SystemInfo::supportsRenderTextures(false);
    auto* second = Engine::SceneObject::Create("Other")->AddComponent<CheapBloom>();
    EXPECT_FALSE(second->enabled());
}

// Pass 0 shrinks 512x256 by four to 128x64, each iteration adds passes 1 and 2, and a plain copy
// fills the destination: 1 + 2 * 2 + 1 = 6 blits.
TEST_F(CaptureTest, TheCopyDownSamplesThenBlursItsIterationsAndWritesTheDestination) {
    Engine::Shader shader;
    shader.name("CopyBlur");
    Engine::RenderTexture source(512, 256, 0), destination(128, 64, 0);
    auto* copy = Engine::SceneObject::Create("Copy")->AddComponent<CopyTexture>();
    copy->source = &source;
    copy->destination = &destination;
    copy->_shader = &shader;
    copy->_iteration = 2;
    Step();
    std::vector<std::string> blits;
    // A blit without a material has an empty name, and that marks it here as a plain copy.
    for (const auto& e : Entries(RenderLogKind::Blit))
        blits.push_back((e.name.empty() ? std::string("copy") : std::string("pass ") + std::to_string(e.pass)) + " " +
                        std::to_string(e.width) + "x" + std::to_string(e.height));
    EXPECT_EQ(blits, (std::vector<std::string>{"pass 0 128x64", "pass 1 128x64", "pass 2 128x64", "pass 1 128x64",
                                               "pass 2 128x64", "copy 128x64"}));
    ASSERT_NE(copy->material(), nullptr);
    EXPECT_EQ(copy->material()->shaderName, "CopyBlur");

    Engine::RenderLog::Clear();
    copy->_downSampleMode = CopyTexture::DownSampleMode::Half;
    // With no iterations just the first copy, 512 / 2 = 256 wide, and the copy to the destination
    // remain.
    copy->_iteration = 0;
    Step();
    const auto halves = Entries(RenderLogKind::Blit);
    ASSERT_EQ(halves.size(), 2u);
    EXPECT_TRUE(halves[0].name.empty()) << "half size starts with a plain copy";
    EXPECT_EQ(halves[0].width, 256);
}
