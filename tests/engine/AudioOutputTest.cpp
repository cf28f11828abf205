// The engine's mix of its sources: placement around the listener, the source's volume and pause, clips without
// samples, sound files outside Resources/, and the audio device that is not there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/WavFile.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/testing/EngineTest.h"

namespace {

using Engine::AudioClip;
using Engine::AudioOutput;
using Engine::AudioSource;

// Plays a real tone through the engine's mix and judges it by loudness alone. The constructor
// writes the tone file and names its folder in the settings; SetUp then adds a listener, hooks the
// block callback and opens the output file. Each step of the engine mixes a block, and the
// callback reduces it to one level per side in _left and _right. The tests move, pause, silence or
// destroy sources and compare those two numbers before and after.
class AudioOutputTest : public Engine::Testing::EngineTest {
protected:
    AudioOutputTest() {
        // The test's own name in the path keeps two tests of this fixture out of each other's
        // folder, which matters because the destructor deletes the whole tree.
        _assets = std::filesystem::temp_directory_path() /
                  ("audio-assets-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(_assets / "Resources" / "Sounds");
        // A second of a 440 Hz tone at half scale.
        Engine::WavFile tone;
        std::string error;
        tone.Open(_assets / "Resources" / "Sounds" / "tone.wav", AudioOutput::SampleRate, error);
        std::vector<std::int16_t> frames;
        for (int i = 0; i < AudioOutput::SampleRate; ++i) {
            // The same value is pushed twice, once for each side. A peak of 16384 out of 32768 is
            // 0.5, an RMS of about 0.354. The second holds 440 whole waves, so a looping source
            // joins end to start without a jump.
            const auto v = static_cast<std::int16_t>(
                16384 * std::sin(2 * std::numbers::pi * 440 * i / AudioOutput::SampleRate));
            frames.push_back(v);
            frames.push_back(v);
        }
        tone.Write(frames);
        tone.Close();
        // Set in the constructor because GoogleTest runs SetUp later, and the base fixture's SetUp
        // comes first in it.
        settings.assetsFolder = _assets;
    }
    ~AudioOutputTest() override {
        std::error_code ignored;
        // The overload taking an error code does not throw when a file cannot be removed; an
        // exception leaving a destructor would end the whole run.
        std::filesystem::remove_all(_assets, ignored);
    }

    void SetUp() override {
        EngineTest::SetUp();
        _clip.name("Tone");
        _clip.soundFile = "Sounds/tone.wav";
        Engine::SceneObject::Create("Ear")->AddComponent<Engine::AudioListener>();
        AudioOutput::OnBlock([this](std::span<const std::int16_t> block) {
            double left = 0, right = 0;
            // Samples alternate left and right, so the loop goes by pairs; testing i + 1 keeps it
            // from reading past a block of odd length.
            for (std::size_t i = 0; i + 1 < block.size(); i += 2) {
                left += std::pow(block[i] / 32768.0, 2);
                right += std::pow(block[i + 1] / 32768.0, 2);
            }
            _left = std::sqrt(left / static_cast<double>(block.size() / 2));
            _right = std::sqrt(right / static_cast<double>(block.size() / 2));
        });
        std::string error;
        ASSERT_TRUE(AudioOutput::WriteFile(_assets / "mix.wav", error)) << error;
    }
    void TearDown() override {
        // The callback holds this fixture's address, so it is unhooked before the fixture is
        // destroyed.
        AudioOutput::OnBlock(nullptr);
        EngineTest::TearDown();
    }

    AudioSource* Speaker(const Engine::Vector3& at, float spatialBlend) {
        Engine::SceneObject* object = Engine::SceneObject::Create("Speaker");
        object->transform()->position(at);
        auto* source = object->AddComponent<AudioSource>();
        source->playOnAwake = false;
        source->clip = &_clip;
        // The tone lasts one second; looping keeps a long measurement from running into its end.
        source->loop = true;
        source->spatialBlend = spatialBlend;
        return source;
    }

    std::filesystem::path _assets;
    AudioClip _clip;
    double _left = 0, _right = 0;  // RMS of the last block's sides
};

TEST_F(AudioOutputTest, SourcesAreHeardWherePlacedAroundTheListener) {
    struct Case {
        const char* what;
        Engine::Vector3 at;
        float blend, panStereo;
        int side;  // -1 louder left, 1 louder right, 0 even
    };
    const Case cases[] = {
        {"to the right", {5, 0, 0}, 1, 0, 1},
        {"to the left", {-5, 0, 0}, 1, 0, -1},
        {"straight ahead", {0, 0, 5}, 1, 0, 0},
        {"at the ear itself", {0.001f, 0, 0}, 1, 0, 0},
        {"flat, wherever it is", {50, 0, 0}, 0, 0, 0},
        {"flat, leaning left", {50, 0, 0}, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioSource* source = Speaker(c.at, c.blend);
        source->panStereo = c.panStereo;
        source->Play();
        // The callback overwrites both levels at every block, so only the last of the three is
        // measured.
        Step(3);
        // Without this floor the even cases would pass in silence, since 0 is near 0.
        EXPECT_GT(_left + _right, 0.05);
        if (c.side > 0) {
            EXPECT_GT(_right, 2 * _left);
        } else if (c.side < 0) {
            EXPECT_GT(_left, 2 * _right);
        } else {
            EXPECT_NEAR(_left, _right, 0.01 * (_left + _right));
        }
        Engine::Object::Destroy(source->sceneObject());
        Step(2);
        EXPECT_EQ(_left + _right, 0.0) << "a destroyed source is silent";
    }
}

TEST_F(AudioOutputTest, VolumeDistancePauseAndOneShotsShapeTheMix) {
    AudioSource* source = Speaker({0, 0, 2}, 1);
    // Up to this distance the source is at full level, beyond it the level falls as 1 / distance:
    // 1/2 at 2 and 1/8 at 8, a ratio of 0.25.
    source->minDistance = 1;
    source->Play();
    Step(3);
    // Later levels are divided by this one, so the tone's own loudness cancels out.
    const double near = _right;
    source->transform()->position({0, 0, 8});
    Step(3);
    EXPECT_NEAR(_right / near, 0.25, 0.02) << "logarithmic roll-off: a quarter as loud at four times the distance";
    source->volume(0.5f);
    Step(3);
    EXPECT_NEAR(_right / near, 0.125, 0.01);
    source->Pause();
    Step(1);
    EXPECT_EQ(_right, 0.0);
    source->UnPause();
    Step(2);
    EXPECT_GT(_right, 0.0);
    // Ends the looping clip, so that what is heard from here on is the one-shot alone.
    source->Stop();
    // A one-shot follows its source's volume while it sounds, as the menus' silencing of the level needs.
    source->volume(1);
    source->PlayOneShot(&_clip, 1);
    Step(3);
    EXPECT_GT(_right, 0.0);
    source->volume(0);
    Step(2);
    EXPECT_EQ(_right, 0.0);
}

TEST_F(AudioOutputTest, ClipsWithoutSamplesStaySilentAndFilesOutsideResourcesAreRefused) {
    AudioClip none("Nothing", 1);
    AudioClip outside("Outside", 1);
    // Climbs from Resources/ to the mix file SetUp has opened, so the path is refused for where it
    // leads and not because nothing is there.
    outside.soundFile = "../mix.wav";
    AudioClip broken("Broken", 1);
    broken.soundFile = "Sounds/missing.wav";
    for (AudioClip* clip : {&none, &outside, &broken}) {
        SCOPED_TRACE(clip->name());
        // A blend of 0 takes distance and direction out of play, leaving the clip as the only
        // cause of silence.
        AudioSource* source = Speaker({0, 0, 1}, 0);
        source->clip = clip;
        source->Play();
        Step(2);
        EXPECT_TRUE(source->isPlaying());
        EXPECT_EQ(_left + _right, 0.0);
        Engine::Object::Destroy(source->sceneObject());
        Step(1);
    }
    EXPECT_TRUE(log().Contains("lies outside Resources/", Engine::LogLevel::Warning));
    EXPECT_TRUE(log().Contains("Sounds/missing.wav", Engine::LogLevel::Warning));
    // Three clips give two warnings: the one that names no file has nothing to report, and the
    // second step does not try the other two again.
    EXPECT_EQ(log().Count(Engine::LogLevel::Warning), 2) << "each clip's file is tried once";
}

TEST_F(AudioOutputTest, WithoutAnAudioDeviceTheGamePlaysSilentlyAndSaysSoOnce) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(AudioOutput::OpenDevice());
    EXPECT_FALSE(AudioOutput::OpenDevice());
    ::unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(AudioOutput::hasDevice());
    EXPECT_EQ(log().Count(Engine::LogLevel::Warning), 1);
    EXPECT_TRUE(log().Contains("the game plays silently", Engine::LogLevel::Warning));
    // The file is written all the same, a block a frame.
    Speaker({0, 0, 1}, 0)->Play();
    Step(4);
    // Each step mixes a sixtieth of a second. At a rate of 48000, for example, that is 800 frames
    // a step and 3200 after four.
    EXPECT_EQ(AudioOutput::framesMixed(), 4u * AudioOutput::SampleRate / 60);
    std::string error;
    EXPECT_TRUE(AudioOutput::Close(error)) << error;
    std::vector<float> samples;
    ASSERT_TRUE(Engine::WavFile::Read(_assets / "mix.wav", AudioOutput::SampleRate, samples, error)) << error;
    // Read yields one value per frame rather than one per side, so the size equals framesMixed
    // without doubling.
    EXPECT_EQ(samples.size(), 4u * AudioOutput::SampleRate / 60);
    Step(1);
    EXPECT_EQ(AudioOutput::framesMixed(), 4u * AudioOutput::SampleRate / 60) << "nothing is mixed once closed";
}

}  // namespace
