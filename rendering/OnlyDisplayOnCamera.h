// OnlyDisplayOnCamera: shows its object in one camera only, by scaling it to nothing for every other camera that
// is about to draw it.
#pragma once

#include "engine/core/Ref.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/RenderBehaviour.h"

class OnlyDisplayOnCamera : public Engine::RenderBehaviour {
public:
    OnlyDisplayOnCamera() : RenderBehaviour(WillRenderObject) {}

    Engine::Ref<Engine::Camera> targetCamera;  // none hides the object in every camera

    void OnWillRenderObject() override;

    static const Engine::TypeInfo& Type();
};
