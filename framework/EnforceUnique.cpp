// The unique scene object: the duplicate check on waking, persistence and the template children.
#include "framework/EnforceUnique.h"

#include <string>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "framework/DebugUtils.h"

void EnforceUnique::Awake() {
    Engine::SceneObject* self = sceneObject();
    const std::string uniqueName = self->name() + nameSuffix;
    if (Engine::SceneObject::Find(uniqueName)) {
        // Switched off at once so nothing of the duplicate runs before it is removed at the end of the frame.
        self->SetActive(false);
        Engine::Object::Destroy(self);
        return;
    }
    self->name(uniqueName);
    if (_dontDestroyOnLoad) Engine::Object::DontDestroyOnLoad(self);
    for (const Engine::Ref<Engine::SceneObject>& original : _templatesToLoad) {
        Engine::SceneObject* source = original.get();
        if (!source) {
            DebugUtils::LogWarning("EnforceUnique on ", self->name(), ": a template to load is missing");
            continue;
        }
        Engine::Instantiate(source, source->transform()->position(), source->transform()->rotation(), transform());
    }
}

const Engine::TypeInfo& EnforceUnique::Type() {
    static const auto info = Engine::TypeInfo::Define<EnforceUnique, Engine::Behaviour>("EnforceUnique")
                                 .Field("_dontDestroyOnLoad", &EnforceUnique::_dontDestroyOnLoad)
                                 .Field("_templatesToLoad", &EnforceUnique::_templatesToLoad);
    return info;
}
