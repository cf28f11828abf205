// BehaviourBase's registration.
#include "framework/BehaviourBase.h"

#include "engine/core/TypeInfo.h"

const Engine::TypeInfo& BehaviourBase::Type() {
    static const auto info = Engine::TypeInfo::Define<BehaviourBase, Engine::Behaviour>("BehaviourBase");
    return info;
}
