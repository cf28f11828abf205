// Registers the input folder's component and enumeration types.
#pragma once

void RegisterInputTypes();
