// ParticleSystem: an emitter's playing state, and the particles it has alive at its current time, worked out from
// its settings on demand (nothing is simulated frame by frame, so a run without pictures pays nothing for them).
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

namespace Engine {

class ParticleSystem : public Behaviour {
public:
    // A live particle as it stands now: world position, side in metres and colour.
    struct Particle {
        Vector3 position;
        float size = 0;
        Color color;
    };

    // Most particles a system shows, whatever its settings ask.
    static constexpr int MostParticles = 10000;

    bool playOnAwake = true;  // starts playing whenever the component goes live
    float startSizeMultiplier = 1;  // scales the size every particle is born with
    bool loop = true;               // a system that does not loop stops by itself after its duration
    float duration = 5;             // seconds of scaled time of one run
    float startLifetime = 1;        // seconds a particle lives
    float startSpeed = 2;           // metres per second outward from the emitter at birth
    float startSize = 0.2f;         // metres, before the multiplier
    Color startColor = ColorWhite;  // at birth
    Color endColor{1, 1, 1, 0};     // at the end of its life, blended toward from its birth
    float emissionRate = 0;         // particles per second while a run lasts
    int burstCount = 10;            // particles born together at the start of each run
    float gravityModifier = 0;      // share of the world's gravity that pulls the particles
    int maxParticles = 200;         // most alive at once

    // Starts playing from the beginning; a system already playing carries on where it is.
    void Play();
    // Stops and rewinds to the beginning.
    void Stop();
    bool isPlaying() const { return _playing; }
    // Seconds of scaled time since playing began; 0 when stopped.
    float time() const { return _time; }

    // The particles alive now, appended to `into`; none while stopped. Each one's way out and speed come from its
    // own number, so the same system at the same time always shows the same particles, and they move with the
    // emitter (an energy ball's glow stays around the ball).
    void GetParticles(std::vector<Particle>& into) const;

    static const TypeInfo& Type();

protected:
    // Going live plays an auto-playing system; switching the object off keeps the state as it is, so a system
    // switched on again resumes unless someone restarts it.
    void OnEnable() override;
    void Update() override;

private:
    bool _playing = false;
    float _time = 0;
};

}  // namespace Engine
