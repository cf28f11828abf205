// The menu manager factory: making, keeping and destroying the per-player managers.
#include "menus/MenuManagerFactory.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "framework/DebugUtils.h"
#include "game/GameSession.h"
#include "menus/MenuManager.h"

// Keeps a map from player index to menu manager in step with the number of local players. Start
// fills it with one regeneration pass, which walks the possible indices and initialises, creates
// or destroys the manager at each. The lookups, the count and the visiting loop only read that
// map. Its references may outlast their managers, so an entry can be present and still yield null.
const Engine::TypeInfo& MenuManagerFactory::Type() {
    static const auto info = Engine::TypeInfo::Define<MenuManagerFactory, Engine::Behaviour>("MenuManagerFactory")
                                 .Field("_menuManagerTemplate", &MenuManagerFactory::_menuManagerTemplate);
    return info;
}

void MenuManagerFactory::Awake() {
    SingletonBehaviour::Awake();
    // A second factory leaves here, before it touches its map.
    if (instance() != this) return;
    _menuManagers.clear();
}

void MenuManagerFactory::Start() { RegenerateMenuManagers(-1); }

MenuManager* MenuManagerFactory::GetMenuManager(int playerIndex) const {
    const auto found = _menuManagers.find(playerIndex);
    return found == _menuManagers.end() ? nullptr : found->second.get();
}

int MenuManagerFactory::Count() const {
    int count = 0;
    for (const auto& [index, manager] : _menuManagers) count += manager != nullptr;
    return count;
}

void MenuManagerFactory::ForEachMenuManager(const std::function<void(MenuManager&)>& action) const {
    if (!action) return;
    const auto managers = _menuManagers;  // the action may regenerate them
    for (const auto& [index, manager] : managers)
        if (MenuManager* live = manager.get()) action(*live);
}

void MenuManagerFactory::RegenerateMenuManagers(int numMenus) {
    if (numMenus == -1) {
        const GameSession* session = GameSession::instance();
        numMenus = session ? session->numLocalPlayers : 1;
    }
    // The pass covers all four indices whatever the count: with numMenus 2, indices 0 and 1 are
    // kept or made and 2 and 3 destroyed; with 6, it still ends at 3.
    for (int i = 0; i < MaxMenuManagers; ++i) {
        MenuManager* existing = GetMenuManager(i);
        if (i < numMenus && existing) {
            existing->Init(i);
        } else if (i < numMenus) {
            const MenuManager* original = _menuManagerTemplate.get();
            if (!original) {
                DebugUtils::LogError("MenuManagerFactory: no menu manager template to make player ", i, "'s menus");
                continue;
            }
            const Engine::Vector3 position{5000.0f * static_cast<float>(i), 2000.0f, 0.0f};
            MenuManager* made = Engine::Instantiate(original, position, Engine::QuaternionIdentity, transform());
            if (!made) continue;
            made->sceneObject()->SetActive(true);
            made->Init(i);
            _menuManagers[i] = made;
        } else if (existing) {
            Engine::Object::Destroy(existing->sceneObject());
            _menuManagers.erase(i);
        } else {
            // No live manager is left, but an entry for a destroyed one may be; erasing an absent
            // key does nothing.
            _menuManagers.erase(i);
        }
    }
}
