// Stepped::SteppedCollection: every stepped group of one type in one phase, one group per frame spacing.
#pragma once

#include <cstddef>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

#include "framework/SteppedDetails.h"
#include "framework/SteppedUpdateFunction.h"

namespace Stepped {

class SteppedCollection {
public:
    // Holds the callback at most once: registering it again moves it to the new spacing. A spacing that is not a
    // number above zero is refused with an error line and registers nothing.
    void Add(std::type_index type, SteppedUpdateFunction function, float framesBetweenUpdates,
             bool useGameTime = false);
    void RemoveFunction(const SteppedUpdateFunction& function);
    // Runs the groups in the order their spacings were first used. A group made while they run starts next frame.
    void ExecuteSteppedUpdate();
    // Callbacks held over all spacings.
    std::size_t functionCount() const;

private:
    SteppedDetails* Find(float framesBetweenUpdates) const;

    // Spacing and group, in first-use order. Groups are never removed, and each sits behind a pointer so that one
    // made by a running callback leaves the others where they are.
    std::vector<std::pair<float, std::unique_ptr<SteppedDetails>>> _collection;
};

}  // namespace Stepped
