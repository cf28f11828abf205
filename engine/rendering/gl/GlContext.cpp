// The SDL window and GL context behind offscreen pictures.
#include "engine/rendering/gl/GlContext.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>

namespace Engine {

// Opens an SDL window with an OpenGL context, either hidden at 16 by 16 or shown at the caller's
// size. Both factories go through Make, which stores each resource in the object as soon as it
// exists. A failure at any step can then just return null, and the destructor undoes what was
// reached. The video driver hint has to be set before Make starts SDL's video.
std::unique_ptr<GlContext> GlContext::Create(std::string& error) {
    // Pictures need no display: the offscreen driver unless the caller chose one.
    if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    return Make("frames", 16, 16, false, error);
}

std::unique_ptr<GlContext> GlContext::CreateWindowed(const std::string& title, int width, int height,
                                                     std::string& error) {
    return Make(title.c_str(), width, height, true, error);
}

void GlContext::Swap() {
    // A hidden window is asked for without double buffering, so there is nothing to swap.
    if (_window && _windowed) SDL_GL_SwapWindow(static_cast<SDL_Window*>(_window));
}

std::unique_ptr<GlContext> GlContext::Make(const char* title, int width, int height, bool windowed,
                                           std::string& error) {
    std::unique_ptr<GlContext> made(new GlContext());
    made->_windowed = windowed;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL video: ") + SDL_GetError();
        return nullptr;
    }
    made->_ownsVideo = true;
    // SDL reads these attributes when the window and context are created, so they come first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, windowed ? 1 : 0);
    // With high DPI allowed, the drawable can have more pixels than the width and height given.
    const Uint32 flags = SDL_WINDOW_OPENGL | (windowed ? SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI
                                                       : SDL_WINDOW_HIDDEN);
    const int position = windowed ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : 0;
    SDL_Window* window = SDL_CreateWindow(title, position, position, width, height, flags);
    if (!window) {
        error = std::string("SDL window: ") + SDL_GetError();
        return nullptr;
    }
    made->_window = window;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string("OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    made->_context = context;
    // Swapped at the display's refresh where the driver offers it; the run paces itself where it does not.
    if (windowed) SDL_GL_SetSwapInterval(1);
    // Epoxy reports ten times the major version plus the minor, so 33 means 3.3. It needs the
    // current context, which creating one has provided.
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 core is not available (the driver gives " + std::to_string(epoxy_gl_version()) + ")";
        return nullptr;
    }
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // glGetString may return null, which a std::string must not be built from.
    made->_renderer = renderer ? renderer : "?";
    made->_version = version ? version : "?";
    return made;
}

// Undone in reverse order of creation, as the context depends on the window and the window on the
// video subsystem.
GlContext::~GlContext() {
    if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    if (_window) SDL_DestroyWindow(static_cast<SDL_Window*>(_window));
    if (_ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace Engine
