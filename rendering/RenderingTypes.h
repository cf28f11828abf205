// The rendering folder's registration.
#pragma once

void RegisterRenderingGameTypes();
