// The engine test fixture.
#include "engine/testing/EngineTest.h"

#include <stdlib.h>

#include <string>

#include "engine/core/Random.h"

namespace Engine::Testing {

// Gives the engine a temporary folder, a log capture and a fixed seed; TearDown undoes this in
// reverse, so shutdown is still logged and the folder goes last.
void EngineTest::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "enginetest-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) _dataFolder = made;
    // A folder the test chose itself is kept: TearDown removes only _dataFolder.
    if (settings.dataFolder.empty()) settings.dataFolder = _dataFolder;
    _log = std::make_unique<LogCapture>();
    EngineLoop::Initialize(settings);
    Random::InitState(seed);
}

void EngineTest::TearDown() {
    EngineLoop::Shutdown();
    _log.reset();
    std::error_code ignored;
    if (!_dataFolder.empty()) std::filesystem::remove_all(_dataFolder, ignored);
}

void EngineTest::Step(int frames) {
    for (int i = 0; i < frames; ++i) EngineLoop::RunFrame(settings.frameTime);
}

void EngineTest::StepSeconds(float seconds) { EngineLoop::RunFrame(seconds); }

void EngineTest::Restart() {
    EngineLoop::Shutdown();
    EngineLoop::Initialize(settings);
    // Seeded again, so the random sequence starts over after a restart.
    Random::InitState(seed);
}

}  // namespace Engine::Testing
