// MultiplayerTemplateList: the shared, ordered list of templates that may be created on every peer; a template
// travels as its position in the list.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "framework/DataAssetSingleton.h"

class MultiplayerTemplateList : public DataAssetSingleton<MultiplayerTemplateList> {
public:
    std::vector<Engine::Ref<Engine::SceneObject>> templates;
    // Template files under the asset folder, loaded on first use and numbered after `templates`, in this order.
    std::vector<std::string> templatePaths;

    // The first position holding the template, or -1.
    int GetTemplateIndex(const Engine::SceneObject* templateObject) const;
    // The template at the position, or none when the position is outside the list.
    Engine::SceneObject* GetTemplateFromIndex(int index) const;

    static const Engine::TypeInfo& Type();

private:
    // The templates of `templatePaths`, loaded once; a file that does not load keeps its place as none.
    const std::vector<Engine::Ref<Engine::SceneObject>>& files() const;
    mutable std::vector<Engine::Ref<Engine::SceneObject>> _files;
    mutable bool _filesLoaded = false;
};
