// ParticleSystem: an emitter's playing state, without particles or pixels: whether it plays, and for how long.
#pragma once

#include "engine/core/Behaviour.h"

namespace Engine {

class ParticleSystem : public Behaviour {
public:
    bool playOnAwake = true;  // starts playing whenever the component goes live
    float startSizeMultiplier = 1;  // scales the size every particle is born with
    bool loop = true;               // a system that does not loop stops by itself after its duration
    float duration = 5;             // seconds of scaled time of one run

    // Starts playing from the beginning; a system already playing carries on where it is.
    void Play();
    // Stops and rewinds to the beginning.
    void Stop();
    bool isPlaying() const { return _playing; }
    // Seconds of scaled time since playing began; 0 when stopped.
    float time() const { return _time; }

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
