// Compiling and linking GLSL, with the driver's words on failure.
#include "engine/rendering/gl/GlProgram.h"

#include <epoxy/gl.h>

namespace Engine {

namespace {

// On failure this returns 0 with the driver's log in `error` and deletes the shader itself, so the
// caller owns a handle only when the result is non-zero. On success `error` is left as it was.
GLuint Compile(GLenum kind, const char* text, std::string& error) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string("shader does not compile: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

std::string GlProgram::LitFragment(const std::string& lightCount, const char* declarations, const std::string& body) {
    return "#version 330 core\n#define LIGHT_COUNT " + lightCount + "\n" + declarations + Lighting + body;
}

unsigned GlProgram::Link(const char* vertex, const char* fragment, std::string& error) {
    const GLuint v = Compile(GL_VERTEX_SHADER, vertex, error);
    if (!v) return 0;
    const GLuint f = Compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!f) {
        // The vertex stage compiled and is not attached to a program yet, so nothing else would
        // release it.
        glDeleteShader(v);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    // GL keeps a deleted shader alive while it is attached to a program, so both stages can be let
    // go here whether or not the link worked; they vanish with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string("program does not link: ") + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace Engine
