// One stepped group: registration, removal and the round robin of its frame.
#include "framework/SteppedDetails.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <utility>

#include "engine/core/Time.h"
#include "framework/DebugUtils.h"
#include "framework/GameTime.h"

namespace Stepped {

namespace {

// Spreads a group's callbacks over frames so that each comes up about once per
// framesBetweenUpdates frames. ExecuteSteppedUpdate ages the entries, adds the per-frame share to
// a running total, lists the entries due and passes them to Run. Adding or removing restarts the
// counters through Recount and bumps _changes, which tells the walk that a callback altered the
// list.
constexpr std::size_t NotFound = static_cast<std::size_t>(-1);

}  // namespace

SteppedDetails::SteppedDetails(std::type_index type, float framesBetweenUpdates)
    : framesBetweenUpdates(framesBetweenUpdates), type(type) {}

void SteppedDetails::AddFunction(SteppedUpdateFunction function, bool useGameTime) {
    functions.push_back({std::move(function), 0, useGameTime, ++_lastSerial});
    Recount();
}

bool SteppedDetails::RemoveFunction(const SteppedUpdateFunction& function) {
    auto found = std::find_if(functions.begin(), functions.end(),
                              [&function](const SteppedFunctionWrapper& w) { return w.function == function; });
    if (found == functions.end()) return false;
    functions.erase(found);
    Recount();
    return true;
}

void SteppedDetails::Recount() {
    _numToExecuteEachFrame = static_cast<float>(functions.size()) / framesBetweenUpdates;
    _totalExecutionCounter = 0;
    _executionCounter = 0;
    ++_changes;
}

void SteppedDetails::ExecuteSteppedUpdate() {
    if (functions.empty()) return;

    const float frameTime = Engine::Time::deltaTime();
    // The game clock makes itself on first use, so it is read only when a callback asks for it.
    const bool anyGameTime = std::any_of(functions.begin(), functions.end(),
                                         [](const SteppedFunctionWrapper& w) { return w.useGameTime; });
    const float gameTime = anyGameTime ? GameTime::deltaTime() : 0;
    // Entries not due this frame age too, so a callback later receives the time summed since its
    // last successful run.
    for (SteppedFunctionWrapper& w : functions) w.timeDeltaSinceLastUpdate += w.useGameTime ? gameTime : frameTime;

    if (_numToExecuteEachFrame == 0) _numToExecuteEachFrame = 1;
    _totalExecutionCounter += _numToExecuteEachFrame;
    const double target = std::floor(static_cast<double>(_totalExecutionCounter));

    // With 3 callbacks at spacing 2 the share is 1.5: frame one reaches 1.5 and runs entry 0,
    // frame two reaches 3.0 and runs entries 1 and 2, after which both counters restart.
    const auto dueCount = static_cast<std::size_t>(std::clamp(target - _executionCounter, 0.0, double(INT_MAX)));
    std::vector<std::pair<std::size_t, std::uint64_t>> due;
    due.reserve(dueCount);
    for (std::size_t k = 0; k < dueCount; ++k) {
        // Wraps when more runs are due than there are entries: 2 callbacks at spacing 0.5 give 4
        // runs, at indexes 0, 1, 0, 1.
        const std::size_t index = (static_cast<std::size_t>(_executionCounter) + k) % functions.size();
        due.emplace_back(index, functions[index].serial);
    }

    const std::uint64_t changesAtStart = _changes;
    for (const auto& [index, serial] : due) {
        Run(index, serial);
        // After a change Recount has zeroed the counter for the new list, so counting on would
        // skip entries at its front.
        if (_changes == changesAtStart) ++_executionCounter;
    }
    // A change under the walk has restarted the counters already.
    if (_changes != changesAtStart) return;
    if (static_cast<std::size_t>(_executionCounter) >= functions.size()) {
        _executionCounter = 0;
        _totalExecutionCounter = 0;
    }
}

// A removal shifts later entries down, so the stored index is a first guess and the serial
// decides.
std::size_t SteppedDetails::Locate(std::size_t index, std::uint64_t serial) const {
    if (index < functions.size() && functions[index].serial == serial) return index;
    for (std::size_t i = 0; i < functions.size(); ++i)
        if (functions[i].serial == serial) return i;
    return NotFound;
}

void SteppedDetails::Run(std::size_t index, std::uint64_t serial) {
    index = Locate(index, serial);
    if (index == NotFound) return;
    // Copied: the call may add to or remove from the list it sits in.
    const SteppedUpdateFunction function = functions[index].function;
    try {
        function(functions[index].timeDeltaSinceLastUpdate);
    } catch (const std::exception& error) {
        DebugUtils::LogError("Stepped update callback failed: ", error.what());
        // Leaves the accumulated time in place, so the next run's delta covers this failed one
        // too.
        return;
    } catch (...) {
        DebugUtils::LogError("Stepped update callback failed");
        return;
    }
    // Looked up again because the call may have moved or removed this entry; if it re-registered
    // itself, the new entry has another serial and already starts at 0.
    index = Locate(index, serial);
    if (index != NotFound) functions[index].timeDeltaSinceLastUpdate = 0;
}

}  // namespace Stepped
