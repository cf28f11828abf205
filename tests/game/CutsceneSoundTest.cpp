// The story cutscenes' own ambience, from their scene files: each scene copies the shared ambience object when it
// wakes, and the copy's source is registered with the sound manager, so the effect level reaches it and the
// cutscene's skip stops it with every other sound.
#include <gtest/gtest.h>

#include <string>

#include "audio/TovikSoundManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "game/CutsceneController.h"
#include "game/GameSession.h"
#include "tests/game/CampaignRoadFixture.h"

namespace {

class CutsceneSoundTest : public CampaignRoadTest, public testing::WithParamInterface<std::string> {
protected:
    // The ambience the scene's "Ambience" object made from its template, or null.
    static Engine::AudioSource* Ambience() {
        Engine::SceneObject* holder = Engine::SceneObject::Find("Ambience");
        if (!holder) return nullptr;
        for (Engine::AudioSource* source : holder->GetComponentsInChildren<Engine::AudioSource>())
            if (source->sceneObject() != holder) return source;
        return nullptr;
    }
};

TEST_P(CutsceneSoundTest, TheAmbienceFollowsTheEffectLevelAndStopsWithTheSkip) {
    const std::string scene = GetParam();
    {
        TovikSoundManager* sounds = TovikSoundManager::instance();
        ASSERT_NE(sounds, nullptr) << "the title's persistent objects hold the sound manager";
        sounds->SoundLevel(1);
        Engine::SceneManager::LoadScene(scene);
        Step(3);
        ASSERT_EQ(Scene(), scene);
        Engine::AudioSource* ambience = Ambience();
        ASSERT_NE(ambience, nullptr) << "the scene copies the ambience template when it wakes";
        EXPECT_TRUE(ambience->isPlaying());
        EXPECT_TRUE(ambience->loop);
        const float full = ambience->volume();
        EXPECT_GT(full, 0);

        sounds->SoundLevel(0.5f);
        EXPECT_FLOAT_EQ(ambience->volume(), full * 0.5f) << "the effect level reaches the cutscene's own source";
        sounds->SoundLevel(1);
        EXPECT_FLOAT_EQ(ambience->volume(), full);

        const Engine::Ref<Engine::AudioSource> live(ambience);
        Engine::Input::QueueKey(static_cast<Engine::KeyCode>(GameSession::BackButton()), true);
        Step();
        Engine::Input::QueueKey(static_cast<Engine::KeyCode>(GameSession::BackButton()), false);
        Step();
        ASSERT_TRUE(live) << "the ambience lives with its scene";
        EXPECT_FALSE(live->isPlaying()) << "the skip stops the cutscene's own source too";
    }
}

INSTANTIATE_TEST_SUITE_P(StoryCutscenes, CutsceneSoundTest, testing::Values("E1C1", "E1C2"));

}  // namespace
