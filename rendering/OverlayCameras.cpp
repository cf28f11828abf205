// The overlay cameras' making and alignment.
#include "rendering/OverlayCameras.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/rendering/Texture.h"
#include "engine/core/Transform.h"

// Keeps one disabled camera per rendering camera for an extra draw on request. Get finds or makes
// it and copies the input's matrices, mask and rectangle; RenderThrough then sets the target and
// draws, so Get comes first. DestroyAll removes the cameras' objects and empties the table.
Engine::Camera* OverlayCameras::Get(const Engine::Component& owner, Engine::Camera* input, std::uint32_t drawLayers,
                                    bool persistent) {
    if (!input) return nullptr;
    std::erase_if(cameras, [](const auto& entry) { return entry.second == nullptr; });
    Engine::Ref<Engine::Camera>& slot = cameras[input->GetInstanceID()];
    if (!slot) {
        Engine::SceneObject* object = Engine::SceneObject::Create(
            "Coop effect Camera id" + std::to_string(owner.GetInstanceID()) + " for " +
            std::to_string(input->GetInstanceID()));
        Engine::Camera* made = object->AddComponent<Engine::Camera>();
        // Clearing nothing keeps the picture already in the target, over which the overlay is
        // drawn.
        made->clearFlags = Engine::CameraClearFlags::Nothing;
        made->useOcclusionCulling = false;
        made->enabled(false);
        if (persistent) Engine::Object::DontDestroyOnLoad(object);
        slot = made;
    }
    Engine::Camera* camera = slot.get();
    camera->transform()->position(owner.transform()->position());
    camera->transform()->rotation(owner.transform()->rotation());
    camera->worldToCameraMatrix(input->worldToCameraMatrix());
    camera->projectionMatrix(input->projectionMatrix());
    // Layers hidden from the input stay hidden: drawLayers 6 with a mask of 3 gives 2.
    camera->cullingMask = drawLayers & input->cullingMask;
    camera->rect(input->rect());
    return camera;
}

void OverlayCameras::RenderThrough(Engine::Camera* effect, Engine::RenderTexture* target, Engine::Shader* shader) {
    if (!effect) return;
    effect->targetTexture = target;
    // The rectangle copied in Get serves the screen case only.
    if (target) effect->rect({0, 0, 1, 1});
    effect->RenderWithShader(shader, "RenderType");
}

void OverlayCameras::DestroyAll() {
    for (auto& [id, camera] : cameras)
        if (Engine::Camera* c = camera.get()) Engine::Object::Destroy(c->sceneObject());
    cameras.clear();
}
