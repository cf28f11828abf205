// TransitionCamera: one black full-screen camera above every other, shown by menu code to hide the screen while a
// new scene loads.
#pragma once

#include "engine/core/Ref.h"
#include "engine/rendering/Camera.h"
#include "framework/AutoSingletonBehaviour.h"

class TransitionCamera : public AutoSingletonBehaviour<TransitionCamera> {
public:
    static constexpr float Depth = 100;

    void Show();
    void Hide();
    Engine::Camera* camera() const { return _camera.get(); }

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;

private:
    Engine::Ref<Engine::Camera> _camera;
};
