// Registers the enemies folder's component and record types; safe to run more than once.
#include "enemies/EnemyTypes.h"

#include "enemies/AIBase.h"
#include "enemies/AINode.h"
#include "enemies/AINodeMap.h"
#include "enemies/CustomAINode.h"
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
    using TurretState = Turret::State;
    Engine::TypeInfo::RegisterEnum(EnumInfo::Define<TurretState>("Turret::State")
                                       .Value("Off", TurretState::Off)
                                       .Value("Idle", TurretState::Idle)
                                       .Value("Opening", TurretState::Opening)
                                       .Value("Active", TurretState::Active)
                                       .Value("Closing", TurretState::Closing)
                                       .Value("LostTarget", TurretState::LostTarget)
                                       .Value("Deactivated", TurretState::Deactivated)
                                       .Value("Dead", TurretState::Dead));
    using BossEnemy = ServerBoss::EnemyType;
    Engine::TypeInfo::RegisterEnum(EnumInfo::Define<BossEnemy>("ServerBoss::EnemyType")
                                       .Value("Crawler", BossEnemy::Crawler)
                                       .Value("Flyer", BossEnemy::Flyer)
                                       .Value("Turret", BossEnemy::Turret)
                                       .Value("Tank", BossEnemy::Tank)
                                       .Value("Walker", BossEnemy::Walker));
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
    Engine::RegisterType<ServerBoss::StageDetails::EnemySpawn>();
    Engine::RegisterType<ServerBoss::StageDetails>();
    Engine::RegisterType<ServerBoss>();
    Engine::RegisterType<BossLevelScript>();
}
