// RunLog: the run's log: every line the engine and the game log at the run's level or above, stamped and folded
// (LogFolder), written to standard error or to the run's log file, apart from the results on standard output.
#pragma once

#include <cstdio>

#include "app/LogFolder.h"

class RunLog {
public:
    // Takes the engine's log sink and its lowest level for its lifetime; lines go to `out`, which the caller keeps
    // open, or nowhere when it is null (a quiet run).
    RunLog(std::FILE* out, Engine::LogLevel level);
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    // Closes the folding windows each frame of the running engine (its hooks go with it).
    void FollowFrames();
    // Writes the counts still pending, then gives the engine back its own sink and level.
    void Close();

    // The first write to `out` that failed (its errno), or 0: a full disk must not pass for an empty log.
    int writeError() const { return _writeError; }

    // The engine's frame and game time now.
    static LogStamp Now();

private:
    void Failed();

    std::FILE* _out;
    int _writeError = 0;
    Engine::LogLevel _previousLevel;
    LogFolder _folder;
    bool _open = true;
};
