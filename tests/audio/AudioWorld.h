// The fixture of the audio tests: a sound manager with a small pool cloned from a template, clips with lengths,
// and the kit's levels set through the Android kit stand-in.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "audio/TovikSoundManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/platform/PublisherKit.h"
#include "engine/testing/EngineTest.h"
#include "framework/NonStopTime.h"
#include "services/Orvane.h"

class AudioWorld : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        MakeWorld();
    }

    // A fresh engine for the next case of a table.
    void RestartWorld() {
        Restart();
        MakeWorld();
    }

    void MakeWorld() {
        NonStopTime::time();  // the real-time clock exists before the manager, so it steps first each frame
        channelTemplate = Engine::SceneObject::CreateTemplate("Channel");
        channelTemplate->AddComponent<Engine::AudioSource>()->maxDistance = 50;
    }

    TovikSoundManager* MakeManager(int channels = 32, const std::string& name = "Sound manager") {
        Engine::SceneObject* object = Engine::SceneObject::Create(name);
        object->SetActive(false);
        auto* manager = object->AddComponent<TovikSoundManager>();
        manager->m_numberOfChannels = channels;
        manager->m_channelTemplate = channelTemplate;
        object->SetActive(true);
        return manager;
    }

    Engine::AudioClip* Clip(const std::string& name, float length) {
        clips.push_back(std::make_unique<Engine::AudioClip>(name, length));
        return clips.back().get();
    }

    static void Levels(float music, float soundFx) {
        Orvane::GameMusicVolume(music);
        Orvane::GameSoundFxVolume(soundFx);
    }

    Engine::SceneObject* channelTemplate = nullptr;
    std::deque<std::unique_ptr<Engine::AudioClip>> clips;
};
