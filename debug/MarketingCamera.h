// MarketingCamera: the screenshot camera. Its key drops a free-flying camera in at the main camera's pose and
// freezes the game; mouse and keys steer it; the same key takes it away, un-freezes the game and switches back on
// the cameras it switched off.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Engine {
class Camera;
class TypeInfo;
}  // namespace Engine

class MarketingCamera : public Engine::Behaviour {
public:
    int _pauseButton = 48;  // a key code: the 0 key of the main row
    float _mouseSensitivity = 0.1f;  // degrees of turn, or units of pan, per unit of mouse movement
    float _scrollSensitivity = 3;    // degrees of field of view per unit of wheel movement
    bool _enabled = false;
    float _savedTimescale = 0;

    const std::vector<Engine::Ref<Engine::Camera>>& disabledCameras() const { return _disabledCameras; }

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Update() override;

private:
    void Toggle();
    void CopyMainCamera();

    std::vector<Engine::Ref<Engine::Camera>> _disabledCameras;
};
