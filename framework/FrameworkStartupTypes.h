// Registers the start-up components (Starter, EnforceUnique) and the reset of their class-wide state.
#pragma once

namespace Framework {

void RegisterStartupTypes();

}  // namespace Framework
