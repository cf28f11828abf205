// The mix's arithmetic, kept apart from the engine's objects so it can be checked and measured on its own.
#include "engine/audio/SoftwareMixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine {

// Turns placement into left and right gains, adds voices into an interleaved stereo block, and
// converts that block to 16-bit samples. The output gets gains from Pan and Rolloff, then calls
// Render on a zeroed block, since Render adds to what is there, and Clip last.
SoftwareMixer::Gains SoftwareMixer::Pan(float pan, float volume) {
    // Maps -1..1 to 0..pi/2, so the squares of both gains add up to volume squared. In the centre
    // each side gets about 0.707 of the volume.
    const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * std::numbers::pi_v<float> / 4;
    return {std::cos(angle) * volume, std::sin(angle) * volume};
}

float SoftwareMixer::Rolloff(AudioRolloffMode mode, float distance, float minDistance, float maxDistance) {
    minDistance = std::max(minDistance, 0.0f);
    maxDistance = std::max(maxDistance, minDistance);
    // Leaving here, and at maxDistance below, means equal distances never reach the division by
    // their difference.
    if (distance <= minDistance) return 1;
    if (mode == AudioRolloffMode::Logarithmic) {
        if (minDistance <= 0) return 0;
        // With minDistance 1 a sound 4 away has gain 0.25. Past maxDistance the gain stops falling
        // but does not become 0.
        return minDistance / std::min(distance, maxDistance);
    }
    if (distance >= maxDistance) return 0;
    // Custom takes this path too. From 1 to 5, a distance of 3 gives 0.5.
    return 1 - (distance - minDistance) / (maxDistance - minDistance);
}

void SoftwareMixer::Render(std::span<const Voice> voices, std::span<float> mix) {
    const std::size_t frames = mix.size() / 2;
    if (frames == 0) return;
    // Dividing by frames - 1 makes the last frame land on the end gain: 0 to 1 over 5 frames rises
    // by 0.25. A single frame keeps the start gain.
    const float ramp = frames > 1 ? 1.0f / static_cast<float>(frames - 1) : 0.0f;
    for (const Voice& voice : voices) {
        if (!voice.samples || voice.samples->empty() || !(voice.step > 0)) continue;
        const float* data = voice.samples->data();
        const auto count = static_cast<std::int64_t>(voice.samples->size());
        const double length = static_cast<double>(count);
        const float stepLeft = (voice.endLeft - voice.startLeft) * ramp;
        const float stepRight = (voice.endRight - voice.startRight) * ramp;
        double position = voice.position;
        if (voice.loop && position >= length) position = std::fmod(position, length);
        for (std::size_t i = 0; i < frames; ++i, position += voice.step) {
            // A sound that began within the block has a negative position: from -700 at step 1,
            // 700 frames stay silent before its first sample.
            if (position < 0) continue;
            if (position >= length) {
                if (!voice.loop) break;
                // The remainder is taken because one step can pass a short clip's length more than
                // once.
                position = std::fmod(position, length);
            }
            const auto index = static_cast<std::int64_t>(position);
            std::int64_t next = index + 1;
            // After the last sample a loop blends into the first; otherwise the last one is held.
            if (next >= count) next = voice.loop ? 0 : index;
            const auto fraction = static_cast<float>(position - static_cast<double>(index));
            const float sample = data[index] + (data[next] - data[index]) * fraction;
            const auto n = static_cast<float>(i);
            mix[2 * i] += sample * (voice.startLeft + stepLeft * n);
            mix[2 * i + 1] += sample * (voice.startRight + stepRight * n);
        }
    }
}

void SoftwareMixer::Clip(std::span<const float> mix, std::span<std::int16_t> out) {
    const std::size_t count = std::min(mix.size(), out.size());
    for (std::size_t i = 0; i < count; ++i) {
        // Scaling by 32767 on both sides fits the 16-bit range: 1.5 becomes 32767 and -1 becomes
        // -32767.
        const float value = std::clamp(mix[i], -1.0f, 1.0f) * 32767.0f;
        out[i] = static_cast<std::int16_t>(std::lround(value));
    }
}

}  // namespace Engine
