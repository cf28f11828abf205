// The effect events: one-shots and effect loops with a pitch range, and the loop stop.
#pragma once

#include "audio/SoundEvent.h"

class SFXEvent : public SoundEvent {
public:
    float minMaxPitchRange[2] = {1, 1};

    bool DeserializeAttribute(const Engine::XmlAttribute& attribute) override;

protected:
    // Plays the clip at the world origin with a pitch from the range; keeps the channel under a new id.
    int Start(Engine::AudioClip* played, bool loop);
};

// "PlaySound": an effect once; each play takes the bank's next clip.
class PlaySFXEvent : public SFXEvent {
public:
    int FireEvent(int id) override;
};

// "StartSoundLoop": a looping effect.
class StartSFXLoopEvent : public SFXEvent {
public:
    int FireEvent(int id) override;
};

// "StopSoundLoop": stops the loop kept under the id.
class StopSFXLoopEvent : public SoundEvent {
public:
    int FireEvent(int id) override;
};
