// The template list's look-ups by template and by wire index, and the loading of its template files.
#include "multiplayer/MultiplayerTemplateList.h"

#include "engine/core/SceneFile.h"

// Turns templates into wire indexes and back over one numbering: the `templates` entries first,
// then those loaded from `templatePaths`. With 3 templates, the second file is index 4, and
// looking up 4 gives file slot 4 - 3 = 1. The files are loaded the first time a look-up gets past
// `templates`; paths added later are not picked up. Peers agree on an index only while both lists
// match in content and order.
const std::vector<Engine::Ref<Engine::SceneObject>>& MultiplayerTemplateList::files() const {
    if (!_filesLoaded) {
        _filesLoaded = true;
        for (const std::string& path : templatePaths) _files.emplace_back(Engine::SceneFile::LoadTemplate(path));
    }
    return _files;
}

int MultiplayerTemplateList::GetTemplateIndex(const Engine::SceneObject* templateObject) const {
    // A file that failed to load leaves an empty slot, which a null template would otherwise
    // match.
    if (!templateObject) return -1;
    for (std::size_t i = 0; i < templates.size(); ++i)
        if (templates[i].get() == templateObject) return static_cast<int>(i);
    const auto& loaded = files();
    for (std::size_t i = 0; i < loaded.size(); ++i)
        if (loaded[i].get() == templateObject) return static_cast<int>(templates.size() + i);
    return -1;
}

Engine::SceneObject* MultiplayerTemplateList::GetTemplateFromIndex(int index) const {
    if (index < 0) return nullptr;
    const auto position = static_cast<std::size_t>(index);
    if (position < templates.size()) return templates[position].get();
    const auto& loaded = files();
    return position - templates.size() < loaded.size() ? loaded[position - templates.size()].get() : nullptr;
}

const Engine::TypeInfo& MultiplayerTemplateList::Type() {
    static const auto info = Engine::TypeInfo::Define<MultiplayerTemplateList, Engine::DataAsset>(
                                 "MultiplayerTemplateList")
                                 .Field("templates", &MultiplayerTemplateList::templates)
                                 .Field("templatePaths", &MultiplayerTemplateList::templatePaths);
    return info;
}
