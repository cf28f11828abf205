// The proxy that passes a menu's showing and hiding on to a controller.
#include "menus/MenuControllerProxy.h"

#include "engine/core/MessageName.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "menus/Menu.h"

// Forwards a menu's shown and hidden messages to a controller that may sit on another object,
// where the menu's own broadcast might not reach it. Both handlers read the same two references,
// which are set through the registered fields.
const Engine::TypeInfo& MenuControllerProxy::Type() {
    using P = MenuControllerProxy;
    static const auto info = Engine::TypeInfo::Define<P, Engine::Behaviour>("MenuControllerProxy")
                                 .Field("_thisMenu", &P::_thisMenu)
                                 .Field("_menuController", &P::_menuController)
                                 .Message("OnMenuShown", &P::OnMenuShown)
                                 .Message("OnMenuHidden", &P::OnMenuHidden);
    return info;
}

// The menu goes along as the argument, so one controller can serve several proxies and tell their
// menus apart. Without a controller nothing is sent.
void MenuControllerProxy::OnMenuShown() {
    if (Engine::Behaviour* controller = _menuController.get())
        controller->sceneObject()->SendMessage(Engine::Msg<"OnProxyMenuShown">, _thisMenu.get(),
                                               Engine::SendMessageOptions::DontRequireReceiver);
}

// Uses its own message name, so the controller can tell hiding from showing.
void MenuControllerProxy::OnMenuHidden() {
    if (Engine::Behaviour* controller = _menuController.get())
        controller->sceneObject()->SendMessage(Engine::Msg<"OnProxyMenuHidden">, _thisMenu.get(),
                                               Engine::SendMessageOptions::DontRequireReceiver);
}
