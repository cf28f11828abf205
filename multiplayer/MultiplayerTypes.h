// Registers the multiplayer folder's component types and enumerations, and the resets of its class-wide state.
#pragma once

// May run more than once.
void RegisterMultiplayerTypes();
