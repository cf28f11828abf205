// The scroll list's layout of its column.
#include "engine/gui/GuiScrollList.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiText.h"

namespace Engine {

namespace {

// An item's height in the list's units and how far its top stands above its own origin. A text's origin is its
// first baseline; any other item counts as a point.
void Extent(const Transform& item, float& height, float& top) {
    // Both outputs are set before the early return, so a point item reports 0 for each.
    height = 0;
    top = 0;
    const GuiText* text = item.sceneObject()->GetComponent<GuiText>();
    if (!text || text->text().empty()) return;
    const Rect box = text->bounds();
    const float scale = item.localScale().y;
    height = box.height * scale;
    // The box's top edge. Two lines with line height 20 and base height 16 give y = -20 and height
    // 36, so the top is 16 at scale 1.
    top = (box.y + box.height) * scale;
}

}  // namespace

void GuiScrollList::ScrollListTo(float position) {
    _scrollPosition = std::clamp(position, 0.0f, 1.0f);
    PositionItems();
}

float GuiScrollList::contentHeight() const {
    float total = 0;
    int counted = 0;
    for (const auto& ref : items) {
        const Transform* item = ref.get();
        if (!item) continue;
        float height = 0, top = 0;
        Extent(*item, height, top);
        total += height;
        ++counted;
    }
    // Spacing lies between items, so three items get two gaps; an empty list gets none instead of
    // a negative one.
    return total + itemSpacing * static_cast<float>(std::max(counted - 1, 0));
}

void GuiScrollList::PositionItems() {
    const float overflow = std::max(contentHeight() - viewableHeight, 0.0f);
    // The column's top edge, in the list's space. View height 100 and content 160 at position 0.5
    // start at 50 + 30 = 80; at position 1 they start at 110, which puts the column's bottom at
    // -50, the view's bottom. Content that fits has no overflow and stays at the top.
    float cursor = viewableHeight / 2 + _scrollPosition * overflow;
    for (const auto& ref : items) {
        Transform* item = ref.get();
        // Local positions are in the list's space for its direct children alone, so other items
        // are left where they are.
        if (!item || item->parent() != transform()) continue;
        float height = 0, top = 0;
        Extent(*item, height, top);
        // Read first so that z survives; x and y are overwritten.
        Vector3 local = item->localPosition();
        local.x = -viewableWidth / 2;
        local.y = cursor - top;
        item->localPosition(local);
        cursor -= height + itemSpacing;
    }
}

void GuiScrollList::LateUpdate() { PositionItems(); }

const TypeInfo& GuiScrollList::Type() {
    static const auto info = TypeInfo::Define<GuiScrollList, Behaviour>("GuiScrollList")
                                 .Field("viewableWidth", &GuiScrollList::viewableWidth)
                                 .Field("viewableHeight", &GuiScrollList::viewableHeight)
                                 .Field("itemSpacing", &GuiScrollList::itemSpacing)
                                 .Field("items", &GuiScrollList::items);
    return info;
}

}  // namespace Engine
