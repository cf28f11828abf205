// GuiScrollList: a view of a column of items (texts, sprites) that shows a window of its viewable area and scrolls
// the column through it; position 0 shows the column's top, 1 its bottom.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Rect.h"

namespace Engine {

class Transform;
class TypeInfo;

class GuiScrollList : public Behaviour {
public:
    float viewableWidth = 100;   // the view, in the list's own units, centred on the list
    float viewableHeight = 100;
    float itemSpacing = 0;  // between two items of the column
    std::vector<Ref<Transform>> items;  // the column, top first; their positions belong to the list

    float scrollPosition() const { return _scrollPosition; }
    // Moves the column to the position, kept within 0 to 1, and lays the items out there.
    void ScrollListTo(float position);
    // Lays the items out again from the view's top at the current position (after an item changed its size).
    void PositionItems();
    // The view in the list's own space: left -width/2, bottom -height/2.
    Rect viewRect() const { return Rect{-viewableWidth / 2, -viewableHeight / 2, viewableWidth, viewableHeight}; }
    // The column's height: its items' heights with the spacing between them.
    float contentHeight() const;

    static const TypeInfo& Type();

protected:
    void LateUpdate() override;

private:
    float _scrollPosition = 0;
};

}  // namespace Engine
