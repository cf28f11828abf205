// The particle system's playing state, its advance with time, and the particles alive at a given moment.
#include "engine/rendering/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Physics.h"

namespace Engine {

namespace {

// A number in [0, 1) from a particle's number and one of its draws, the same on every machine; the engine's random
// stream is left alone, so pictures never change what a game does.
float Unit(std::uint64_t number, std::uint32_t draw) {
    std::uint64_t x = number * 0x9E3779B97F4A7C15ull + (static_cast<std::uint64_t>(draw) + 1) * 0xBF58476D1CE4E5B9ull;
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return static_cast<float>(x >> 40) / 16777216.0f;
}

// Bursts and steady emission number their particles apart.
constexpr std::uint64_t SteadyNumbers = 1ull << 40;

// A whole number held in a double as a particle's number, wrapped into range.
std::uint64_t Numbered(double value) { return static_cast<std::uint64_t>(std::fmod(value, 4294967296.0)); }

}  // namespace

const TypeInfo& ParticleSystem::Type() {
    static const auto info = TypeInfo::Define<ParticleSystem, Behaviour>("ParticleSystem")
                                 .Field("playOnAwake", &ParticleSystem::playOnAwake)
                                 .Field("startSizeMultiplier", &ParticleSystem::startSizeMultiplier)
                                 .Field("loop", &ParticleSystem::loop)
                                 .Field("duration", &ParticleSystem::duration)
                                 .Field("startLifetime", &ParticleSystem::startLifetime)
                                 .Field("startSpeed", &ParticleSystem::startSpeed)
                                 .Field("startSize", &ParticleSystem::startSize)
                                 .Field("startColor", &ParticleSystem::startColor)
                                 .Field("endColor", &ParticleSystem::endColor)
                                 .Field("emissionRate", &ParticleSystem::emissionRate)
                                 .Field("burstCount", &ParticleSystem::burstCount)
                                 .Field("gravityModifier", &ParticleSystem::gravityModifier)
                                 .Field("maxParticles", &ParticleSystem::maxParticles);
    return info;
}

void ParticleSystem::Play() {
    if (_playing) return;
    _playing = true;
    _time = 0;
}

void ParticleSystem::Stop() {
    _playing = false;
    _time = 0;
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::Update() {
    if (!_playing) return;
    _time += Time::deltaTime();
    if (!loop && _time >= duration) Stop();
}

void ParticleSystem::GetParticles(std::vector<Particle>& into) const {
    if (!_playing || !sceneObject()) return;
    const double life = startLifetime;
    const float size = startSize * startSizeMultiplier;
    if (!(life > 0) || !std::isfinite(life) || !std::isfinite(size) || !std::isfinite(startSpeed) ||
        !std::isfinite(gravityModifier))
        return;
    const int most = std::clamp(maxParticles, 0, MostParticles);
    const double now = _time;
    const double run = duration > 0 && std::isfinite(duration) ? duration : 0;
    const Vector3 origin = sceneObject()->transform()->position();
    const Vector3 pull = Physics::gravity() * gravityModifier;
    int shown = 0;
    const auto add = [&](std::uint64_t number, double born) {
        const float age = static_cast<float>(now - born);
        if (age < 0 || age >= life) return;
        const float z = Unit(number, 0) * 2 - 1;
        const float turn = Unit(number, 1) * 6.28318531f;
        const float across = std::sqrt(std::max(1 - z * z, 0.0f));
        const Vector3 way{across * std::cos(turn), across * std::sin(turn), z};
        const float speed = startSpeed * (0.5f + 0.5f * Unit(number, 2));
        const float share = static_cast<float>(age / life);
        into.push_back({origin + way * (speed * age) + pull * (0.5f * age * age), size,
                        startColor + (endColor - startColor) * share});
        ++shown;
    };
    // Each run starts with its burst; a looping system's earlier runs leave theirs while they live. Every walk back
    // is bounded by the cap, however far a hostile setting puts its start.
    if (burstCount > 0) {
        const int burst = std::min(burstCount, most);
        const double latest = loop && run > 0 ? std::floor(now / run) : 0;
        double k = latest;
        for (int runs = 0; runs < most && k >= 0 && shown < most && (k == latest || k * run > now - life); ++runs, --k)
            for (int i = 0; i < burst && shown < most; ++i) add(Numbered(k) * static_cast<std::uint64_t>(burst) + i, k * run);
    }
    // Steady emission: particle j is born at (j + 0.5) / rate, newest first so a full system keeps its young.
    if (emissionRate > 0 && std::isfinite(emissionRate)) {
        const double rate = emissionRate;
        const double end = loop || run <= 0 ? now : std::min(now, run);
        const double first = std::max(0.0, std::ceil((now - life) * rate - 0.5));
        double j = std::floor(end * rate - 0.5);
        for (int born = 0; born < most && j >= first && shown < most; ++born, --j)
            add(SteadyNumbers + Numbered(j), (j + 0.5) / rate);
    }
}

}  // namespace Engine
