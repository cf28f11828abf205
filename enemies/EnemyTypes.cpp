// Registers the enemies folder's component and record types; safe to run more than once.
#include "enemies/EnemyTypes.h"

#include "enemies/AIBase.h"
#include "enemies/AINode.h"
#include "enemies/AINodeMap.h"
#include "enemies/CustomAINode.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyAI.h"
#include "enemies/EnemyMovement.h"
#include "enemies/EnemySpawner.h"
#include "engine/core/TypeInfo.h"

void RegisterEnemyTypes() {
    using Engine::EnumInfo;
    using State = EnemyAI::State;
    Engine::TypeInfo::RegisterEnum(EnumInfo::Define<State>("EnemyAI::State")
                                       .Value("Idle", State::Idle)
                                       .Value("Deploying", State::Deploying)
                                       .Value("Active", State::Active)
                                       .Value("Aiming", State::Aiming)
                                       .Value("Attacking", State::Attacking)
                                       .Value("MeleeAttacking", State::MeleeAttacking)
                                       .Value("Injured", State::Injured)
                                       .Value("Deactivated", State::Deactivated));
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
}
