// GlContext: an OpenGL 3.3 core context made through SDL2, on a hidden window for drawing offscreen or on a shown,
// resizable window a player looks at. Made only when a run asks for pictures or a window; SDL's offscreen video
// driver gives one without a display (Mesa's llvmpipe).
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
    // A current context on a shown, resizable, double-buffered window of the given size on the display, swapped at
    // the display's refresh where the driver can; null with the reason in `error`.
    static std::unique_ptr<GlContext> CreateWindowed(const std::string& title, int width, int height,
                                                     std::string& error);

    // The SDL_Window the context draws into.
    void* window() const { return _window; }
    bool windowed() const { return _windowed; }
    // Shows what was drawn into the window's own framebuffer.
    void Swap();

    // The GL renderer's and version's strings, as the driver names them.
    const std::string& rendererName() const { return _renderer; }
    const std::string& version() const { return _version; }

private:
    GlContext() = default;
    static std::unique_ptr<GlContext> Make(const char* title, int width, int height, bool windowed,
                                           std::string& error);
    void* _window = nullptr;   // SDL_Window
    void* _context = nullptr;  // SDL_GLContext
    bool _ownsVideo = false;
    bool _windowed = false;
    std::string _renderer;
    std::string _version;
};

}  // namespace Engine
