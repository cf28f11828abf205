// Registers the enemies folder's component and record types; safe to run more than once.
#include "enemies/EnemyTypes.h"

#include "enemies/AIBase.h"
#include "enemies/AINode.h"
#include "enemies/AINodeMap.h"
#include "enemies/CustomAINode.h"
#include "enemies/EncounterTrigger.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyAI.h"
#include "enemies/EnemyAnimations.h"
#include "enemies/EnemyMovement.h"
#include "enemies/EnemySpawner.h"
#include "enemies/ServerBoss.h"
#include "enemies/Turret.h"
#include "enemies/Walker.h"
#include "engine/core/TypeInfo.h"
#include "game/BossLevelScript.h"

// Hands the enemies' component and record types to the engine's type registry, one RegisterType
// call per type. Nested records such as AIBase::BehaviourWeights go in ahead of the type that
// encloses them, and a new record should keep to that order.
void RegisterEnemyTypes() {
    Engine::RegisterType<AINode>();
    Engine::RegisterType<AINodeMap>();
    Engine::RegisterType<CustomAINode>();
    Engine::RegisterType<AIBase::BehaviourWeights>();
    Engine::RegisterType<AIBase>();
    Engine::RegisterType<EnemyAI::Timings>();
    Engine::RegisterType<EnemyAI>();
    Engine::RegisterType<EnemyMovement>();
    Engine::RegisterType<EnemySpawner>();
    Engine::RegisterType<Enemy>();
    Engine::RegisterType<EnemyAnimation>();
    Engine::RegisterType<CrawlerAnimation>();
    Engine::RegisterType<HoverAnimation>();
    Engine::RegisterType<TankAnimation>();
    Engine::RegisterType<Turret>();
    Engine::RegisterType<Walker>();
    Engine::RegisterType<WalkerMiniBoss>();
    Engine::RegisterType<EncounterTrigger>();
    // From the inside out: EnemySpawn is the element type of the waves in StageDetails, which in
    // turn makes up the boss's list of stages.
    Engine::RegisterType<ServerBoss::StageDetails::EnemySpawn>();
    Engine::RegisterType<ServerBoss::StageDetails>();
    Engine::RegisterType<ServerBoss>();
    // Comes from the game folder; ServerBoss looks it up by type when its death sequence ends.
    Engine::RegisterType<BossLevelScript>();
}
