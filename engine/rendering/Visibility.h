// Visibility: which renderers the cameras see. The frame's render works it out camera by camera, after each one's
// pre-cull hooks, from its frustum and culling mask against the renderers' world bounds, and leaves the answer in
// `Renderer::isVisible` for the next frame's updates. Headless runs and runs with a window take the same pass, so
// what the game does with an unseen model does not depend on whether pixels are drawn.
#pragma once

#include <cstdint>
#include <vector>

namespace Engine {

class Camera;

class Visibility {
public:
    // Opens a pass: nothing is seen yet.
    static void Begin();
    // Marks the live renderers on the camera's layers whose bounds meet its view. A camera whose viewport is empty
    // sees nothing.
    static void Cull(const Camera& camera);
    // Closes the pass: each live renderer is visible exactly when a camera of the pass saw it.
    static void End();
    // A whole pass over the cameras, as the frame's render makes one.
    static void Update(const std::vector<Camera*>& cameras);

private:
    static inline std::uint32_t _pass = 0;
};

}  // namespace Engine
