// Trails as strips and particles as quads, built on the processor each draw and drawn one call a batch.
#include "engine/rendering/gl/GlBillboards.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/rendering/TrailRenderer.h"
#include "engine/rendering/gl/GlProgram.h"

namespace Engine {

namespace {

// Turns trails and particles into one array of triangles, sends it to a single buffer and draws
// ranges of it through a plain or a lens program. After one successful Build, a camera's draw runs
// Begin, then the Add calls, then Upload, then the draws. The Add calls return batch numbers that
// index the list Begin empties, so a number is good only until the next Begin. Both programs share
// one vertex shader and one vertex layout.
constexpr const char* BillboardVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 tint;
layout(location = 2) in vec2 corner;
uniform mat4 viewProjection;
out vec4 vertexColor;
out vec2 quadCorner;
void main() {
    vertexColor = tint;
    quadCorner = corner;
    gl_Position = viewProjection * vec4(position, 1.0);
}
)";

constexpr const char* PlainFragment = R"(#version 330 core
in vec4 vertexColor;
in vec2 quadCorner;
out vec4 fragment;
void main() { fragment = vertexColor; }
)";

// Inside the quad's circle the frame is read nearer the middle than the pixel lies (a lens that magnifies), by
// Strength x alpha at the middle and not at all at the rim; the corner's change per pixel gives the circle's radius on
// the screen, so a far ball bends as much of itself as a near one.
constexpr const char* DistortionFragment = R"(#version 330 core
in vec4 vertexColor;
in vec2 quadCorner;
uniform sampler2D _FrameBuffer;
uniform vec4 viewportRect;
uniform float strength;
out vec4 fragment;
void main() {
    float r2 = dot(quadCorner, quadCorner);
    if (r2 >= 1.0) discard;
    vec2 screen = (gl_FragCoord.xy - viewportRect.xy) / viewportRect.zw;
    vec2 radius = 1.0 / max(fwidth(quadCorner), vec2(1e-6)) / viewportRect.zw;
    vec2 at = screen - quadCorner * radius * (strength * clamp(vertexColor.a, 0.0, 1.0) * (1.0 - r2));
    fragment = vec4(texture(_FrameBuffer, at).rgb, 1.0);
}
)";

}  // namespace

// Zero names are skipped, which covers a Build that stopped halfway. The context that made the
// names must be current.
GlBillboards::~GlBillboards() {
    if (_plain) glDeleteProgram(_plain);
    if (_distortion) glDeleteProgram(_distortion);
    if (_vbo) glDeleteBuffers(1, &_vbo);
    if (_vao) glDeleteVertexArrays(1, &_vao);
}

// Returns false with the reason in error when a program fails to link; a failure of the second is
// prefixed with its shader's name. Needs a current context.
bool GlBillboards::Build(std::string& error) {
    if (!(_plain = GlProgram::Link(BillboardVertex, PlainFragment, error))) return false;
    if (!(_distortion = GlProgram::Link(BillboardVertex, DistortionFragment, error))) {
        error = std::string(DistortionShader) + ": " + error;
        return false;
    }
    glGenVertexArrays(1, &_vao);
    glBindVertexArray(_vao);
    glGenBuffers(1, &_vbo);
    // Must be bound before the attribute pointers are set, because each pointer records the buffer
    // bound at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    // 9 floats make 36 bytes a vertex: position at byte 0, colour at 12, corner at 28. Corner must
    // write its floats in this same order.
    constexpr GLsizei Stride = Floats * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, Stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, Stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, Stride, reinterpret_cast<void*>(7 * sizeof(float)));
    glBindVertexArray(0);
    return true;
}

void GlBillboards::Begin(const Vector3& eye, const Vector3& right, const Vector3& up) {
    _batches.clear();
    _vertices.clear();
    _eye = eye;
    _right = right;
    _up = up;
}

void GlBillboards::Corner(const Vector3& at, const Color& color, float u, float v) {
    _vertices.insert(_vertices.end(), {at.x, at.y, at.z, color.r, color.g, color.b, color.a, u, v});
}

// Builds the strip as separate triangles, six vertices for each pair of neighbouring points, so 4
// points give 18 vertices.
int GlBillboards::AddTrail(const TrailRenderer& trail) {
    _points.clear();
    const Vector3 head = trail.sceneObject()->transform()->position();
    _points.push_back(head);
    for (int i = trail.positionCount() - 1; i >= 0; --i) {
        const Vector3 p = trail.GetPosition(i);
        // Points lying on the last one kept are skipped, such as a newest point dropped where the
        // object still stands; they would give a segment with no direction.
        if (Distance(p, _points.back()) > 1e-5f) _points.push_back(p);
    }
    if (_points.size() < 2) return -1;
    const int first = static_cast<int>(vertexCount());
    // At least 1 after the check above, so the shares below never divide by zero.
    const float last = static_cast<float>(_points.size() - 1);
    // Each point's half width across the strip, square to the way along it and to the eye.
    Vector3 across{0, 0, 0};
    // The way along a point runs from its previous to its next neighbour, or to the only one at
    // either end. Call it in rising order, as it remembers the last direction across.
    const auto side = [&](std::size_t i) {
        const Vector3 along = _points[std::min(i + 1, _points.size() - 1)] - _points[i > 0 ? i - 1 : 0];
        const Vector3 turned = Cross(along, _eye - _points[i]);
        // When the strip points straight at the eye the cross product vanishes, and the previous
        // point's direction is kept instead of normalizing a zero vector.
        if (glm::length(turned) > 1e-6f) across = glm::normalize(turned);
        const float share = static_cast<float>(i) / last;
        // Widths 1 to 0 over three points give the middle one a share of 0.5 and a half width of
        // 0.25.
        return across * ((trail.startWidth + (trail.endWidth - trail.startWidth) * share) * 0.5f);
    };
    const auto color = [&](std::size_t i) {
        return trail.startColor + (trail.endColor - trail.startColor) * (static_cast<float>(i) / last);
    };
    Vector3 a = _points[0], aSide = side(0);
    Color aColor = color(0);
    for (std::size_t i = 1; i < _points.size(); ++i) {
        const Vector3 b = _points[i], bSide = side(i);
        const Color bColor = color(i);
        // Corner 0, 0 puts the whole strip at the lens's middle, where the shift is zero, so the
        // distortion program would read the frame unshifted.
        Corner(a - aSide, aColor, 0, 0);
        Corner(a + aSide, aColor, 0, 0);
        Corner(b + bSide, bColor, 0, 0);
        Corner(a - aSide, aColor, 0, 0);
        Corner(b + bSide, bColor, 0, 0);
        Corner(b - bSide, bColor, 0, 0);
        a = b;
        aSide = bSide;
        aColor = bColor;
    }
    _batches.push_back({first, static_cast<int>(vertexCount()) - first});
    return static_cast<int>(_batches.size()) - 1;
}

int GlBillboards::AddParticles(const std::vector<ParticleSystem::Particle>& particles) {
    if (particles.empty()) return -1;
    const int first = static_cast<int>(vertexCount());
    _vertices.reserve(_vertices.size() + particles.size() * 6 * Floats);
    for (const ParticleSystem::Particle& p : particles) {
        // Half the size each way, so the quad's full side equals the particle's size.
        const Vector3 r = _right * (p.size * 0.5f), u = _up * (p.size * 0.5f);
        // Corners run from -1 to 1, so the lens shader's unit circle is the one that just fits
        // inside the quad.
        Corner(p.position - r - u, p.color, -1, -1);
        Corner(p.position + r - u, p.color, 1, -1);
        Corner(p.position + r + u, p.color, 1, 1);
        Corner(p.position - r - u, p.color, -1, -1);
        Corner(p.position + r + u, p.color, 1, 1);
        Corner(p.position - r + u, p.color, -1, 1);
    }
    _batches.push_back({first, static_cast<int>(vertexCount()) - first});
    return static_cast<int>(_batches.size()) - 1;
}

// Grows the buffer to at least double when the data does not fit: holding 1000 bytes and needing
// 1100, it becomes 2000. The vertex array stays valid, as the buffer keeps its name.
void GlBillboards::Upload() {
    if (_vertices.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    const std::size_t bytes = _vertices.size() * sizeof(float);
    if (bytes > _capacity) {
        _capacity = std::max(bytes, _capacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_capacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), _vertices.data());
}

// Ignores an out-of-range number, including the -1 an Add call gives for nothing to draw. Blending
// is left as the caller set it.
void GlBillboards::Draw(int batch, const Matrix4x4& viewProjection) {
    if (batch < 0 || static_cast<std::size_t>(batch) >= _batches.size()) return;
    glUseProgram(_plain);
    glUniformMatrix4fv(glGetUniformLocation(_plain, "viewProjection"), 1, GL_FALSE, &viewProjection[0][0]);
    glBindVertexArray(_vao);
    glDrawArrays(GL_TRIANGLES, _batches[static_cast<std::size_t>(batch)].first,
                 _batches[static_cast<std::size_t>(batch)].count);
}

void GlBillboards::DrawDistortion(int batch, const Matrix4x4& viewProjection, unsigned frame) {
    if (batch < 0 || static_cast<std::size_t>(batch) >= _batches.size() || !frame) return;
    glUseProgram(_distortion);
    glUniformMatrix4fv(glGetUniformLocation(_distortion, "viewProjection"), 1, GL_FALSE, &viewProjection[0][0]);
    GLint viewport[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The shader subtracts the viewport's origin and divides by its size, hence the floor of 1.
    glUniform4f(glGetUniformLocation(_distortion, "viewportRect"), static_cast<float>(viewport[0]),
                static_cast<float>(viewport[1]), static_cast<float>(std::max(viewport[2], 1)),
                static_cast<float>(std::max(viewport[3], 1)));
    // At 0.5 with alpha 1, a pixel halfway to the rim shifts by 0.5 x 0.5 x (1 - 0.25) = 0.1875 of
    // the radius and reads the frame at 0.3125.
    glUniform1f(glGetUniformLocation(_distortion, "strength"), DistortionStrength);
    // The sampler takes a texture unit's index, not a texture name; unit 0 is the one bound below.
    glUniform1i(glGetUniformLocation(_distortion, "_FrameBuffer"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, frame);
    glBindVertexArray(_vao);
    glDrawArrays(GL_TRIANGLES, _batches[static_cast<std::size_t>(batch)].first,
                 _batches[static_cast<std::size_t>(batch)].count);
}

}  // namespace Engine
