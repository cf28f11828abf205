// MenuListLayout: the container of menu pieces. It keeps the pieces registered with it in one list ordered by their
// place in the scene along its axis, can re-place them at a fixed separation, answers the neighbour and first/last
// look-ups that navigation needs, and stages their transitions: its own panel first, then the pieces one by one.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Coroutine.h"
#include "menus/MenuElementBase.h"

class MenuListLayout : public MenuElementBase {
public:
    enum class Orientation : std::int32_t { X = 0, Y = 1, Z = 2 };
    enum class TransistionOrder : std::int32_t { ChildrenThenThis = 0, ThisThenChildren = 1, Simultanious = 2 };

    Orientation _orientaiton = Orientation::Y;
    float separation = 0;  // scene units between consecutive pieces; its absolute value is used, 0 leaves them
    bool separateChildContainers = false;
    float _transitionInGap = 0;   // seconds of real time between the bring-ins of consecutive pieces
    float _transitionOutGap = 0;  // seconds of real time between their dismissals
    bool reverseOutOrder = false;
    TransistionOrder dismissTransistionOrder = TransistionOrder::ChildrenThenThis;
    Engine::Ref<MenuElement> _defaultSelectedElement;
    static inline bool displayDismissDebugOutput = false;

    void RegisterChild(MenuElementBase* childElement);
    void UnregisterChild(MenuElementBase* childElement);
    void SortMenuElementsList();
    void RepositionElements();
    MenuElementBase* GetNextElementBase(MenuElementBase* element) const;
    MenuElementBase* GetPreviousElementBase(MenuElementBase* element) const;
    MenuElement* GetFirstMenuElement(bool onlySelectableElements) const;
    MenuElement* GetLastMenuElement() const;
    MenuElement* GetDefaultSelectedElement() const;
    // The live pieces, in order.
    std::vector<MenuElementBase*> orderedMenuElements() const;
    std::vector<MenuElementBase*> SortedMenuElementBases() const { return orderedMenuElements(); }
    // Depth first: the items of the list, with a nested layout's items in its place.
    std::vector<MenuElement*> SortedMenuElements() const;
    int numElementsRecursive() const;

    void BringIn(Action onFinish) override;
    void Dismiss(Action onFinish) override;
    void BringInImmediate() override;
    void DismissImmediate() override;

    static const Engine::TypeInfo& Type();

protected:
    Engine::Enumerator BringInElementsRoutine(Action onFinish);
    Engine::Enumerator DismissRoutine(Action onFinish);

private:
    // Dismisses the pieces in order, each finished one adding to *count; waits until *count reaches n.
    Engine::Enumerator DismissPieces(std::vector<Engine::Ref<MenuElementBase>> pieces, std::shared_ptr<int> count);

    std::vector<Engine::Ref<MenuElementBase>> _orderedMenuElements;
};
