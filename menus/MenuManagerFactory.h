// MenuManagerFactory: the scene singleton that owns one menu manager per local player.
#pragma once

#include <functional>
#include <map>

#include "engine/core/Ref.h"
#include "framework/SingletonBehaviour.h"

class MenuManager;

namespace Engine {
class TypeInfo;
}

class MenuManagerFactory : public SingletonBehaviour<MenuManagerFactory> {
public:
    static constexpr int MaxMenuManagers = 4;

    // The manager of that local player index, or null.
    MenuManager* GetMenuManager(int playerIndex) const;
    int Count() const;
    void ForEachMenuManager(const std::function<void(MenuManager&)>& action) const;
    // Keeps or makes the managers of indices 0 to numMenus - 1 (at most four) and destroys the others; -1 means
    // the session's local player count. New ones are copies of the template under this object at
    // (5000 x index, 2000, 0).
    void RegenerateMenuManagers(int numMenus = -1);

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;

private:
    Engine::Ref<MenuManager> _menuManagerTemplate;
    std::map<int, Engine::Ref<MenuManager>> _menuManagers;
};
