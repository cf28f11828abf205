// The list layout: ordering, placement, first and last items, staged bring-in and ordered dismissal.
#include "menus/MenuListLayout.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "framework/DebugUtils.h"
#include "framework/RoutineUtils.h"
#include "menus/MenuElement.h"

// Places a list of menu pieces along one axis and runs their transitions as a group; a piece may
// be an item or another layout, which the searches and counts descend into. Joining and leaving
// re-sort the list by original position, and the placement follows that order. BringIn shows the
// layout's own panel first and then starts the pieces one by one, while Dismiss follows
// dismissTransistionOrder. Both stagings are coroutines working on a copy of the list, and
// starting one stops those already running. With the layout inactive, both fall back to their
// immediate forms.
const Engine::TypeInfo& MenuListLayout::Type() {
    using O = MenuListLayout::Orientation;
    using T = MenuListLayout::TransistionOrder;
    static const auto info =
        Engine::TypeInfo::Define<MenuListLayout, MenuElementBase>("MenuListLayout")
            .Enum(Engine::EnumInfo::Define<O>("MenuListLayout::Orientation")
                      .Value("X", O::X)
                      .Value("Y", O::Y)
                      .Value("Z", O::Z))
            .Enum(Engine::EnumInfo::Define<T>("MenuListLayout::TransistionOrder")
                      .Value("ChildrenThenThis", T::ChildrenThenThis)
                      .Value("ThisThenChildren", T::ThisThenChildren)
                      .Value("Simultanious", T::Simultanious))
            .Field("_orientaiton", &MenuListLayout::_orientaiton)
            .Field("separation", &MenuListLayout::separation)
            .Field("separateChildContainers", &MenuListLayout::separateChildContainers)
            .Field("_transitionInGap", &MenuListLayout::_transitionInGap)
            .Field("_transitionOutGap", &MenuListLayout::_transitionOutGap)
            .Field("reverseOutOrder", &MenuListLayout::reverseOutOrder)
            .Field("dismissTransistionOrder", &MenuListLayout::dismissTransistionOrder)
            .Field("_defaultSelectedElement", &MenuListLayout::_defaultSelectedElement);
    return info;
}

namespace {

int AxisOf(MenuListLayout::Orientation orientation) {
    return orientation == MenuListLayout::Orientation::X ? 0 : orientation == MenuListLayout::Orientation::Y ? 1 : 2;
}

}  // namespace

// Returns a new list without destroyed pieces, so a caller can walk it while the member list
// changes. The raw pointers are for use at once; code that waits between pieces holds Refs
// instead, as the coroutines do.
std::vector<MenuElementBase*> MenuListLayout::orderedMenuElements() const {
    std::vector<MenuElementBase*> live;
    live.reserve(_orderedMenuElements.size());
    for (const auto& piece : _orderedMenuElements)
        if (MenuElementBase* p = piece.get()) live.push_back(p);
    return live;
}

void MenuListLayout::RegisterChild(MenuElementBase* childElement) {
    // Listing the layout in itself would make the recursive walks endless, and a piece listed
    // twice would be placed, counted and dismissed twice.
    if (!childElement || childElement == this) return;
    for (const auto& piece : _orderedMenuElements)
        if (piece.get() == childElement) return;
    _orderedMenuElements.emplace_back(childElement);
    SortMenuElementsList();
    // Outside play only the order changes, and the pieces stay where the scene has them.
    if (Engine::Application::isPlaying()) RepositionElements();
}

// The pieces left close the gap: with a separation of 1 and items at 0, -1 and -2, removing the
// middle one moves the last to -1. A piece that is not in the list changes nothing.
void MenuListLayout::UnregisterChild(MenuElementBase* childElement) {
    const auto found = std::find_if(_orderedMenuElements.begin(), _orderedMenuElements.end(),
                                    [childElement](const auto& piece) { return piece.get() == childElement; });
    if (found == _orderedMenuElements.end()) return;
    _orderedMenuElements.erase(found);
    SortMenuElementsList();
    RepositionElements();
}

// Sorts by original position because RepositionElements overwrites the current one. Destroyed
// pieces have to go first, since the comparison dereferences both sides. The sort is stable, so
// pieces at equal positions keep the order they had.
void MenuListLayout::SortMenuElementsList() {
    // Pieces destroyed without leaving (a scene unloading) drop out here.
    std::erase_if(_orderedMenuElements, [](const auto& piece) { return !piece.get(); });
    const Orientation orientation = _orientaiton;
    std::stable_sort(_orderedMenuElements.begin(), _orderedMenuElements.end(),
                     [orientation](const auto& a, const auto& b) {
                         const Engine::Vector3 pa = a->originalPosition(), pb = b->originalPosition();
                         switch (orientation) {
                             case Orientation::X: return pa.x < pb.x;
                             // Y runs the other way from X and Z, highest first: heights 1, 3 and
                             // 2 give the order 3, 2, 1, top to bottom.
                             case Orientation::Y: return pa.y > pb.y;
                             case Orientation::Z: return pa.z < pb.z;
                         }
                         return false;
                     });
}

// The first piece goes to local zero and each later one a further |separation| towards the
// negative side, whichever the axis; the other two coordinates become 0. A separation of 2 or -2
// puts three items at 0, -2 and -4. Zero turns placement off and leaves the pieces alone.
void MenuListLayout::RepositionElements() {
    if (separation == 0) return;
    const float s = std::fabs(separation);
    const int axis = AxisOf(_orientaiton);
    Engine::Vector3 cursor{0, 0, 0};
    for (MenuElementBase* piece : orderedMenuElements()) {
        piece->transform()->localPosition(cursor);
        if (auto* nested = dynamic_cast<MenuListLayout*>(piece); nested && separateChildContainers) {
            // The nested layout places its own pieces first, because the position of one of them
            // is read below.
            if (Engine::Application::isPlaying()) nested->RepositionElements();
            const std::vector<MenuElementBase*> inner = nested->orderedMenuElements();
            // The cursor moves on to the nested layout's last piece when both run along the same
            // axis, else to its first; an empty one counts by its own position. With separations
            // of 2 and no scaling, a nested list at -2 holding two items ends at -4, so the next
            // piece goes to -6.
            Engine::Vector3 reference = nested->transform()->position();
            if (!inner.empty())
                reference = (nested->_orientaiton == _orientaiton ? inner.back() : inner.front())
                                ->transform()
                                ->position();
            cursor[axis] = (reference - transform()->position())[axis];
        }
        cursor[axis] -= s;
    }
}

// Next is one place earlier in the list: for A, B, C the next of B is A, which in a Y list is the
// piece above. The first piece and an unknown one give null.
MenuElementBase* MenuListLayout::GetNextElementBase(MenuElementBase* element) const {
    const std::vector<MenuElementBase*> list = orderedMenuElements();
    const auto found = std::find(list.begin(), list.end(), element);
    return found == list.end() || found == list.begin() ? nullptr : *(found - 1);
}

MenuElementBase* MenuListLayout::GetPreviousElementBase(MenuElementBase* element) const {
    const std::vector<MenuElementBase*> list = orderedMenuElements();
    const auto found = std::find(list.begin(), list.end(), element);
    // The test for end() has to come first, as found + 1 is not valid on end().
    return found == list.end() || found + 1 == list.end() ? nullptr : *(found + 1);
}

// Searches depth first in list order; a nested layout that yields no item is passed over and the
// search goes on with the piece after it.
MenuElement* MenuListLayout::GetFirstMenuElement(bool onlySelectableElements) const {
    for (MenuElementBase* piece : orderedMenuElements()) {
        if (auto* item = dynamic_cast<MenuElement*>(piece)) return item;
        if (auto* nested = dynamic_cast<MenuListLayout*>(piece)) {
            MenuElement* found = nested->GetFirstMenuElement(onlySelectableElements);
            if (found && (!onlySelectableElements || found->IsSelectable())) return found;
        }
    }
    return nullptr;
}

// Searches from the back. A nested layout along the same axis is entered and searched from its own
// end, while one across it gives its first item: a vertical list ending in a horizontal row
// returns the row's first item.
MenuElement* MenuListLayout::GetLastMenuElement() const {
    const MenuListLayout* walked = this;
    std::vector<MenuElementBase*> list = orderedMenuElements();
    while (true) {
        bool descended = false;
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (auto* item = dynamic_cast<MenuElement*>(*it)) return item;
            auto* nested = dynamic_cast<MenuListLayout*>(*it);
            if (!nested) continue;
            if (nested->_orientaiton != walked->_orientaiton) return nested->GetFirstMenuElement(false);
            walked = nested;
            // This replaces the vector the reverse iterators point into, so the for loop must be
            // left at once and started afresh on the new list.
            list = nested->orderedMenuElements();
            if (list.empty()) return nullptr;
            descended = true;
            break;
        }
        if (!descended) return nullptr;
    }
}

// The preferred item counts only while it is both selectable and enabled; otherwise the search
// through the list decides.
MenuElement* MenuListLayout::GetDefaultSelectedElement() const {
    MenuElement* preferred = _defaultSelectedElement.get();
    if (preferred && preferred->IsSelectable() && preferred->elementEnabled()) return preferred;
    return GetFirstMenuElement(true);
}

// Flattens nested layouts in place: item A, a layout holding B and C, then item D give A, B, C, D.
std::vector<MenuElement*> MenuListLayout::SortedMenuElements() const {
    std::vector<MenuElement*> items;
    for (MenuElementBase* piece : orderedMenuElements()) {
        if (auto* item = dynamic_cast<MenuElement*>(piece)) items.push_back(item);
        else if (auto* nested = dynamic_cast<MenuListLayout*>(piece)) {
            const std::vector<MenuElement*> inner = nested->SortedMenuElements();
            items.insert(items.end(), inner.begin(), inner.end());
        }
    }
    return items;
}

// Counts items and not the layouts holding them, so the result equals the size of
// SortedMenuElements.
int MenuListLayout::numElementsRecursive() const {
    int count = 0;
    for (MenuElementBase* piece : orderedMenuElements()) {
        if (dynamic_cast<MenuElement*>(piece)) ++count;
        else if (auto* nested = dynamic_cast<MenuListLayout*>(piece)) count += nested->numElementsRecursive();
    }
    return count;
}

void MenuListLayout::BringIn(Action onFinish) {
    if (logMenuTransitionsForDebug) DebugUtils::LogWarning("MenuListLayout::BringIn ", sceneObject()->name());
    RepositionElements();
    if (!sceneObject()->activeInHierarchy()) {
        // No staging here: the pieces are set at once, and onFinish runs before this call returns.
        // The qualified name keeps to this class's version even where a derived class overrides
        // it.
        MenuListLayout::BringInImmediate();
        if (onFinish) onFinish();
        return;
    }
    // The caller's completion is tracked, so that it still runs when this layout goes inactive or is destroyed
    // before its pieces are in.
    Action finish = TrackCompletion(std::move(onFinish));
    Engine::Ref<MenuListLayout> self(this);
    MenuElementBase::BringIn([self, finish] {
        MenuListLayout* layout = self.get();
        if (!layout) {
            if (finish) finish();
            return;
        }
        if (logMenuTransitionsForDebug)
            DebugUtils::LogWarning("MenuListLayout::Bringing In Children");
        // Ends a dismissal still working through its pieces, which would otherwise go on sending
        // away pieces that are now coming in.
        layout->StopAllCoroutines();
        // If the coroutine cannot start, nothing else would report, so the completion runs here.
        if (!layout->StartCoroutine(layout->BringInElementsRoutine(finish)) && finish) finish();
    });
}

Engine::Enumerator MenuListLayout::BringInElementsRoutine(Action onFinish) {
    if (logMenuTransitionsForDebug) DebugUtils::LogWarning("MenuListLayout::BringInElementsRoutine ", sceneObject()->name());
    // A copy, because a piece joining or leaving during a wait would shift the indices. Pieces
    // that join later are not brought in by this run.
    const std::vector<Engine::Ref<MenuElementBase>> pieces = _orderedMenuElements;
    if (pieces.empty()) {
        if (onFinish) onFinish();
        co_return;
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // The gap separates starts, not ends: with 0.1 and three pieces the bring-ins start at
        // about 0, 0.1 and 0.2 seconds, even if the earlier ones are still moving.
        if (i > 0 && _transitionInGap > 0) {
            Engine::Enumerator wait = RoutineUtils::WaitForRealSecondsRoutine(_transitionInGap);
            co_yield wait;
        }
        const bool last = i + 1 == pieces.size();
        MenuElementBase* piece = pieces[i].get();
        if (!piece) {
            // A piece destroyed meanwhile counts as in.
            if (last && onFinish) onFinish();
            continue;
        }
        if (last && logMenuTransitionsForDebug)
            DebugUtils::LogWarning("MenuListLayout::BringIn (last element)  ", piece->sceneObject()->name());
        // Only the last piece carries the completion, so an earlier piece with a longer transition
        // may still be moving when onFinish runs.
        piece->BringIn(last ? onFinish : nullptr);
    }
}

void MenuListLayout::Dismiss(Action onFinish) {
    if (!sceneObject()->activeInHierarchy()) {
        MenuListLayout::DismissImmediate();
        if (onFinish) onFinish();
        return;
    }
    if (logMenuTransitionsForDebug) DebugUtils::LogWarning("MenuListLayout::Dismiss ", sceneObject()->name());
    // Stops a bring-in still being staged, so that no further piece comes in once the dismissal
    // has begun.
    StopAllCoroutines();
    Action finish = TrackCompletion(std::move(onFinish));
    if (!StartCoroutine(DismissRoutine(finish)) && finish) finish();
}

// Starts the dismissals with gaps between them, then waits until count reaches the number of
// pieces. The caller sets the starting value: from 0 it waits for the pieces alone, from -1 for
// one completion more. The counter is shared because a piece may report after this coroutine has
// been stopped.
Engine::Enumerator MenuListLayout::DismissPieces(std::vector<Engine::Ref<MenuElementBase>> pieces,
                                                 std::shared_ptr<int> count) {
    const int n = static_cast<int>(pieces.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && _transitionOutGap > 0) {
            Engine::Enumerator wait = RoutineUtils::WaitForRealSecondsRoutine(_transitionOutGap);
            co_yield wait;
        }
        // Reversed, three pieces go in the order 2, 1, 0.
        const int index = reverseOutOrder ? n - 1 - i : i;
        MenuElementBase* piece = pieces[index].get();
        if (displayDismissDebugOutput)
            DebugUtils::LogDebug(sceneObject()->name(), " Dismissing child (", piece ? piece->sceneObject()->name() : "gone",
                            ") ", i, "/", n, " - ", Engine::Time::frameCount());
        if (!piece) {
            ++*count;  // a piece destroyed meanwhile counts as dismissed
            continue;
        }
        // A piece already faded out, or fading, stays as it is: its fade played again would start from full.
        if (piece->isDismissedOrLeaving()) piece->AwaitDismissal([count] { ++*count; });
        else piece->Dismiss([count] { ++*count; });
    }
    while (*count < n) co_yield nullptr;
}

Engine::Enumerator MenuListLayout::DismissRoutine(Action onFinish) {
    const std::vector<Engine::Ref<MenuElementBase>> pieces = _orderedMenuElements;
    auto count = std::make_shared<int>(-1);
    if (displayDismissDebugOutput) DebugUtils::LogDebug(sceneObject()->name(), " Starting Dismiss ");
    switch (dismissTransistionOrder) {
        // The count starts at 0 here because the layout's own panel leaves after the pieces and
        // does not report into it.
        case TransistionOrder::ChildrenThenThis:
            *count = 0;
            {
                Engine::Enumerator dismissing = DismissPieces(pieces, count);
                co_yield dismissing;
            }
            if (displayDismissDebugOutput)
                DebugUtils::LogDebug(sceneObject()->name(), " Dismissing this ", Engine::Time::timeSinceLevelLoad());
            // BaseDismiss moves the layout's own panel only; Dismiss would start this whole
            // routine again. The panel's end is the end of the dismissal, so it takes onFinish
            // itself.
            BaseDismiss(onFinish);
            break;
        case TransistionOrder::ThisThenChildren:
            // While the count is -1 the layout's own panel is still leaving; its completion makes
            // it 0, which ends the wait and lets the pieces count up from there.
            BaseDismiss([count] { ++*count; });
            while (*count == -1) co_yield nullptr;
            {
                Engine::Enumerator dismissing = DismissPieces(pieces, count);
                co_yield dismissing;
            }
            if (onFinish) onFinish();
            break;
        // The panel and the first piece start together. With three pieces, four completions take
        // the count from -1 to 3, in whatever order they arrive; with no pieces, the wait is for
        // the panel alone.
        case TransistionOrder::Simultanious: {
            BaseDismiss([count] { ++*count; });
            // Counting from -1, the layout's own completion and every piece's bring the count to n.
            {
                Engine::Enumerator dismissing = DismissPieces(pieces, count);
                co_yield dismissing;
            }
            if (onFinish) onFinish();
            break;
        }
    }
}

void MenuListLayout::BringInImmediate() {
    MenuElementBase::BringInImmediate();
    // The loop runs over a copy, so a piece that joins or leaves the list from within its own call
    // does not disturb it.
    const std::vector<Engine::Ref<MenuElementBase>> pieces = _orderedMenuElements;
    for (const auto& piece : pieces)
        if (MenuElementBase* p = piece.get()) p->BringInImmediate();
}

// The layout's own panel goes first, then each piece without gaps; the virtual call carries this
// down through nested layouts.
void MenuListLayout::DismissImmediate() {
    MenuElementBase::DismissImmediate();
    const std::vector<Engine::Ref<MenuElementBase>> pieces = _orderedMenuElements;
    for (const auto& piece : pieces)
        if (MenuElementBase* p = piece.get()) p->DismissImmediate();
}
