// Menu: one screen of a player's menus: its title, its owner, its back-link and its bring-in and dismissal.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class MenuManager;

namespace Engine {
class TypeInfo;
}

class Menu : public Engine::Behaviour {
public:
    using Action = std::function<void()>;

    std::string menuName;                 // the menu's title
    Engine::Ref<MenuManager> menuManager;  // its owner
    bool dontFadeOutMusic = false;         // opening it first leaves the music as it is
    bool hideLogoAndHeading = false;       // neither logo nor heading shows while it is in
    bool doNotRecordInLinkHistories = false;  // menus opened from it link back past it
    Engine::Ref<Menu> linkedFromMenu;                      // the menu this one was opened from
    Engine::Ref<Engine::Behaviour> linkedFromMenuElement;  // the item whose press opened it

    bool isTransitioning() const { return _transitioning; }

    // Activates the menu and plays its panel's bring-in (at once without a panel); onFinish runs when it is in.
    virtual void BringIn(Action onFinish);
    // Plays the panel's dismissal; onFinish runs when it is out, then the menu's object is deactivated.
    virtual void Dismiss(Action onFinish);
    virtual void DismissImmediate();
    void SetLinkedFromMenu(Menu* menu);
    // Shows the menu this one was opened from without recording history; with none every menu closes.
    void PerformBackAction();

    static const Engine::TypeInfo& Type();

private:
    bool _transitioning = false;
};
