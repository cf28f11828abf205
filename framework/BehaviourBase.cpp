// BehaviourBase's registration.
#include "framework/BehaviourBase.h"

#include "engine/core/TypeInfo.h"
#include "engine/core/TypeInfoBaseOnly.h"

const Engine::TypeInfo& BehaviourBase::Type() {
    // No component of the game derives from it; it is never placed alone.
    static const Engine::BaseOnlyType<BehaviourBase> info{
        Engine::TypeInfo::Define<BehaviourBase, Engine::Behaviour>("BehaviourBase")};
    return info;
}
