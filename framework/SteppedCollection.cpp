// One type's stepped groups in one phase.
#include "framework/SteppedCollection.h"

#include <cmath>

#include "framework/DebugUtils.h"

namespace Stepped {

// Sorts callbacks into groups by frame spacing and runs the groups in turn. Add checks the
// spacing, drops an earlier registration, then finds or makes the group, while the round robin
// itself is left to the groups. An emptied group stays and is reused when its spacing returns.
void SteppedCollection::Add(std::type_index type, SteppedUpdateFunction function, float framesBetweenUpdates,
                            bool useGameTime) {
    if (framesBetweenUpdates == 0) {
        DebugUtils::LogError("framesBetweenUpdates was zero!");
        return;
    }
    // A negative spacing would make the group's total only fall, so its callbacks would never run.
    if (!(framesBetweenUpdates > 0) || !std::isfinite(framesBetweenUpdates)) {
        DebugUtils::LogError("framesBetweenUpdates must be a number above zero, not ", framesBetweenUpdates);
        return;
    }
    // Comes after the checks, so a refused spacing leaves an existing registration alone. Moving
    // from 2 to 5 empties the callback out of group 2 before group 5 gets it.
    RemoveFunction(function);
    SteppedDetails* group = Find(framesBetweenUpdates);
    if (!group) {
        _collection.emplace_back(framesBetweenUpdates, std::make_unique<SteppedDetails>(type, framesBetweenUpdates));
        group = _collection.back().second.get();
    }
    group->AddFunction(std::move(function), useGameTime);
}

void SteppedCollection::RemoveFunction(const SteppedUpdateFunction& function) {
    for (auto& [spacing, group] : _collection) group->RemoveFunction(function);
}

void SteppedCollection::ExecuteSteppedUpdate() {
    // Count fixed up front and access by index: a callback may call Add, and emplace_back can
    // reallocate the vector under an iterator.
    const std::size_t count = _collection.size();
    for (std::size_t i = 0; i < count; ++i) _collection[i].second->ExecuteSteppedUpdate();
}

SteppedDetails* SteppedCollection::Find(float framesBetweenUpdates) const {
    for (const auto& [spacing, group] : _collection)
        if (spacing == framesBetweenUpdates) return group.get();
    return nullptr;
}

std::size_t SteppedCollection::functionCount() const {
    std::size_t count = 0;
    for (const auto& entry : _collection) count += entry.second->functions.size();
    return count;
}

}  // namespace Stepped
