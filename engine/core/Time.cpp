// The clocks' readings; the frame loop advances them.
#include "engine/core/Time.h"

#include <chrono>
#include <ctime>

#include "engine/core/World.h"

namespace Engine {

// The game clocks are read from one State, created on first use and advanced by the frame loop.
// Running times are held as doubles and narrowed to float only when returned. In a fixed step,
// deltaTime and time switch to the fixed clock, so the same game code works in either. The wall
// clock and UTC offset follow the device until set, and localNow joins the two into a calendar
// date.
Time::State& Time::state() {
    static State s;
    return s;
}

float Time::deltaTime() { return state().inFixedTimeStep ? state().fixedDeltaTime : state().deltaTime; }
float Time::unscaledDeltaTime() { return state().unscaledDeltaTime; }
float Time::time() { return static_cast<float>(state().inFixedTimeStep ? state().fixedTime : state().time); }
float Time::unscaledTime() { return static_cast<float>(state().unscaledTime); }
float Time::fixedTime() { return static_cast<float>(state().fixedTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(state().realTime); }
float Time::timeSinceLevelLoad() { return static_cast<float>(state().time - state().levelLoadTime); }
float Time::timeScale() { return state().timeScale; }
// A negative scale is stored as 0, whereas the step setters below ignore values that are not
// positive and keep the old one.
void Time::timeScale(float value) { state().timeScale = value < 0 ? 0 : value; }
float Time::fixedDeltaTime() { return state().fixedDeltaTime; }
void Time::fixedDeltaTime(float value) {
    if (value > 0) state().fixedDeltaTime = value;
}
float Time::maximumDeltaTime() { return state().maximumDeltaTime; }
void Time::maximumDeltaTime(float value) {
    if (value > 0) state().maximumDeltaTime = value;
}
int Time::frameCount() { return state().frameCount; }
int Time::renderedFrameCount() { return state().renderedFrameCount; }
bool Time::inFixedTimeStep() { return state().inFixedTimeStep; }

std::chrono::system_clock::time_point Time::utcNow() {
    const State& s = state();
    if (!s.clockSet) return std::chrono::system_clock::now();
    // Set to 12:00:00 when real time was 5.0, the clock reads 12:00:02.5 at 7.5.
    auto elapsed = std::chrono::duration<double>(s.realTime - s.realTimeAtSet);
    return s.clockAtSet + std::chrono::duration_cast<std::chrono::system_clock::duration>(elapsed);
}

void Time::utcNow(std::chrono::system_clock::time_point value) {
    State& s = state();
    s.clockSet = true;
    s.clockAtSet = value;
    s.realTimeAtSet = s.realTime;
}

std::chrono::minutes Time::utcOffset() {
    const State& s = state();
    if (s.offsetSet) return s.offset;
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is in seconds east of UTC, daylight saving included: 7200 gives 120 minutes.
    return std::chrono::minutes(local.tm_gmtoff / 60);
}

void Time::utcOffset(std::chrono::minutes value) {
    state().offsetSet = true;
    state().offset = value;
}

DateTime Time::localNow() { return ToDateTime(utcNow(), utcOffset()); }

DateTime Time::ToDateTime(std::chrono::system_clock::time_point utc, std::chrono::minutes offset) {
    using namespace std::chrono;
    auto local = utc + offset;
    // floor rounds towards the earlier day, so the time of day is not negative before 1970: one
    // hour before the epoch is day -1 at 23:00.
    auto days = floor<std::chrono::days>(local);
    year_month_day date{days};
    auto inDay = local - days;
    DateTime d;
    d.year = static_cast<int>(date.year());
    d.month = static_cast<int>(static_cast<unsigned>(date.month()));
    d.day = static_cast<int>(static_cast<unsigned>(date.day()));
    d.hour = static_cast<int>(duration_cast<hours>(inDay).count());
    // The counts run from midnight, so the remainder drops the larger units: 13:05 is 785 minutes,
    // and 785 % 60 is 5.
    d.minute = static_cast<int>(duration_cast<minutes>(inDay).count() % 60);
    d.second = static_cast<int>(duration_cast<seconds>(inDay).count() % 60);
    d.millisecond = static_cast<int>(duration_cast<milliseconds>(inDay).count() % 1000);
    return d;
}

}  // namespace Engine
