// Swapping a localised picture for the current language's version.
#include "hud/LocalizedAsset.h"

#include <unordered_map>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiSprite.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/Texture.h"
#include "hud/Language.h"

namespace {

std::string KindName(const Engine::Object& target) {
    if (const Engine::TypeInfo* type = Engine::TypeInfo::Of(target)) return type->name();
    return Engine::Debug::TypeName(typeid(target));
}

// Each shared material's main texture as it was before any language was put on it, by the material.
std::unordered_map<Engine::Ref<Engine::Material>, Engine::Ref<Engine::Texture>>& FirstTextures() {
    static std::unordered_map<Engine::Ref<Engine::Material>, Engine::Ref<Engine::Texture>> textures;
    return textures;
}

void LocalizeMaterial(Engine::Material& material) {
    auto& kept = FirstTextures();
    auto first = kept.find(Engine::Ref<Engine::Material>(&material));
    if (first == kept.end()) {
        if (!material.mainTexture()) return;
        first = kept.emplace(Engine::Ref<Engine::Material>(&material), material.mainTexture()).first;
    }
    Engine::Texture* original = first->second.get();
    if (!original) return;
    // Every language's version carries the first one's name, so the first one's name finds them all.
    auto* localized = dynamic_cast<Engine::Texture*>(Language::GetAsset(original->name()));
    material.mainTexture(localized ? localized : original);
}

}  // namespace

void LocalizedAsset::Awake() {
    LocalizeAsset();
}

void LocalizedAsset::ForgetFirstTextures() { FirstTextures().clear(); }

void LocalizedAsset::LocalizeAsset() {
    Engine::Object* target = localizeTarget.get();
    if (!target) {
        Engine::Debug::LogError("LocalizedAsset target is null");
        return;
    }
    if (typeid(*target) == typeid(Engine::Material)) {
        LocalizeMaterial(*static_cast<Engine::Material*>(target));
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
