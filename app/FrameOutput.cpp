// Pictures of the run's frames, drawn by the GL render device and read back after each frame's render phase.
#include "app/FrameOutput.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/rendering/gl/GlRenderer.h"
#include "engine/rendering/gl/PngFile.h"

namespace {

// Turns rendered frames into PNG files. Start makes the OpenGL device, installs it and, when a
// folder is given, hooks AfterRender onto the render phase; AfterRender notes the frame and hands
// a chosen one to Write, which reads the pixels back, saves them and tells the listener. Finish
// writes the last frame when no frames were chosen, prints the result and lets the device go. They
// share one static Pictures, which owns the device.
struct Pictures {
    std::unique_ptr<Engine::GlRenderer> renderer;
    std::filesystem::path folder;
    std::string job;
    int every = 0;
    int at = 0;
    int lastFrame = -1;  // the last frame drawn, and the scene it showed
    std::string lastScene;
    bool lastWritten = false;
    std::vector<std::string> written;
};

// Kept apart from Pictures because Start replaces that whole struct, and a listener set before
// Start must survive it.
std::function<void(const FrameOutput::Picture&)>& Listener() {
    static std::function<void(const FrameOutput::Picture&)> listener;
    return listener;
}

Pictures& State() {
    static Pictures pictures;
    return pictures;
}

// A failed write is logged and the run goes on; the file then neither joins the written list nor
// reaches the listener.
void Write(int frame, const std::string& scene) {
    Pictures& p = State();
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgb = p.renderer->ReadScreen(w, h);
    const std::filesystem::path file = p.folder / FrameOutput::FileName(p.job, scene, frame);
    std::string error;
    if (!Engine::PngFile::WriteRgb(file, w, h, rgb, error)) {
        Engine::Debug::LogError("frames: " + file.string() + ": " + error);
        return;
    }
    p.written.push_back(file.string());
    // An empty std::function throws when called, hence the test first.
    if (Listener()) Listener()(FrameOutput::Picture{w, h, std::move(rgb), frame, scene, file.string()});
}

// After each frame's render: the frame is written when it is one the options chose.
void AfterRender() {
    Pictures& p = State();
    const int frame = Engine::Time::frameCount();
    // Noted for unchosen frames too, since Finish may have to write this one under its own frame
    // number and scene.
    p.lastFrame = frame;
    p.lastScene = Engine::SceneManager::GetActiveScene().name();
    p.lastWritten = false;
    // With every 30 and at 45, frames 30, 45, 60 and 90 are written; 0 switches either choice off
    // and keeps the modulo from dividing by zero.
    if ((p.every > 0 && frame % p.every == 0) || (p.at > 0 && frame == p.at)) {
        Write(frame, p.lastScene);
        p.lastWritten = true;
    }
}

}  // namespace

// Job "duel", scene "Level 1" and frame 42 give "duel-Level_1-000042.png"; an empty name becomes
// "none" and a negative frame counts as 0.
std::string FrameOutput::FileName(const std::string& job, const std::string& scene, int frame) {
    const auto clean = [](std::string text) {
        for (char& c : text) {
            const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                              c == '_';
            if (!kept) c = '_';
        }
        return text.empty() ? std::string("none") : text;
    };
    char number[16];
    std::snprintf(number, sizeof number, "%06d", frame < 0 ? 0 : frame);
    return clean(job) + "-" + clean(scene) + "-" + number + ".png";
}

bool FrameOutput::Start(const RunnerOptions& options, std::string& error) {
    // Comes before the early return so that the size holds without pictures too, and before the
    // device because the window's size is taken from the screen.
    if (options.screenWidth > 0 && options.screenHeight > 0)
        Engine::Screen::SetResolution(options.screenWidth, options.screenHeight);
    if (options.framesOut.empty() && !options.window) return true;
    Pictures& p = State();
    p = Pictures{};
    p.folder = options.framesOut;
    std::error_code failed;
    if (!options.framesOut.empty()) {
        // A folder that is already there is no error; the second test refuses a path that is
        // something else.
        std::filesystem::create_directories(p.folder, failed);
        if (failed || !std::filesystem::is_directory(p.folder)) {
            error = "--frames-out " + options.framesOut + ": the folder cannot be made";
            return false;
        }
    }
    // A window draws into its own context; the pictures, when asked for too, are read from the same frames.
    // The window opens at the chosen resolution, else at half the screen's, and the screen then follows it.
    const int half = options.screenWidth > 0 ? 1 : 2;
    // With no size chosen, a 1920 by 1080 screen gives a 960 by 540 window.
    p.renderer = options.window ? Engine::GlRenderer::CreateWindowed("Shooter", Engine::Screen::width() / half,
                                                                     Engine::Screen::height() / half, error)
                                : Engine::GlRenderer::Create(error);
    if (!p.renderer) {
        error = std::string(options.window ? "--window" : "--frames-out") + ": no OpenGL device: " + error;
        return false;
    }
    p.job = options.job;
    p.every = options.framesEvery;
    p.at = options.frameAt.value_or(0);
    // Only a raw pointer is handed over, so Finish must uninstall it before it resets the owner.
    Engine::RenderDevice::Install(p.renderer.get());
    if (!options.framesOut.empty()) Engine::EngineLoop::AddPhaseHook(Engine::FramePhase::Render, &AfterRender);
    Engine::Debug::Log("frames: drawn by OpenGL on " + p.renderer->deviceName() + " at " +
                       std::to_string(Engine::Screen::width()) + "x" + std::to_string(Engine::Screen::height()));
    return true;
}

void FrameOutput::Finish(std::FILE* out) {
    Pictures& p = State();
    if (!p.renderer) return;
    // An empty folder means a window alone: there is nothing to write or report.
    if (p.folder.empty()) {
        Engine::RenderDevice::Install(nullptr);
        p.renderer.reset();
        return;
    }
    // Must come before the device is released, as Write reads the screen through it; lastFrame is
    // still -1 when no frame was rendered.
    if (p.every == 0 && p.at == 0 && p.lastFrame >= 0 && !p.lastWritten) Write(p.lastFrame, p.lastScene);
    if (p.written.empty())
        std::fprintf(out, "pictures: none written to %s\n", p.folder.c_str());
    else
        std::fprintf(out, "pictures: %zu written to %s; the last: %s\n", p.written.size(), p.folder.c_str(),
                     p.written.back().c_str());
    Engine::RenderDevice::Install(nullptr);
    p.renderer.reset();
}

void FrameOutput::OnPicture(std::function<void(const Picture&)> listener) { Listener() = std::move(listener); }

const std::vector<std::string>& FrameOutput::written() { return State().written; }

Engine::GlRenderer* FrameOutput::renderer() { return State().renderer.get(); }
