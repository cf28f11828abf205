// SoftwareMixer: the sample arithmetic of the mix: the pan law, the distance roll-off, pitch by linear
// interpolation, gain ramps across a block, and the clip to 16 bits.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/audio/AudioSource.h"

namespace Engine {

class SoftwareMixer {
public:
    // One sound in one block: the clip's mono samples at the mixer's rate and where in them the block starts.
    struct Voice {
        const std::vector<float>* samples = nullptr;
        double position = 0;  // sample frames into the clip at the block's first frame; below 0 not yet begun
        double step = 1;      // sample frames a frame of output advances: the pitch
        bool loop = false;    // wraps at the end of the samples rather than falling silent
        float startLeft = 0, startRight = 0;  // gains at the block's first frame
        float endLeft = 0, endRight = 0;      // gains at its last frame, reached by a straight ramp
    };

    struct Gains {
        float left = 0;
        float right = 0;
    };

    // Constant power: pan -1 is all left, 1 all right, 0 gives both sides cos(45°); outside -1..1 is clamped.
    static Gains Pan(float pan, float volume);
    // The distance gain of a positional source: 1 within minDistance; beyond it minDistance / distance
    // (logarithmic, held at maxDistance's value further out) or a straight fall to 0 at maxDistance (linear and
    // custom).
    static float Rolloff(AudioRolloffMode mode, float distance, float minDistance, float maxDistance);
    // Adds the voices into `mix` (interleaved stereo floats, frames × 2), which it does not clear.
    static void Render(std::span<const Voice> voices, std::span<float> mix);
    // Floats in -1..1 to 16 bits, anything louder held at the limits.
    static void Clip(std::span<const float> mix, std::span<std::int16_t> out);
};

}  // namespace Engine
