// Engine audio: playback time on the unscaled clock, pausing, deactivation, copies, the mixer and the play log.
#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioLog.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/testing/EngineTest.h"

namespace {

using Engine::AudioClip;
using Engine::AudioSource;

// Checks the bookkeeping of playback rather than its sound: the clips have a name and a length but
// no sound file. A test builds a source, starts it, lets the engine's clock run and then reads its
// state, position, one-shot count or log entries. MakeSource puts the source together on an
// inactive object and activates it last, so the clip and playOnAwake are settled by the time the
// source is enabled. The last test needs no source and works on the mixer and the listener's
// volume directly.
class AudioTest : public Engine::Testing::EngineTest {
protected:
    AudioSource* MakeSource(AudioClip& clip, bool playOnAwake = false) {
        Engine::SceneObject* object = Engine::SceneObject::Create("Speaker");
        object->SetActive(false);
        auto* source = object->AddComponent<AudioSource>();
        source->clip = &clip;
        source->playOnAwake = playOnAwake;
        object->SetActive(true);
        return source;
    }
};

TEST_F(AudioTest, PlaybackLastsTheClipLengthOverPitchOnTheUnscaledClock) {
    struct Case {
        // A clip should end after length / pitch seconds: at pitch 2 one second of sound is over
        // after 0.5, so it is silent at 0.6; at pitch 0.5 it lasts 2 seconds and still plays at
        // 1.5.
        float length, pitch, timeScale, seconds;
        bool playing;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 1.0f, 0.9f, true},  {1.0f, 1.0f, 1.0f, 1.1f, false}, {1.0f, 2.0f, 1.0f, 0.6f, false},
        {1.0f, 0.5f, 1.0f, 1.5f, true},  {1.0f, 1.0f, 0.0f, 1.1f, false},  // a stopped game clock does not hold it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << " pitch " << c.pitch << " scale " << c.timeScale
                                        << " after " << c.seconds);
        AudioClip clip("Shot", c.length);
        AudioSource* source = MakeSource(clip);
        Engine::Time::timeScale(c.timeScale);
        source->pitch(c.pitch);
        source->Play();
        EXPECT_TRUE(source->isPlaying());
        StepSeconds(c.seconds);
        EXPECT_EQ(source->isPlaying(), c.playing);
        // The clip lives only for this pass of the loop, so the source pointing to it is destroyed
        // at once and not left for a later step.
        Engine::Object::DestroyImmediate(source->sceneObject());
        Engine::Time::timeScale(1);
    }
}

TEST_F(AudioTest, PauseHoldsThePositionAndALoopNeverEnds) {
    AudioClip clip("Hum", 1.0f);
    AudioSource* source = MakeSource(clip);
    source->Play();
    StepSeconds(0.5f);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    // Five seconds is far more than the clip's length; if the pause let time run, the position
    // could not still be 0.5 below.
    StepSeconds(5.0f);
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.5f, 1e-4f);
    // Resumed at 0.5, the clip passes its end at 1.0 when 0.6 more have gone by.
    StepSeconds(0.6f);
    EXPECT_FALSE(source->isPlaying());

    source->loop = true;
    source->Play();
    // Ten whole passes of the one-second clip and a quarter of the next, hence a position of 0.25.
    StepSeconds(10.25f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.25f, 1e-3f);
}

TEST_F(AudioTest, DeactivatingTheObjectStopsTheSourceAndOneShotsDoNotCountAsPlaying) {
    AudioClip clip("Loop", 1.0f);
    AudioClip blip("Blip", 0.5f);
    AudioSource* source = MakeSource(clip);
    source->loop = true;
    source->Play();
    source->PlayOneShot(&blip, 0.5f);
    EXPECT_EQ(source->oneShotCount(), 1);
    source->sceneObject()->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->oneShotCount(), 0);
    source->sceneObject()->SetActive(true);
    // MakeSource turned playOnAwake off, so activation alone starts nothing, and what was cut off
    // by the deactivation is not resumed.
    EXPECT_FALSE(source->isPlaying());

    source->Stop();
    source->PlayOneShot(&blip, 1);
    // isPlaying speaks for the source's main clip only; a sounding one-shot shows in oneShotCount
    // instead.
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->oneShotCount(), 1);
    // Just past the blip's 0.5 seconds, when a finished one-shot must have left the count.
    StepSeconds(0.6f);
    EXPECT_EQ(source->oneShotCount(), 0);
}

TEST_F(AudioTest, PlayOnAwakeStartsWhenEnabledAndTheLogSaysWhatPlayedWhere) {
    AudioClip clip("Siren", 2.0f);
    Engine::SceneObject* object = Engine::SceneObject::Create("Alarm");
    object->transform()->position(Engine::Vector3(1, 2, 3));
    object->SetActive(false);
    // playOnAwake is left untouched here, so the test also holds the default to be on.
    auto* source = object->AddComponent<AudioSource>();
    source->clip = &clip;
    source->volume(0.5f);
    // Cleared right before activation, so that entry 0 is the start on awake and entry 1 the
    // one-shot.
    Engine::AudioLog::Clear();
    object->SetActive(true);
    ASSERT_TRUE(source->isPlaying());
    source->PlayOneShot(&clip, 0.5f);

    const auto& entries = Engine::AudioLog::entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].source, "Alarm");
    EXPECT_EQ(entries[0].clip, "Siren");
    EXPECT_FLOAT_EQ(entries[0].volume, 0.5f);
    EXPECT_EQ(entries[0].position, Engine::Vector3(1, 2, 3));
    EXPECT_FALSE(entries[0].oneShot);
    EXPECT_TRUE(entries[1].oneShot);
    // The log holds the product of the source's volume and the one-shot's own scale: 0.5 * 0.5 =
    // 0.25.
    EXPECT_FLOAT_EQ(entries[1].volume, 0.25f);
}

TEST_F(AudioTest, ACopyKeepsTheSourceSettings) {
    AudioClip clip("Step", 0.3f);
    AudioSource* source = MakeSource(clip);
    source->loop = true;
    source->volume(0.4f);
    source->pitch(1.5f);
    source->maxDistance = 40;
    source->spatialBlend = 1;
    source->rolloffMode = Engine::AudioRolloffMode::Linear;

    Engine::SceneObject* copy = Engine::Instantiate(source->sceneObject());
    auto* copied = copy->GetComponent<AudioSource>();
    ASSERT_NE(copied, nullptr);
    // The copy points to the same clip; the asset itself is not duplicated.
    EXPECT_EQ(copied->clip.get(), &clip);
    EXPECT_TRUE(copied->loop);
    EXPECT_FLOAT_EQ(copied->volume(), 0.4f);
    EXPECT_FLOAT_EQ(copied->pitch(), 1.5f);
    EXPECT_FLOAT_EQ(copied->maxDistance, 40);
    EXPECT_FLOAT_EQ(copied->spatialBlend, 1);
    EXPECT_EQ(copied->rolloffMode, Engine::AudioRolloffMode::Linear);
}

TEST_F(AudioTest, TheMixerSetsOnlyExposedParametersAndTheListenerVolumeIsClamped) {
    Engine::AudioMixer mixer;
    mixer.ExposeParameter("GameMusicAttn");
    // Starts at a value other than the one set, so reading -40 proves that GetFloat wrote it.
    float value = 1;
    EXPECT_TRUE(mixer.SetFloat("GameMusicAttn", -40));
    EXPECT_TRUE(mixer.GetFloat("GameMusicAttn", value));
    EXPECT_FLOAT_EQ(value, -40);
    EXPECT_FALSE(mixer.SetFloat("GameSoundFxAttn", -10));
    EXPECT_FALSE(mixer.GetFloat("GameSoundFxAttn", value));

    EXPECT_FLOAT_EQ(Engine::AudioListener::volume(), 1);
    Engine::AudioListener::volume(3);
    // 3 is cut to 1, the top of the range. The volume is static and works without any listener in
    // the scene.
    EXPECT_FLOAT_EQ(Engine::AudioListener::volume(), 1);
    Engine::AudioListener::volume(0.25f);
    EXPECT_FLOAT_EQ(Engine::AudioListener::volume(), 0.25f);
}

}  // namespace
