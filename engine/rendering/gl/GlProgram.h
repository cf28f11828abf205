// GlProgram: compiling and linking a GLSL program from its two stages' sources.
#pragma once

#include <string>

namespace Engine {

class GlProgram {
public:
    // The linked program, or 0 with the compiler's or linker's words in `error`.
    static unsigned Link(const char* vertex, const char* fragment, std::string& error);
};

}  // namespace Engine
