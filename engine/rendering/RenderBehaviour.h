// RenderBehaviour: a behaviour that takes the camera render hooks. A subtype names the hooks it answers; the frame
// render calls them on enabled behaviours of a camera's object (pre-cull, pre-render, post-render, the image chain)
// and of a drawn renderer's object (will-render, with that camera current).
#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"

namespace Engine {

class RenderTexture;
class TypeInfo;

class RenderBehaviour : public Behaviour {
public:
    enum Hook : std::uint32_t {
        PreCull = 1,
        PreRender = 2,
        WillRenderObject = 4,
        PostRender = 8,
        RenderImage = 16,
    };
    std::uint32_t renderHooks() const { return _hooks; }

    static const TypeInfo& Type();

protected:
    explicit RenderBehaviour(std::uint32_t hooks);
    ~RenderBehaviour() override;

public:
    // Before the camera culls the scene (camera objects only).
    virtual void OnPreCull() {}
    // After culling, before the camera draws.
    virtual void OnPreRender() {}
    // Once for each camera about to draw a renderer of this object, with that camera as Camera::current().
    virtual void OnWillRenderObject() {}
    virtual void OnPostRender() {}
    // The rendered image in source; write the result to destination (null: the screen, or the camera's target).
    virtual void OnRenderImage(RenderTexture* source, RenderTexture* destination);

private:
    std::uint32_t _hooks;
};

}  // namespace Engine
