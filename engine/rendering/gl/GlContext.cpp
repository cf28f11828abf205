// The SDL window and GL context behind offscreen pictures.
#include "engine/rendering/gl/GlContext.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>

namespace Engine {

std::unique_ptr<GlContext> GlContext::Create(std::string& error) {
    // Pictures need no display: the offscreen driver unless the caller chose one.
    if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    std::unique_ptr<GlContext> made(new GlContext());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL video: ") + SDL_GetError();
        return nullptr;
    }
    made->_ownsVideo = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 0);
    SDL_Window* window = SDL_CreateWindow("frames", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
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
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 core is not available (the driver gives " + std::to_string(epoxy_gl_version()) + ")";
        return nullptr;
    }
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    made->_renderer = renderer ? renderer : "?";
    made->_version = version ? version : "?";
    return made;
}

GlContext::~GlContext() {
    if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    if (_window) SDL_DestroyWindow(static_cast<SDL_Window*>(_window));
    if (_ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace Engine
