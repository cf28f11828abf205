// MenuElementBase: what every piece of a menu shares (items, list layouts, menu screens): registration with the
// enclosing list layout, a transition panel brought in and dismissed with completion callbacks, the elementEnabled
// switch and the neighbour look-up in four directions.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/gui/GuiPanel.h"
#include "engine/math/Math.h"

class Menu;
class MenuElement;
class MenuListLayout;

namespace Engine {
class AudioSource;
class EnumInfo;
class TypeInfo;
}  // namespace Engine

// The four ways the selection moves; Menu::Direction names it.
enum class MenuDirection : std::int32_t { Up = 0, Down = 1, Left = 2, Right = 3 };
Engine::EnumInfo DescribeEnum(MenuDirection);

class MenuElementBase : public Engine::Behaviour {
public:
    using Action = std::function<void()>;

    // Turns on the transition log lines of every menu piece.
    static inline bool logMenuTransitionsForDebug = false;

    Engine::Ref<Engine::GuiPanel> transitionTemplateTemplate;  // copied at wake for a piece with no panel of its own
    Engine::Ref<Engine::AudioSource> _soundOnTransition;      // its clip plays once on each animated bring-in
    bool doDeepSearchForParentContainer = false;
    bool BroughtIn = false;  // from a bring-in until a dismissal (set when the transition starts)
    bool _elementEnabled = true;
    Engine::Ref<Engine::GuiPanel> _panelBase;
    bool dynamicPosition = false;
    Engine::Vector3 _originalPosition{0, 0, 0};  // world space, taken at wake

    // The menu this piece belongs to: its container's; a Menu answers itself.
    virtual Menu* menu() const;
    MenuListLayout* menuContainer() const;
    void menuContainer(MenuListLayout* value);

    bool elementEnabled() const { return _elementEnabled; }
    // Shows or hides the piece and joins or leaves its container at once (without the virtual registration).
    void elementEnabled(bool value);
    Engine::GuiPanel* panelBase() const { return _panelBase.get(); }
    Engine::Vector3 originalPosition() const;
    MenuElementBase* NextElementBase() const;
    MenuElementBase* PreviousElementBase() const;

    virtual void RegisterWithContainer(MenuListLayout* container);
    virtual void UnregisterWithContainer(MenuListLayout* container);
    virtual void BringIn(Action onFinish);
    virtual void Dismiss(Action onFinish) { BaseDismiss(std::move(onFinish)); }
    virtual void BringInImmediate();
    virtual void DismissImmediate();
    void BaseDismiss(Action onFinish);
    // Whether the piece's panel is out or on its way out: the last transition it started was its dismissal. A layout
    // dismissing its pieces leaves such a piece where it is rather than play its fade again from the start.
    bool isDismissedOrLeaving() const;
    // The dismissal of a piece already out or leaving: onFinish runs when the panel's dismissal under way ends, at
    // once when it has ended.
    void AwaitDismissal(Action onFinish);

    // Activates or deactivates the panel's object when there is a panel, else the piece's own.
    void EnableElementSceneObject(bool enabled);
    void RefindMenuContainer();

    MenuElementBase* GetElementBaseInDirection(MenuDirection direction) const;
    static MenuElement* GetPrimaryMenuElement(MenuElementBase* piece);
    static MenuElement* GetPrimaryMenuElementWithDirection(MenuElementBase* piece, MenuDirection direction);

    static const Engine::TypeInfo& Type();

protected:
    MenuElementBase() = default;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Wraps a completion so that it runs exactly once: when the transition reports, or when this piece goes
    // inactive or is destroyed first, so that nobody waits for ever on a piece that is gone.
    Action TrackCompletion(Action onFinish);
    // Runs every tracked completion that has not run yet.
    void FinishPendingCompletions();
    // Hangs the completion on the panel, or runs it at once without a panel.
    void HandToPanel(Action onFinish, bool bringIn);

private:
    Engine::Ref<MenuListLayout> _menuContainer;
    std::vector<std::shared_ptr<Action>> _pending;
};
