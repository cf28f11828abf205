// The run's log sink.
#include "app/RunLog.h"

#include <cerrno>

#include "engine/core/EngineLoop.h"
#include "engine/core/Time.h"

RunLog::RunLog(std::FILE* out, Engine::LogLevel level)
    : _out(out), _previousLevel(Engine::Debug::minimumLevel()), _folder([this](const std::string& line) {
          if (!_out) return;
          if (std::fputs(line.c_str(), _out) == EOF || std::fputc('\n', _out) == EOF) Failed();
      }) {
    Engine::Debug::SetMinimumLevel(level);
    // The sink captures this object, so Close must remove it before the object goes.
    Engine::Debug::SetSink([this](const Engine::LogEntry& entry) { _folder.Add(Now(), entry.level, entry.text); });
}

RunLog::~RunLog() { Close(); }

void RunLog::FollowFrames() {
    Engine::EngineLoop::AddPhaseHook(Engine::FramePhase::SceneLoad, [this] { _folder.Tick(Now()); });
}

void RunLog::Close() {
    // The destructor calls this again after an explicit Close, which must not reset a sink or
    // level set since.
    if (!_open) return;
    _open = false;
    _folder.Flush(Now());
    Engine::Debug::SetSink(nullptr);
    Engine::Debug::SetMinimumLevel(_previousLevel);
    // Buffered text can fail as late as this flush, so it follows the folder's last lines.
    if (_out && (std::fflush(_out) == EOF || std::ferror(_out))) Failed();
}

void RunLog::Failed() {
    // Keeps the first error; EIO replaces a zero errno, since 0 means no failure.
    if (_writeError == 0) _writeError = errno != 0 ? errno : EIO;
}

LogStamp RunLog::Now() { return {Engine::Time::frameCount(), Engine::Time::time()}; }
