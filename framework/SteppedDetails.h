// Stepped::SteppedDetails: one group of callbacks sharing a frame spacing, run round robin a share per frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <typeindex>
#include <vector>

#include "framework/SteppedFunctionWrapper.h"
#include "framework/SteppedUpdateFunction.h"

namespace Stepped {

// A group of N callbacks with a spacing of F frames runs about N / F of them each frame, so each runs about once
// every F frames with the time gathered since its previous call.
class SteppedDetails {
public:
    SteppedDetails(std::type_index type, float framesBetweenUpdates);

    std::vector<SteppedFunctionWrapper> functions;  // in registration order
    float framesBetweenUpdates = 1;
    std::type_index type;  // the registering type

    // Both restart the round robin from the first callback.
    void AddFunction(SteppedUpdateFunction function, bool useGameTime = false);
    // Removes the first wrapper of the callback; false when it is not held.
    bool RemoveFunction(const SteppedUpdateFunction& function);

    // Adds this frame's time to every callback and runs the ones due. A callback that throws a standard exception
    // (or anything else) is logged through DebugUtils and keeps its gathered time; the rest still run.
    //
    // The callbacks due are chosen before the first runs. One that adds to or removes from this group under the
    // walk restarts the round robin for the next frame; the callbacks still due this frame run if the group holds
    // them yet (a removed one is passed over, one registered again counts as new and waits for its turn).
    void ExecuteSteppedUpdate();

private:
    void Recount();
    // The position of the registration, looked for at its old index first; npos when it has gone.
    std::size_t Locate(std::size_t index, std::uint64_t serial) const;
    void Run(std::size_t index, std::uint64_t serial);

    float _numToExecuteEachFrame = 0;
    float _totalExecutionCounter = 0;
    int _executionCounter = 0;
    std::uint64_t _lastSerial = 0;
    std::uint64_t _changes = 0;  // adds and removals, so a walk can tell its group changed under it
};

}  // namespace Stepped
