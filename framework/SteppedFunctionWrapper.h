// Stepped::SteppedFunctionWrapper: one registered callback with the time it has gathered since it last ran.
#pragma once

#include <cstdint>

#include "framework/SteppedUpdateFunction.h"

namespace Stepped {

struct SteppedFunctionWrapper {
    SteppedUpdateFunction function;
    float timeDeltaSinceLastUpdate = 0;  // seconds
    bool useGameTime = false;            // gather the game clock's time rather than the engine's frame time
    std::uint64_t serial = 0;            // tells this registration apart from a later one of the same callback
};

}  // namespace Stepped
