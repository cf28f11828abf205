// The sound manager: the pool and its recycling, fades on real time, levels, muting, pausing and delayed starts.
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/ExternalSoundSource.h"
#include "audio/SoundOnStart.h"
#include "engine/audio/AudioLog.h"
#include "tests/audio/AudioWorld.h"

namespace {

using SoundManagerTest = AudioWorld;

// Channels are numbered from 1 while child indexes start at 0, so child 2 is AudioChannel 3. A
// channel's object stays inactive while it waits in the pool.
TEST_F(SoundManagerTest, WakingMakesTheNamedPoolUnderChannels) {
    TovikSoundManager* manager = MakeManager(3);
    Engine::Transform* channels = manager->transform()->Find("Channels");
    ASSERT_NE(channels, nullptr);
    ASSERT_EQ(channels->childCount(), 3);
    EXPECT_EQ(channels->GetChild(0)->sceneObject()->name(), "AudioChannel 1");
    EXPECT_EQ(channels->GetChild(2)->sceneObject()->name(), "AudioChannel 3");
    EXPECT_FALSE(channels->GetChild(1)->sceneObject()->activeSelf());
    EXPECT_EQ(manager->m_freeChannels.size(), 3u);

    // A second manager builds no pool and leaves the instance pointing at the first. Its object is
    // gone once a frame has passed, so the lookup comes after Step.
    TovikSoundManager* duplicate = MakeManager(3, "Second manager");
    EXPECT_TRUE(duplicate->m_freeChannels.empty());
    Step();
    EXPECT_EQ(Engine::SceneObject::Find("Second manager"), nullptr);
    EXPECT_EQ(TovikSoundManager::instance(), manager);
}

TEST_F(SoundManagerTest, TheThirtyThirdSoundGetsNoneAndAChannelIsFreeTheFrameAfterItsClipEnds) {
    TovikSoundManager* manager = MakeManager();
    Engine::AudioClip* shortClip = Clip("Click", 0.1f);
    Engine::AudioClip* longClip = Clip("Hum", 10.0f);
    AudioChannelPtr first = manager->PlaySoundAt(shortClip, {}, 1, 1, false);
    AudioChannelPtr looping = manager->PlaySoundAt(shortClip, {}, 1, 1, true);
    AudioChannelPtr paused = manager->PlaySoundAt(shortClip, {}, 1, 1, false);
    // Three channels are taken above and this loop takes 29 more, which uses up the default pool
    // of 32. The next request gets null and adds nothing to the audio log.
    for (int i = 3; i < 32; ++i) ASSERT_NE(manager->PlaySoundAt(longClip, {}, 1, 1, false), nullptr);
    const auto played = Engine::AudioLog::totalCount();
    EXPECT_EQ(manager->PlaySoundAt(longClip, {}, 1, 1, false), nullptr);
    EXPECT_EQ(Engine::AudioLog::totalCount(), played);
    ASSERT_TRUE(first && looping && paused);
    paused->m_source->Pause();
    // A paused source isn't playing, just like a finished one. This flag marks the difference, so
    // pausing the source by hand has to set it as well or the channel would look finished.
    paused->m_paused = true;

    // Half of the 0.1 second clip has played, so nothing may be recycled yet.
    StepSeconds(0.05f);
    EXPECT_TRUE(manager->m_freeChannels.empty());
    StepSeconds(0.1f);  // the short clip ends during this frame; the next frame recycles it
    Step();
    ASSERT_EQ(manager->m_freeChannels.size(), 1u);
    EXPECT_EQ(manager->m_freeChannels.front(), first);
    EXPECT_FALSE(first->m_source->sceneObject()->activeSelf());
    EXPECT_EQ(std::count(manager->m_usedChannels.begin(), manager->m_usedChannels.end(), looping), 1);
    EXPECT_EQ(std::count(manager->m_usedChannels.begin(), manager->m_usedChannels.end(), paused), 1);
    // The recycled channel is the single free one, so getting it back shows that it can really be
    // used again.
    EXPECT_EQ(manager->PlaySoundAt(longClip, {}, 1, 1, false), first);
}

TEST_F(SoundManagerTest, FadesMoveOnRealTimeTowardLevelTimesTarget) {
    struct Case {
        float start, end, fadeTime, level, timeScale, seconds, expected;
    };
    // Volume moves by 1/fadeTime per second and stops at level times end. From 0 to 1 over 2
    // seconds gives 0.5 after one second, even at time scale 0. Level 0.5 lowers the limit but not
    // the speed, so 0.5 is reached after one second and held. A fade time of 0 behaves like one
    // second.
    const Case cases[] = {
        {0, 1, 2, 1, 1, 1, 0.5f},   {0, 1, 2, 1, 0, 1, 0.5f},    {0, 1, 2, 0.5f, 1, 1, 0.5f},
        {0, 1, 2, 0.5f, 0, 3, 0.5f}, {0, 1, 0, 1, 1, 0.5f, 0.5f}, {0, 1, 1, 1, 0, 0.5f, 0.5f},
        {1, 0, 4, 1, 1, 1, 0.75f},  {0, 1, 2, 1, 1, 5, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "->" << c.end << " over " << c.fadeTime << " at level "
                                        << c.level << " scale " << c.timeScale << " after " << c.seconds);
        // Each case needs a fresh world, because levels, time scale and the manager would
        // otherwise carry over from the case before.
        RestartWorld();
        TovikSoundManager* manager = MakeManager(2);
        Levels(c.level, 1);
        Engine::Time::timeScale(c.timeScale);
        AudioChannelPtr music = manager->PlayMusic(Clip("Theme", 100), c.start, c.end, c.fadeTime, true);
        ASSERT_NE(music, nullptr);
        Step();  // the clock's first frame
        // Adding 0.5 before the cast rounds to the nearest frame at 60 frames per second; half a
        // second gives 30.
        const int frames = static_cast<int>(c.seconds * 60 + 0.5f);
        Step(frames);
        // The fastest case moves about 0.017 per frame, so the tolerance allows for one frame of
        // difference.
        EXPECT_NEAR(music->m_source->volume(), c.expected, 0.02f);
    }
}

TEST_F(SoundManagerTest, RetargetingAFadeKeepsOneRecordAndAFinishedFadeLeavesTheMusicAtItsTarget) {
    TovikSoundManager* manager = MakeManager(2);
    AudioChannelPtr music = manager->PlayMusic(Clip("Theme", 100), 0, 1, 1, true);
    // The fade begun by PlayMusic is still running, so this changes its record instead of adding a
    // second one that would pull the same volume another way.
    auto fade = manager->FadeChannel(music, 0.3f, 0.5f);
    EXPECT_EQ(manager->m_fadingChannels.size(), 1u);
    // The speed is 1 divided by the fade time, 1 / 0.5, and does not depend on the distance. Going
    // from 0 to 0.3 therefore takes about 0.15 seconds, not the full half second.
    EXPECT_FLOAT_EQ(fade->m_fadeSpeed, 2);
    EXPECT_TRUE(fade->m_isMusic);
    StepSeconds(0.1f);
    Step(60);
    EXPECT_TRUE(manager->m_fadingChannels.empty());
    EXPECT_FLOAT_EQ(music->m_source->volume(), 0.3f);
    // The finished fade stores its target as the channel's own volume, before any level. The level
    // change below works from it: 0.3 times 0.5 is 0.15.
    EXPECT_FLOAT_EQ(music->m_volume, 0.3f);
    // A level change now keeps the faded volume instead of jumping back to the start's end volume.
    manager->MusicLevel(0.5f);
    EXPECT_FLOAT_EQ(music->m_source->volume(), 0.15f);
}

TEST_F(SoundManagerTest, FadeMusicFreesOnlyWhenFadingToSilenceWithoutKeepingTheChannel) {
    struct Case {
        float end;
        bool keep, freed;
    };
    // The second case ends silent but asks to keep the channel, and the third ends at an audible
    // volume. Both must leave the music in its list with its channel out of the pool.
    for (const Case c : {Case{0, false, true}, Case{0, true, false}, Case{0.2f, false, false}}) {
        SCOPED_TRACE(testing::Message() << "end " << c.end << " keep " << c.keep);
        RestartWorld();
        TovikSoundManager* manager = MakeManager(2);
        AudioChannelPtr music = manager->PlayMusic(Clip("Theme", 100), 1, 1, 0, true);
        manager->FadeMusic(music, c.end, 0.5f, c.keep);
        Step(60);
        EXPECT_TRUE(manager->m_fadingChannels.empty());
        EXPECT_EQ(manager->m_musicChannels.empty(), c.freed);
        EXPECT_EQ(std::count(manager->m_freeChannels.begin(), manager->m_freeChannels.end(), music), c.freed ? 1 : 0);
    }
}

TEST_F(SoundManagerTest, AFinishedMusicClipGoesBackToThePool) {
    TovikSoundManager* manager = MakeManager(2);
    AudioChannelPtr jingle = manager->PlayMusic(Clip("Jingle", 0.5f), 1, 1, 0, false);
    AudioChannelPtr theme = manager->PlayMusic(Clip("Theme", 0.5f), 1, 1, 0, true);
    // 45 frames are 0.75 seconds, longer than either half-second clip. The loop flag is what keeps
    // the theme's channel in use.
    Step(45);
    EXPECT_TRUE(manager->m_musicChannels.size() == 1u && manager->m_musicChannels.front() == theme);
    EXPECT_EQ(manager->m_freeChannels.size(), 1u);
    EXPECT_EQ(manager->m_freeChannels.front(), jingle);
}

TEST_F(SoundManagerTest, SoundLevelReachesEveryEffectWhileMusicLevelSkipsFadingMusic) {
    TovikSoundManager* manager = MakeManager(4);
    float notified = -1;
    manager->onSoundLevelChanged.AddListener([&notified](float level) { notified = level; });
    AudioChannelPtr effect = manager->PlaySoundAt(Clip("Loop", 1), {}, 0.8f, 1, true);
    // The effect is given a slow fade so that the level change arrives while it is still fading,
    // the same situation as the first music channel.
    manager->FadeChannel(effect, 0, 10);
    AudioChannelPtr fadingMusic = manager->PlayMusic(Clip("A", 100), 0, 1, 10, true);
    AudioChannelPtr steadyMusic = manager->PlayMusic(Clip("B", 100), 0.5f, 0.5f, 0, true);
    Step(2);

    manager->SoundLevel(0.5f);
    // The level is applied to the effect's own 0.8 whether or not it is fading, giving 0.4. Steady
    // music follows the same rule below, 0.5 times 0.5, while fading music keeps the volume it
    // had.
    EXPECT_FLOAT_EQ(effect->m_source->volume(), 0.4f);
    EXPECT_FLOAT_EQ(notified, 0.5f);
    EXPECT_FLOAT_EQ(Orvane::GameSoundFxVolume(), 0.5f);

    const float before = fadingMusic->m_source->volume();
    manager->MusicLevel(0.5f);
    EXPECT_FLOAT_EQ(fadingMusic->m_source->volume(), before);
    EXPECT_FLOAT_EQ(steadyMusic->m_source->volume(), 0.25f);
}

TEST_F(SoundManagerTest, TheKitsVolumeReportReappliesBothLevels) {
    TovikSoundManager* manager = MakeManager(2);
    AudioChannelPtr effect = manager->PlaySoundAt(Clip("Loop", 1), {}, 1, 1, true);
    // The first number is the music level and the second the sound level. The effect's own volume
    // is 1, so after the next frame it plays at 0.25.
    Engine::PublisherKit::current()->SetVolumesFromKit(1, 0.25f, true);
    Step();
    EXPECT_FLOAT_EQ(effect->m_source->volume(), 0.25f);
}

TEST_F(SoundManagerTest, MutingFadesEffectsAndExternalsAndUnmutingRestoresExternalsToTheirOwnVolume) {
    TovikSoundManager* manager = MakeManager(2);
    Levels(1, 0.5f);
    Engine::SceneObject* radio = Engine::SceneObject::Create("Radio");
    // The radio stays inactive until its source has its volume, because registering with the
    // manager takes 0.8 as the source's own volume and applies the level to it: 0.8 times 0.5 is
    // 0.4.
    radio->SetActive(false);
    auto* radioSource = radio->AddComponent<Engine::AudioSource>();
    radioSource->playOnAwake = false;
    radioSource->volume(0.8f);
    radio->AddComponent<ExternalSoundSource>();
    radio->SetActive(true);
    Step();
    ASSERT_EQ(manager->m_externalSources.size(), 1u);
    EXPECT_FLOAT_EQ(radioSource->volume(), 0.4f);

    AudioChannelPtr effect = manager->PlaySoundAt(Clip("Loop", 1), {}, 1, 1, true);
    manager->MuteAllSounds();
    // Muting and unmuting are gradual, so five seconds of frames are stepped before the end
    // volumes are read.
    Step(60 * 5);
    EXPECT_FLOAT_EQ(effect->m_source->volume(), 0);
    EXPECT_FLOAT_EQ(radioSource->volume(), 0);
    manager->UnmuteAllSounds();
    Step(60 * 5);
    EXPECT_FLOAT_EQ(radioSource->volume(), 0.4f);  // 0.8 before the level, not the level applied twice
    // Unmuting brings back external sources but not the effects that were faded out.
    EXPECT_FLOAT_EQ(effect->m_source->volume(), 0);

    Engine::Object::Destroy(radio);
    Step();
    EXPECT_TRUE(manager->m_externalSources.empty());
}

TEST_F(SoundManagerTest, StopAllSoundsLeavesMusicAndStopsExternalsOnlyWhenAsked) {
    TovikSoundManager* manager = MakeManager(3);
    AudioChannelPtr effect = manager->PlaySoundAt(Clip("Loop", 1), {}, 1, 1, true);
    AudioChannelPtr music = manager->PlayMusic(Clip("Theme", 100), 1, 1, 0, true);
    Engine::SceneObject* radio = Engine::SceneObject::Create("Radio");
    radio->SetActive(false);
    auto* radioSource = radio->AddComponent<Engine::AudioSource>();
    // The clip is set before the object becomes active, since the source starts playing by itself
    // on waking.
    radioSource->clip = Clip("Song", 100);
    radio->AddComponent<ExternalSoundSource>();
    radio->SetActive(true);
    Step();

    manager->StopAllSounds(false);
    EXPECT_FALSE(effect->m_source->isPlaying());
    EXPECT_TRUE(music->m_source->isPlaying());
    EXPECT_TRUE(radioSource->isPlaying());
    manager->StopAllSounds(true);
    EXPECT_FALSE(radioSource->isPlaying());
    Step();
    // The effect was covered by both stop calls, yet its channel must appear in the free list
    // exactly once. A double entry could hand one channel to two sounds.
    EXPECT_EQ(std::count(manager->m_freeChannels.begin(), manager->m_freeChannels.end(), effect), 1);
}

TEST_F(SoundManagerTest, PausedEffectsResumeOrAreCancelled) {
    TovikSoundManager* manager = MakeManager(2);
    AudioChannelPtr a = manager->PlaySoundAt(Clip("A", 1), {}, 1, 1, false);
    AudioChannelPtr b = manager->PlaySoundAt(Clip("B", 1), {}, 1, 1, false);
    StepSeconds(0.4f);
    manager->PauseAllEffects();
    // Five seconds are far longer than the one-second clips, so the channels stay in use because
    // they are paused, and playback resumes from 0.4 seconds.
    StepSeconds(5);
    EXPECT_EQ(manager->m_usedChannels.size(), 2u);
    manager->ResumeAllEffects();
    EXPECT_TRUE(a->m_source->isPlaying());
    EXPECT_NEAR(a->m_source->time(), 0.4f, 0.02f);
    manager->PauseAllEffects();
    // Cancelling clears the paused flag without resuming, so the next frame sees two finished
    // channels and returns both to the pool.
    manager->CancelPausedEffects();
    EXPECT_FALSE(b->m_paused);
    Step();
    EXPECT_EQ(manager->m_freeChannels.size(), 2u);
}

TEST_F(SoundManagerTest, ADelayedSoundHoldsItsChannelAndWaitsInGameTime) {
    TovikSoundManager* manager = MakeManager(2);
    Engine::Time::timeScale(0);
    AudioChannelPtr delayed = manager->PlaySoundAt(Clip("Late", 1), {3, 0, 0}, 1, 1, false, 0.5f);
    ASSERT_NE(delayed, nullptr);
    // While it waits, the channel is in neither list: out of the free one so that no other sound
    // gets it, and not yet in the used one, where a silent channel would be recycled.
    EXPECT_EQ(manager->m_freeChannels.size(), 1u);
    EXPECT_TRUE(manager->m_usedChannels.empty());
    // Two seconds of real time pass at time scale 0 without starting the sound, unlike fades,
    // which keep moving. At scale 1, 40 frames are about 0.67 seconds, enough for the 0.5 second
    // delay.
    Step(120);
    EXPECT_FALSE(delayed->m_source->isPlaying());
    Engine::Time::timeScale(1);
    Step(40);
    EXPECT_TRUE(delayed->m_source->isPlaying());
    EXPECT_EQ(delayed->m_source->transform()->position(), Engine::Vector3(3, 0, 0));
    EXPECT_EQ(manager->m_usedChannels.size(), 1u);
}

TEST_F(SoundManagerTest, SoundOnStartPlaysAtItsObjectAndTheClickPlaysAtTheOrigin) {
    TovikSoundManager* manager = MakeManager(2);
    manager->m_buttonClickSound = Clip("Click", 0.1f);
    Engine::SceneObject* crate = Engine::SceneObject::Create("Crate");
    crate->transform()->position(Engine::Vector3(1, 2, 3));
    // Keeps SoundOnStart from running until its clip and volume are set. It then plays during the
    // Step below, before the click.
    crate->SetActive(false);
    auto* onStart = crate->AddComponent<SoundOnStart>();
    onStart->clip = Clip("Thud", 1);
    onStart->volume = 0.5f;
    crate->SetActive(true);
    Step();
    manager->PlayButtonClickSound();
    const auto& entries = Engine::AudioLog::entries();
    // Guards the index below, as subtracting 2 from a smaller unsigned size would wrap round. The
    // thud is second to last and the click is last.
    ASSERT_GE(entries.size(), 2u);
    const auto& thud = entries[entries.size() - 2];
    EXPECT_EQ(thud.clip, "Thud");
    EXPECT_EQ(thud.position, Engine::Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(thud.volume, 0.5f);
    EXPECT_EQ(entries.back().clip, "Click");
    EXPECT_EQ(entries.back().position, Engine::Vector3(0, 0, 0));
}

}  // namespace
