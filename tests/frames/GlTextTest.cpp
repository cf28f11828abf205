// The OpenGL device's texts on Mesa's llvmpipe: a word in the game's own font is drawn with its letters together,
// however much wider the font table's cell for a narrow letter is than the glyph, and inside its laid-out span.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/RunnerOptions.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/gui/GuiFont.h"
#include "engine/gui/GuiText.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/RenderDevice.h"
#include "engine/rendering/Texture.h"
#include "engine/rendering/gl/GlRenderer.h"
#include "engine/testing/EngineTest.h"

namespace {

// One text unit is one pixel of the view: an orthographic camera at the origin looking down +z.
constexpr int ViewWidth = 512;
constexpr int ViewHeight = 128;
constexpr float CharacterSize = 4;  // the font's 16-unit em drawn 64 pixels high

class GlTextTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        settings.assetsFolder = RunnerOptions::DefaultAssetsFolder();
        EngineTest::SetUp();
        Engine::Debug::SetMinimumLevel(Engine::LogLevel::Log);  // a runner's job earlier in the process may raise it
        std::string error;
        renderer = Engine::GlRenderer::Create(error);
        ASSERT_NE(renderer, nullptr) << error;
        Engine::RenderDevice::Install(renderer.get());
        camera = Engine::SceneObject::Create("View")->AddComponent<Engine::Camera>();
        camera->clearFlags = Engine::CameraClearFlags::SolidColor;
        camera->backgroundColor = {0, 0, 0, 1};
        camera->cullingMask = ~0u;
        camera->orthographic = true;
        camera->orthographicSize = ViewHeight / 2.0f;
        camera->aspect(static_cast<float>(ViewWidth) / ViewHeight);
        camera->nearClipPlane = -10;
        camera->farClipPlane = 10;
        camera->targetTexture = &view;
        camera->enabled(false);  // drawn by hand only
    }
    void TearDown() override {
        Engine::RenderDevice::Install(nullptr);
        renderer.reset();
        EngineTest::TearDown();
    }

    // The word in white in the game's font, drawn; gives its text element.
    Engine::GuiText* Draw(const std::string& word, Engine::TextAlignment alignment) {
        Engine::SceneObject* object = Engine::SceneObject::Create("Word");
        object->transform()->position({0, -16, 0});  // its origin in the view's middle
        auto* text = object->AddComponent<Engine::GuiText>();
        text->SetFont(Engine::Resources::Load<Engine::GuiFont>("Fonts/GuiSans EN"));
        text->SetCharacterSize(CharacterSize);
        text->SetAlignment(alignment);
        text->Text(word);
        Step();  // the device lists the frame's texts once a frame
        camera->Render();
        return text;
    }

    // Which columns of the view hold ink (a pixel at least half white).
    std::vector<bool> InkColumns() {
        int w = 0, h = 0;
        const std::vector<std::uint8_t> pixels = renderer->ReadTexture(view, w, h);
        std::vector<bool> ink(static_cast<std::size_t>(std::max(w, 0)), false);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (pixels[(static_cast<std::size_t>(y) * w + x) * 4] >= 128) ink[static_cast<std::size_t>(x)] = true;
        return ink;
    }

    Engine::RenderTexture view{ViewWidth, ViewHeight, 16};
    std::unique_ptr<Engine::GlRenderer> renderer;
    Engine::Camera* camera = nullptr;
};

struct InkRun {
    int begin = 0, end = 0;  // columns, end past the last
    int width() const { return end - begin; }
};

std::vector<InkRun> InkRuns(const std::vector<bool>& ink) {
    std::vector<InkRun> runs;
    for (int x = 0; x < static_cast<int>(ink.size()); ++x) {
        if (!ink[static_cast<std::size_t>(x)]) continue;
        if (runs.empty() || runs.back().end != x) runs.push_back({x, x + 1});
        else runs.back().end = x + 1;
    }
    return runs;
}

// The font table gives the capital I three times its glyph's width, f and t half as much again, and m a little less
// than the glyph. However the text is aligned, no gap between neighbouring letters' ink is wider than three of the
// word's stems (its narrowest stretch of ink, an I, i or l), and the ink stays inside the span the layout gives the
// word, at its aligned edge.
TEST_F(GlTextTest, AWordsLettersSitTogetherInsideItsLaidOutSpan) {
    const char* words[] = {"Items", "Lift", "mill", "Time", "killed"};
    const Engine::TextAlignment alignments[] = {Engine::TextAlignment::Left, Engine::TextAlignment::Center,
                                                Engine::TextAlignment::Right};
    for (const Engine::TextAlignment alignment : alignments)
        for (const char* word : words) {
            SCOPED_TRACE(testing::Message() << word << ", alignment " << static_cast<int>(alignment));
            Engine::GuiText* text = Draw(word, alignment);
            const std::vector<InkRun> runs = InkRuns(InkColumns());
            ASSERT_GE(runs.size(), 2u) << "the word shows as separate letters";
            int stem = runs.front().width();
            for (const InkRun& run : runs) stem = std::min(stem, run.width());
            for (std::size_t i = 1; i < runs.size(); ++i)
                EXPECT_LE(runs[i].begin - runs[i - 1].end, 3 * stem)
                    << "a gap of " << runs[i].begin - runs[i - 1].end << " pixels after the ink ending at column "
                    << runs[i - 1].end << ", stems " << stem << " wide";
            const float start = ViewWidth / 2.0f + text->bounds().x;
            const float end = start + text->bounds().width;
            EXPECT_GE(runs.front().begin, static_cast<int>(start) - 1);
            EXPECT_LE(runs.back().end, static_cast<int>(end) + 1);
            // The aligned edge holds: a left-aligned word starts at its span's start, a right-aligned one ends at
            // its end, give or take a letter's side bearing.
            if (alignment == Engine::TextAlignment::Left)
                EXPECT_LE(runs.front().begin, static_cast<int>(start) + 2 * stem);
            if (alignment == Engine::TextAlignment::Right)
                EXPECT_GE(runs.back().end, static_cast<int>(end) - 2 * stem);
            Engine::Object::DestroyImmediate(text->sceneObject());
        }
}

}  // namespace
