// EngineTest: the fixture of every engine and game test: a fresh engine on a manual clock, a captured log, a seeded
// random generator and a temporary data folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"

namespace Engine::Testing {

class EngineTest : public ::testing::Test {
public:
    // Runs frames of the fixture's frame time (1/60 s unless a test changes settings before SetUp).
    void Step(int frames = 1);
    // Runs one frame of the given real seconds.
    void StepSeconds(float seconds);

    // Shuts the engine down and starts a fresh one on the same data folder, as a restarted game would.
    void Restart();

    LogCapture& log() { return *_log; }
    const std::filesystem::path& dataFolder() const { return _dataFolder; }

    EngineSettings settings;
    int seed = 12345;

protected:
    void SetUp() override;
    void TearDown() override;

private:
    std::unique_ptr<LogCapture> _log;
    std::filesystem::path _dataFolder;
};

}  // namespace Engine::Testing
