// The software mix of one frame: 32 playing voices, each pitched and ramping its gains, into an 800-frame block
// (1/60 s at 48000 Hz), then the clip to 16 bits. Reported per sample frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/SoftwareMixer.h"

namespace {

void BM_MixThirtyTwoVoicesForOneFrame(benchmark::State& state) {
    constexpr int Voices = 32;
    constexpr std::size_t Frames = Engine::AudioOutput::SampleRate / 60;
    std::vector<float> clip(Engine::AudioOutput::SampleRate);  // a second of sound
    for (std::size_t i = 0; i < clip.size(); ++i) clip[i] = std::sin(static_cast<float>(i) * 0.05f) * 0.1f;
    std::vector<Engine::SoftwareMixer::Voice> voices(Voices);
    for (int v = 0; v < Voices; ++v) {
        auto& voice = voices[static_cast<std::size_t>(v)];
        voice.samples = &clip;
        voice.position = v * 997.0;
        voice.step = 0.9 + 0.01 * v;
        voice.loop = true;
        voice.startLeft = 0.5f;
        voice.endLeft = 0.4f;
        voice.startRight = 0.3f;
        voice.endRight = 0.5f;
    }
    std::vector<float> mix(Frames * 2);
    std::vector<std::int16_t> out(Frames * 2);
    for (auto _ : state) {
        std::fill(mix.begin(), mix.end(), 0.0f);
        Engine::SoftwareMixer::Render(voices, mix);
        Engine::SoftwareMixer::Clip(mix, out);
        benchmark::DoNotOptimize(out.data());
        for (auto& voice : voices) voice.position += static_cast<double>(Frames) * voice.step;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Frames));
    state.counters["ns_per_sample_frame"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(Frames),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixThirtyTwoVoicesForOneFrame);

}  // namespace

BENCHMARK_MAIN();
