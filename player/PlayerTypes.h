// The player folder's registration.
#pragma once

void RegisterPlayerTypes();
