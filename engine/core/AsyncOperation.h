// AsyncOperation: the progress of work that completes over frames (an asynchronous scene load); routines can wait
// for it.
#pragma once

#include <functional>

namespace Engine {

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;

    bool isDone() const { return _isDone; }
    // 0 to 1; a scene load held back by allowSceneActivation stops at 0.9.
    float progress() const { return _progress; }
    bool allowSceneActivation() const { return _allowSceneActivation; }
    void allowSceneActivation(bool value) { _allowSceneActivation = value; }

    // For the engine's own code that drives the operation.
    void SetProgress(float value) { _progress = value; }
    void Complete() {
        _progress = 1;
        _isDone = true;
    }

private:
    bool _isDone = false;
    float _progress = 0;
    bool _allowSceneActivation = true;
};

}  // namespace Engine
