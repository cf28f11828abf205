// The frame's render as data: cameras in depth order, each camera's hooks in the platform's order with the camera
// current, the image chain through temporaries, nested manual renders; the temporary pool, blits, materials and
// global state, and the render log with its counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Graphics.h"
#include "engine/rendering/GraphicsSettings.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/RenderBehaviour.h"
#include "engine/rendering/RenderLog.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/Shader.h"
#include "engine/rendering/Texture.h"
#include "engine/testing/EngineTest.h"

using Engine::Camera;
using Engine::RenderBehaviour;
using Engine::RenderLog;
using Engine::RenderLogKind;
using Engine::RenderTexture;
using Engine::SceneObject;

namespace {

// One list shared by all probes, so the order of calls between different objects can be compared.
// It outlives a single test, which is why SetUp empties it.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Gives "none" when no camera is current, so a hook run outside a render shows up in the recorded
// text instead of following a null pointer.
std::string CurrentName() {
    Camera* current = Camera::current();
    return current ? current->sceneObject()->name() : "none";
}

// Records every hook it takes, with the camera current at the time.
class HookProbe : public RenderBehaviour {
public:
    // The flags handed to the base match the hooks overridden below; a hook added here needs its
    // flag too.
    HookProbe() : RenderBehaviour(PreCull | PreRender | WillRenderObject | PostRender) {}
    std::string label = "probe";
    void OnPreCull() override { Calls().push_back(label + " pre-cull " + CurrentName()); }
    void OnPreRender() override { Calls().push_back(label + " pre-render " + CurrentName()); }
    void OnWillRenderObject() override { Calls().push_back(label + " will-render " + CurrentName()); }
    void OnPostRender() override { Calls().push_back(label + " post-render " + CurrentName()); }
    // The description is built on the first call and shared by later ones. SetUp registers the
    // type before a test adds the component.
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<HookProbe, RenderBehaviour>("HookProbe");
        return info;
    }
};

// An image stage that records its source and destination and copies one into the other.
class StageProbe : public RenderBehaviour {
public:
    StageProbe() : RenderBehaviour(RenderImage) {}
    std::string label = "stage";
    // Both pointers stay set after the render so that tests can compare them. By then a temporary
    // has gone back to the pool, so they serve to identify textures, not to hold their contents.
    RenderTexture* source = nullptr;
    RenderTexture* destination = nullptr;
    void OnRenderImage(RenderTexture* s, RenderTexture* d) override {
        source = s;
        destination = d;
        // A null source is written as "-" and a null destination as "screen".
        Calls().push_back(label + " image " + (s ? std::to_string(s->width) + "x" + std::to_string(s->height) : "-") +
                          " -> " + (d ? d->name() : "screen"));
        // Handing the image on is the stage's own job: without this copy the next stage or the
        // target would receive nothing from it. Having no material, the blit stamps the
        // destination with "copy".
        Engine::Graphics::Blit(s, d);
    }
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<StageProbe, RenderBehaviour>("StageProbe");
        return info;
    }
};

// Renders another camera by hand from its pre-render hook.
class NestingProbe : public RenderBehaviour {
public:
    NestingProbe() : RenderBehaviour(PreRender) {}
    Engine::Ref<Camera> inner;
    // The inner camera renders to its end inside this call, so its hooks are recorded between the
    // two "nest" lines. The name is looked up afresh for the second line, which shows whether the
    // outer camera is current again.
    void OnPreRender() override {
        Calls().push_back("nest before " + CurrentName());
        if (inner) inner->Render();
        Calls().push_back("nest after " + CurrentName());
    }
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<NestingProbe, RenderBehaviour>("NestingProbe");
        return info;
    }
};

// Registers the probe types and starts each test with an empty call list on a 1280 x 720 screen,
// the size that appears in the expected image and blit records.
class RenderPipelineTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::RegisterType<HookProbe>();
        Engine::RegisterType<StageProbe>();
        Engine::RegisterType<NestingProbe>();
        Engine::Screen::SetResolution(1280, 720);
        Calls().clear();
    }

    static Camera* MakeCamera(const std::string& name, float depth) {
        Camera* camera = SceneObject::Create(name)->AddComponent<Camera>();
        camera->depth = depth;
        return camera;
    }

    // Names of the rendered cameras in the order they were logged. Entries are stored only while
    // the log is enabled, so a test must turn it on before Step or this comes back empty.
    static std::vector<std::string> RenderedCameras() {
        std::vector<std::string> names;
        for (const auto& entry : RenderLog::entries())
            if (entry.kind == RenderLogKind::Render) names.push_back(entry.name);
        return names;
    }
};

}  // namespace

TEST_F(RenderPipelineTest, EnabledCamerasRenderInDepthOrderOncePerFrame) {
    // Created out of order, with depths 5, -1, 0 and 1, so creation order cannot pass for depth
    // order. The disabled camera would come second if it were drawn.
    MakeCamera("Deep", 5);
    MakeCamera("Shallow", -1);
    Camera* off = MakeCamera("Off", 0);
    off->enabled(false);
    MakeCamera("Middle", 1);
    RenderLog::enabled(true);
    Step();
    EXPECT_EQ(RenderedCameras(), (std::vector<std::string>{"Shallow", "Middle", "Deep"}));
    EXPECT_EQ(RenderLog::count(RenderLogKind::Render), 3u);
}

TEST_F(RenderPipelineTest, HooksRunInThePlatformsOrderWithTheCameraCurrent) {
    Camera* camera = MakeCamera("Eye", 0);
    // The mask has only the bit of layer 3 set. Of the three objects below, one passes, one fails
    // on its layer 4, and one has the right layer but a disabled renderer.
    camera->cullingMask = 1u << 3;
    auto* own = camera->sceneObject()->AddComponent<HookProbe>();
    own->label = "camera";
    auto* stage = camera->sceneObject()->AddComponent<StageProbe>();

    SceneObject* seen = SceneObject::Create("Seen");
    seen->layer(3);
    seen->AddComponent<Engine::MeshRenderer>();
    seen->AddComponent<HookProbe>()->label = "seen";
    SceneObject* culled = SceneObject::Create("Culled");
    culled->layer(4);
    culled->AddComponent<Engine::MeshRenderer>();
    culled->AddComponent<HookProbe>()->label = "culled";
    SceneObject* hidden = SceneObject::Create("Hidden");
    hidden->layer(3);
    hidden->AddComponent<Engine::MeshRenderer>()->enabled(false);
    hidden->AddComponent<HookProbe>()->label = "hidden";

    Step();
    // Will-render falls between pre-cull and pre-render, because what is visible is settled before
    // drawing starts. The camera's own probe gets no will-render call, having no renderer beside
    // it, and the seen object's probe gets none of the camera hooks. The image stage runs after
    // post-render.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"camera pre-cull Eye", "seen will-render Eye", "camera pre-render Eye",
                                                 "camera post-render Eye", "stage image 1280x720 -> screen"}));
    EXPECT_EQ(Camera::current(), nullptr) << "no camera is current outside a render";
    ASSERT_NE(stage->source, nullptr);
    // Even a single stage that ends on the screen reads from a temporary, which the camera was
    // drawn into first.
    EXPECT_TRUE(stage->source->isTemporary());
    EXPECT_EQ(RenderTexture::temporariesInUse(), 0) << "the chain's temporaries go back to the pool";
}

TEST_F(RenderPipelineTest, AChainOfStagesPassesEachOutputOnAndTheLastWritesTheTarget) {
    Camera* camera = MakeCamera("Eye", 0);
    auto target = std::make_unique<RenderTexture>(320, 200, 16);
    target->name("Target");
    // With a target set, the chain takes the target's size, 320 x 200, instead of the screen's.
    camera->targetTexture = target.get();
    auto* first = camera->sceneObject()->AddComponent<StageProbe>();
    first->label = "first";
    auto* second = camera->sceneObject()->AddComponent<StageProbe>();
    second->label = "second";
    auto* off = camera->sceneObject()->AddComponent<StageProbe>();
    off->label = "off";
    // Added last, so if disabled stages were counted, the second would write to another temporary
    // and not to the target.
    off->enabled(false);
    Step();
    // The texture the first stage wrote is the very one the second reads, while the first stage's
    // source is a different one, so no stage reads and writes the same texture.
    EXPECT_EQ(first->destination, second->source);
    EXPECT_NE(first->source, second->source);
    EXPECT_EQ(second->destination, target.get());
    // The temporary's name is not known in advance, so the expected text takes it from the
    // destination the first stage recorded.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"first image 320x200 -> " + first->destination->name(),
                                                 "second image 320x200 -> Target"}));
    EXPECT_EQ(target->lastWriter(), "copy");
}

TEST_F(RenderPipelineTest, AManualRenderNestsInsideAnotherCamerasHooksAndGivesTheOuterCameraBack) {
    Camera* inner = MakeCamera("Inner", 3);
    inner->enabled(false);  // drawn by hand only
    inner->sceneObject()->AddComponent<HookProbe>()->label = "inner";
    Camera* outer = MakeCamera("Outer", 0);
    outer->sceneObject()->AddComponent<NestingProbe>()->inner = inner;
    RenderLog::enabled(true);
    Step();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"nest before Outer", "inner pre-cull Inner", "inner pre-render Inner",
                                                 "inner post-render Inner", "nest after Outer"}));
    // Inner comes first despite its greater depth: it is rendered from Outer's pre-render hook,
    // and Outer's own entry is logged only after that. Being disabled, it gets no second render
    // from the frame itself.
    EXPECT_EQ(RenderedCameras(), (std::vector<std::string>{"Inner", "Outer"}));
}

TEST_F(RenderPipelineTest, TheTemporaryPoolHandsOutReleasedTexturesOfTheSameKindAgain) {
    RenderTexture* a = RenderTexture::GetTemporary(256, 256, 0);
    RenderTexture* b = RenderTexture::GetTemporary(256, 256, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(RenderTexture::temporariesInUse(), 2);
    RenderTexture::ReleaseTemporary(a);
    // Size and depth match the released texture, so the same object comes back and no new one is
    // made.
    EXPECT_EQ(RenderTexture::GetTemporary(256, 256, 0), a);
    EXPECT_NE(RenderTexture::GetTemporary(256, 256, 16), a) << "another depth is another kind";
    // Sizes below one are raised to one, so 0 x -3 gives a 1 x 1 texture.
    RenderTexture* tiny = RenderTexture::GetTemporary(0, -3);
    EXPECT_EQ(tiny->width, 1);
    EXPECT_EQ(tiny->height, 1);
    RenderTexture plain(8, 8, 0);
    RenderTexture::ReleaseTemporary(&plain);  // not a temporary: ignored
    RenderTexture::ReleaseTemporary(b);
    RenderTexture::ReleaseTemporary(b);  // twice: counted once
    // Four were taken in the end: a for the second time, b, the one with depth 16 and the tiny
    // one. Only b has gone back, and its second release does not lower the count again.
    EXPECT_EQ(RenderTexture::temporariesInUse(), 3);
}

TEST_F(RenderPipelineTest, BlitsLogTheirEndsMaterialAndPassAndStampTheDestination) {
    RenderLog::enabled(true);
    RenderTexture from(64, 32, 0), to(16, 8, 0);
    Engine::Material blur("Blur");
    Engine::Graphics::Blit(&from, &to, &blur, 1);
    // A null destination is the screen: it is logged with target id 0 and the screen's width of
    // 1280.
    Engine::Graphics::Blit(&to, nullptr);
    ASSERT_EQ(RenderLog::count(RenderLogKind::Blit), 2u);
    std::vector<Engine::RenderLogEntry> blits;
    for (const auto& e : RenderLog::entries())
        if (e.kind == RenderLogKind::Blit) blits.push_back(e);
    ASSERT_EQ(blits.size(), 2u);
    // The entry carries the material's name, and source and target are given by instance id, so it
    // holds no pointers to the textures.
    EXPECT_EQ(blits[0].name, "Blur");
    EXPECT_EQ(blits[0].pass, 1);
    EXPECT_EQ(blits[0].sourceId, from.GetInstanceID());
    EXPECT_EQ(blits[0].targetId, to.GetInstanceID());
    EXPECT_EQ(blits[1].targetId, 0) << "the screen";
    EXPECT_EQ(blits[1].width, 1280);
    // The stamp names the material and pass that wrote the texture last. Reading from it in the
    // second blit leaves the stamp alone.
    EXPECT_EQ(to.lastWriter(), "blit Blur pass 1");
    EXPECT_EQ(RenderTexture::active(), nullptr);
}

TEST_F(RenderPipelineTest, ReadBackTakesTheActiveTarget) {
    RenderTexture source(30, 20, 0);
    Engine::Texture2D shot(30, 20, Engine::TextureFormat::ARGB32, false);
    // ReadPixels takes no source argument and reads whichever target is active, so this has to
    // come first.
    RenderTexture::active(&source);
    shot.ReadPixels({0, 0, 30, 20}, 0, 0);
    shot.Apply();
    EXPECT_EQ(shot.readFrom(), source.GetInstanceID());
    EXPECT_TRUE(shot.applied());
    EXPECT_EQ(shot.lastWriter(), "read " + source.name());
}

TEST_F(RenderPipelineTest, MaterialsKeepPropertiesKeywordsAndTexturesByNameAndCopiesKeepThem) {
    Engine::Material material("Balance");
    EXPECT_FALSE(material.HasProperty("_Saturation"));
    material.SetFloat("_Saturation", 0.5f);
    material.SetVector("_Offsets", {1, 2, 3, 4});
    material.SetTextureScale("_MainTex", {2, 3});
    material.EnableKeyword("MUTANT_ON");
    // A texture scale that was not set reads as (1, 1), which leaves the coordinates unchanged,
    // and not as zero.
    EXPECT_EQ(material.GetTextureScale("_Other"), Engine::Vector2(1, 1));
    {
        // The texture lives only inside this block, so that the checks after it see the material
        // once the texture is gone.
        RenderTexture texture(4, 4, 0);
        material.SetTexture("_FrameBuffer", &texture);
        EXPECT_EQ(material.GetTexture("_FrameBuffer"), &texture);
        // Copied after the values, keyword and texture are set, so all of them carry over. The
        // texture itself is shared: both materials give the same pointer.
        Engine::Material copy(material);
        EXPECT_FLOAT_EQ(copy.GetFloat("_Saturation"), 0.5f);
        EXPECT_EQ(copy.GetVector("_Offsets"), Engine::Vector4(1, 2, 3, 4));
        EXPECT_TRUE(copy.IsKeywordEnabled("MUTANT_ON"));
        EXPECT_EQ(copy.GetTexture("_FrameBuffer"), &texture);
        copy.DisableKeyword("MUTANT_ON");
        EXPECT_TRUE(material.IsKeywordEnabled("MUTANT_ON")) << "a copy's keywords are its own";
    }
    EXPECT_EQ(material.GetTexture("_FrameBuffer"), nullptr) << "a freed texture reads as none";
    // The property's name stays known although its texture now reads as null, so HasProperty does
    // not tell whether there is a texture to use.
    EXPECT_TRUE(material.HasProperty("_FrameBuffer"));
}

TEST_F(RenderPipelineTest, GlobalStateHoldsKeywordsPropertiesAndTheShaderLevelOfDetail) {
    Engine::Shader::EnableKeyword("PLANAR_REFLECTION");
    Engine::Shader::DisableKeyword("CUBEMAP_REFLECTION");
    Engine::Shader::SetGlobalFloat("_mutantPreyVision", 0.25f);
    Engine::Shader::globalMaximumLOD(250);
    EXPECT_TRUE(Engine::Shader::IsKeywordEnabled("PLANAR_REFLECTION"));
    EXPECT_FALSE(Engine::Shader::IsKeywordEnabled("CUBEMAP_REFLECTION"));
    EXPECT_FLOAT_EQ(Engine::Shader::GetGlobalFloat("_mutantPreyVision"), 0.25f);
    EXPECT_EQ(Engine::Shader::globalMaximumLOD(), 250);

    Engine::QualitySettings::names({"A", "B", "C"});
    // Three names make the valid levels 0 to 2, so 7 becomes 2 and -1 becomes 0.
    Engine::QualitySettings::SetQualityLevel(7);
    EXPECT_EQ(Engine::QualitySettings::GetQualityLevel(), 2) << "clamped into the table";
    Engine::QualitySettings::SetQualityLevel(-1);
    EXPECT_EQ(Engine::QualitySettings::GetQualityLevel(), 0);
    // An empty list is not taken as it is: one level remains, so there is still a valid index to
    // clamp to.
    Engine::QualitySettings::names({});
    EXPECT_EQ(Engine::QualitySettings::names().size(), 1u) << "a project always has a level";

    // Restarting drops the keyword and brings the level of detail back to -1 and the quality table
    // to its four starting names, so nothing set above leaks into the next engine.
    Restart();
    EXPECT_FALSE(Engine::Shader::IsKeywordEnabled("PLANAR_REFLECTION")) << "a new engine starts fresh";
    EXPECT_EQ(Engine::Shader::globalMaximumLOD(), -1);
    EXPECT_EQ(Engine::QualitySettings::names().size(), 4u);
}

TEST_F(RenderPipelineTest, WithTheLogOffOnlyCountsAreKeptAndTheSummaryGivesThem) {
    MakeCamera("A", 0);
    MakeCamera("B", 1);
    Engine::Material material("M");
    // Comes after the cameras and the material are made, so the counts below cover only the frame
    // and the three lines after it.
    RenderLog::Clear();
    Step();
    material.SetFloat("_X", 1);
    Engine::Shader::EnableKeyword("K");
    // One call counts twice: taking an 8 x 8 temporary with none in the pool is an allocation, and
    // handing it back is a release.
    RenderTexture::ReleaseTemporary(RenderTexture::GetTemporary(8, 8));
    EXPECT_TRUE(RenderLog::entries().empty());
    EXPECT_EQ(RenderLog::count(RenderLogKind::Render), 2u);
    // Two cameras without image stages give 2 renders and 0 blits. The words stay plural for a
    // count of one, so the text can be matched as a fixed pattern.
    EXPECT_EQ(RenderLog::Summary(),
              "Render log: 2 renders, 0 blits, 1 keyword writes, 1 property writes, 1 texture allocations, 1 "
              "releases, 0 read-backs");
}
