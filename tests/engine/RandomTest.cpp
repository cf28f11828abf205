// Tests of Engine::Random: seeding, saved states, the ranges' ends, the sphere and circle draws, the std adapter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/math/Math.h"

namespace {

using Engine::Magnitude;
using Engine::Random;
using Engine::Vector2;
using Engine::Vector3;

// Checks Engine::Random both as a repeatable sequence and as a set of distributions. The fixture
// reseeds before each test, so the statistical checks see the same draws on each run and their
// tolerances give a steady result. Replay tests compare lists made by Draws, range tests walk
// tables of bounds, and shape tests count points per region and compare the shares with the
// region's area or volume. The static calls and Generator advance one shared state, so an added
// draw shifts everything drawn after it in that test.
constexpr int Seed = 20240611;

class RandomTest : public ::testing::Test {
protected:
    void SetUp() override { Random::InitState(Seed); }

    // A mix of every kind of draw, including the rejection loops, so a replay covers them all.
    static std::vector<double> Draws(int count) {
        // A double holds a float, an int and a 32-bit draw exactly, so equal lists mean equal
        // draws, with no rounding to hide a difference.
        std::vector<double> out;
        Random::Generator bits;
        for (int i = 0; i < count; ++i) {
            out.push_back(Random::value());
            out.push_back(Random::Range(-1000, 1000));
            out.push_back(Random::Range(-3.0f, 8.0f));
            out.push_back(Random::insideUnitSphere().x);
            out.push_back(Random::insideUnitCircle().y);
            out.push_back(bits());
        }
        return out;
    }
};

TEST_F(RandomTest, SameSeedReplaysTheSequence) {
    // Starts from the seed set in SetUp, which the second run then has to restore by itself.
    const auto first = Draws(200);
    Random::InitState(Seed);
    EXPECT_EQ(Draws(200), first);

    Random::InitState(Seed + 1);
    EXPECT_NE(Draws(200), first);
}

TEST_F(RandomTest, NearbySeedsStartApart) {
    std::set<std::uint32_t> firstDraws;
    // Covers negative seeds, zero and positive ones. The set drops duplicates, so its size reaches
    // 100 only if no two seeds share a first draw.
    for (int seed = -50; seed < 50; ++seed) {
        Random::InitState(seed);
        firstDraws.insert(Random::Generator{}());
    }
    EXPECT_EQ(firstDraws.size(), 100u);
}

TEST_F(RandomTest, ResetStartsTheDefaultSequence) {
    Random::Reset();
    const auto fresh = Draws(50);

    // Moves the state away from the default sequence first, so that the second Reset has something
    // to undo.
    Random::InitState(Seed);
    Draws(10);
    Random::Reset();
    EXPECT_EQ(Draws(50), fresh);

    Random::InitState(Random::DefaultSeed);
    EXPECT_EQ(Draws(50), fresh);
}

TEST_F(RandomTest, RestoringTheStateReplaysTheSequence) {
    // Puts the saved state in the middle of a sequence, where merely reseeding could not reproduce
    // it.
    Draws(17);
    const Random::State saved = Random::state();
    const auto after = Draws(100);
    EXPECT_NE(Random::state(), saved);

    Random::state(saved);
    EXPECT_EQ(Random::state(), saved);
    EXPECT_EQ(Draws(100), after);
}

TEST_F(RandomTest, AllZeroStateIsRefused) {
    const Random::State before = Random::state();
    // Must exist before the call below in order to catch its error.
    Engine::LogCapture log;
    Random::state(Random::State{});

    EXPECT_TRUE(log.Contains("all-zero", Engine::LogLevel::Error));
    // A generator left at zero would return zero forever, and the sphere draw would never find a point.
    ASSERT_EQ(Random::state(), before);
    // Two separate generators take successive values from the shared state, so a difference shows
    // that it still advances.
    EXPECT_NE(Random::Generator{}(), Random::Generator{}());
}

TEST_F(RandomTest, IntRangeExcludesMaxAndReachesMin) {
    struct Case {
        int min, max;
        int lowest, highest;  // the values the call may return, both included
    };
    // Equal bounds return that bound. Swapped bounds still include min and exclude max: Range(10,
    // 0) gives 1 to 10. The rows at INT_MIN and INT_MAX catch overflow in computing the width or
    // the ends.
    const Case cases[] = {
        {0, 10, 0, 9},
        {-5, 5, -5, 4},
        {3, 4, 3, 3},
        {7, 7, 7, 7},
        {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
        {10, 0, 1, 10},  // swapped: (max, min]
        {-1, -4, -3, -1},
        {INT_MIN, INT_MIN + 3, INT_MIN, INT_MIN + 2},
        {INT_MAX, INT_MAX - 3, INT_MAX - 2, INT_MAX},
        {INT_MIN, INT_MAX, INT_MIN, INT_MAX - 1},
        {INT_MAX, INT_MIN, INT_MIN + 1, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Range(" << c.min << ", " << c.max << ")");
        std::set<int> seen;
        bool anyNegative = false;
        bool anyPositive = false;
        for (int i = 0; i < 20000; ++i) {
            const int v = Random::Range(c.min, c.max);
            ASSERT_GE(v, c.lowest);
            ASSERT_LE(v, c.highest);
            // The cap keeps the set small on huge ranges. It lies above the limit of 64 used
            // below, so a narrow range is still collected in full.
            if (seen.size() < 100) seen.insert(v);
            anyNegative |= v < 0;
            anyPositive |= v > 0;
        }
        // Needs 64 bits: from INT_MIN to INT_MAX - 1 there are 4294967295 values, more than an int
        // can count.
        const std::int64_t width = std::int64_t(c.highest) - c.lowest + 1;
        if (width <= 64) {
            EXPECT_EQ(std::int64_t(seen.size()), width);  // every value, min among them
            EXPECT_TRUE(seen.count(c.min));
        } else {
            // Too many values to enumerate, so the test asks only that both signs turn up.
            EXPECT_TRUE(anyNegative && anyPositive);
        }
    }
}

TEST_F(RandomTest, IntRangeIsRoughlyUniform) {
    int buckets[10] = {};
    for (int i = 0; i < 100000; ++i) ++buckets[Random::Range(0, 10)];
    for (int b = 0; b < 10; ++b) {
        SCOPED_TRACE(testing::Message() << "bucket " << b);
        EXPECT_NEAR(buckets[b], 10000, 500);  // about five standard deviations
    }
}

TEST_F(RandomTest, FloatRangeStaysWithinBothEndsAndFillsThem) {
    struct Case {
        float min, max;
    };
    const Case cases[] = {
        {0.0f, 1.0f},
        {-2.5f, 2.5f},
        {5.0f, -5.0f},  // swapped
        {3.0f, 3.0f},
        {-FLT_MAX, FLT_MAX},  // the span overflows a float
        {1.0f, std::nextafter(1.0f, 2.0f)},
        {1e-30f, 2e-30f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Range(" << c.min << ", " << c.max << ")");
        const float lo = std::min(c.min, c.max);
        const float hi = std::max(c.min, c.max);
        // Each extreme starts at the opposite end, so only real draws can bring it near its own.
        float smallest = hi;
        float largest = lo;
        for (int i = 0; i < 10000; ++i) {
            const float v = Random::Range(c.min, c.max);
            ASSERT_FALSE(std::isnan(v));
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            smallest = std::min(smallest, v);
            largest = std::max(largest, v);
        }
        // Taken in double because -FLT_MAX to FLT_MAX spans about 6.8e38, twice what a float can
        // hold.
        const double span = double(hi) - double(lo);
        // One percent of the span is loose for wide ranges but strict for tiny ones. Between 1 and
        // the next float there is no value in between, so both ends must actually be drawn; for 3
        // to 3 the span is 0 and the match must be exact.
        EXPECT_LE(double(smallest) - lo, span * 0.01);
        EXPECT_LE(double(hi) - largest, span * 0.01);
    }
}

TEST_F(RandomTest, ValueStaysInUnitIntervalAndAveragesHalf) {
    double sum = 0;
    for (int i = 0; i < 100000; ++i) {
        const float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sum += v;
    }
    // The mean of 100000 uniform draws has a standard deviation of about 0.0009, so the tolerance
    // is over five of them.
    EXPECT_NEAR(sum / 100000, 0.5, 0.005);
}

TEST_F(RandomTest, ValueReachesBothEnds) {
    // Each end has a chance of 1 in 2^24 per draw; with this seed both turn up well within the budget.
    bool zero = false;
    bool one = false;
    // The budget of 2^27 draws is eight times 2^24, so about eight hits are expected at each end.
    // The loop stops once both have been seen.
    for (int i = 0; i < (1 << 27) && !(zero && one); ++i) {
        const float v = Random::value();
        zero |= v == 0.0f;
        one |= v == 1.0f;
    }
    EXPECT_TRUE(zero);
    EXPECT_TRUE(one);
}

constexpr int PointDraws = 100000;

TEST_F(RandomTest, InsideUnitSphereIsUniformInTheBall) {
    int innerHalf = 0;
    double sum[3] = {};
    for (int i = 0; i < PointDraws; ++i) {
        const Vector3 p = Random::insideUnitSphere();
        const float length = Magnitude(p);
        ASSERT_LE(length, 1.0f + 1e-6f);  // also false for NaN
        innerHalf += length <= 0.5f;
        for (int axis = 0; axis < 3; ++axis) sum[axis] += p[axis];
    }
    // The ball of radius 1/2 holds an eighth of the volume; a random direction times a random length would give half.
    EXPECT_NEAR(double(innerHalf) / PointDraws, 0.125, 0.01);
    // A uniform ball is symmetric about the origin, so an average away from zero on an axis means
    // the points lean to one side.
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(sum[axis] / PointDraws, 0.0, 0.01);
}

TEST_F(RandomTest, OnUnitSphereIsUniformOnTheSphere) {
    int far[3] = {};
    for (int i = 0; i < PointDraws; ++i) {
        const Vector3 p = Random::onUnitSphere();
        ASSERT_NEAR(Magnitude(p), 1.0f, 1e-5f);
        for (int axis = 0; axis < 3; ++axis) far[axis] += std::abs(p[axis]) > 0.5f;
    }
    // On a uniform sphere each coordinate is uniform in [-1, 1], so half the points lie beyond 1/2 on every axis.
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(testing::Message() << "axis " << axis);
        EXPECT_NEAR(double(far[axis]) / PointDraws, 0.5, 0.01);
    }
}

TEST_F(RandomTest, InsideUnitCircleIsUniformInTheDisc) {
    int innerHalf = 0;
    int quadrants[4] = {};
    for (int i = 0; i < PointDraws; ++i) {
        const Vector2 p = Random::insideUnitCircle();
        const float length = Magnitude(p);
        ASSERT_LE(length, 1.0f + 1e-6f);
        innerHalf += length <= 0.5f;
        // The sign of x adds 1 and the sign of y adds 2, so (-0.3, -0.4) lands in quadrant 3 and
        // (0.3, -0.4) in quadrant 2.
        ++quadrants[(p.x < 0 ? 1 : 0) + (p.y < 0 ? 2 : 0)];
    }
    // A disc of radius 1/2 covers a quarter of the area. A random angle with a uniformly random
    // radius would put half the points there.
    EXPECT_NEAR(double(innerHalf) / PointDraws, 0.25, 0.01);
    for (int q : quadrants) EXPECT_NEAR(double(q) / PointDraws, 0.25, 0.01);
}

TEST_F(RandomTest, OnUnitCircleIsUniformOnTheCircle) {
    int quadrants[4] = {};
    for (int i = 0; i < PointDraws; ++i) {
        const Vector2 p = Random::onUnitCircle();
        ASSERT_NEAR(Magnitude(p), 1.0f, 1e-5f);
        ++quadrants[(p.x < 0 ? 1 : 0) + (p.y < 0 ? 2 : 0)];
    }
    for (int q : quadrants) EXPECT_NEAR(double(q) / PointDraws, 0.25, 0.01);
}

TEST_F(RandomTest, GeneratorDrivesStandardAlgorithmsFromTheEngineState) {
    static_assert(std::uniform_random_bit_generator<Random::Generator>);

    std::vector<int> deck(52);
    std::iota(deck.begin(), deck.end(), 0);
    const auto sorted = deck;

    // Saved before the shuffle uses any draws, so the replay below can start from the same point.
    const Random::State seeded = Random::state();
    std::shuffle(deck.begin(), deck.end(), Random::Generator{});
    EXPECT_NE(deck, sorted);
    EXPECT_NE(Random::state(), seeded);

    // The replay needs the same starting order as well as the same state, since a shuffle only
    // permutes what it is given.
    auto replay = sorted;
    Random::state(seeded);
    std::shuffle(replay.begin(), replay.end(), Random::Generator{});
    EXPECT_EQ(replay, deck);

    Random::Generator generator;
    std::uniform_int_distribution<int> die(1, 6);
    std::set<int> faces;
    // With 600 rolls, the chance of missing a face is negligible.
    for (int i = 0; i < 600; ++i) faces.insert(die(generator));
    EXPECT_EQ(faces, (std::set<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(RandomTest, GeneratorFillsAllThirtyTwoBits) {
    Random::Generator generator;
    // OR gathers the bits that were ever 1, and AND keeps those that were 1 in each draw. A bit
    // stuck at 0 would be missing from the first, and one stuck at 1 would survive in the second.
    std::uint32_t any = 0;
    std::uint32_t all = ~0u;
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t bits = generator();
        any |= bits;
        all &= bits;
    }
    EXPECT_EQ(any, Random::Generator::max());
    EXPECT_EQ(all, 0u);
}

}  // namespace
