// Registers the enemies folder's types.
#pragma once

void RegisterEnemyTypes();
