// TouchControlsLink: what the touch controls ask of the player and its menus: the player's menu manager, whether it
// can revive, whether a menu other than the score menu is shown, and showing the pause menu. The game's answers
// are the player's and its menu manager's own; a test may put its own link in their place.
#pragma once

#include <memory>

class MenuManager;
class Player;

class TouchControlsLink {
public:
    virtual ~TouchControlsLink() = default;

    // The player's menu manager: the one the menu manager factory keeps for the player's local index, or null.
    virtual MenuManager* playerMenu(const Player& player, int localPlayerIndex) const;
    // The player can revive its downed co-op partner now (`Player::CanPerformRevive`).
    virtual bool CanPerformRevive(const Player& player) const;
    // The manager shows a menu (`MenuManager::isOpen`), and whether that menu is its score menu.
    virtual bool isOpen(const MenuManager& menu) const;
    virtual bool isShowingScoreMenu(const MenuManager& menu) const;
    // Shows the manager's pause menu with no change options; nothing when the manager has none.
    virtual void ShowPauseMenu(MenuManager& menu) const;

    // The link in use: the game's own until a test installs another. Installing null puts the game's back; every
    // engine starts with the game's.
    static const TouchControlsLink& current();
    static void Install(std::unique_ptr<TouchControlsLink> link);
};
