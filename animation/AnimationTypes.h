// The animation folder's registration.
#pragma once

void RegisterAnimationTypes();
