// KVDialogSystem's registration.
#include "game/KVDialogSystem.h"

#include "engine/core/TypeInfo.h"

const Engine::TypeInfo& KVDialogSystem::Type() {
    static const auto info = Engine::TypeInfo::Define<KVDialogSystem, Engine::Behaviour>("KVDialogSystem");
    return info;
}
