// GlContext: an OpenGL 3.3 core context made through SDL2 on a hidden window, for drawing offscreen. Made only when a
// run asks for pictures; SDL's offscreen video driver gives one without a display (Mesa's llvmpipe).
#pragma once

#include <memory>
#include <string>

namespace Engine {

class GlContext {
public:
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // A current context, or null with the reason in `error`.
    static std::unique_ptr<GlContext> Create(std::string& error);

    // The GL renderer's and version's strings, as the driver names them.
    const std::string& rendererName() const { return _renderer; }
    const std::string& version() const { return _version; }

private:
    GlContext() = default;
    void* _window = nullptr;   // SDL_Window
    void* _context = nullptr;  // SDL_GLContext
    bool _ownsVideo = false;
    std::string _renderer;
    std::string _version;
};

}  // namespace Engine
