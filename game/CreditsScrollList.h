// CreditsScrollList: the credits' scroll list. Its position runs from 0 (the top) to 1 (the bottom); a drag on it
// moves the list and reads as dragging until the pointer lets go, and its rows can be removed one by one.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/gui/GuiControl.h"

namespace Engine {
class SceneObject;
class TypeInfo;
}  // namespace Engine

class CreditsScrollList : public Engine::GuiControl {
public:
    float scrollPosition = 0;  // 0 the top, 1 the bottom
    float contentHeight = 1000;  // pixels of the whole list's travel, which a drag moves through
    std::vector<Engine::Ref<Engine::SceneObject>> items;  // the rows, top first

    void ScrollListTo(float position) { scrollPosition = position; }
    bool isDragging() const { return _dragging; }
    bool isPressed() const { return _pressed; }
    // Takes the row out of the list and destroys it; nothing for a row the list does not hold.
    void RemoveItem(Engine::SceneObject* item, bool destroy);

    static const Engine::TypeInfo& Type();

protected:
    void HandleInput(const Engine::PointerEvent& event) override;

private:
    bool _pressed = false;
    bool _dragging = false;
};
