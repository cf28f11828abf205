// The map choice display.
#include "menus/MapStringValueControl.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiText.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "framework/DebugUtils.h"
#include "game/LevelMetadata.h"
#include "menus/MenuElement.h"

// Keeps a ranged menu item in step with the list of multiplayer maps and shows the map it points
// at. Being shown resets the item's range and value, then runs the same display update that a
// value change runs. That update reads the index back from the item, looks the map up in the level
// metadata, and passes its name and picture to the text and the renderer.
const Engine::TypeInfo& MapStringValueControl::Type() {
    using M = MapStringValueControl;
    static const auto info = Engine::TypeInfo::Define<M, MenuElementValueDisplay>("MapStringValueControl")
                                 .Field("mapSelectElement", &M::mapSelectElement)
                                 .Field("_text", &M::_text)
                                 .Field("_mapImageRenderer", &M::_mapImageRenderer)
                                 .Field("_startButton", &M::_startButton)
                                 .Field("_lockIconRenderer", &M::_lockIconRenderer)
                                 .Message("OnMenuShown", &M::OnMenuShown);
    return info;
}

namespace {

int MapCount() {
    const LevelMetadata* metadata = LevelMetadata::instance();
    return metadata ? static_cast<int>(metadata->multiplayerMaps.size()) : 0;
}

}  // namespace

// With three maps the range is 0 to 2. With none the maximum becomes -1, and the display update
// reports the empty list.
void MapStringValueControl::OnMenuShown() {
    MenuElement* element = mapSelectElement.get();
    if (!element) return;
    element->minValue(0);
    element->maxValue(MapCount() - 1);
    element->intValue(0);
    // Called directly, so the display is refreshed even when the value was already 0.
    OnDisplayValueChanged(element);
}

void MapStringValueControl::OnDisplayValueChanged(MenuElement* element) {
    Engine::MeshRenderer* image = _mapImageRenderer.get();
    if (!image || !element) return;
    Engine::GuiText* text = _text.get();
    const LevelMetadata* metadata = LevelMetadata::instance();
    // A count of 0 also covers missing metadata, so the pointer can be used without a check below.
    if (MapCount() == 0) {
        if (text) text->Text("RGBA(1.000, 0.000, 0.000, 1.000)No levels found!");
        return;
    }
    const int index = element->ValueHolder()->intValue();
    if (index < 0 || index >= MapCount()) {
        DebugUtils::LogError("MapStringValueControl: map ", index, " is not among the ", MapCount(), " maps");
        return;
    }
    const LevelMetadata::MultiplayerLevelDetails* map = metadata->multiplayerMaps[index].get();
    if (!map) return;
    if (text) text->Text(map->displayName());
    // Reached only for a valid map; the early returns leave the button and lock icon as they were.
    if (MenuElement* start = _startButton.get()) start->elementEnabled(true);
    if (Engine::MeshRenderer* lock = _lockIconRenderer.get()) lock->sceneObject()->SetActive(false);
    image->enabled(true);
    image->material(dynamic_cast<Engine::Material*>(map->mapImage.get()));
}
