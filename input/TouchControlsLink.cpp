// The touch controls' default link to the player and the menus, and its installation.
#include "input/TouchControlsLink.h"

#include "engine/core/EngineLoop.h"
#include "menus/MenuManagerFactory.h"

namespace {

std::unique_ptr<TouchControlsLink>& Installed() {
    static std::unique_ptr<TouchControlsLink> link;
    static const bool resetAdded = (Engine::EngineLoop::AddReset([] { link.reset(); }), true);
    (void)resetAdded;
    return link;
}

}  // namespace

MenuManager* TouchControlsLink::playerMenu(const Player&, int localPlayerIndex) const {
    MenuManagerFactory* factory = MenuManagerFactory::instance();
    return factory ? factory->GetMenuManager(localPlayerIndex) : nullptr;
}

bool TouchControlsLink::CanPerformRevive(const Player&) const {
    return false;
}

bool TouchControlsLink::isOpen(const MenuManager&) const {
    return false;
}

bool TouchControlsLink::isShowingScoreMenu(const MenuManager&) const {
    return false;
}

void TouchControlsLink::ShowPauseMenu(MenuManager&) const {}

const TouchControlsLink& TouchControlsLink::current() {
    static const TouchControlsLink defaultLink;
    const auto& link = Installed();
    return link ? *link : defaultLink;
}

void TouchControlsLink::Install(std::unique_ptr<TouchControlsLink> link) {
    Installed() = std::move(link);
}
