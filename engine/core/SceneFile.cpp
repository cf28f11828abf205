// Reading scene and template files: objects, their components by registered type name, field values through the
// registration table and references by object path or resource path, refused whole on the first problem.
#include "engine/core/SceneFile.h"

#include <map>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/DataAsset.h"
#include "engine/core/FileReading.h"
#include "engine/core/JsonRecordReader.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TextAsset.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"

namespace Engine {
namespace {

using Json = nlohmann::json;

// Builds scene objects from JSON in stages: ParseFile or ParseText reads the text within size and
// depth caps, a FileBuilder makes the objects and their components depth first, and
// ResolveReferences then points fields at objects, components, templates or resources. BuildJson
// drives the builder and, once a problem is recorded, undoes its roots and logs one line. A scene
// build leaves its objects in place, while LoadTemplate caches a template's one root by path.
// Resolving may enter LoadTemplate for another file, which gets its own builder, and a list of
// open paths ends cycles.
constexpr std::size_t MaxSceneNameLength = 128;

// The name becomes part of a file path, so slashes, "..", and a leading dot or space are refused.
// "Level 1.b" passes; "a/b" and ".x" do not. Letters are ASCII only, and 128 characters is the
// longest name taken.
bool IsSceneName(std::string_view name) {
    if (name.empty() || name.size() > MaxSceneNameLength || name.front() == '.' || name.front() == ' ') return false;
    if (name.find("..") != std::string_view::npos) return false;
    for (char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                             c == '-' || c == ' ' || c == '.';
        if (!allowed) return false;
    }
    return true;
}

// The match is exact, case included. A misspelt key thus refuses the file instead of being
// silently ignored.
bool IsObjectKey(std::string_view key) {
    static constexpr std::string_view Keys[] = {"name",   "tag",   "layer",      "active",  "position",
                                                "eulerAngles", "scale", "components", "children"};
    for (std::string_view k : Keys)
        if (k == key) return true;
    return false;
}

// A value of the file for an error line: short ones as written, arrays and objects only named.
std::string QuoteValue(const Json& value) {
    if (value.is_array()) return "an array";
    if (value.is_object()) return "an object";
    // The replace handler swaps bad UTF-8 for a replacement character; the default handler would
    // throw while an error line is being made.
    return Detail::Excerpt(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The type a reference field holds, when it is registered.
const TypeInfo* ReferencedType(const ValueType& type) { return type.recordType ? type.recordType() : nullptr; }

// Decides whether a bare path in a field means a template or a resource. An unregistered type
// gives false, so its path goes to the resource store.
bool WantsSceneObject(const TypeInfo* referenced) {
    return referenced && (referenced->IsA(SceneObject::Type()) || referenced->IsA(Component::Type()));
}

// Points the reference at the object or at the first of its components the reference can hold.
bool PointAt(SceneObject& target, void* storage, const ValueType& type) {
    // The object is offered before its components, so a field that can hold either gets the
    // object. setObject returning false means the field cannot hold what was offered.
    if (type.setObject(storage, &target)) return true;
    for (Component* component : target.components())
        if (type.setObject(storage, component)) return true;
    return false;
}

// Points the reference at the object's first component of exactly that registered type.
bool PointAtComponent(SceneObject& target, std::string_view typeName, void* storage, const ValueType& type) {
    // The name must equal the registered one, so a derived type does not match its base's name.
    // The first match settles the result, even if the field then cannot hold it.
    for (Component* component : target.components()) {
        const TypeInfo* info = component ? TypeInfo::Of(*component) : nullptr;
        if (info && info->name() == typeName) return type.setObject(storage, component);
    }
    return false;
}

// Holds Refs, so the cache does not keep a template alive; an entry whose template was destroyed
// reads null and LoadTemplate replaces it.
std::map<std::string, Ref<SceneObject>, std::less<>>& TemplateCache() {
    static std::map<std::string, Ref<SceneObject>, std::less<>> cache;
    return cache;
}

// One file's build: what it made (to undo), its objects by path, its references to set once every object exists,
// and its first problem.
class FileBuilder {
public:
    // The file text serves just as the start of error lines; nothing is opened by that name.
    FileBuilder(std::string file, bool asTemplate) : _file(std::move(file)), _template(asTemplate) {}

    // Makes one object and, by recursion, those below it. Returns null once a problem is recorded
    // and leaves what was made so far in place, for Undo to remove.
    SceneObject* BuildObject(const Json& value, Transform* parent, const std::string& parentPath, int depth) {
        if (!value.is_object()) return Fail(parentPath, "an entry of \"children\" or \"objects\" is not an object");
        const auto name = value.find("name");
        if (name == value.end() || !name->is_string() || name->get_ref<const std::string&>().empty())
            return Fail(parentPath, "an object has no \"name\"");
        // Paths run from the root: "Turret" under "Ship" is "Ship/Turret". References name objects
        // by this path.
        const std::string path =
            parentPath.empty() ? name->get<std::string>() : parentPath + "/" + name->get<std::string>();
        // Roots are at depth 0, so an object at depth MaxDepth is still accepted and one below it
        // is refused.
        if (depth > SceneFile::MaxDepth) return Fail(path, "nests deeper than " + std::to_string(SceneFile::MaxDepth));
        for (const auto& [key, member] : value.items())
            if (!IsObjectKey(key)) return Fail(path, "has the unknown key \"" + Detail::Excerpt(key) + "\"");

        SceneObject* object = _template ? SceneObject::CreateTemplate(name->get<std::string>())
                                        : SceneObject::Create(name->get<std::string>());
        // Just roots are recorded for Undo, and at once, so a failure later in this object still
        // finds its root in the list.
        if (parent) object->transform()->SetParent(parent, false);
        else _roots.emplace_back(object);
        _byPath.emplace(path, object);

        // Runs before components and children, and also checks that "active" is a boolean, which
        // the last step here relies on.
        if (!ReadHeader(value, *object, path)) return nullptr;
        if (const auto components = value.find("components"); components != value.end()) {
            if (!components->is_array()) return Fail(path, "\"components\" is not an array");
            for (const Json& component : *components)
                if (!AddComponent(component, *object, path)) return nullptr;
        }
        if (const auto children = value.find("children"); children != value.end()) {
            if (!children->is_array()) return Fail(path, "\"children\" is not an array");
            // This object's path becomes the children's prefix. One failing child ends the whole
            // build.
            for (const Json& child : *children)
                if (!BuildObject(child, object->transform(), path, depth + 1)) return nullptr;
        }
        // Switched off last, so the object's children are made under it as the file lists them.
        if (const auto active = value.find("active"); active != value.end() && !active->get<bool>())
            object->SetActive(false);
        return object;
    }

    // Sets the references, now that every object of the file exists.
    bool ResolveReferences() {
        // Runs after the last object is made, so a field may name an object that comes later in
        // the file. Any reference that cannot be set refuses the file, where a data asset would
        // just keep a null.
        for (const PendingReference& reference : _pending) {
            const TypeInfo* referenced = ReferencedType(*reference.type);
            // find returns end() on a JSON string, so a bare path falls through to the template
            // and asset part below.
            if (const auto object = reference.value.find("object"); object != reference.value.end()) {
                // The full path from the root is needed: "Turret" alone does not find
                // "Ship/Turret".
                const auto found = _byPath.find(object->get<std::string>());
                SceneObject* target = found == _byPath.end() ? nullptr : found->second.get();
                if (!target)
                    return Fail(reference.where, "names the object \"" + Detail::Excerpt(object->get<std::string>()) +
                                                     "\", which the file does not hold"),
                           false;
                // Naming a component picks by type name; without it, PointAt takes the object or
                // its first fitting component.
                if (const auto component = reference.value.find("component"); component != reference.value.end()) {
                    if (!PointAtComponent(*target, component->get<std::string>(), reference.storage, *reference.type))
                        return Fail(reference.where, "names the component \"" +
                                                         Detail::Excerpt(component->get<std::string>()) + "\" of \"" +
                                                         Detail::Excerpt(object->get<std::string>()) +
                                                         "\", which the object lacks or the field cannot hold"),
                               false;
                    continue;
                }
                if (!PointAt(*target, reference.storage, *reference.type))
                    return Fail(reference.where, "names the object \"" + Detail::Excerpt(object->get<std::string>()) +
                                                     "\", which has nothing of the type the field holds"),
                           false;
                continue;
            }
            // The shape was checked when the reference was queued, so a value that is not a string
            // must hold an "asset" string and at() cannot throw.
            const std::string path = reference.value.is_string() ? reference.value.get<std::string>()
                                                                 : reference.value.at("asset").get<std::string>();
            if (WantsSceneObject(referenced)) {
                // May read and build another file. That build has its own FileBuilder, so this
                // builder's pending list does not change during the loop.
                SceneObject* target = SceneFile::LoadTemplate(path);
                if (!target || !PointAt(*target, reference.storage, *reference.type))
                    return Fail(reference.where, "names the template \"" + Detail::Excerpt(path) + "\", which could not be used"),
                           false;
                continue;
            }
            // A text field takes the text resource (.txt, .xml or .json); any other the data asset.
            Object* asset = referenced == &TextAsset::Type() ? static_cast<Object*>(Resources::Load<TextAsset>(path))
                                                             : Resources::Load<DataAsset>(path);
            // A missing asset and one of the wrong type end the same way, with the file refused.
            if (!asset || !reference.type->setObject(reference.storage, asset))
                return Fail(reference.where, "names the asset \"" + Detail::Excerpt(path) + "\", which could not be used"), false;
        }
        return true;
    }

    // Takes away everything the file made; nothing of it has woken.
    void Undo() {
        // Going through Ref skips a root that has already been destroyed. Pending references into
        // these objects dangle afterwards, so they must not be resolved once this has run.
        for (const Ref<SceneObject>& root : _roots)
            if (SceneObject* object = root.get()) Object::DestroyImmediate(object);
        _roots.clear();
        _byPath.clear();
    }

    // Empty until the first Fail; BuildJson reads it to decide between keeping the objects and
    // undoing them.
    const std::optional<std::string>& error() const { return _error; }
    const std::vector<Ref<SceneObject>>& roots() const { return _roots; }

    // Keeps the first problem and ignores later ones, so a follow-on failure cannot hide the
    // cause. An empty where gives, for example, "Scenes/A.json: the file holds no "objects"
    // member". Returns nullptr so BuildObject can return it directly; functions that return bool
    // write "Fail(...), false".
    std::nullptr_t Fail(const std::string& where, const std::string& problem) {
        // Object paths come from the file: a long one is cut, as every other quote of the file is.
        if (!_error)
            _error = _file + ": " + (where.empty() ? std::string("the file") : Detail::Excerpt(where, 4 * Detail::MaxQuotedChars)) +
                     " " + problem;
        return nullptr;
    }

private:
    // The JSON is held by value because it is read from a copy of the component's fields that is
    // gone before references are resolved.
    struct PendingReference {
        void* storage;
        const ValueType* type;
        Json value;
        std::string where;
    };

    // Applies tag, layer and transform in that order. An early return can leave the object half
    // set, which does not matter because the caller then fails and the build is undone.
    bool ReadHeader(const Json& value, SceneObject& object, const std::string& path) {
        const std::string where = "object \"" + path + "\"";
        if (const auto tag = value.find("tag"); tag != value.end()) {
            if (!tag->is_string()) return Fail(where, "has a \"tag\" that is not a string"), false;
            object.tag(tag->get<std::string>());
        }
        if (const auto layer = value.find("layer"); layer != value.end()) {
            // Starts out of range, so a layer that is neither a string nor an integer, such as 2.5
            // or true, fails the range check below.
            int number = -1;
            if (layer->is_string()) number = Layers::NameToLayer(layer->get_ref<const std::string&>());
            else if (layer->is_number_integer()) number = layer->get<int>();
            if (number < 0 || number >= Layers::Count)
                return Fail(where, "has the \"layer\" " + QuoteValue(*layer) + ", which names no layer"), false;
            object.layer(number);
        }
        // Checked here but applied at the end of BuildObject, which can then read the value as a
        // bool without a test of its own.
        if (const auto active = value.find("active"); active != value.end() && !active->is_boolean())
            return Fail(where, "has an \"active\" that is not true or false"), false;
        Transform* transform = object.transform();
        // Absent keys keep these values: the new transform's own position and scale, and no
        // rotation.
        Vector3 position = transform->localPosition(), euler{0, 0, 0}, scale = transform->localScale();
        if (!ReadVector(value, "position", position, where) || !ReadVector(value, "eulerAngles", euler, where) ||
            !ReadVector(value, "scale", scale, where))
            return false;
        // Written only after all three vectors were read without a problem.
        transform->localPosition(position);
        transform->localEulerAngles(euler);
        transform->localScale(scale);
        return true;
    }

    // An absent key counts as success and leaves the vector as the caller set it.
    bool ReadVector(const Json& value, const char* key, Vector3& vector, const std::string& where) {
        const auto member = value.find(key);
        if (member == value.end()) return true;
        JsonRecordReader reader(_file);
        bool bad = false;
        // Problems arrive through this callback, so the flag carries the failure out to the return
        // value.
        reader.OnProblem([&](const std::string&, const std::string& problem) {
            Fail(where, std::string("has a \"") + key + "\" that " + problem);
            bad = true;
        });
        reader.ReadValue(*member, &vector, ValueTypeOf<Vector3>());
        return !bad;
    }

    // The component stays owned by this function until its fields are read, then passes to the
    // object. Its references are just queued here.
    bool AddComponent(const Json& value, SceneObject& object, const std::string& path) {
        const std::string where = "object \"" + path + "\"";
        if (!value.is_object()) return Fail(where, "has a component entry that is not an object"), false;
        const auto typeName = value.find("type");
        if (typeName == value.end() || !typeName->is_string())
            return Fail(where, "has a component without a \"type\""), false;
        const std::string& name = typeName->get_ref<const std::string&>();
        const TypeInfo* type = TypeInfo::Find(name);
        if (!type) return Fail(where, "has a component of the type \"" + Detail::Excerpt(name) + "\", which is not registered"), false;
        // An object has its Transform from the start, as ReadHeader uses it before any component
        // is added, so the file may not add another.
        if (!type->IsA(Component::Type()) || type->IsA(Transform::Type()))
            return Fail(where, "has a component of the type \"" + name + "\", which is not a component to add"), false;
        // A type that cannot be created gives null, and dynamic_cast of null is null, so the one
        // test below covers both cases.
        std::unique_ptr<Object> made = type->CreateObject();
        auto* component = dynamic_cast<Component*>(made.get());
        if (!component) return Fail(where, "has a component of the type \"" + name + "\", which cannot be made"), false;
        const std::string componentWhere = where + ", component " + name;
        // Unknown fields are refused before any value is written, so the error names the misspelt
        // key.
        for (const auto& [key, member] : value.items())
            if (key != "type" && !type->FindField(key))
                return Fail(componentWhere, "has no field \"" + Detail::Excerpt(key) + "\" in " + name), false;

        // The value is const, so "type" is removed from a copy; otherwise the reader would meet it
        // as a field.
        Json fields = value;
        fields.erase("type");
        bool bad = false;
        JsonRecordReader reader(
            _file, [&](const Json& reference, void* storage, const ValueType& refType, const std::string& field) {
                // {"object": path}, or {"object": path, "component": type} for one component of that object.
                const bool namesComponent = reference.is_object() && reference.size() == 2 &&
                                            reference.contains("component") && reference.at("component").is_string();
                // The size is part of the test, so extra keys are refused: {"object": "Ship", "x":
                // 1} has two members but no "component" string, and matches neither form.
                const bool objectForm = reference.is_object() && (reference.size() == 1 || namesComponent) &&
                                        reference.contains("object") && reference.at("object").is_string();
                const bool assetForm = reference.is_string() ||
                                       (reference.is_object() && reference.size() == 1 &&
                                        reference.contains("asset") && reference.at("asset").is_string());
                if (!objectForm && !assetForm) return false;
                // The storage is a field inside the new component, which must therefore stay at
                // the same address until references are resolved.
                _pending.push_back({storage, &refType, reference, componentWhere + ", field \"" + field + "\""});
                return true;
            });
        reader.OnProblem([&](const std::string& field, const std::string& problem) {
            Fail(componentWhere + ", field \"" + field + "\"", problem);
            bad = true;
        });
        reader.ReadObject(fields, *component, *type);
        // The component is destroyed here, yet references queued above may still point into it.
        // That holds because a recorded error keeps BuildJson from calling ResolveReferences.
        if (bad) return false;
        // Owned by the object from here; the references read above point into it and stay valid.
        made.release();
        // Added after its fields are filled, so the object never receives a component that is only
        // partly read.
        object.AddComponent(std::unique_ptr<Component>(component));
        return true;
    }

    std::string _file;
    bool _template;
    std::vector<Ref<SceneObject>> _roots;
    std::map<std::string, Ref<SceneObject>> _byPath;  // the first object of a path wins
    std::vector<PendingReference> _pending;
    std::optional<std::string> _error;
};

// The text through the engine's capped parser; false with the error line's start.
bool ParseText(std::string_view text, const std::string& where, Json& json, std::string& error) {
    // Writes error only on failure and leaves the logging to the caller, which adds its own ending
    // to the line.
    std::string problem;
    if (Detail::ParseJson(text, SceneFile::MaxJsonDepth, json, problem, SceneFile::MaxFileBytes)) return true;
    error = where + " is not valid JSON: " + problem;
    return false;
}

// Reads the file, which must lie in `folder` (under the asset root) once its links are followed.
bool ParseFile(const std::filesystem::path& folder, const std::filesystem::path& file, const std::string& where,
               Json& json, std::string& error) {
    std::error_code ignored;
    // A missing file skips the link test and is left for ReadWholeFile to report. The error_code
    // form keeps exists from throwing.
    if (std::filesystem::exists(file, ignored) && !Detail::InsideFolder(folder, file)) {
        error = where + " leads outside the " + folder.filename().string() + " folder through a link; refused";
        return false;
    }
    std::string contents, problem;
    if (!Detail::ReadWholeFile(file, SceneFile::MaxFileBytes, contents, problem)) {
        error = where + " " + problem;
        return false;
    }
    return ParseText(contents, where, json, error);
}

// The file's objects into the building scene (or the asset store); the roots made, or an error and nothing made.
bool BuildJson(const Json& json, const std::string& where, bool asTemplate, std::vector<Ref<SceneObject>>* roots,
               std::string* error = nullptr) {
    // The builder lives for one file, so its error, paths and pending references never mix with
    // those of a template loaded while it resolves.
    FileBuilder builder(where, asTemplate);
    const char* key = asTemplate ? "template" : "objects";
    if (!json.is_object() || !json.contains(key)) {
        builder.Fail("", std::string("holds no \"") + key + "\" member");
    } else if (json.size() != 1) {
        // Exactly one member is allowed at the top, so a file cannot be both a scene and a
        // template.
        builder.Fail("", std::string("holds members other than \"") + key + "\"");
    } else if (asTemplate) {
        // A template holds a single object, not an array, and so has exactly one root.
        builder.BuildObject(json.at(key), nullptr, "", 0);
    } else if (!json.at(key).is_array()) {
        builder.Fail("", "has an \"objects\" member that is not an array");
    } else {
        for (const Json& object : json.at(key))
            if (!builder.BuildObject(object, nullptr, "", 0)) break;
    }
    // Skipped after a failed build, when some of the objects that references name may not exist.
    if (!builder.error()) builder.ResolveReferences();
    // Asked again because resolving can fail too; both kinds of failure share this one way out.
    if (builder.error()) {
        builder.Undo();
        Debug::LogError(*builder.error() + "; nothing of the file is loaded");
        if (error) *error = *builder.error();
        return false;
    }
    if (roots) *roots = builder.roots();
    return true;
}

}  // namespace

// Does not check the name itself; Exists and Build run IsSceneName before calling it.
std::filesystem::path SceneFile::PathOf(std::string_view sceneName) {
    return Resources::root() / "Scenes" / (std::string(sceneName) + ".json");
}

bool SceneFile::Exists(std::string_view sceneName) {
    std::error_code ignored;
    // The name test comes first, so no path is made from a refused name. With the error_code form,
    // a file system error reads as false instead of throwing.
    return IsSceneName(sceneName) && std::filesystem::is_regular_file(PathOf(sceneName), ignored);
}

// Drops the error text for callers that need just the result; the problem is still logged.
bool SceneFile::Build(std::string_view sceneName) {
    std::string ignored;
    return Build(sceneName, ignored);
}

bool SceneFile::Build(std::string_view sceneName, std::string& error) {
    const std::string where = "Scenes/" + std::string(sceneName) + ".json";
    // Must come before ParseFile, since PathOf puts the name into a path as it stands. The
    // caller's error leaves out the log line's ending about nothing being loaded.
    if (!IsSceneName(sceneName)) {
        error = "the scene name \"" + Detail::Excerpt(sceneName) + "\" cannot name a scene file";
        Debug::LogError("The scene name \"" + Detail::Excerpt(sceneName) + "\" cannot name a scene file");
        return false;
    }
    Json json;
    if (!ParseFile(Resources::root() / "Scenes", PathOf(sceneName), where, json, error)) {
        Debug::LogError(error + "; nothing of the file is loaded");
        return false;
    }
    return BuildJson(json, where, false, nullptr, &error);
}

// Builds scene objects, not a template, from text already in memory. The where text just labels
// error lines.
bool SceneFile::BuildFromText(const std::string& text, const std::string& where) {
    Json json;
    std::string error;
    if (!ParseText(text, where, json, error)) {
        Debug::LogError(error + "; nothing of the file is loaded");
        return false;
    }
    return BuildJson(json, where, false, nullptr);
}

SceneObject* SceneFile::LoadTemplate(std::string_view path) {
    auto& cache = TemplateCache();
    // Looked up before the path is checked, which holds because a path is stored only after it
    // passed the check and its file was built.
    if (auto it = cache.find(path); it != cache.end()) {
        if (SceneObject* cached = it->second.get()) return cached;
        // The template was destroyed since it was cached, so the dead entry goes and the file is
        // read again.
        cache.erase(it);
    }
    const std::string where = "Resources/" + std::string(path) + ".json";
    // The same rule as scene names, with '/' between folders.
    std::string_view rest = path;
    // Checks one folder at a time: "Enemies/Grunt" tests "Enemies", then "Grunt". An empty part,
    // as in "a//b" or "/a", is refused by IsSceneName.
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        if (!IsSceneName(rest.substr(0, slash))) {
            Debug::LogError("The template path \"" + Detail::Excerpt(path) + "\" cannot name a template file");
            return nullptr;
        }
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    // The loop above does not run for an empty path, so it is caught here and returns null without
    // a log line.
    if (path.empty()) return nullptr;
    static std::vector<std::string> loading;  // templates being read, so one that names itself is refused
    // If A names B and B names A, the list holds A and B when A is asked for again. That call
    // returns null, so B is refused, and then A as well.
    for (const std::string& open : loading)
        if (open == path) {
            Debug::LogError(where + " names itself as a template; nothing of the file is loaded");
            return nullptr;
        }
    Json json;
    std::string error;
    if (!ParseFile(Resources::root() / "Resources", Resources::root() / "Resources" / (std::string(path) + ".json"),
                   where, json, error)) {
        Debug::LogError(error + "; nothing of the file is loaded");
        return nullptr;
    }
    std::vector<Ref<SceneObject>> roots;
    // Pushed just around the build, because nested template loads happen while BuildJson resolves
    // references. It must be popped on failure too, or the path would stay refused as naming
    // itself.
    loading.emplace_back(path);
    const bool built = BuildJson(json, where, true, &roots);
    loading.pop_back();
    if (!built || roots.empty()) return nullptr;
    // Stored after the build succeeds, so a failed template is read again on the next request and
    // a half-built one is never handed out.
    cache[std::string(path)] = roots.front();
    return roots.front().get();
}

}  // namespace Engine
