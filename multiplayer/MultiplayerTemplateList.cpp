// The template list's look-ups by template and by wire index.
#include "multiplayer/MultiplayerTemplateList.h"

int MultiplayerTemplateList::GetTemplateIndex(const Engine::SceneObject* templateObject) const {
    if (!templateObject) return -1;
    for (std::size_t i = 0; i < templates.size(); ++i)
        if (templates[i].get() == templateObject) return static_cast<int>(i);
    return -1;
}

Engine::SceneObject* MultiplayerTemplateList::GetTemplateFromIndex(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= templates.size()) return nullptr;
    return templates[static_cast<std::size_t>(index)].get();
}

const Engine::TypeInfo& MultiplayerTemplateList::Type() {
    static const auto info = Engine::TypeInfo::Define<MultiplayerTemplateList, Engine::DataAsset>(
                                 "MultiplayerTemplateList")
                                 .Field("templates", &MultiplayerTemplateList::templates);
    return info;
}
