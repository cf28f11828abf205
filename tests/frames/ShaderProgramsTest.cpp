// The blit shaders' programs on Mesa's llvmpipe: each shader the game's materials name links, and a blit through
// each pass reads back the colour its formula gives for a flat input in the game's own material.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/RunnerOptions.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiPanel.h"
#include "engine/gui/GuiSprite.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/GraphicsSettings.h"
#include "engine/rendering/Mesh.h"
#include "engine/rendering/gl/GlBillboards.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Transform.h"
#include "engine/rendering/Graphics.h"
#include "engine/rendering/GraphicsSettings.h"
#include "engine/rendering/Mesh.h"
#include "engine/rendering/MeshFilter.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/LineRenderer.h"
#include "engine/rendering/MeshFilter.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/TrailRenderer.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/RenderDevice.h"
#include "engine/rendering/Shader.h"
#include "engine/rendering/Texture.h"
#include "engine/rendering/gl/GlRenderer.h"
#include "engine/rendering/gl/GlReplacementPrograms.h"
#include "engine/rendering/gl/GlShaderPrograms.h"
#include "engine/rendering/gl/GlSurfacePrograms.h"
#include "rendering/DissolveMaterialEffect.h"
#include "engine/testing/EngineTest.h"
#include "framework/LayerPresets.h"

namespace {

using Engine::Color;

class ShaderProgramsTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        settings.assetsFolder = RunnerOptions::DefaultAssetsFolder();
        EngineTest::SetUp();
        Engine::Debug::SetMinimumLevel(Engine::LogLevel::Log);  // a runner's job earlier in the process may raise it
        std::string error;
        renderer = Engine::GlRenderer::Create(error);
        ASSERT_NE(renderer, nullptr) << error;
        Engine::RenderDevice::Install(renderer.get());
        Engine::SceneObject* object = Engine::SceneObject::Create("Filler");
        filler = object->AddComponent<Engine::Camera>();
        filler->clearFlags = Engine::CameraClearFlags::SolidColor;
        filler->cullingMask = 0;
        filler->enabled(false);  // drawn by hand only
    }
    void TearDown() override {
        Engine::RenderDevice::Install(nullptr);
        renderer.reset();
        EngineTest::TearDown();
    }

    // A render texture holding one colour, as a camera that clears to it draws it.
    std::unique_ptr<Engine::RenderTexture> Flat(const Color& color, int size = 16) {
        auto texture = std::make_unique<Engine::RenderTexture>(size, size, 0);
        filler->backgroundColor = color;
        filler->targetTexture = texture.get();
        filler->Render();
        filler->targetTexture = nullptr;
        return texture;
    }

    // The pixel at (x, y) from the bottom left of what the device drew into the texture.
    Color At(const Engine::RenderTexture& texture, int x, int y) {
        int w = 0, h = 0;
        const std::vector<std::uint8_t> pixels = renderer->ReadTexture(texture, w, h);
        if (pixels.empty() || x >= w || y >= h) return {-1, -1, -1, -1};
        const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
        return {pixels[i] / 255.0f, pixels[i + 1] / 255.0f, pixels[i + 2] / 255.0f, pixels[i + 3] / 255.0f};
    }

    // The filler as a live camera at the origin looking down +Z into the texture, against black, every frame: what
    // a level's camera does for the objects it sees.
    void LookThrough(Engine::RenderTexture& view) {
        filler->cullingMask = ~0u;
        filler->backgroundColor = {0, 0, 0, 1};
        filler->targetTexture = &view;
        filler->transform()->position({0, 0, 0});
        filler->enabled(true);
    }

    // A box of the level's geometry in the game's material, straight ahead of the filler camera, its near face
    // square to the view.
    Engine::MeshRenderer* BoxAhead(const char* material) {
        Engine::SceneObject* box = Engine::SceneObject::Create("Box");
        box->AddComponent<Engine::MeshFilter>()->sharedMesh(Engine::Resources::Load<Engine::Mesh>("Geometry/Cube"));
        auto* renderer = box->AddComponent<Engine::MeshRenderer>();
        renderer->sharedMaterial(Engine::Resources::Load<Engine::Material>(material));
        box->transform()->position({0, 0, 3});
        filler->transform()->position({0, 0, 0});
        filler->cullingMask = ~0u;
        return renderer;
    }

    std::unique_ptr<Engine::GlRenderer> renderer;
    Engine::Camera* filler = nullptr;
};

bool Close(const Color& a, const Color& b) {
    // One step of 8 bits either side, and the rounding of the input's own 8 bits through the formula.
    constexpr float Tolerance = 2.5f / 255.0f;
    return std::abs(a.r - b.r) <= Tolerance && std::abs(a.g - b.g) <= Tolerance && std::abs(a.b - b.b) <= Tolerance;
}

::testing::AssertionResult ColorIs(const Color& got, const Color& want) {
    if (Close(got, want)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << ") want (" << want.r
                                         << ", " << want.g << ", " << want.b << ")";
}

// Every material that blits through a shader, as the game loads it, finds a program for each pass it asks for.
TEST_F(ShaderProgramsTest, EveryBlitMaterialOfTheGameHasItsPassesLinked) {
    struct Case {
        const char* material;  // a material asset, or a shader asset the game makes a material of
        int passes;            // the passes the game draws through it
    };
    const Case cases[] = {{"Effects/ColourBalance", 1}, {"Effects/CheapBloom", 3}, {"Effects/CaptureBlur", 2},
                          {"Effects/ScreenMelt", 1}, {"Shaders/CopyBlur", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.material);
        std::string shader;
        if (const Engine::Material* material = Engine::Resources::Load<Engine::Material>(c.material))
            shader = material->shaderName;
        else if (const Engine::Shader* asset = Engine::Resources::Load<Engine::Shader>(c.material))
            shader = Engine::Material(*asset).shaderName;
        ASSERT_FALSE(shader.empty());
        EXPECT_EQ(renderer->programs().PassCount(shader), c.passes) << shader;
        for (int pass = 0; pass < c.passes; ++pass) {
            const Engine::GlShaderPrograms::Pass* found = renderer->programs().Find(shader, pass);
            ASSERT_NE(found, nullptr) << shader << " pass " << pass;
            EXPECT_NE(found->program, 0u);
        }
    }
    EXPECT_EQ(Engine::GlShaderPrograms::ShaderNames().size(), std::size(cases));
}

// A blit of a flat colour through each pass gives what its formula makes of that colour.
TEST_F(ShaderProgramsTest, EachPassGivesItsFormulasColourForAFlatInput) {
    struct Case {
        const char* name;
        const char* material;
        int pass;
        Color input;
        std::vector<std::pair<const char*, float>> floats;
        Color expected;
    };
    const Color c{0.5f, 0.25f, 0.75f, 1};
    const float luma = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    const Color tint = Engine::Resources::Load<Engine::Material>("Effects/ColourBalance")->color();
    ASSERT_LT(tint.g, 0.9f) << "the game's data gives the mutant a tint";
    const float tintLuma = 0.299f * tint.r + 0.587f * tint.g + 0.114f * tint.b;
    const auto Clamped = [](Color v) {
        return Color{std::min(v.r, 1.0f), std::min(v.g, 1.0f), std::min(v.b, 1.0f), 1};
    };
    const std::vector<Case> cases = {
        {"balance leaves the colour", "Effects/ColourBalance", -1, c, {{"_Saturation", 1}, {"_Brightness", 1}}, c},
        {"balance without saturation gives the luma", "Effects/ColourBalance", 0, c,
         {{"_Saturation", 0}, {"_Brightness", 1}}, {luma, luma, luma, 1}},
        {"saturation twice pushes away from the luma", "Effects/ColourBalance", 0, c,
         {{"_Saturation", 2}, {"_Brightness", 1}},
         {2 * c.r - luma, std::max(2 * c.g - luma, 0.0f), std::min(2 * c.b - luma, 1.0f), 1}},
        {"brightness 2 is a gamma of one half", "Effects/ColourBalance", 0, c, {{"_Saturation", 1}, {"_Brightness", 2}},
         {std::sqrt(c.r), std::sqrt(c.g), std::sqrt(c.b), 1}},
        {"unset brightness is neutral", "Effects/ColourBalance", 0, c, {{"_Saturation", 1}}, c},
        {"brightness below 1 dims without sinking the darks", "Effects/ColourBalance", 0, c,
         {{"_Saturation", 1}, {"_Brightness", 0.5f}}, {c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, 1}},
        {"the mutant's whole tint: the material's colour at a luma of 1", "Effects/ColourBalance", 0, c,
         {{"_Saturation", 1}, {"_Brightness", 1}, {"_Mutant", 1}}, Clamped(c * tint * (1 / tintLuma))},
        {"half the mutant's tint", "Effects/ColourBalance", 0, c,
         {{"_Saturation", 1}, {"_Brightness", 1}, {"_Mutant", 0.5f}},
         Clamped(c * (tint * (1 / tintLuma) + Color{1, 1, 1, 1}) * 0.5f)},
        {"the mutant's vision: saturation 2, brightness 0.5, the whole tint", "Effects/ColourBalance", 0,
         {0.3f, 0.3f, 0.3f, 1}, {{"_Saturation", 2}, {"_Brightness", 0.5f}, {"_Mutant", 1}},
         Clamped(Color{0.15f, 0.15f, 0.15f, 1} * tint * (1 / tintLuma))},
        {"bloom keeps what is above its threshold", "Effects/CheapBloom", 0, {0.8f, 0.5f, 0.7f, 1}, {},
         {0.2f, 0, 0.1f, 1}},
        {"bloom's second blur keeps a flat colour", "Effects/CheapBloom", 1, c, {}, c},
        {"capture blur keeps a flat colour", "Effects/CaptureBlur", 0, c, {}, c},
        {"capture blur's last pass keeps a flat colour", "Effects/CaptureBlur", 1, c, {}, c},
        {"copy's quarter keeps a flat colour", "Shaders/CopyBlur", 0, c, {}, c},
        {"copy's blur across keeps a flat colour", "Shaders/CopyBlur", 1, c, {}, c},
        {"copy's blur down keeps a flat colour", "Shaders/CopyBlur", 2, c, {}, c},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<Engine::Material> material;
        if (const Engine::Material* asset = Engine::Resources::Load<Engine::Material>(k.material))
            material = std::make_unique<Engine::Material>(*asset);
        else if (const Engine::Shader* shader = Engine::Resources::Load<Engine::Shader>(k.material))
            material = std::make_unique<Engine::Material>(*shader);
        ASSERT_NE(material, nullptr);
        for (const auto& [property, value] : k.floats) material->SetFloat(property, value);
        const auto source = Flat(k.input);
        material->SetTexture("_MainTex", source.get());
        const auto destination = Flat({0, 0, 0, 1});
        Engine::Graphics::Blit(source.get(), destination.get(), material.get(), k.pass);
        EXPECT_TRUE(ColorIs(At(*destination, 8, 8), k.expected));
    }
}

// The bloom's last pass adds the blurred light to the frame; the melt covers the frame below with its photograph in
// columns that have each slid down by their own share: whole at 0, half way down the screen mid-way, gone at 1.
TEST_F(ShaderProgramsTest, BloomAddsItsLightAndTheMeltUncoversTheFrameFromTheTop) {
    Engine::Material bloom(*Engine::Resources::Load<Engine::Material>("Effects/CheapBloom"));
    const auto frame = Flat({0.5f, 0.25f, 0.125f, 1});
    const auto light = Flat({0.25f, 0.25f, 0.75f, 1});
    bloom.SetTexture("_MainTex", frame.get());
    bloom.SetTexture("_BloomTex", light.get());
    const auto combined = Flat({0, 0, 0, 1});
    Engine::Graphics::Blit(frame.get(), combined.get(), &bloom, 2);
    EXPECT_TRUE(ColorIs(At(*combined, 4, 4), {0.75f, 0.5f, 0.875f, 1}));

    Engine::Material melt(*Engine::Resources::Load<Engine::Material>("Effects/ScreenMelt"));
    const Color photograph{0.9f, 0.1f, 0.1f, 1}, below{0.1f, 0.1f, 0.9f, 1};
    constexpr int Size = 128;
    const auto captured = Flat(photograph, Size);
    melt.SetTexture("_MeltTex", captured.get());
    struct Step {
        float amount;
        int coveredRows;   // rows from the bottom every column still covers
        int uncoveredRows;  // rows from the top no column covers any more
    };
    // Each column's drop lies between 1.5 t - 0.5 and 1.5 t of the screen's height.
    for (const Step& step : {Step{0, Size, 0}, Step{0.5f, Size / 4 - 1, Size / 4 - 1}, Step{1, 0, Size}}) {
        SCOPED_TRACE(step.amount);
        const auto screen = Flat(below, Size);
        melt.SetFloat("_MeltAmount", step.amount);
        Engine::Graphics::Blit(captured.get(), screen.get(), &melt, -1);
        int mismatched = 0;
        for (int x = 0; x < Size; x += 3) {
            for (int y = 0; y < step.coveredRows; ++y) mismatched += !Close(At(*screen, x, y), photograph);
            for (int y = Size - step.uncoveredRows; y < Size; ++y) mismatched += !Close(At(*screen, x, y), below);
        }
        EXPECT_EQ(mismatched, 0);
    }
}

// Which sub-shader of a replacement shader draws a renderer: the one its material's tag value names, none when the
// material has no value or the shader no such sub-shader, the first for all when no tag is asked for.
TEST_F(ShaderProgramsTest, AReplacementShaderTakesTheSubShaderItsMaterialsTagNames) {
    Engine::Material transparent(*Engine::Resources::Load<Engine::Material>("Players/PlayerBody"));
    transparent.renderType = "Transparent";
    struct Case {
        const char* name;
        const Engine::Material* material;
        const char* tag;
        int subShader;
    };
    const Case cases[] = {
        {"a body tagged opaque", Engine::Resources::Load<Engine::Material>("Players/PlayerBody"), "RenderType", 0},
        {"the sky has no render type", Engine::Resources::Load<Engine::Material>("Geometry/Sky"), "RenderType", -1},
        {"no sub-shader for a transparent body", &transparent, "RenderType", -1},
        {"another tag than the material's", Engine::Resources::Load<Engine::Material>("Players/PlayerBody"), "Queue", -1},
        {"no tag draws even the sky", Engine::Resources::Load<Engine::Material>("Geometry/Sky"), "", 0},
        {"no material", nullptr, "RenderType", -1},
    };
    for (const char* asset : {"Shaders/MutantOutline", "Shaders/CoopHighlight"}) {
        const Engine::Shader* shader = Engine::Resources::Load<Engine::Shader>(asset);
        ASSERT_NE(shader, nullptr) << asset;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(asset) + ": " + c.name);
            EXPECT_EQ(shader->SubShaderFor(c.material, c.tag), c.subShader);
        }
        // Every sub-shader of the game's replacement shaders has its program, linked.
        for (const std::string& renderType : shader->subShaders) {
            const auto* program = renderer->replacementPrograms().Find(asset, renderType);
            ASSERT_NE(program, nullptr) << asset << " " << renderType;
            EXPECT_NE(program->program, 0u);
        }
    }
}

// A camera rendering with a replacement shader draws each renderer its tag matches by the sub-shader's program over
// what is there, fed from the renderer's material and the global state the game sets, and leaves out the rest.
TEST_F(ShaderProgramsTest, AReplacementRenderDrawsMatchedRenderersWithTheReplacementsFormula) {
    const Color ally{0.3f, 1.0f, 0.4f, 1}, prey{1.0f, 0.85f, 0.2f, 1}, backdrop{0.1f, 0.2f, 0.3f, 1};
    const Color body = Engine::Resources::Load<Engine::Material>("Players/PlayerBody")->color();
    const auto over = [&](const Color& glow, float alpha) { return backdrop * (1 - alpha) + glow * alpha; };
    struct Case {
        const char* name;
        const char* shader;
        const char* material;
        float preyVision;  // the global the mutant's screen effects set
        bool kept;         // given to the camera for all its renders rather than for one
        Color expected;
    };
    const std::vector<Case> cases = {
        {"a team-mate's body half way to the allies' green", "Shaders/CoopHighlight", "Players/PlayerBody", 0, false,
         (body + ally) * 0.5f},
        {"the same for a camera that keeps the replacement", "Shaders/CoopHighlight", "Players/PlayerBody", 0, true,
         (body + ally) * 0.5f},
        {"prey glows faintly face-on in full prey vision", "Shaders/MutantOutline", "Enemies/TrooperBody", 1, false,
         over(prey, 0.4f)},
        {"half the prey vision, half the glow", "Shaders/MutantOutline", "Players/PlayerBody", 0.5f, false,
         over(prey, 0.2f)},
        {"no glow without prey vision", "Shaders/MutantOutline", "Players/PlayerBody", 0, false, backdrop},
        {"a material without a render type is not drawn", "Shaders/CoopHighlight", "Geometry/Sky", 0, false, backdrop},
    };
    Engine::MeshRenderer* box = BoxAhead("Players/PlayerBody");
    Engine::RenderTexture view(64, 64, 16);
    Engine::Camera* overlay = Engine::SceneObject::Create("Overlay")->AddComponent<Engine::Camera>();
    overlay->enabled(false);
    overlay->clearFlags = Engine::CameraClearFlags::Nothing;
    overlay->targetTexture = &view;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        filler->cullingMask = 0;  // the backdrop alone, as the scene the overlay is drawn over
        filler->backgroundColor = backdrop;
        filler->targetTexture = &view;
        filler->Render();
        box->sharedMaterial(Engine::Resources::Load<Engine::Material>(c.material));
        Engine::Shader::SetGlobalFloat("_mutantPreyVision", c.preyVision);
        Engine::Shader* shader = Engine::Resources::Load<Engine::Shader>(c.shader);
        if (c.kept) {
            overlay->SetReplacementShader(shader, "RenderType");
            overlay->Render();
            overlay->ResetReplacementShader();
        } else {
            overlay->RenderWithShader(shader, "RenderType");
        }
        EXPECT_TRUE(ColorIs(At(view, 32, 32), c.expected));
        EXPECT_TRUE(ColorIs(At(view, 2, 2), backdrop)) << "nothing drawn beside the box";
    }
    // Without the replacement the same camera draws the body in its own lit colour, not the highlight.
    box->sharedMaterial(Engine::Resources::Load<Engine::Material>("Players/PlayerBody"));
    Engine::RenderSettings::ambientLight({1, 1, 1, 1});
    overlay->Render();
    EXPECT_TRUE(ColorIs(At(view, 32, 32), body));
}

// A reflective floor shows the mirror image the reflection publishes while the planar keyword is on (globally or on
// its material), the surroundings' colour in place of a cube map while the cube-map keyword is, and neither
// otherwise; a material that takes no mirror image ignores the keywords.
TEST_F(ShaderProgramsTest, TheReflectionKeywordsChooseWhatAReflectiveFloorShows) {
    const Color ambient{0.5f, 0.5f, 0.5f, 1}, mirrored{0.9f, 0.1f, 0.6f, 1};
    constexpr float Reflectivity = 0.25f;
    const auto shaded = [&](const char* material) {
        return Engine::Resources::Load<Engine::Material>(material)->color() * ambient;
    };
    const auto reflecting = [&](const Color& base, const Color& reflected) {
        return base * (1 - Reflectivity) + reflected * Reflectivity;
    };
    struct Case {
        const char* name;
        const char* material;
        const char* globalKeyword;    // switched on with its pair off, as the reflection does; null: neither
        const char* materialKeyword;  // on the drawn material; null: none
        Color expected;
    };
    const std::vector<Case> cases = {
        {"no keyword: the floor's own shade", "Geometry/Floor", nullptr, nullptr, shaded("Geometry/Floor")},
        {"planar: the mirror image", "Geometry/Floor", "PLANAR_REFLECTION", nullptr,
         reflecting(shaded("Geometry/Floor"), mirrored)},
        {"cube map: the surroundings", "Geometry/Floor", "CUBEMAP_REFLECTION", nullptr,
         reflecting(shaded("Geometry/Floor"), ambient)},
        {"planar on the material alone", "Geometry/Floor", nullptr, "PLANAR_REFLECTION",
         reflecting(shaded("Geometry/Floor"), mirrored)},
        {"a wall does not reflect", "Geometry/Wall", "PLANAR_REFLECTION", nullptr, shaded("Geometry/Wall")},
    };
    Engine::RenderSettings::ambientLight(ambient);
    const auto image = Flat(mirrored, 64);
    Engine::Shader::SetGlobalTexture("_ReflectionPlaneTex", image.get());
    Engine::MeshRenderer* box = BoxAhead("Geometry/Floor");
    Engine::RenderTexture view(64, 64, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Material material(*Engine::Resources::Load<Engine::Material>(c.material));
        if (c.materialKeyword) material.EnableKeyword(c.materialKeyword);
        box->sharedMaterial(&material);
        Engine::Shader::DisableKeyword("PLANAR_REFLECTION");
        Engine::Shader::DisableKeyword("CUBEMAP_REFLECTION");
        if (c.globalKeyword) Engine::Shader::EnableKeyword(c.globalKeyword);
        filler->backgroundColor = {0, 0, 0, 1};
        filler->targetTexture = &view;
        filler->Render();
        EXPECT_TRUE(ColorIs(At(view, 32, 32), c.expected));
    }
}

// A blit through a shader with no program draws its material's main colour, said once in the log however often.
TEST_F(ShaderProgramsTest, AShaderWithoutAProgramDrawsItsMainColourAndSaysSoOnce) {
    Engine::Material material("Unknown effect");
    material.shaderName = "Hidden/NoSuchEffect";
    material.color({0.2f, 0.6f, 0.4f, 1});
    const auto source = Flat({1, 1, 1, 1});
    const auto destination = Flat({0, 0, 0, 1});
    Engine::Graphics::Blit(source.get(), destination.get(), &material, 0);
    Engine::Graphics::Blit(source.get(), destination.get(), &material, -1);
    EXPECT_TRUE(ColorIs(At(*destination, 3, 3), material.color()));
    int said = 0;
    for (const Engine::LogEntry& entry : log().entries())
        said += entry.text.find("no program for shader 'Hidden/NoSuchEffect'") != std::string::npos;
    EXPECT_EQ(said, 1);

    // A known shader asked for a pass it lacks says which pass, and still draws the colour.
    Engine::Material balance(*Engine::Resources::Load<Engine::Material>("Effects/ColourBalance"));
    balance.color({0.8f, 0.2f, 0.2f, 1});
    Engine::Graphics::Blit(source.get(), destination.get(), &balance, 7);
    EXPECT_TRUE(ColorIs(At(*destination, 3, 3), balance.color()));
    EXPECT_TRUE(log().Contains("no program for shader 'Hidden/ColourBalance pass 7'"));
}

// The tracer's line is drawn as a strip facing the camera, in its colour, across the view where its points project;
// nothing shows beside it.
TEST_F(ShaderProgramsTest, ATracersLineShowsAsAStripInItsColourBetweenItsPoints) {
    Engine::SceneObject* tracer = Engine::Instantiate(Engine::SceneFile::LoadTemplate("Effects/Tracer"));
    ASSERT_NE(tracer, nullptr);
    auto* line = tracer->GetComponent<Engine::LineRenderer>();
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->useWorldSpace);
    line->SetPositions({{-3, 0, 4}, {3, 0, 4}});
    line->startWidth = line->endWidth = 0.4f;  // the tracer's own is thinner than a pixel of this small view
    line->startColor = line->endColor = Color{1, 0.8f, 0.2f, 1};
    Engine::RenderTexture view(64, 64, 16);
    filler->cullingMask = ~0u;
    filler->backgroundColor = {0, 0, 0, 1};
    filler->targetTexture = &view;
    filler->transform()->position({0, 0, 0});
    filler->Render();
    EXPECT_TRUE(ColorIs(At(view, 32, 32), line->startColor));
    EXPECT_TRUE(ColorIs(At(view, 10, 32), line->startColor)) << "the strip runs across the view";
    EXPECT_TRUE(ColorIs(At(view, 32, 48), {0, 0, 0, 1})) << "the strip is thin";
    EXPECT_TRUE(ColorIs(At(view, 32, 16), {0, 0, 0, 1}));
}

// The small explosion from its own template: each live particle shows as a quad in its colour (over the black
// behind, by its alpha) at the pixel the camera projects it to, and the view away from every particle stays black.
TEST_F(ShaderProgramsTest, AnExplosionsParticlesShowInTheirColourWhereTheCameraProjectsThem) {
    Engine::SceneObject* blast = Engine::Instantiate(Engine::SceneFile::LoadTemplate("Effects/SmallExplosion"));
    ASSERT_NE(blast, nullptr);
    blast->transform()->position({0, 0, 6});
    auto* system = blast->GetComponent<Engine::ParticleSystem>();
    ASSERT_NE(system, nullptr);
    constexpr int Size = 96;
    Engine::RenderTexture view(Size, Size, 16);
    LookThrough(view);
    Step(12);  // a fifth of a second: the burst has spread
    ASSERT_TRUE(system->isPlaying());
    std::vector<Engine::ParticleSystem::Particle> particles;
    system->GetParticles(particles);
    ASSERT_FALSE(particles.empty());
    renderer->TakeDrawCalls();
    filler->Render();
    EXPECT_EQ(renderer->TakeDrawCalls(), 1) << "one draw for the whole system";
    int checked = 0;
    for (const auto& p : particles) {
        const Engine::Vector3 at = filler->WorldToViewportPoint(p.position);
        const int x = static_cast<int>(at.x * Size), y = static_cast<int>(at.y * Size);
        if (x < 1 || y < 1 || x >= Size - 1 || y >= Size - 1) continue;
        const Color got = At(view, x, y);
        // Quads of one burst share one colour; laid over each other they only come nearer to it.
        const float share = got.r / p.color.r;
        EXPECT_GE(share, p.color.a - 0.02f);
        EXPECT_LE(share, 1.02f);
        EXPECT_TRUE(ColorIs(got, {p.color.r * share, p.color.g * share, p.color.b * share, 1}));
        ++checked;
    }
    EXPECT_GT(checked, 0);
    // The corners of the view lie far from every particle.
    for (const auto& [x, y] : {std::pair{2, 2}, std::pair{Size - 3, Size - 3}})
        EXPECT_TRUE(ColorIs(At(view, x, y), {0, 0, 0, 1}));
}

// The mutant's trail from the player's own template, dropped as it crosses the view: a strip in its start colour at
// its head that fades (by its colours' alpha) and narrows toward its tail, and shows nothing off its path.
TEST_F(ShaderProgramsTest, TheMutantsTrailFadesAndNarrowsFromItsHeadToItsTail) {
    const Engine::SceneObject* player = Engine::SceneFile::LoadTemplate("Players/Player");
    ASSERT_NE(player, nullptr);
    const Engine::Transform* own = player->transform()->Find("MutantTrail");
    ASSERT_NE(own, nullptr);
    Engine::SceneObject* mover = Engine::Instantiate(own->sceneObject());
    mover->SetActive(true);
    auto* trail = mover->GetComponent<Engine::TrailRenderer>();
    ASSERT_NE(trail, nullptr);
    trail->enabled(true);
    constexpr int Size = 96;
    Engine::RenderTexture view(Size, Size, 16);
    LookThrough(view);
    for (int i = 0; i <= 24; ++i) {
        mover->transform()->position({-2.4f + 0.2f * static_cast<float>(i), 0, 5});
        Step();
    }
    ASSERT_GT(trail->positionCount(), 2);
    filler->Render();
    const auto pixelOf = [&](const Engine::Vector3& world) {
        const Engine::Vector3 at = filler->WorldToViewportPoint(world);
        return std::pair{static_cast<int>(at.x * Size), static_cast<int>(at.y * Size)};
    };
    // Along the strip from just behind its head to near its tail the magenta dims.
    const Engine::Vector3 head = mover->transform()->position();
    const Engine::Vector3 tail = trail->GetPosition(0);
    float brightest = 2;
    for (const float share : {0.05f, 0.35f, 0.65f}) {
        SCOPED_TRACE(share);
        const auto [x, y] = pixelOf(head + (tail - head) * share);
        const Color got = At(view, x, y);
        EXPECT_GT(got.r, 0.1f);
        EXPECT_LT(got.g, 0.02f) << "the trail is magenta";
        EXPECT_NEAR(got.r, got.b, 0.02f);
        EXPECT_LT(got.r, brightest);
        brightest = got.r;
    }
    const auto [hx, hy] = pixelOf(head + (tail - head) * 0.05f);
    EXPECT_GT(At(view, hx, hy).r, 0.85f) << "near its head the trail has its start colour";
    // Its head is wider than its tail: a little above the path, the head's end shows and the tail's does not.
    const auto [ax, ay] = pixelOf(head + (tail - head) * 0.05f + Engine::Vector3{0, 0.2f, 0});
    const auto [bx, by] = pixelOf(head + (tail - head) * 0.8f + Engine::Vector3{0, 0.2f, 0});
    EXPECT_GT(At(view, ax, ay).r, 0.1f);
    EXPECT_TRUE(ColorIs(At(view, bx, by), {0, 0, 0, 1}));
    EXPECT_TRUE(ColorIs(At(view, Size / 2, Size - 4), {0, 0, 0, 1})) << "nothing off its path";
}

// A flat square of 2 m facing the camera `z` metres ahead, with the material, under a white ambient light and no other, so a
// lit pixel shows its colour as it is.
Engine::SceneObject* Panel(Engine::Mesh& mesh, Engine::Material& material, float z) {
    mesh.vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    mesh.normals.assign(4, {0, 0, -1});
    mesh.triangles = {0, 1, 2, 0, 2, 3};
    Engine::SceneObject* panel = Engine::SceneObject::Create("Panel");
    panel->transform()->position({0.3f, -0.2f, z});
    panel->AddComponent<Engine::MeshFilter>()->sharedMesh(&mesh);
    panel->AddComponent<Engine::MeshRenderer>()->sharedMaterial(&material);
    Engine::RenderSettings::ambientLight({1, 1, 1, 1});
    return panel;
}

// The dissolve and the mutant skin from the game's shader assets, on a panel, at each pixel give what their formula
// makes of the noise at that point of the panel: cut away (the black behind), the edge's glow, the mutant's skin or
// the material's own colour. Pixels beside a noise cell's border are left out (the device and this check may round
// them either way).
TEST_F(ShaderProgramsTest, EachSurfaceShaderShowsWhatItsThresholdMakesOfTheNoise) {
    enum class Shows { Behind, Edge, Mutant, Own };
    struct Case {
        const char* name;
        const char* shader;
        float dissolve;
        Engine::Vector2 scale;
        Color edge;  // "_EdgeColor", or clear for none
        Shows (*formula)(float noise, float dissolve);
    };
    constexpr float Edge = Engine::GlSurfacePrograms::EdgeWidth;
    const auto dissolve = +[](float n, float d) {
        return n >= d ? Shows::Behind : d < 1 && n >= d - Edge ? Shows::Edge : Shows::Own;
    };
    const auto mutant = +[](float n, float d) {
        return n >= d ? Shows::Own : d < 1 && n >= d - Edge ? Shows::Edge : Shows::Mutant;
    };
    const Case cases[] = {
        {"dissolved out: nothing shows", "Shaders/Dissolve", 0, {1, 1}, {}, dissolve},
        {"half dissolved: the noise's lower half shows, rimmed", "Shaders/Dissolve", 0.5f, {1, 1}, {}, dissolve},
        {"dissolved in: the whole surface, no rim", "Shaders/Dissolve", 1, {1, 1}, {}, dissolve},
        {"a finer noise and the material's own edge colour", "Shaders/Dissolve", 0.7f, {1.5f, 2}, {1, 0.4f, 0, 1},
         dissolve},
        {"not mutant: the normal look", "Shaders/MutantSkin", 0, {2, 2}, {}, mutant},
        {"half mutant", "Shaders/MutantSkin", 0.5f, {2, 2}, {}, mutant},
        {"whole mutant", "Shaders/MutantSkin", 1, {2, 2}, {}, mutant},
    };
    const Color own{0.2f, 0.7f, 0.4f, 1};
    constexpr int Size = 128;
    constexpr float Ahead = 2;
    Engine::RenderTexture view(Size, Size, 16);
    filler->cullingMask = ~0u;
    filler->backgroundColor = {0, 0, 0, 1};
    filler->targetTexture = &view;
    filler->transform()->position({0, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Engine::Shader* shader = Engine::Resources::Load<Engine::Shader>(c.shader);
        ASSERT_NE(shader, nullptr);
        ASSERT_NE(renderer->surfacePrograms().Find(Engine::Material(*shader).shaderName), nullptr);
        Engine::Material material(*shader);
        material.color(own);
        material.SetFloat(DissolveMaterialEffect::DissolveProperty, c.dissolve);
        material.SetTextureScale(DissolveMaterialEffect::DissolveTextureProperty, c.scale);
        if (c.edge.a > 0) material.SetColor("_EdgeColor", c.edge);
        const Color edge = c.edge.a > 0 ? c.edge : Engine::GlSurfacePrograms::DefaultEdgeColor;
        Engine::Mesh mesh;
        Engine::SceneObject* panel = Panel(mesh, material, Ahead);
        filler->Render();
        int checked = 0, wrong = 0, kinds[4] = {};
        for (int y = 2; y < Size; y += 3)
            for (int x = 2; x < Size; x += 3) {
                // The point of the panel (in its own space) under the pixel's middle, and a little either side.
                float noise[3] = {};
                bool onPanel = true;
                for (int k = 0; k < 3; ++k) {
                    const float d = (k - 1) * 0.7f;
                    const Engine::Ray ray = filler->ViewportPointToRay(
                        {(static_cast<float>(x) + 0.5f + d) / Size, (static_cast<float>(y) + 0.5f + d) / Size, 0});
                    const float t = (Ahead - ray.origin.z) / ray.direction.z;
                    Engine::Vector3 point = ray.origin + ray.direction * t - panel->transform()->position();
                    point.z = 0;  // the panel's own plane, exactly as its vertices put it
                    onPanel = onPanel && std::abs(point.x) < 0.98f && std::abs(point.y) < 0.98f;
                    noise[k] = Engine::GlSurfacePrograms::Noise(point, c.scale);
                }
                if (!onPanel || noise[0] != noise[1] || noise[1] != noise[2]) continue;
                const Shows shows = c.formula(noise[1], c.dissolve);
                const Color want = shows == Shows::Behind ? Color{0, 0, 0, 1}
                                   : shows == Shows::Edge ? edge
                                   : shows == Shows::Mutant ? Engine::GlSurfacePrograms::MutantSkinColor
                                                            : own;
                ++checked;
                ++kinds[static_cast<int>(shows)];
                wrong += !Close(At(view, x, y), want);
            }
        EXPECT_GT(checked, 150);
        EXPECT_EQ(wrong, 0) << "behind " << kinds[0] << ", edge " << kinds[1] << ", mutant " << kinds[2] << ", own "
                            << kinds[3];
        if (c.dissolve == 0.5f) {
            // Half way, both sides of the threshold and the edge between them all show.
            EXPECT_EQ(std::count_if(std::begin(kinds), std::end(kinds), [](int n) { return n > 0; }), 3);
        }
        Engine::Object::DestroyImmediate(panel);
    }
}

// The distortion of an energy ball and an explosion from their own templates, drawn over a frame whose left part is
// red and the rest blue, with that frame's copy published as "_FrameBuffer" as the distortion pass does: inside the
// lens a pixel right of the colours' border reads the frame nearer the lens's middle, red; outside it the frame
// stays as it was; with no copy published the lens draws nothing.
TEST_F(ShaderProgramsTest, ADistortionLensShowsTheFrameBehindItReadNearerItsMiddle) {
    constexpr int Size = 128;
    for (const char* effect : {"Projectiles/EnergyBall", "Effects/ExplosionDistortion"}) {
        SCOPED_TRACE(effect);
        Engine::SceneObject* made = Engine::Instantiate(Engine::SceneFile::LoadTemplate(effect));
        ASSERT_NE(made, nullptr);
        Engine::Transform* found = made->transform()->Find("Distortion");
        Engine::SceneObject* lens = found ? found->sceneObject() : made;
        auto* system = lens->GetComponent<Engine::ParticleSystem>();
        ASSERT_NE(system, nullptr);
        const Engine::Material* material = lens->GetComponent<Engine::Renderer>()->sharedMaterial();
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->shaderName, Engine::GlBillboards::DistortionShader);
        constexpr float Ahead = 2.5f;
        made->transform()->position({0, 0, Ahead});
        std::vector<Engine::ParticleSystem::Particle> particles;
        system->GetParticles(particles);
        ASSERT_EQ(particles.size(), 1u);
        const float radius = particles[0].size * 0.5f;

        // The frame: red up to the border, blue past it; the border a third of the lens's radius right of its middle.
        Engine::RenderTexture frame(Size, Size, 16), copy(Size, Size, 0);
        Engine::Material red("Red"), blue("Blue");
        red.shaderName = blue.shaderName = "Unlit/Color";
        red.color({1, 0, 0, 1});
        blue.color({0, 0, 1, 1});
        Engine::Mesh left, right;
        Engine::SceneObject* a = Panel(left, red, 9);
        Engine::SceneObject* b = Panel(right, blue, 9);
        const float border = radius / 3 * 9 / Ahead;  // on the far panels, along the ray through the lens
        a->transform()->position({border - 4, 0, 9});
        b->transform()->position({border + 4, 0, 9});
        a->transform()->localScale({4, 1, 1});
        b->transform()->localScale({4, 1, 1});
        filler->cullingMask = ~LayerPresets::DistortionMask();
        filler->backgroundColor = {0, 0, 0, 1};
        filler->targetTexture = &frame;
        filler->transform()->position({0, 0, 0});
        filler->Render();
        Engine::Graphics::Blit(&frame, &copy);
        const int borderPixel = static_cast<int>(filler->WorldToViewportPoint({border, 0, 9}).x * Size);
        const int middle = Size / 2;
        const int lensPixels = static_cast<int>(filler->WorldToViewportPoint({radius, 0, Ahead}).x * Size) - middle;
        ASSERT_GT(lensPixels, 10);
        EXPECT_TRUE(ColorIs(At(frame, borderPixel + 2, middle), {0, 0, 1, 1}));
        EXPECT_TRUE(ColorIs(At(frame, borderPixel - 2, middle), {1, 0, 0, 1}));

        // With no copy published the lens has nothing to bend.
        Engine::Shader::SetGlobalTexture("_FrameBuffer", nullptr);
        filler->cullingMask = LayerPresets::DistortionMask();
        filler->clearFlags = Engine::CameraClearFlags::Nothing;
        filler->Render();
        EXPECT_TRUE(ColorIs(At(frame, borderPixel + 2, middle), {0, 0, 1, 1}));

        Engine::Shader::SetGlobalTexture("_FrameBuffer", &copy);
        filler->Render();
        // A pixel at share s of the radius reads at s (1 - 0.5 (1 - s^2)) of it: just right of the border, red.
        const float s = static_cast<float>(borderPixel + 2 - middle) / static_cast<float>(lensPixels);
        ASSERT_LT(s, 0.5f);
        EXPECT_TRUE(ColorIs(At(frame, borderPixel + 2, middle), {1, 0, 0, 1})) << "share " << s;
        EXPECT_TRUE(ColorIs(At(frame, middle + lensPixels + 4, middle), {0, 0, 1, 1})) << "outside the lens";
        EXPECT_TRUE(ColorIs(At(frame, middle - lensPixels - 4, middle), {1, 0, 0, 1})) << "outside the lens";
        filler->clearFlags = Engine::CameraClearFlags::SolidColor;
        Engine::Shader::SetGlobalTexture("_FrameBuffer", nullptr);
        Engine::Object::DestroyImmediate(a);
        Engine::Object::DestroyImmediate(b);
        Engine::Object::DestroyImmediate(made);
    }
}

// Draws what the desktop kit's advert draws, and a label beside it.
class GuiOverTheFrame : public Engine::Behaviour {
protected:
    void Awake() override {
        Engine::GUI::AddDrawer(this, [] {
            Engine::GUI::Button(Engine::Rect{100, 100, 400, 200}, "Orvane Ad: tag\n\n(click to complete)");
            Engine::GUI::Label(Engine::Rect{700, 100, 300, 40}, "A label");
        });
    }
};

// The immediate-mode GUI over what the cameras drew: the button as a panel with its lines in its middle, the label
// as text alone, and nothing of either anywhere else on the screen.
TEST_F(ShaderProgramsTest, TheImmediateGuiShowsAButtonAsAPanelWithItsTextAndALabelAsText) {
    filler->targetTexture = nullptr;
    filler->backgroundColor = {0.2f, 0.6f, 0.2f, 1};
    filler->cullingMask = 0;
    filler->enabled(true);
    Engine::SceneObject::Create("Advert")->AddComponent<GuiOverTheFrame>();
    Step(2);  // a pass records the elements; the next frame draws them over its cameras
    int w = 0, h = 0;
    const std::vector<std::uint8_t> screen = renderer->ReadScreen(w, h);
    ASSERT_GT(w, 1000);
    ASSERT_GT(h, 320);
    // Rows from the top, as the GUI's rectangles run.
    const auto at = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
        return std::array<int, 3>{screen[i], screen[i + 1], screen[i + 2]};
    };
    const auto white = [&](int x, int y) {
        const auto p = at(x, y);
        return p[0] > 200 && p[1] > 200 && p[2] > 200;
    };
    const auto green = [&](int x, int y) {
        const auto p = at(x, y);
        return p[1] - p[0] > 80;
    };
    EXPECT_TRUE(green(50, 50)) << "the camera's background beside the GUI";
    EXPECT_FALSE(green(105, 105)) << "the button's panel covers it";
    EXPECT_FALSE(green(495, 295));
    EXPECT_TRUE(green(990, 135)) << "a label has no panel";
    int buttonInk = 0, labelInk = 0, strayInk = 0;
    long inkRows = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!white(x, y)) continue;
            if (x >= 100 && x < 500 && y >= 100 && y < 300) {
                ++buttonInk;
                inkRows += y;
            } else if (x >= 700 && x < 1000 && y >= 100 && y < 140) {
                ++labelInk;
            } else {
                ++strayInk;
            }
        }
    EXPECT_GT(buttonInk, 200) << "the button's two lines of text";
    EXPECT_GT(labelInk, 30) << "the label's text";
    EXPECT_EQ(strayInk, 0);
    if (buttonInk > 0) EXPECT_NEAR(static_cast<double>(inkRows) / buttonInk, 200, 15) << "the lines sit in the middle";
}

}  // namespace

namespace {

// A toolkit panel's fade shows on the sprites under it: a white sprite over black in a flat view reads as the product
// of the fades of the panels on its object and its parents.
TEST_F(ShaderProgramsTest, APanelsFadeShowsOnTheSpritesUnderIt) {
    struct Case {
        float outer, inner;
    };
    const Case cases[] = {{1, 1}, {0.5f, 1}, {1, 0.25f}, {0.5f, 0.5f}, {0, 1}};
    Engine::RenderTexture view(64, 64, 16);
    LookThrough(view);
    filler->enabled(false);
    filler->orthographic = true;
    filler->orthographicSize = 32;
    filler->nearClipPlane = -10;
    filler->farClipPlane = 10;
    const auto fadeTo = [](Engine::GuiPanel* panel, float alpha) {
        Engine::GuiTransitionAnimation fade;
        fade.kind = Engine::GuiAnimationKind::Fade;
        fade.startValue = {alpha, alpha, alpha};
        fade.endValue = {alpha, alpha, alpha};
        panel->bringInForward.animations = {fade};
        panel->BringIn();
        panel->EndTransition();
    };
    Engine::SceneObject* outer = Engine::SceneObject::Create("Outer");
    auto* outerPanel = outer->AddComponent<Engine::GuiPanel>();
    Engine::SceneObject* inner = Engine::SceneObject::Create("Inner");
    inner->transform()->SetParent(outer->transform());
    auto* innerPanel = inner->AddComponent<Engine::GuiPanel>();
    auto* sprite = inner->AddComponent<Engine::GuiSprite>();
    inner->AddComponent<Engine::MeshRenderer>();
    sprite->SetSize(40, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.outer << " x " << c.inner);
        fadeTo(outerPanel, c.outer);
        fadeTo(innerPanel, c.inner);
        ASSERT_FLOAT_EQ(innerPanel->alpha(), c.inner);
        filler->Render();
        const float want = c.outer * c.inner;
        EXPECT_TRUE(ColorIs(At(view, 32, 32), {want, want, want, 1}));
        EXPECT_TRUE(ColorIs(At(view, 2, 2), {0, 0, 0, 1})) << "nothing beside the sprite";
    }
}

}  // namespace
