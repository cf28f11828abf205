// The particle system's playing state (playing on going live, stop and play, what a switch-off keeps) and the
// particles it shows: how many, where, in which colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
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

namespace {

using Particles = std::vector<ParticleSystem::Particle>;

Particles Live(const ParticleSystem& system) {
    Particles particles;
    system.GetParticles(particles);
    return particles;
}

}  // namespace

// A run's burst leaves from the emitter: every particle lies no farther out than its top speed has carried it, in the
// colour its age gives, at the size it was born with; once a run without a loop is over, none is left.
TEST_F(ParticleSystemTest, ABurstSpreadsFromTheEmitterAndFadesTowardItsEndColour) {
    SceneObject* object = SceneObject::Create("blast");
    object->transform()->position({2, 1, -3});
    auto* system = object->AddComponent<ParticleSystem>();
    system->loop = false;
    system->duration = 1;
    system->startLifetime = 0.5f;
    system->startSpeed = 4;
    system->startSize = 0.25f;
    system->startSizeMultiplier = 2;
    system->burstCount = 12;
    system->startColor = {1, 0.5f, 0, 1};
    system->endColor = {0, 0.5f, 1, 0};
    Step(15);  // a quarter of a second: half of each particle's life
    const Particles particles = Live(*system);
    ASSERT_EQ(particles.size(), 12u);
    const float age = 15 * Frame;
    float farthest = 0;
    for (const auto& p : particles) {
        const float out = Engine::Distance(p.position, object->transform()->position());
        EXPECT_LE(out, system->startSpeed * age + 1e-4f);
        EXPECT_GE(out, 0.5f * system->startSpeed * age - 1e-4f);
        farthest = std::max(farthest, out);
        EXPECT_FLOAT_EQ(p.size, 0.5f);
        EXPECT_NEAR(p.color.r, 1 - age / 0.5f, 1e-4f);
        EXPECT_NEAR(p.color.b, age / 0.5f, 1e-4f);
        EXPECT_NEAR(p.color.a, 1 - age / 0.5f, 1e-4f);
    }
    EXPECT_GT(farthest, 0.75f * system->startSpeed * age) << "the particles do not all keep the slowest speed";
    const Particles again = Live(*system);
    ASSERT_EQ(again.size(), particles.size());
    for (std::size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i].position, particles[i].position);

    Step(16);  // past each particle's life, the run still going
    EXPECT_TRUE(system->isPlaying());
    EXPECT_TRUE(Live(*system).empty());
    system->Stop();
    system->Play();
    EXPECT_EQ(Live(*system).size(), 12u) << "a new run bursts again";
    system->Stop();
    EXPECT_TRUE(Live(*system).empty()) << "a stopped system shows nothing";
}

// Steady emission keeps rate x lifetime alive; a loop's bursts overlap while they live; settings out of range never
// give more than the most a system shows, nor particles that are not numbers.
TEST_F(ParticleSystemTest, HowManyLiveFollowsTheRateTheLoopAndTheCap) {
    struct Case {
        const char* name;
        bool loop;
        float duration, lifetime, rate;
        int burst, most;
        int frames;
        std::size_t expected;
    };
    const Case cases[] = {
        {"a steady stream of 30 a second living half a second", true, 1, 0.5f, 30, 0, 200, 120, 15},
        {"a stream that has not yet filled", true, 1, 0.5f, 30, 0, 200, 6, 3},
        {"a run without a loop stops emitting at its end", false, 2, 3, 30, 0, 200, 90, 45},
        {"each loop's burst lives on into the next", true, 0.5f, 0.8f, 0, 5, 200, 40, 10},
        {"the system's own cap", true, 1, 10, 1000, 0, 50, 120, 50},
        {"a hostile rate and cap stop at the most any system shows", true, 1, 1e9f, 1e9f, 1 << 30, 1 << 30, 3,
         static_cast<std::size_t>(ParticleSystem::MostParticles)},
        {"a loop a hair long fills the cap from its latest runs", true, 1e-30f, 1, 0, 5, 200, 3, 200},
        {"a rate past any count fills the cap", true, 1, 1, 1e38f, 0, 200, 3, 200},
        {"a lifetime of zero shows none", true, 1, 0, 30, 5, 200, 30, 0},
        {"a negative cap shows none", true, 1, 1, 30, 5, -4, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* system = SceneObject::Create("emitter")->AddComponent<ParticleSystem>();
        system->loop = c.loop;
        system->duration = c.duration;
        system->startLifetime = c.lifetime;
        system->emissionRate = c.rate;
        system->burstCount = c.burst;
        system->maxParticles = c.most;
        Step(c.frames);
        const Particles particles = Live(*system);
        EXPECT_EQ(particles.size(), c.expected);
        for (const auto& p : particles) EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.color.a));
    }
}

// Gravity pulls the particles down by half its pull times the age squared, and they move with their emitter.
TEST_F(ParticleSystemTest, GravityPullsTheParticlesAndTheyGoWithTheirEmitter) {
    SceneObject* object = SceneObject::Create("oil");
    auto* system = object->AddComponent<ParticleSystem>();
    system->startSpeed = 0;
    system->burstCount = 1;
    system->gravityModifier = 1;
    Step(30);
    const float age = 30 * Frame;
    Particles particles = Live(*system);
    ASSERT_EQ(particles.size(), 1u);
    EXPECT_NEAR(particles[0].position.y, 0.5f * Engine::Physics::gravity().y * age * age, 1e-4f);
    object->transform()->position({5, 0, 0});
    particles = Live(*system);
    ASSERT_EQ(particles.size(), 1u);
    EXPECT_NEAR(particles[0].position.x, 5, 1e-4f);
}
