// GlProgram: compiling and linking a GLSL program from its two stages' sources.
#pragma once

#include <string>

namespace Engine {

class GlProgram {
public:
    // The vertex stage of every full-screen pass: the unit quad's corners (attribute 0) stretched over the target,
    // each corner's own position passed on as its texture coordinate `uv`.
    static constexpr const char* BlitVertex = R"(#version 330 core
layout(location = 0) in vec2 corner;
out vec2 uv;
void main() {
    uv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

    // The linked program, or 0 with the compiler's or linker's words in `error`.
    static unsigned Link(const char* vertex, const char* fragment, std::string& error);
};

}  // namespace Engine
