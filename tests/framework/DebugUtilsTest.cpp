// The logging gate: when lines reach the engine's log, at which level, and the text forms it joins.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <limits>
#include <locale>
#include <memory>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/testing/EngineTest.h"
#include "framework/DebugUtils.h"
#include "framework/Easing.h"

using Engine::LogLevel;

namespace {

// Checks what DebugUtils sends to the engine's log: whether a line is written at all, its level,
// and the exact text its arguments join into. The text tests pass a lambda to LineOf, which
// reduces the log to one string that can be compared whole. Several tests change state outside the
// fixture, such as the static logging flag, the engine clock and the process-wide C++ locale, and
// the locale test puts the old one back by hand.
class DebugUtilsTest : public Engine::Testing::EngineTest {
protected:
    // The one line the action logged, or a marker when it logged none or several.
    std::string LineOf(const std::function<void()>& action) {
        log().Clear();
        action();
        // The count goes into the returned text so that a failed comparison shows it, as in "<2
        // lines>". The early return also keeps front() away from an empty log.
        if (log().entries().size() != 1)
            return std::string("<").append(std::to_string(log().entries().size())).append(" lines>");
        return log().entries().front().text;
    }
};

// Not registered with the engine by these tests, so logging has no name to print and falls back to
// the number.
enum class Unnamed { Seven = 7 };

struct Labelled {
    std::string ToString() const { return "labelled"; }
};

// A locale that writes numbers as many European devices do.
struct CommaDecimals : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The character value 3 asks for groups of three digits. With the two separators above, a
    // stream in this locale writes 1234.5 as 1.234,5.
    std::string do_grouping() const override { return "\3"; }
};

}  // namespace

TEST_F(DebugUtilsTest, LinesReachTheLogOnlyInDevelopmentBuildsWithLoggingEnabled) {
    struct Case {
        bool developmentBuild;
        bool enableLogging;
        bool logged;
    };
    // All four settings of the two switches; just the one with both on lets lines through.
    const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("development ") + (c.developmentBuild ? "yes" : "no") + ", logging " +
                     (c.enableLogging ? "on" : "off"));
        Engine::Application::isDevelopmentBuild(c.developmentBuild);
        DebugUtils::enableLogging = c.enableLogging;
        log().Clear();
        DebugUtils::Log("info");
        DebugUtils::LogWarning("warning");
        DebugUtils::LogError("error");
        EXPECT_EQ(log().entries().size(), c.logged ? 3u : 0u);
        // The time reading sits behind the same gate: with either switch off it is not above zero.
        EXPECT_EQ(DebugUtils::millisecondsPassedToday() > 0, c.logged);
    }
}

TEST_F(DebugUtilsTest, EachFormWritesAtItsOwnLevelWithNoPrefix) {
    DebugUtils::Log("a");
    DebugUtils::LogWarning("b");
    DebugUtils::LogError("c");
    ASSERT_EQ(log().entries().size(), 3u);
    EXPECT_EQ(log().entries()[0].level, LogLevel::Log);
    EXPECT_EQ(log().entries()[1].level, LogLevel::Warning);
    EXPECT_EQ(log().entries()[2].level, LogLevel::Error);
    EXPECT_EQ(log().entries()[2].text, "c");
}

TEST_F(DebugUtilsTest, JoinsTheTextFormsOfItsArgumentsWithNoSeparator) {
    Engine::SceneObject* player = Engine::SceneObject::Create("Player");
    const char* noText = nullptr;
    Engine::SceneObject* noObject = nullptr;
    std::shared_ptr<int> noRecord;
    const int seven = 7;
    struct Case {
        const char* name;
        std::function<void()> log;
        std::string expected;
    };
    // The lambdas run in the loop below, not while the table is built, and those with [&] read the
    // locals above at that moment. A third prints as 0.33333334 from a float but
    // 0.3333333333333333 from a double, because each type gets the shortest digits that read back
    // as the same value.
    const Case cases[] = {
        {"texts and integers", [] { DebugUtils::Log("slot ", std::string("A"), 3, -2L, 'x'); }, "slot A3-2x"},
        {"bools", [] { DebugUtils::Log(true, "/", false); }, "True/False"},
        {"registered enum by name", [] { DebugUtils::Log(EasingType::Quadratic, EasingMode::InOut); },
         "QuadraticInOut"},
        {"unregistered enum by number", [] { DebugUtils::Log(Unnamed::Seven); }, "7"},
        {"floats in shortest round-trip form", [] { DebugUtils::Log(0.1f, " ", 1.0f / 3.0f, " ", 2.0f, " ", -0.5); },
         "0.1 0.33333334 2 -0.5"},
        {"doubles keep their own precision", [] { DebugUtils::Log(0.1, " ", 1.0 / 3.0); }, "0.1 0.3333333333333333"},
        {"large and special floats",
         [] { DebugUtils::Log(1e20f, " ", std::numeric_limits<float>::infinity(), " ", std::nanf("")); },
         "1E+20 Infinity NaN"},
        {"nulls add nothing", [&] { DebugUtils::Log("[", noText, nullptr, noObject, noRecord, "]"); }, "[]"},
        {"engine objects by name and type", [&] { DebugUtils::Log(player, " ", player->transform()); },
         "Player (SceneObject) Player (Transform)"},
        {"a ref to a live object", [&] { DebugUtils::Log(Engine::Ref<Engine::SceneObject>(player)); },
         "Player (SceneObject)"},
        {"pointers to values print the value", [&] { DebugUtils::Log(&seven, std::make_shared<float>(1.5f)); }, "71.5"},
        {"vectors and rotations",
         [] { DebugUtils::Log(Engine::Vector3(1, 2.5f, -3), Engine::Vector2Int(4, -5), Engine::QuaternionIdentity); },
         "(1.00, 2.50, -3.00)(4, -5)(0.00000, 0.00000, 0.00000, 1.00000)"},
        {"types with their own text", [] { DebugUtils::Log(Labelled{}); }, "labelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LineOf(c.log), c.expected);
    }
}

TEST_F(DebugUtilsTest, NumbersIgnoreTheDeviceLocale) {
    // The new locale owns the facet and frees it, so nothing deletes it here. The call hands back
    // the locale it replaces, which must be restored because the setting is shared by the whole
    // process.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    const std::string line = LineOf([] { DebugUtils::Log(1234.5f, " ", 0.25, " ", Engine::Vector2(0.5f, 1)); });
    std::locale::global(previous);
    EXPECT_EQ(line, "1234.5 0.25 (0.50, 1.00)");
}

TEST_F(DebugUtilsTest, ADestroyedObjectAddsNothing) {
    Engine::Ref<Engine::SceneObject> gone(Engine::SceneObject::Create("Gone"));
    Engine::Object::DestroyImmediate(gone.get());
    // DestroyImmediate takes effect within the call, so no Step is needed before the Ref counts as
    // empty. The brackets prove that a line was still written.
    EXPECT_EQ(LineOf([&] { DebugUtils::Log("<", gone, ">"); }), "<>");
}

TEST_F(DebugUtilsTest, MillisecondsPassedTodayReadsTheEngineLocalClock) {
    using namespace std::chrono;
    // 2024-01-02 23:30:00 UTC, which is 01:30 on the 3rd two hours east.
    Engine::Time::utcNow(system_clock::time_point{seconds{1704238200}});
    Engine::Time::utcOffset(minutes{120});
    // One and a half hours after local midnight: 1.5 * 3,600,000 = 5,400,000 ms.
    EXPECT_NEAR(DebugUtils::millisecondsPassedToday(), 5400000.0, 1.0);
    Step(30);  // half a second of the engine's real time
    EXPECT_NEAR(DebugUtils::millisecondsPassedToday(), 5400500.0, 1.0) << "the set clock runs on with the engine";
    Engine::Time::utcOffset(minutes{-60});
    // Local time is now 22:30 plus the half second already run: 22.5 * 3,600,000 + 500 =
    // 81,000,500.
    EXPECT_NEAR(DebugUtils::millisecondsPassedToday(), 81000500.0, 1.0) << "22:30 of the day before";
}

TEST_F(DebugUtilsTest, LoggingIsEnabledAgainInEveryEngineRun) {
    DebugUtils::enableLogging = false;
    // The flag is static, so without a reset on restart its false value would carry over into the
    // next engine run.
    Restart();
    EXPECT_TRUE(DebugUtils::enableLogging);
}
