// The expansion content and the player activity stand-ins.
#include "engine/platform/Device.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/LogMessages.h"
#include "engine/core/MessageName.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/AndroidJava.h"
#include "engine/platform/GameService.h"
#include "engine/platform/PublisherKit.h"
#include "engine/platform/WebRequest.h"

namespace Engine {

namespace {

// Holds the scripted device state and turns changes to it into what the game sees in a later Input
// phase. MoveToBack and ReturnToFront update the state at once but only queue the pause values,
// which DeliverPauses sends to the scene objects. Content marked present is likewise mounted from
// a hook, by MountIfPresent. StartPlatform resets the state, installs the activity and registers
// these hooks, so nothing is delivered or mounted until it has run.
struct DeviceState {
    bool contentPresent = true;
    bool contentMounted = false;
    int backgroundRequests = 0;
    bool inBackground = false;
    Event<> movedToBackground;
    std::vector<bool> pausesDue;  // "OnApplicationPause" values for the next frame, oldest first
};

DeviceState& State() {
    static DeviceState state;
    return state;
}

}  // namespace

bool ExpansionContent::present() {
    return State().contentPresent;
}
void ExpansionContent::present(bool value) {
    // Mounted content cannot be taken away: present(false) after the mount still leaves this true.
    State().contentPresent = value || State().contentMounted;
}
bool ExpansionContent::mounted() {
    return State().contentMounted;
}

void ExpansionContent::MountIfPresent() {
    DeviceState& state = State();
    if (!state.contentPresent || state.contentMounted) return;
    // A marker that already exists counts as mounted, and text is added only when it is missing.
    // If adding fails, the flag stays false and the next frame tries again.
    state.contentMounted =
        Resources::Exists(MarkerPath) || Resources::AddText(MarkerPath, "expansion content") != nullptr;
}

int PlayerActivity::backgroundRequests() {
    return State().backgroundRequests;
}
bool PlayerActivity::inBackground() {
    return State().inBackground;
}
Event<>& PlayerActivity::movedToBackground() {
    return State().movedToBackground;
}

void PlayerActivity::MoveToBack() {
    DeviceState& state = State();
    ++state.backgroundRequests;
    // Tested before the flag is set, so only a real change queues a pause: two moves in a row
    // count 2 requests but queue one true.
    if (!state.inBackground) state.pausesDue.push_back(true);
    state.inBackground = true;
    Debug::Log("application: moved to the background at frame " + std::to_string(Time::frameCount()));
    state.movedToBackground.Invoke();
}

void PlayerActivity::ReturnToFront() {
    DeviceState& state = State();
    if (!state.inBackground) return;
    state.inBackground = false;
    state.pausesDue.push_back(false);
    Debug::Log("application: back in front at frame " + std::to_string(Time::frameCount()));
}

void PlayerActivity::DeliverPauses() {
    // Taken first: a receiver may move the task again, which is then heard next frame.
    const std::vector<bool> due = std::exchange(State().pausesDue, {});
    for (const bool paused : due) SceneObject::SendMessageToAll(Msg<"OnApplicationPause">, paused);
}

void PlayerActivity::Install() {
    auto activity = std::make_shared<AndroidJavaObject>(
        ClassName, [](const std::string& method, const std::vector<JavaValue>& arguments) -> JavaValue {
            // The empty value reads as the caller's default, so Call<int> of another method gives
            // 0.
            if (method != "moveTaskToBack") return {};
            // moveTaskToBack(nonRoot): true moves the task whatever activity is on top of it.
            if (arguments.empty() || !JavaValueAs<bool>(arguments.front())) return false;
            MoveToBack();
            return true;
        });
    AndroidJavaClass(ClassName).SetStatic(CurrentActivityField, activity);
    // SetStatic above logged itself; clearing the log lets the run start with an empty record.
    AndroidJava::ClearCalls();
}

void StartPlatform(World& world) {
    // The state is static and outlives an engine, so each field is put back here; a field added to
    // DeviceState needs its own line.
    DeviceState& state = State();
    state.contentPresent = true;
    state.contentMounted = false;
    state.backgroundRequests = 0;
    state.inBackground = false;
    state.movedToBackground.RemoveAllListeners();
    state.pausesDue.clear();
    PlayerActivity::Install();
    world.AddPhaseHook(FramePhase::Input, [] { PlayerActivity::DeliverPauses(); });
    world.AddPhaseHook(FramePhase::Input, [] { ExpansionContent::MountIfPresent(); });
    world.AddPhaseHook(FramePhase::Input, [] { PublisherKit::current()->Advance(); });
    LogMessages::callback({});
    StartGameService(world);
    StartWebRequests(world);
}

}  // namespace Engine
