// GuiText layout of a 200-character line carrying colour tags as the HUD messages write them, and a line break; the
// same line in words, wrapped to a menu's width; and the dialog box's scroll list's frame over a long wrapped line.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchSetUp.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/gui/GuiFont.h"
#include "engine/gui/GuiScrollList.h"
#include "engine/gui/GuiText.h"

namespace {

// Printable ASCII with advances of 6 to 14 units.
void FillFont(Engine::GuiFont& font) {
    std::vector<Engine::GuiGlyph> glyphs;
    for (int c = 32; c < 127; ++c)
        glyphs.push_back({c, static_cast<float>(6 + c % 9)});
    font.SetGlyphs(std::move(glyphs));
}

// 200 shown characters in five runs of 40, each after a colour tag of the HUD messages' form, with a line break.
std::string TaggedLine() {
    std::string text;
    const char* colours[] = {"RGBA(1.000, 0.000, 0.000, 1.000)", "RGBA(0.000, 1.000, 0.000, 1.000)",
                             "RGBA(0.000, 0.000, 1.000, 1.000)", "RGBA(1.000, 1.000, 1.000, 0.500)",
                             "RGBA(0.250, 0.500, 0.750, 1.000)"};
    for (int run = 0; run < 5; ++run) {
        text += colours[run];
        for (int i = 0; i < 40; ++i)
            text += static_cast<char>('a' + (run * 40 + i) % 26);
        if (run == 2) text += "[br]";
    }
    return text;
}

void BM_GuiTextLayout200Tagged(benchmark::State& state) {
    Engine::GuiFont font;
    FillFont(font);
    const std::string text = TaggedLine();
    for (auto _ : state) {
        Engine::GuiTextLayout layout = Engine::LayoutGuiText(&font, text, Engine::GuiTextStyle{});
        benchmark::DoNotOptimize(layout.totalWidth);
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_GuiTextLayout200Tagged);

// The tagged line with a blank after every eighth character, wrapped at 300 units (about 30 characters a line).
void BM_GuiTextLayout200TaggedWrapped(benchmark::State& state) {
    Engine::GuiFont font;
    FillFont(font);
    std::string text = TaggedLine();
    for (std::size_t i = 0, shown = 0; i < text.size(); ++i) {
        if (text.compare(i, 5, "RGBA(") == 0) {
            i = text.find(')', i);
            continue;
        }
        if (text.compare(i, 4, "[br]") == 0) {
            i += 3;
            continue;
        }
        if (text[i] >= 'a' && text[i] <= 'z' && ++shown % 8 == 0) text[i] = ' ';
    }
    Engine::GuiTextStyle style;
    style.maxWidth = 300;
    for (auto _ : state) {
        Engine::GuiTextLayout layout = Engine::LayoutGuiText(&font, text, style);
        benchmark::DoNotOptimize(layout.totalWidth);
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_GuiTextLayout200TaggedWrapped);

// One frame of the dialog box's scroll list over an 800-character line wrapped to 900 units (the text's layout
// cached, as between two typed characters): the column laid out again, then the caret taken into the list's space
// and tested against its view.
void BM_GuiScrollListFrameOverLongLine(benchmark::State& state) {
    Bench::GameEngine engine;
    Engine::GuiFont font;
    FillFont(font);
    Engine::SceneObject* listObject = Engine::SceneObject::Create("Scroll List");
    auto* list = listObject->AddComponent<Engine::GuiScrollList>();
    list->viewableWidth = 900;
    list->viewableHeight = 80;
    Engine::SceneObject* textObject = Engine::SceneObject::Create("Dialog Text");
    textObject->transform()->SetParent(listObject->transform(), false);
    auto* text = textObject->AddComponent<Engine::GuiText>();
    text->font = &font;
    text->maxWidth = 900;
    std::string line;
    while (line.size() < 800) line += "every room past the hall is held ";
    text->Text(line);
    list->items.push_back(textObject->transform());
    list->ScrollListTo(0.5f);
    const int last = static_cast<int>(line.size()) - 1;
    for (auto _ : state) {
        list->PositionItems();
        const Engine::Vector3 caret =
            listObject->transform()->InverseTransformPoint(text->GetInsertionPointWorldPosition(last));
        const Engine::Rect view = list->viewRect();
        benchmark::DoNotOptimize(caret.y >= view.yMin() && caret.y <= view.yMax());
    }
}
BENCHMARK(BM_GuiScrollListFrameOverLongLine);

}  // namespace

BENCHMARK_MAIN();
