// Registers the routine components (RoutineRunner, RoutineHolder, RoutineUtils).
#pragma once

namespace Framework {

void RegisterRoutineTypes();

}  // namespace Framework
