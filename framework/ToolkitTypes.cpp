// The toolkit components' registration.
#include "framework/ToolkitTypes.h"

#include "engine/core/TypeInfo.h"
#include "framework/ObjectTracker.h"
#include "framework/SteppedBehaviour.h"
#include "framework/SteppedUpdateManager.h"

namespace Framework {

// Hands three component types to the engine one after another; it keeps no state and returns
// nothing, so a caller gets no result to check.
void RegisterToolkitTypes() {
    Engine::RegisterType<ObjectTracker>();
    Engine::RegisterType<Stepped::SteppedUpdateManager>();
    Engine::RegisterType<SteppedBehaviour>();
}

}  // namespace Framework
