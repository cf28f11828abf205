// SceneFileWriter: writes a component's registered fields back into its scene file, as the level editor saves.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Component;

// Finds the object at `objectPath` (names from a root, '/' between) in Scenes/<sceneName>.json, takes its first
// component entry of the component's registered type and sets the named members to the component's current
// values, written as the scene loader reads them (docs/scene-format.md). Only the text of the members that change
// is replaced; every other byte of the file stays as it was, whatever its indentation or line breaks, and a value
// equal to the one in the file keeps its text. A member the entry lacks is added after its last one. Arrays of
// records get one record a line. The file is replaced whole through a temporary file next to it, so a failed write
// leaves it as it was; a file with nothing to change is not written. False with the reason when the name is not a
// scene name, the file cannot be read or holds no such object or component, a field is not registered, or a value
// is of a kind a scene file cannot hold (object references, unregistered types).
class SceneFileWriter {
public:
    static bool WriteFields(std::string_view sceneName, std::string_view objectPath, const Component& component,
                            const std::vector<std::string>& fields, std::string& error);
};

}  // namespace Engine
