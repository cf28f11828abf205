// The HUD folder's registration.
#pragma once

void RegisterHudTypes();
