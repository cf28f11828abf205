// The particle system's playing state: playing on going live, stop and play, and what a switch-off keeps.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/testing/EngineTest.h"

using Engine::ParticleSystem;
using Engine::SceneObject;

namespace {

class ParticleSystemTest : public Engine::Testing::EngineTest {};

constexpr float Frame = 1.0f / 60.0f;

}  // namespace

TEST_F(ParticleSystemTest, PlaysWhenItGoesLiveOnlyWhenAskedTo) {
    for (const bool playOnAwake : {true, false}) {
        SCOPED_TRACE(playOnAwake);
        SceneObject* object = SceneObject::Create("sparks");
        object->SetActive(false);
        auto* system = object->AddComponent<ParticleSystem>();
        system->playOnAwake = playOnAwake;
        EXPECT_FALSE(system->isPlaying());
        object->SetActive(true);
        EXPECT_EQ(system->isPlaying(), playOnAwake);
    }
}

TEST_F(ParticleSystemTest, TimeRunsWhilePlayingAndStopRewinds) {
    auto* system = SceneObject::Create("smoke")->AddComponent<ParticleSystem>();
    Step(3);
    EXPECT_NEAR(system->time(), 3 * Frame, 1e-6f);
    system->Play();
    EXPECT_NEAR(system->time(), 3 * Frame, 1e-6f) << "playing again carries on";
    system->Stop();
    EXPECT_FALSE(system->isPlaying());
    EXPECT_EQ(system->time(), 0);
    Step();
    EXPECT_EQ(system->time(), 0);
    system->Play();
    Step();
    EXPECT_NEAR(system->time(), Frame, 1e-6f);
}

TEST_F(ParticleSystemTest, SwitchedOffAndOnItResumesWhereItWas) {
    SceneObject* object = SceneObject::Create("embers");
    auto* system = object->AddComponent<ParticleSystem>();
    Step(2);
    object->SetActive(false);
    Step(5);
    object->SetActive(true);
    EXPECT_TRUE(system->isPlaying());
    EXPECT_NEAR(system->time(), 2 * Frame, 1e-6f);
}

TEST_F(ParticleSystemTest, ACopyStartsFromTheBeginning) {
    auto* original = SceneObject::Create("flare")->AddComponent<ParticleSystem>();
    Step(4);
    SceneObject* copy = Engine::Instantiate(original->sceneObject());
    auto* copied = copy->GetComponent<ParticleSystem>();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->isPlaying());
    EXPECT_EQ(copied->time(), 0);
}
