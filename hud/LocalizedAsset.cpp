// Swapping a localised picture for the current language's version.
#include "hud/LocalizedAsset.h"

#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiSprite.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "hud/Language.h"

namespace {

std::string KindName(const Engine::Component& target) {
    if (const Engine::TypeInfo* type = target.typeInfo()) return type->name();
    return Engine::Debug::TypeName(typeid(target));
}

}  // namespace

void LocalizedAsset::Awake() {
    LocalizeAsset();
}

void LocalizedAsset::LocalizeAsset() {
    Engine::Behaviour* target = localizeTarget.get();
    if (!target) {
        Engine::Debug::LogError("LocalizedAsset target is null");
        return;
    }
    auto* sprite = typeid(*target) == typeid(Engine::GuiSprite) ? static_cast<Engine::GuiSprite*>(target) : nullptr;
    auto* mesh = typeid(*target) == typeid(Engine::MeshRenderer) ? static_cast<Engine::MeshRenderer*>(target) : nullptr;
    if (!sprite && !mesh) {
        Engine::Debug::LogError("Could not localize this object type: " + KindName(*target));
        return;
    }
    const Engine::Material* current = sprite ? sprite->material() : mesh->sharedMaterial();
    if (!current) return;
    // The loaded material is named after its file, as the one it replaces is, so the next switch finds its
    // counterpart again.
    auto* localized = dynamic_cast<Engine::Material*>(Language::GetAsset(current->name()));
    if (!localized) return;
    if (sprite)
        sprite->SetMaterial(localized);
    else
        mesh->sharedMaterial(localized);
}

const Engine::TypeInfo& LocalizedAsset::Type() {
    static const auto info = Engine::TypeInfo::Define<LocalizedAsset, Engine::Behaviour>("LocalizedAsset")
                                 .Field("localizeTarget", &LocalizedAsset::localizeTarget);
    return info;
}
