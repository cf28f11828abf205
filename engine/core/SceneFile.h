// SceneFile: scenes and object templates read from JSON files through the registration table.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

class SceneObject;

// A scene file is Scenes/<name>.json under the asset root; a template is Resources/<path>.json holding one object
// under "template". The format is written down in docs/scene-format.md. A file with any problem (bad JSON, an
// unknown key or component type, a bad field value, a reference that names nothing) is refused whole with one
// logged error naming the file, the object and the field: nothing of it is left in the scene. A file nested deeper
// than MaxJsonDepth, larger than MaxFileBytes or reached through a link out of its folder is refused unread, and an
// error line quotes no more than a few dozen characters of what the file holds.
class SceneFile {
public:
    static constexpr std::uintmax_t MaxFileBytes = 16u << 20;
    static constexpr int MaxDepth = 64;  // nested children
    // JSON nesting a file may have: the children above (two levels each), a component's entry and its fields.
    static constexpr int MaxJsonDepth = 2 * MaxDepth + 64;

    // Whether the name is one a scene file may have (letters, digits, '_', '-', ' ', '.'; no path) and its file
    // exists under the asset root.
    static bool Exists(std::string_view sceneName);
    static std::filesystem::path PathOf(std::string_view sceneName);

    // Builds the file's objects into the scene being loaded; false (logged) when the file is refused.
    static bool Build(std::string_view sceneName);
    // As Build, giving the logged error ("Scenes/E1M1.json: ...") when the file is refused.
    static bool Build(std::string_view sceneName, std::string& error);
    // Builds objects from the text of a scene file; `where` names it in the error. For tests and benchmarks.
    static bool BuildFromText(const std::string& text, const std::string& where);

    // The template at that resource path, read once per engine and kept in the asset store; null (logged) when
    // the file is missing or refused.
    static SceneObject* LoadTemplate(std::string_view path);
};

}  // namespace Engine
