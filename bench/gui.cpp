// GuiText layout of a 200-character line carrying colour tags as the HUD messages write them, and a line break; and
// the same line in words, wrapped to a menu's width.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/gui/GuiFont.h"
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

}  // namespace

BENCHMARK_MAIN();
