// The menu's registration, its back-link and its transitions.
#include "menus/Menu.h"

#include <utility>

#include "engine/core/MessageName.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerPieces.h"

const Engine::TypeInfo& Menu::Type() {
    static const auto info = Engine::TypeInfo::Define<Menu, Engine::Behaviour>("Menu")
                                 .Field("menuName", &Menu::menuName)
                                 .Field("menuManager", &Menu::menuManager)
                                 .Field("dontFadeOutMusic", &Menu::dontFadeOutMusic)
                                 .Field("hideLogoAndHeading", &Menu::hideLogoAndHeading)
                                 .Field("doNotRecordInLinkHistories", &Menu::doNotRecordInLinkHistories)
                                 .Field("linkedFromMenu", &Menu::linkedFromMenu)
                                 .Field("linkedFromMenuElement", &Menu::linkedFromMenuElement);
    return info;
}

void Menu::BringIn(Action onFinish) {
    _transitioning = true;
    sceneObject()->SetActive(true);
    sceneObject()->BroadcastMessage(Engine::Msg<"OnMenuShown">, {}, Engine::SendMessageOptions::DontRequireReceiver);
    const Engine::Ref<Menu> self(this);
    MenuPieces::BringIn(sceneObject(), [self, onFinish = std::move(onFinish)] {
        if (Menu* menu = self.get()) menu->_transitioning = false;
        if (onFinish) onFinish();
    });
}

void Menu::Dismiss(Action onFinish) {
    _transitioning = true;
    const Engine::Ref<Menu> self(this);
    MenuPieces::Dismiss(sceneObject(), [self, onFinish = std::move(onFinish)] {
        if (onFinish) onFinish();
        Menu* menu = self.get();
        if (!menu) return;
        menu->sceneObject()->BroadcastMessage(Engine::Msg<"OnMenuHidden">, {},
                                              Engine::SendMessageOptions::DontRequireReceiver);
        menu->_transitioning = false;
        menu->sceneObject()->SetActive(false);
    });
}

void Menu::DismissImmediate() {
    if (sceneObject()->activeInHierarchy())
        sceneObject()->BroadcastMessage(Engine::Msg<"OnMenuHidden">, {},
                                        Engine::SendMessageOptions::DontRequireReceiver);
    sceneObject()->SetActive(false);
}

void Menu::SetLinkedFromMenu(Menu* menu) {
    linkedFromMenu = menu;
    linkedFromMenuElement = nullptr;
}

void Menu::PerformBackAction() {
    Menu* target = linkedFromMenu.get();
    SetLinkedFromMenu(nullptr);
    if (MenuManager* manager = menuManager.get())
        manager->Show(target, {MenuManager::MenuChangeOption::DoNotRecordHistory});
}
