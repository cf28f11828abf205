// The services folder's registration.
#pragma once

void RegisterServiceTypes();
