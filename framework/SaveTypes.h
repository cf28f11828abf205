// The save records' and the save manager's registration.
#pragma once

namespace Framework {

void RegisterSaveTypes();

}  // namespace Framework
