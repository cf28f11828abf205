// CreateTemplateOnAwake's copy and its registration.
#include "framework/CreateTemplateOnAwake.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "framework/DebugUtils.h"

void CreateTemplateOnAwake::Awake() {
    if (!_templateToCreate) {
        DebugUtils::LogWarning("CreateTemplateOnAwake: no template to create on ", sceneObject()->name());
        return;
    }
    Engine::SceneObject* copy = Engine::Instantiate(_templateToCreate.get());
    if (!copy) return;
    // Parenting must come first: passing true keeps the world placement, so the copy's local
    // values are rewritten here. The next two lines then reset position and scale but leave
    // rotation alone, which is how the world rotation survives.
    copy->transform()->SetParent(transform(), true);
    copy->transform()->localPosition(Engine::Vector3Zero);
    copy->transform()->localScale(Engine::Vector3One);
}

const Engine::TypeInfo& CreateTemplateOnAwake::Type() {
    // Built on the first call; later calls return the same object.
    static const auto info = Engine::TypeInfo::Define<CreateTemplateOnAwake, Engine::Behaviour>("CreateTemplateOnAwake")
                                 .Field("_templateToCreate", &CreateTemplateOnAwake::_templateToCreate);
    return info;
}
