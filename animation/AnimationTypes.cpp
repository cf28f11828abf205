// The animation graph's registration: its node, condition and component types (whose tables bring their
// enumerations).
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
#include "engine/core/TypeInfo.h"

// Hands the animation graph's types to the engine's type registration, one RegisterType call per
// type with no arguments beyond the type itself. The calls run from the node and container types
// through states, blends and state machines to transitions, conditions, control variables, the
// event controller and the tree. The function is straight-line code that keeps no state and
// returns nothing, so a type is registered here only if it has its own line.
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
}
