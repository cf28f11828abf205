// Menu: one screen of a player's menus: a list layout of items with a name for the heading, the highlighted item,
// the selector placed on it and one back-link to the menu and item it was opened from. The shown menu reads the
// pad and the keyboard once per frame to move the highlight and to press, cycle or slide the highlighted item.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/input/KeyCode.h"
#include "input/Gamepad.h"
#include "menus/MenuElement.h"
#include "menus/MenuListLayout.h"

class MenuManager;

namespace Engine {
class SceneObject;
class TypeInfo;
}  // namespace Engine

class Menu : public MenuListLayout {
public:
    using Direction = MenuDirection;
    enum class SelectorPlacement : std::int32_t {
        AlongOrientataionAxis = 0,
        CenterOnControlAnchor = 1,
        OutsideControlAnchor = 2,
        InsideControlAnchor = 3,
    };
    // The toolkit's anchor points of the highlighted item.
    enum class SelectorAnchor : std::int32_t {
        UpperLeft = 0,
        UpperCenter = 1,
        UpperRight = 2,
        MiddleLeft = 3,
        MiddleCenter = 4,
        MiddleRight = 5,
        BottomLeft = 6,
        BottomCenter = 7,
        BottomRight = 8,
        TextureOffset = 9,
    };

    std::string menuName;  // the heading's text or localisation key; empty shows the logo
    bool useLinkedElementNameForMenuName = false;
    bool hideLogoAndHeading = false;
    bool dontFadeOutMusic = false;
    bool doNotRecordInLinkHistories = false;
    SelectorPlacement _selectorPlacement = SelectorPlacement::AlongOrientataionAxis;
    float _selectorOffset = 0;  // the item's local units, outward from its edges
    SelectorAnchor _selectorAnchor = SelectorAnchor::TextureOffset;
    Engine::Ref<Menu> linkedFromMenu;
    Engine::Ref<MenuElement> linkedFromMenuElement;
    Engine::Ref<MenuManager> menuManager;  // the owner
    // The highlight of a menu whose manager has none of its own (a menu placed in a scene).
    Engine::Ref<Engine::SceneObject> _selector;

    Menu* menu() const override { return const_cast<Menu*>(this); }
    Engine::SceneObject* selector() const;
    int playerIndex() const;
    bool isVisible() const;
    MenuElement* selectedItem() const { return _selectedItem.get(); }
    // An unselectable item is not taken; the selector follows.
    void selectedItem(MenuElement* element);
    bool isTransitioning() const { return _isTransitioning; }
    void isTransitioning(bool value) { _isTransitioning = value; }

    void SetLinkedFromElement(MenuElement* element);
    void SetMenuNameFromLink();
    void SetLinkedFromMenu(Menu* menu);
    void PerformBackAction();
    bool VerifyButtonPressInHistory(const MenuElement* element) const;
    bool VerifyMenuLinkInHistory(const Menu* menu) const;
    // Most recent first.
    bool VerifyLinkFromHistory(const std::vector<Menu*>& menus) const;

    bool UpPressed(bool includeHeldDown = false);
    bool DownPressed(bool includeHeldDown = false);
    bool LeftPressed(bool includeHeldDown = false);
    bool RightPressed(bool includeHeldDown = false);
    bool DirectionPressed(Gamepad::Button button, Engine::KeyCode key, Engine::Vector2 direction,
                          bool includeHeldDown = false);
    bool PerformDirectionPressed(Direction direction);
    bool IsItemInDirection(Direction direction) const;
    void UpdateSelectorPosition();
    void Init(MenuManager* manager);
    // The menu answers its own announcements with nothing; controllers on its object act on them.
    void OnMenuShown() {}
    void OnMenuHidden() {}

    void BringIn(Action onFinish) override;
    void Dismiss(Action onFinish) override;
    void BringInImmediate() override;
    void DismissImmediate() override;

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    bool VerifyLinkFromHistory(const std::vector<Menu*>& menus, std::size_t first, int depth) const;

    Engine::Ref<MenuElement> _selectedItem;
    bool _debounce = false;
    bool _isTransitioning = false;
    bool _broughtInBeforeStart = false;  // shown before its start ran: the start leaves it shown
    bool _recursiveDisableGuard = false;
};
