// The framework's timed routines and their starters on the RoutineUtils host.
#include "framework/RoutineUtils.h"

#include <algorithm>
#include <utility>

#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/input/Input.h"
#include "framework/DebugUtils.h"
#include "framework/GameTime.h"
#include "framework/RoutineRunner.h"

namespace {

// The routines' required actions: a missing one is logged, and the routine ends without it.
void CallRequired(const RoutineUtils::Action& action, const char* routine, const char* parameter) {
    // Calling an empty std::function throws, so it is tested first.
    if (action)
        action();
    else
        DebugUtils::LogError(routine, ": ", parameter, " is required");
}

// Null, for a clip player, also means destroyed or going with its object.
const Engine::Animation* Live(const Engine::Ref<Engine::Animation>& animation) {
    const Engine::Animation* player = animation.get();
    // The order matters: each test needs the one before it to have passed, as the player must
    // exist before its object can be asked.
    if (!player || player->isDestroyed() || player->sceneObject()->isDestroyed()) return nullptr;
    return player;
}

}  // namespace

Engine::Coroutine RoutineUtils::StartHere(Engine::Enumerator routine) {
    RoutineUtils* host = instance();
    if (!host) return {};  // the engine is stopping; the singleton has said so
    return host->StartCoroutine(std::move(routine));
}

Engine::Enumerator RoutineUtils::AfterSeconds(float time, Action fn) {
    // The parameters are taken by value and so live in the coroutine's frame; fn stays valid
    // through the wait, after the caller's own copy has gone.
    co_yield Engine::WaitForSeconds(time);
    if (fn) fn();
}

Engine::Coroutine RoutineUtils::AfterSecondsRoutine(float time, Action fn) {
    return StartHere(AfterSeconds(time, std::move(fn)));
}

Engine::Enumerator RoutineUtils::AfterGameSeconds(float time, Action fn) {
    // The wait is a separate routine on the singleton and starts on this line, so a time of 0 has
    // already run out when the yield is reached.
    Engine::Coroutine wait = WaitForGameSeconds(time);
    co_yield wait;
    if (fn) fn();
}

Engine::Coroutine RoutineUtils::AfterGameSecondsRoutine(float time, Action fn) {
    return StartHere(AfterGameSeconds(time, std::move(fn)));
}

Engine::Enumerator RoutineUtils::AfterRealSeconds(float time, Action fn) {
    // Same shape as AfterGameSeconds: the inner wait starts counting here, before this routine
    // suspends.
    Engine::Coroutine wait = WaitForRealSeconds(time);
    co_yield wait;
    if (fn) fn();
}

Engine::Coroutine RoutineUtils::AfterRealSecondsRoutine(float time, Action fn) {
    return StartHere(AfterRealSeconds(time, std::move(fn)));
}

Engine::Enumerator RoutineUtils::OnNextFrame(Action fn) {
    co_yield nullptr;
    // Unlike the After routines, which accept an empty fn silently, this one logs an error.
    CallRequired(fn, "OnNextFrame", "fn");
}

Engine::Coroutine RoutineUtils::OnNextFrameRoutine(Action fn) {
    return StartHere(OnNextFrame(std::move(fn)));
}

Engine::Enumerator RoutineUtils::WaitForGameSecondsRoutine(float time) {
    time = std::max(time, 0.0f);
    float elapsed = 0;  // seconds of game time, from the frame the wait started in
    while (elapsed < time) {
        // Adding before the yield counts the starting frame. With a time of 0.25 and frames of 0.1
        // the sum goes 0.1, 0.2, 0.3, so the routine yields three times and ends at the fourth
        // step. A frame whose deltaTime is 0 adds nothing, and the wait holds.
        elapsed += GameTime::deltaTime();
        co_yield nullptr;
    }
}

Engine::Coroutine RoutineUtils::WaitForGameSeconds(float time) {
    return StartHere(WaitForGameSecondsRoutine(time));
}

Engine::Enumerator RoutineUtils::WaitForRealSecondsRoutine(float time) {
    float remaining = time;  // seconds of real time
    while (remaining > 0) {
        // The clock is read just before the yield and again after it, so each pass subtracts the
        // whole gap between two steps. With a time of 1 and steps 0.4 apart, the remainder goes
        // 0.6, 0.2, -0.2 and the wait ends.
        const float last = Engine::Time::realtimeSinceStartup();
        co_yield nullptr;
        remaining -= Engine::Time::realtimeSinceStartup() - last;
    }
}

Engine::Coroutine RoutineUtils::WaitForRealSeconds(float time) {
    return StartHere(WaitForRealSecondsRoutine(time));
}

Engine::Enumerator RoutineUtils::WaitForSecondsOrTapRoutine(float time, bool skip, Action skippedFunc) {
    time = std::max(time, 0.0f);
    float elapsed = 0;  // seconds of game time
    while (elapsed < time && !skip) {
        elapsed += GameTime::deltaTime();
        // The pointer is tested in the starting frame too, and also in the frame in which the time
        // runs out, so a tap there still calls skippedFunc. When the time runs out with no tap,
        // skippedFunc is not called.
        if (Engine::Input::PrimaryPointerDown()) {
            skip = true;
            CallRequired(skippedFunc, "WaitForSecondsOrTap", "skippedFunc");
        }
        co_yield nullptr;
    }
}

Engine::Coroutine RoutineUtils::WaitForSecondsOrTap(float time, bool skip, Action skippedFunc) {
    return StartHere(WaitForSecondsOrTapRoutine(time, skip, std::move(skippedFunc)));
}

Engine::Enumerator RoutineUtils::WhenTrue(Condition fn, Action act) {
    // Checked before the loop because fn is called at the first step; a missing act is reported
    // only once fn has held.
    if (!fn) {
        DebugUtils::LogError("WhenTrue: fn is required");
        co_return;
    }
    // fn is called once a step until it returns true, and act runs in that same step with no frame
    // between them.
    while (!fn())
        co_yield nullptr;
    CallRequired(act, "WhenTrue", "act");
}

Engine::Coroutine RoutineUtils::WhenTrueRoutine(Condition fn, Action act) {
    return StartHere(WhenTrue(std::move(fn), std::move(act)));
}

Engine::Enumerator RoutineUtils::UntilTrue(Condition fn) {
    // The same guard as in WhenTrue: an empty condition ends the routine at once rather than being
    // called.
    if (!fn) {
        DebugUtils::LogError("UntilTrue: fn is required");
        co_return;
    }
    while (!fn())
        co_yield nullptr;
}

Engine::Enumerator RoutineUtils::WhenNotAnimating(Engine::Ref<Engine::Animation> anim, Action fn) {
    for (;;) {
        // The player can be destroyed while this routine is suspended, so the pointer is fetched
        // again at each step and never kept across the yield.
        const Engine::Animation* player = Live(anim);
        if (!player) {
            DebugUtils::LogError("WhenNotAnimating: anim is required");
            // A player lost midway ends the routine here without calling fn.
            co_return;
        }
        if (!player->isPlaying()) break;
        co_yield nullptr;
    }
    CallRequired(fn, "WhenNotAnimating", "fn");
}

Engine::Coroutine RoutineUtils::WhenNotAnimatingRoutine(Engine::Ref<Engine::Animation> anim, Action fn) {
    return StartHere(WhenNotAnimating(anim, std::move(fn)));
}

Engine::Enumerator RoutineUtils::WhileAnimating(Engine::Ref<Engine::Animation> animation) {
    // The loop's last clause fetches the player again after each yield, for the same reason as in
    // WhenNotAnimating. Here a lost player is a normal end and nothing is logged.
    for (const Engine::Animation* player = Live(animation); player && player->isPlaying(); player = Live(animation))
        co_yield nullptr;
}

Engine::Coroutine RoutineUtils::WhileAnimatingRoutine(Engine::Ref<Engine::Animation> animation) {
    return StartHere(WhileAnimating(animation));
}

Engine::Enumerator RoutineUtils::EaseValueWithAction(ValueAction result, float startValue, float goalValue,
                                                     float duration, EasingMode mode, EasingType type) {
    if (!result) {
        DebugUtils::LogError("EaseValueWithAction: result is required");
        co_return;
    }
    // Time counts from the routine's first step, not from the moment it was made.
    const float startTime = Engine::Time::realtimeSinceStartup();
    float value = startValue;
    for (;;) {
        // The comparison follows the direction of travel, so easing down from 10 to 2 runs while
        // the value is above 2. Equal start and goal are reached at once, and an easing that
        // passes the goal ends there too.
        const bool notReached = startValue < goalValue ? value < goalValue : value > goalValue;
        // An easing that holds its end value (Step) can stop a rounding step short of the goal, so the time being
        // up ends the easing too.
        const float t = duration > 0 ? (Engine::Time::realtimeSinceStartup() - startTime) / duration : 1.0f;
        if (!notReached || t >= 1) break;
        // From 10 to 2, an eased fraction of 0.25 gives 10 + (2 - 10) * 0.25 = 8.
        value = startValue + (goalValue - startValue) * Easing::Ease(t, mode, type);
        result(value);
        co_yield nullptr;
    }
    // Hands over the exact goal whatever rounding left in value. If the last eased value was
    // already the goal, result receives it a second time, one step later.
    result(goalValue);
}

Engine::SceneObject* RoutineUtils::StartRoutineOnUniqueSceneObject(Engine::Enumerator routine, std::string name) {
    // Tested before anything is created, so a null routine leaves no empty object behind.
    if (!routine) {
        DebugUtils::LogError("StartRoutineOnUniqueSceneObject: no routine to start");
        return nullptr;
    }
    RoutineUtils* host = instance();
    if (!host) return nullptr;
    // The name must be read here, while routine still holds its function; it is moved away below.
    if (name.empty()) name = routine.name();
    Engine::SceneObject* object = Engine::SceneObject::Create(name);
    // As a child of the host's object, the new object shares its lifetime across scene loads.
    object->transform()->SetParent(host->transform());
    RoutineRunner* runner = object->AddComponent<RoutineRunner>();
    runner->StartCoroutine(std::move(routine), std::move(name));
    return object;
}

const Engine::TypeInfo& RoutineUtils::Type() {
    static const auto info = Engine::TypeInfo::Define<RoutineUtils, Engine::Behaviour>("RoutineUtils");
    return info;
}
