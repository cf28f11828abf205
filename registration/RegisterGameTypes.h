// Registers the engine's and every game folder's types; the runner and every test executable call it at start.
#pragma once

void RegisterGameTypes();
