// The music events: start with a fade-in, fade and keep, fade out and free.
#pragma once

#include "audio/SoundEvent.h"

class MusicEvent : public SoundEvent {
public:
    float fadeTime = 1;  // seconds of real time
    float startEndVolume[2] = {0, 1};
    bool loop = true;

    bool DeserializeAttribute(const Engine::XmlAttribute& attribute) override;
};

// "StartMusic".
class StartMusicEvent : public MusicEvent {
public:
    int FireEvent(int id) override;
};

// "StopMusic": fades the id's music to targetVolume and frees it; forgets the id.
class StopMusicEvent : public MusicEvent {
public:
    float targetVolume = 0;
    bool DeserializeAttribute(const Engine::XmlAttribute& attribute) override;
    int FireEvent(int id) override;
};

// "FadeMusic": fades the id's music to targetVolume and keeps it.
class FadeMusicEvent : public MusicEvent {
public:
    float targetVolume = 0;
    bool DeserializeAttribute(const Engine::XmlAttribute& attribute) override;
    int FireEvent(int id) override;
};
