// A jittering prop shakes within its amount around where it woke, from a stream of its own: the game's shared random
// sequence, which spread and enemy choices draw from, is the same with or without it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "rendering/Jitter.h"
#include "tests/rendering/RenderingFixture.h"

namespace {

class JitterTest : public RenderingTest {};

TEST_F(JitterTest, ShakesWithinItsAmountAndLeavesTheSharedRandomSequenceAlone) {
    auto* object = Engine::SceneObject::Create("Switch core");
    object->transform()->position({2, 1, -3});
    auto* jitter = object->AddComponent<Jitter>();
    jitter->_jitterAmount = 0.05f;

    Engine::Random::InitState(7);
    const Engine::Random::State before = Engine::Random::state();
    bool moved = false;
    for (int frame = 0; frame < 30; ++frame) {
        Step();
        const Engine::Vector3 offset = object->transform()->position() - jitter->startPosition();
        for (int axis = 0; axis < 3; ++axis) EXPECT_LE(std::abs(offset[axis]), 0.05f + 1e-6f) << "frame " << frame;
        moved = moved || offset != Engine::Vector3(0, 0, 0);
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(jitter->startPosition(), Engine::Vector3(2, 1, -3));
    EXPECT_TRUE(Engine::Random::state() == before) << "the prop drew from the game's shared random sequence";
}

}  // namespace
