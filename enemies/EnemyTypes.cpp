// Registers the enemies folder's component types; safe to run more than once.
#include "enemies/EnemyTypes.h"

#include "engine/core/TypeInfo.h"
#include "enemies/Enemy.h"

void RegisterEnemyTypes() { Engine::RegisterType<Enemy>(); }
