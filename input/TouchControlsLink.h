// TouchControlsLink: what the touch controls ask of the player and its menus (the player's menu manager, whether it
// can revive, whether a menu other than the score menu is shown, showing the pause menu), in one replaceable place
// until the player and menu types answer it themselves.
#pragma once

#include <memory>

class MenuManager;
class Player;

class TouchControlsLink {
public:
    virtual ~TouchControlsLink() = default;

    // The player's menu manager: the one the menu manager factory keeps for the player's local index, or null.
    virtual MenuManager* playerMenu(const Player& player, int localPlayerIndex) const;
    // The player can revive a downed co-op partner now. False until the player answers it.
    virtual bool CanPerformRevive(const Player& player) const;
    // The manager shows a menu (isOpen), and whether that menu is its score menu (currentMenu == scoreMenu). No
    // menu is shown until the menus answer it.
    virtual bool isOpen(const MenuManager& menu) const;
    virtual bool isShowingScoreMenu(const MenuManager& menu) const;
    // Shows the manager's pause menu with no change options (Show(pauseMenu, {})).
    virtual void ShowPauseMenu(MenuManager& menu) const;

    // The link in use; the default one until Install. Installing null puts the default back; every engine starts
    // with the default.
    static const TouchControlsLink& current();
    static void Install(std::unique_ptr<TouchControlsLink> link);
};
