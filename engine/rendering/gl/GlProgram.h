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

    // The vertex stage of every mesh program (the lit surface, the material surfaces, the replacements): a mesh's
    // positions (attribute 0) and normals (attribute 1) carried to the world by `model` and to the view by
    // `viewProjection`. It passes on the world point and normal, the point in the mesh's own space, and a texture
    // coordinate `uv` spanning `uvRect` over the mesh's x and y; a fragment stage reads those it needs.
    static constexpr const char* MeshVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
uniform mat4 model;
uniform mat4 viewProjection;
uniform vec4 uvRect;
out vec3 worldPosition;
out vec3 worldNormal;
out vec3 objectPosition;
out vec2 uv;
void main() {
    vec4 world = model * vec4(position, 1.0);
    uv = uvRect.xy + position.xy * uvRect.zw;
    objectPosition = position;
    worldPosition = world.xyz;
    worldNormal = mat3(transpose(inverse(model))) * normal;
    gl_Position = viewProjection * world;
}
)";

    // The linked program, or 0 with the compiler's or linker's words in `error`.
    static unsigned Link(const char* vertex, const char* fragment, std::string& error);

    // Lambert lighting per pixel, shared by every lit fragment stage: `Lighting(position, normal)` is the ambient
    // plus each light's share at a world point, the face lit from whichever side the camera sees. The light arrays
    // hold GlRenderer::MaxLights entries.
    static constexpr const char* Lighting = R"(
uniform vec3 ambient;
uniform vec3 cameraPosition;
uniform vec4 lightPosition[8];   // w 0: a direction the light shines along; w 1: a position
uniform vec4 lightColor[8];      // colour times intensity; a: range
uniform vec4 lightSpot[8];       // xyz: the spot's axis; w: cosine of its half angle, -2 for no cone
vec3 Lighting(vec3 worldPosition, vec3 worldNormal) {
    vec3 n = normalize(worldNormal);
    if (dot(n, cameraPosition - worldPosition) < 0.0) n = -n;
    vec3 light = ambient;
    for (int i = 0; i < LIGHT_COUNT; ++i) {
        vec3 toLight;
        float reach = 1.0;
        if (lightPosition[i].w == 0.0) {
            toLight = -lightPosition[i].xyz;
        } else {
            vec3 d = lightPosition[i].xyz - worldPosition;
            float distance = length(d);
            toLight = d / max(distance, 1e-4);
            float fall = clamp(1.0 - distance / max(lightColor[i].a, 1e-4), 0.0, 1.0);
            reach = fall * fall;
            if (lightSpot[i].w > -1.5 && dot(-toLight, lightSpot[i].xyz) < lightSpot[i].w) reach = 0.0;
        }
        light += lightColor[i].rgb * max(dot(n, toLight), 0.0) * reach;
    }
    return light;
}
)";

    // A lit fragment stage: the version line, LIGHT_COUNT defined as `lightCount`, then `declarations` (the stage's
    // inputs and uniforms), `Lighting`, and `body`. `lightCount` is a number, for a program made once per count (a
    // loop over a constant is unrolled; one over a uniform costs a software rasteriser as much as its longest run),
    // or a uniform's name.
    static std::string LitFragment(const std::string& lightCount, const char* declarations, const std::string& body);
};

}  // namespace Engine
