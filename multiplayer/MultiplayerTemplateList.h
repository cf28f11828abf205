// MultiplayerTemplateList: the shared, ordered list of templates that may be created on every peer; a template
// travels as its position in the list.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "framework/DataAssetSingleton.h"

class MultiplayerTemplateList : public DataAssetSingleton<MultiplayerTemplateList> {
public:
    std::vector<Engine::Ref<Engine::SceneObject>> templates;

    // The first position holding the template, or -1.
    int GetTemplateIndex(const Engine::SceneObject* templateObject) const;
    // The template at the position, or none when the position is outside the list.
    Engine::SceneObject* GetTemplateFromIndex(int index) const;

    static const Engine::TypeInfo& Type();
};
