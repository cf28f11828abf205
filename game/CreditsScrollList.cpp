// The credits' scroll list: its position, the drag that moves it and the removal of rows.
#include "game/CreditsScrollList.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"

const Engine::TypeInfo& CreditsScrollList::Type() {
    static const auto info = Engine::TypeInfo::Define<CreditsScrollList, Engine::GuiControl>("CreditsScrollList")
                                 .Field("scrollPosition", &CreditsScrollList::scrollPosition)
                                 .Field("contentHeight", &CreditsScrollList::contentHeight)
                                 .Field("items", &CreditsScrollList::items);
    return info;
}

void CreditsScrollList::HandleInput(const Engine::PointerEvent& event) {
    using Kind = Engine::PointerEventKind;
    switch (event.kind) {
        case Kind::Press:
            _pressed = true;
            break;
        case Kind::Drag:
            _pressed = true;
            _dragging = true;
            // Dragging up moves the list on toward its bottom, as a finger pushes the page.
            if (contentHeight > 0) scrollPosition += event.delta.y / contentHeight;
            break;
        case Kind::Release:
        case Kind::ReleaseOff:
        case Kind::Tap:
            _pressed = false;
            _dragging = false;
            break;
        default:
            break;
    }
}

void CreditsScrollList::RemoveItem(Engine::SceneObject* item, bool destroy) {
    const auto found = std::find_if(items.begin(), items.end(),
                                    [item](const Engine::Ref<Engine::SceneObject>& row) { return row.get() == item; });
    if (!item || found == items.end()) return;
    items.erase(found);
    if (destroy) Engine::Object::Destroy(item);
}
