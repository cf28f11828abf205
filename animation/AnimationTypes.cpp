// The animation graph's registration: its node, condition and component types and their enumerations.
#include "animation/AnimationTypes.h"

#include "animation/AT_AnimationState.h"
#include "animation/AT_Blend.h"
#include "animation/AT_ControlVariables.h"
#include "animation/AT_Pose.h"
#include "animation/AT_StateMachine.h"
#include "animation/AT_StateTransition.h"
#include "animation/AT_TransitionCondition.h"
#include "animation/AnimationEventController.h"
#include "animation/AnimationTree.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/TypeInfo.h"

void RegisterAnimationTypes() {
    Engine::RegisterType<AT_Node>();
    Engine::RegisterType<AT_ContainerNode>();
    Engine::RegisterType<AT_OutputNode>();
    Engine::RegisterType<AT_OutputBasedContainer>();
    Engine::RegisterType<AT_State>();
    Engine::RegisterType<AT_BlendContainer>();
    Engine::RegisterType<AT_BlendGraph>();
    Engine::RegisterType<AT_AnimationBase>();
    Engine::RegisterType<AT_Animation>();
    Engine::RegisterType<AT_AnimationState>();
    Engine::RegisterType<AT_Pose>();
    Engine::RegisterType<AT_Blend>();
    Engine::RegisterType<AT_AdditiveBlend>();
    Engine::RegisterType<AT_StateMachine>();
    Engine::RegisterType<AT_BlendStateMachine>();
    Engine::RegisterType<AT_StateTransition>();
    Engine::RegisterType<AT_TransitionCondition>();
    Engine::RegisterType<AT_RequestCondition>();
    Engine::RegisterType<AT_AnimLoopCondition>();
    Engine::RegisterType<AT_ProbabilityCondition>();
    Engine::RegisterType<AT_TimedCondition>();
    Engine::RegisterType<AT_MathCondition>();
    Engine::RegisterType<ControlVariable>();
    Engine::RegisterType<AT_ControlVariables>();
    Engine::RegisterType<AnimationEventController>();
    Engine::RegisterType<AnimationTree>();

    Engine::TypeInfo::RegisterEnum(Engine::EnumInfo::Define<AT_NodeType>("AT_NodeType")
                                       .Value("kRoot", AT_NodeType::kRoot)
                                       .Value("kOutput", AT_NodeType::kOutput)
                                       .Value("kBlend", AT_NodeType::kBlend)
                                       .Value("kAnimation", AT_NodeType::kAnimation)
                                       .Value("kAnimationState", AT_NodeType::kAnimationState)
                                       .Value("kBlendGraph", AT_NodeType::kBlendGraph)
                                       .Value("kCustom", AT_NodeType::kCustom)
                                       .Value("kStateMachine", AT_NodeType::kStateMachine)
                                       .Value("kTransition", AT_NodeType::kTransition)
                                       .Value("kBlendContainer", AT_NodeType::kBlendContainer)
                                       .Value("kAdditiveBlend", AT_NodeType::kAdditiveBlend)
                                       .Value("kBlendStateMachine", AT_NodeType::kBlendStateMachine)
                                       .Value("kPose", AT_NodeType::kPose));
    using Condition = AT_TransitionCondition::ConditionType;
    Engine::TypeInfo::RegisterEnum(Engine::EnumInfo::Define<Condition>("AT_TransitionCondition.ConditionType")
                                       .Value("kRequest", Condition::kRequest)
                                       .Value("kProbability", Condition::kProbability)
                                       .Value("kTimed", Condition::kTimed)
                                       .Value("kMath", Condition::kMath)
                                       .Value("kAnimationLoop", Condition::kAnimationLoop));
    using Operator = AT_MathCondition::ConditionOperator;
    Engine::TypeInfo::RegisterEnum(Engine::EnumInfo::Define<Operator>("AT_MathCondition.ConditionOperator")
                                       .Value("kGreaterThan", Operator::kGreaterThan)
                                       .Value("kGreaterThanOrEqualTo", Operator::kGreaterThanOrEqualTo)
                                       .Value("kLessThan", Operator::kLessThan)
                                       .Value("kLessThanOrEqualTo", Operator::kLessThanOrEqualTo)
                                       .Value("kEqualTo", Operator::kEqualTo));
    using EventType = AnimationEventController::AddedAnimationEvent::AddedEventType;
    Engine::TypeInfo::RegisterEnum(
        Engine::EnumInfo::Define<EventType>("AnimationEventController.AddedAnimationEvent.AddedEventType")
            .Value("SoundEffect", EventType::SoundEffect)
            .Value("FunctionCall", EventType::FunctionCall));
}
