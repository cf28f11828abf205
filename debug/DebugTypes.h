// Registers the debug tools' component and asset types.
#pragma once

void RegisterDebugTypes();
