// The touch controls' link to the player and the menus: the game's answers, and a test's in their place.
#include "input/TouchControlsLink.h"

#include "engine/core/EngineLoop.h"
#include "menus/Menu.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "player/Player.h"

namespace {

// Holds one replaceable link in a function-local static: Install replaces it, destroying the one
// before, and current returns it, or a default link when none is installed. The virtual methods
// here are the default answers and pass each question to the menu manager factory, the player or
// the menu manager.
std::unique_ptr<TouchControlsLink>& Installed() {
    static std::unique_ptr<TouchControlsLink> link;
    // A static's initialiser runs once, so the reset is added on the first call and not again on
    // later ones.
    static const bool resetAdded = (Engine::EngineLoop::AddReset([] { link.reset(); }), true);
    (void)resetAdded;
    return link;
}

}  // namespace

MenuManager* TouchControlsLink::playerMenu(const Player&, int localPlayerIndex) const {
    MenuManagerFactory* factory = MenuManagerFactory::instance();
    return factory ? factory->GetMenuManager(localPlayerIndex) : nullptr;
}

bool TouchControlsLink::CanPerformRevive(const Player& player) const {
    return player.CanPerformRevive();
}

bool TouchControlsLink::isOpen(const MenuManager& menu) const {
    return menu.isOpen();
}

bool TouchControlsLink::isShowingScoreMenu(const MenuManager& menu) const {
    return menu.isOpen() && menu.currentMenu() == menu.scoreMenu.get();
}

void TouchControlsLink::ShowPauseMenu(MenuManager& menu) const {
    if (Menu* pause = menu.pauseMenu.get()) menu.Show(pause, {});
}

// A reference to an installed link is good only until the next Install or engine reset, which
// destroys it.
const TouchControlsLink& TouchControlsLink::current() {
    static const TouchControlsLink defaultLink;
    const auto& link = Installed();
    return link ? *link : defaultLink;
}

void TouchControlsLink::Install(std::unique_ptr<TouchControlsLink> link) {
    Installed() = std::move(link);
}
