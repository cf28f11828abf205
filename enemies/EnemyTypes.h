// The enemies folder's registration.
#pragma once

void RegisterEnemyTypes();
