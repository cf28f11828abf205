// A message's argument as a value: what it holds survives copies, moves and assignments, and every value it made is
// destroyed once, whether it sits in the argument itself or, too large for it, on the heap.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/core/Argument.h"
#include "engine/math/Math.h"

namespace {

// Counts its live instances, so a lost or doubled destruction shows.
template <std::size_t Size>
struct Counted {
    static inline int live = 0;
    Counted(int v) : value(v) { ++live; }
    Counted(const Counted& other) : value(other.value), payload(other.payload) { ++live; }
    Counted(Counted&& other) noexcept : value(other.value), payload(other.payload) { ++live; }
    Counted& operator=(const Counted&) = default;
    ~Counted() { --live; }
    int value;
    std::array<char, Size> payload{};
};
using SmallCounted = Counted<4>;   // fits the argument
using LargeCounted = Counted<96>;  // goes to the heap

template <class T>
void CheckValueSemantics() {
    ASSERT_EQ(T::live, 0);
    {
        Engine::Argument a = T(5);
        Engine::Argument copy = a;
        Engine::Argument moved = std::move(copy);
        EXPECT_TRUE(copy.empty());
        Engine::Argument assigned = 1;
        assigned = a;
        Engine::Argument moveAssigned = std::string("a text long enough to live on the heap");
        moveAssigned = std::move(moved);
        assigned = assigned;  // self-assignment keeps the value
        for (const Engine::Argument* each : {&a, &assigned, &moveAssigned}) {
            ASSERT_TRUE(each->Accepts<T>());
            EXPECT_EQ(each->As<T>().value, 5);
            EXPECT_FALSE(each->Accepts<int>());
        }
        EXPECT_EQ(T::live, 3);
    }
    EXPECT_EQ(T::live, 0);
}

}  // namespace

TEST(ArgumentTest, AValueSurvivesCopiesAndMovesAndIsDestroyedOnce) {
    {
        SCOPED_TRACE("a value held in the argument");
        CheckValueSemantics<SmallCounted>();
    }
    {
        SCOPED_TRACE("a value too large for the argument");
        CheckValueSemantics<LargeCounted>();
    }
}

TEST(ArgumentTest, TextsAndVectorsKeepTheirValueAcrossCopies) {
    const std::string longText(200, 'x');
    Engine::Argument shortText = "Footstep";
    Engine::Argument text = longText;
    Engine::Argument vector = Engine::Vector3(1, 2, 3);
    Engine::Argument rotation = Engine::Quaternion(0.5f, 0.5f, 0.5f, 0.5f);
    Engine::Argument copies[] = {shortText, text, vector, rotation};
    shortText = Engine::Argument();
    text = 3;
    EXPECT_EQ(copies[0].As<std::string>(), "Footstep");
    EXPECT_EQ(copies[1].As<std::string>(), longText);
    EXPECT_EQ(copies[2].As<Engine::Vector3>(), Engine::Vector3(1, 2, 3));
    EXPECT_EQ(copies[3].As<Engine::Quaternion>(), Engine::Quaternion(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_FALSE(copies[2].Accepts<Engine::Quaternion>());
    EXPECT_TRUE(shortText.empty());
    EXPECT_EQ(text.As<int>(), 3);
}
