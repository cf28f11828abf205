// GlBillboards: the trails and particles of a camera's draw as geometry facing the camera, coloured per vertex, in
// one vertex stream sent once per draw; each trail or particle system is one batch drawn in one call. A batch of a
// distortion material bends what lies behind it: it reads the frame's copy ("_FrameBuffer") a little off its own
// pixel, as a lens would, by its particles' alpha.
#pragma once

#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/rendering/ParticleSystem.h"

namespace Engine {

class TrailRenderer;

class GlBillboards {
public:
    // The shader a distortion material names.
    static constexpr const char* DistortionShader = "Effects/Distortion";
    // How far the lens reads toward its middle, as a share of the point's distance from it, at the middle.
    static constexpr float DistortionStrength = 0.5f;

    GlBillboards() = default;
    ~GlBillboards();
    GlBillboards(const GlBillboards&) = delete;
    GlBillboards& operator=(const GlBillboards&) = delete;

    bool Build(std::string& error);

    // A new camera's draw: every batch is dropped; quads face the eye along the camera's right and up.
    void Begin(const Vector3& eye, const Vector3& right, const Vector3& up);
    // The trail's strip from its object (its start) back along its points to the oldest (its end), its width and
    // colour running from the start's to the end's; -1 when it has fewer than two points.
    int AddTrail(const TrailRenderer& trail);
    // One quad per particle, centred on it, its side the particle's size; -1 for none.
    int AddParticles(const std::vector<ParticleSystem::Particle>& particles);
    // Sends the batches to the device; before any draw.
    void Upload();

    // Draws the batch in its vertices' colours, over what is there by their alpha.
    void Draw(int batch, const Matrix4x4& viewProjection);
    // Draws the batch as a lens over `frame` (a copy of the target drawn so far, stretched over the viewport).
    void DrawDistortion(int batch, const Matrix4x4& viewProjection, unsigned frame);

    std::size_t vertexCount() const { return _vertices.size() / Floats; }

private:
    static constexpr int Floats = 9;  // position 3, colour 4, corner 2
    void Corner(const Vector3& at, const Color& color, float u, float v);

    struct Batch {
        int first = 0;
        int count = 0;
    };
    std::vector<Batch> _batches;
    std::vector<float> _vertices;
    std::vector<Vector3> _points;  // a trail's, head first
    Vector3 _eye{0}, _right{1, 0, 0}, _up{0, 1, 0};
    unsigned _plain = 0, _distortion = 0;
    unsigned _vao = 0, _vbo = 0;
    std::size_t _capacity = 0;  // bytes the buffer holds
};

}  // namespace Engine
