// The hidden cameras the co-op and mutant overlays draw with: one per rendering camera, made once and re-aligned
// with it on every use.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "engine/core/Ref.h"
#include "engine/rendering/Camera.h"

namespace Engine {
class Component;
class RenderTexture;
class Shader;
}

struct OverlayCameras {
    // By the rendering camera's instance id.
    std::unordered_map<int, Engine::Ref<Engine::Camera>> cameras;

    // The overlay camera of `input`, made on first use (and again once a scene load took it), placed at the owner,
    // seeing what `input` sees of `drawLayers`. A persistent camera survives scene loads as the owner's player camera
    // does.
    Engine::Camera* Get(const Engine::Component& owner, Engine::Camera* input, std::uint32_t drawLayers, bool persistent);
    // Destroys every camera made; their owner is going.
    void DestroyAll();

    // Draws through an overlay camera with the overlay's replacement shader: into the whole of `target`, or onto the
    // screen where the camera's rectangle places it. Nothing without a camera.
    static void RenderThrough(Engine::Camera* effect, Engine::RenderTexture* target, Engine::Shader* shader);
};
