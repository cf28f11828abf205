// Registers the enemies folder's component and record types; safe to run more than once.
#include "enemies/EnemyTypes.h"

#include "enemies/AINode.h"
#include "enemies/AINodeMap.h"
#include "enemies/CustomAINode.h"
#include "enemies/Enemy.h"
#include "engine/core/TypeInfo.h"

void RegisterEnemyTypes() {
    Engine::RegisterType<AINode>();
    Engine::RegisterType<AINodeMap>();
    Engine::RegisterType<CustomAINode>();
    Engine::RegisterType<Enemy>();
}
