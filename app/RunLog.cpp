// The run's log sink.
#include "app/RunLog.h"

#include "engine/core/EngineLoop.h"
#include "engine/core/Time.h"

RunLog::RunLog(std::FILE* out)
    : _out(out), _folder([out](const std::string& line) {
          std::fputs(line.c_str(), out);
          std::fputc('\n', out);
      }) {
    Engine::Debug::SetSink([this](const Engine::LogEntry& entry) { _folder.Add(Now(), entry.level, entry.text); });
}

RunLog::~RunLog() { Close(); }

void RunLog::FollowFrames() {
    Engine::EngineLoop::AddPhaseHook(Engine::FramePhase::SceneLoad, [this] { _folder.Tick(Now()); });
}

void RunLog::Close() {
    if (!_open) return;
    _open = false;
    _folder.Flush(Now());
    Engine::Debug::SetSink(nullptr);
    std::fflush(_out);
}

LogStamp RunLog::Now() { return {Engine::Time::frameCount(), Engine::Time::time()}; }
