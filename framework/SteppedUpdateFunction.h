// SteppedUpdateFunction: the callback the stepped update calls with the time gathered since its previous call.
#pragma once

#include "engine/core/Delegate.h"

namespace Stepped {

// Two callbacks are equal when they bind the same method of the same object, so a callback registered again is
// recognised and moved rather than held twice.
using SteppedUpdateFunction = Engine::Delegate<void(float timeDelta)>;

}  // namespace Stepped
