// The game flow folder's registration.
#pragma once

void RegisterGameFlowTypes();
