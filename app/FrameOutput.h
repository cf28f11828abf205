// FrameOutput: the runner's pictures. With --frames-out it makes the OpenGL render device, installs it for the run
// and writes the chosen frames as PNG files named by job, scene and frame; with --window the device draws into the
// window's context; without either nothing is made.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/RunnerOptions.h"

namespace Engine {
class GlRenderer;
}

class FrameOutput {
public:
    // A picture as it is written: its pixels (top row first, 3 bytes a pixel), its frame and scene, its file.
    struct Picture {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgb;
        int frame = 0;
        std::string scene;
        std::string file;
    };
    // Called with each picture right after it is written, while the frame's objects still exist (the checks of the
    // pictures read the engine's data there); null removes it. Stays set across runs.
    static void OnPicture(std::function<void(const Picture&)> listener);

    // Sets the engine's screen size when the options give one, and with --frames-out makes the device and follows
    // the frames. False with the reason when the folder or the device cannot be made. The engine is running.
    static bool Start(const RunnerOptions& options, std::string& error);
    // Writes the last frame when no other frames were chosen, says on `out` where the pictures are, and lets the
    // device go. Before the engine shuts down; harmless without Start.
    static void Finish(std::FILE* out);

    // The render device of the run, null when none was made.
    static Engine::GlRenderer* renderer();

    // The files written so far, in order.
    static const std::vector<std::string>& written();
    // A picture's file name: "<job>-<scene>-<frame, six digits>.png", with characters outside letters, digits,
    // '-' and '_' in the names written as '_'.
    static std::string FileName(const std::string& job, const std::string& scene, int frame);
};
