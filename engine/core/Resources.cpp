// The resource store: path checks, the text and data asset loaders, the cache and the marking of used assets.
#include "engine/core/Resources.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/DataAsset.h"
#include "engine/core/JsonRecordReader.h"
#include "engine/core/FileReading.h"
#include "engine/core/Log.h"
#include "engine/core/TextAsset.h"
#include "engine/core/World.h"

namespace Engine {
namespace {

using Json = nlohmann::json;

// Turns a resource path into an object that the cache owns. Find does the central work: it
// normalises the path into a key, looks in the text or the data cache depending on the wanted
// type, and on a miss has LoadText or LoadData build the asset from its file. References inside a
// data asset are queued in the one Store and set by the outermost Find, so an asset is cached
// before anything it names is loaded. UnloadUnusedAssets marks what scene components, added assets
// and kept assets reach, and erases the rest.
constexpr const char* TextExtensions[] = {".txt", ".xml", ".json"};  // searched in this order

// The entry owns its asset, so erasing it destroys the object. Both flags are false for an asset
// fresh from a file, which lets UnloadUnusedAssets drop it; Add sets the first and Keep the
// second.
struct Entry {
    std::unique_ptr<Object> asset;
    bool added = false;  // made in code: kept until the engine stops
    bool kept = false;   // asked to stay loaded until the engine stops
};

using Cache = std::map<std::string, Entry, std::less<>>;

// A reference field read from a file, set once the file is read, so loading a chain or a cycle of assets never
// recurses.
struct PendingReference {
    // Points into the asset being filled. That asset is already in the cache when the entry is
    // queued, and must stay there until ResolvePending has written through this pointer.
    void* storage = nullptr;
    const ValueType* type = nullptr;
    std::string path;
    std::string where;  // the file and field, for warnings
};

// Texts and data assets have separate caches, so one key such as "a/b" can be in both at once as
// two different objects.
struct Store {
    std::filesystem::path root;
    Cache texts;
    Cache assets;
    std::vector<PendingReference> pending;
    int loading = 0;  // nesting of LoadObject calls; the outermost resolves the pending references
    int unloadCount = 0;
};

// Built on the first call, so it is ready even when another static object's constructor loads an
// asset.
Store& TheStore() {
    static Store store;
    return store;
}

// The path as the cache key ("a/b"), or false with the reason. Paths come from data, so nothing may reach outside
// the Resources folder.
bool NormalizePath(std::string_view path, std::string& key, std::string& problem) {
    // Builds the key segment by segment, dropping empty and "." segments: "a//./b/" becomes "a/b".
    // Different spellings of one path therefore share one cache entry. On failure the problem text
    // continues a sentence that the caller starts with the quoted path.
    if (path.empty()) {
        problem = "is empty";
        return false;
    }
    if (path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos) {
        problem = "holds a backslash or a NUL character; folders are separated by '/'";
        return false;
    }
    if (path.front() == '/') {
        problem = "is absolute; paths are relative to the Resources folder";
        return false;
    }
    key.clear();
    std::size_t start = 0;
    // The bound includes size() so that the last segment is handled. A trailing '/' gives one
    // more, empty segment there, which is skipped: "a/" ends as "a".
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view segment = path.substr(start, end - start);
        // Refused wherever it stands, even in "a/../b", which would stay inside; a key never needs
        // its parents worked out.
        if (segment == "..") {
            problem = "has a \"..\" segment; paths may not leave the Resources folder";
            return false;
        }
        if (!segment.empty() && segment != ".") {
            if (!key.empty()) key += '/';
            key += segment;
        }
        start = end + 1;
    }
    // Reached by paths made of nothing but dots and slashes, such as "." or "./".
    if (key.empty()) {
        problem = "names no file";
        return false;
    }
    return true;
}

std::string Quoted(std::string_view text) {
    return std::string("\"").append(text).append("\"");
}

// "Enemies/Grunt" gives "Grunt"; a key without a slash is returned whole. Used to name assets.
std::string LastSegment(const std::string& key) {
    const auto slash = key.rfind('/');
    return slash == std::string::npos ? key : key.substr(slash + 1);
}

// typeid on a reference to a polymorphic object gives its run-time type, so messages name the
// derived class and not Object.
std::string TypeNameOf(const Object& object) {
    return Debug::TypeName(typeid(object));
}


bool IsFile(const std::filesystem::path& file) {
    return Detail::IsRegularFile(file.native());
}

// The file under the asset root as a plain text: looking for a file that is mostly missing (each extension of a
// key, each language's sheet) would otherwise split a path into its parts for every try.
std::string UnderRoot(const Store& store, std::string_view folder, std::string_view file) {
    // An empty root would give a path that starts at "/", so callers test for an empty root before
    // they come here.
    std::string path = store.root.native();
    // The 2 is for the two slashes added below, which keeps the string to one allocation.
    path.reserve(path.size() + folder.size() + file.size() + 2);
    path += '/';
    path += folder;
    path += '/';
    path += file;
    return path;
}

// Whether the file, once every link on its way is followed, still lies inside the Resources folder (itself
// followed too, so a Resources folder that is a link works).
bool InsideResources(const Store& store, const std::filesystem::path& file) {
    return Detail::InsideFolder(store.root / "Resources", file);
}

constexpr const char* LinkOutside = " leads outside the Resources folder through a link; refused";

// The first extension that exists decides. If that file leads outside or cannot be read, the load
// fails there and the later extensions are not tried.
Object* LoadText(Store& store, const std::string& key) {
    if (store.root.empty()) {
        Debug::LogError("Resources.Load: no asset root is set, so the text asset " + Quoted(key) + " cannot be read");
        return nullptr;
    }
    for (const char* extension : TextExtensions) {
        std::string text = UnderRoot(store, "Resources", key + extension);
        // Tested on the plain string first, so a missing extension costs no path object and no
        // link lookup.
        if (!Detail::IsRegularFile(text)) continue;
        const std::filesystem::path file(std::move(text));
        if (!InsideResources(store, file)) {
            Debug::LogError("Resources.Load: Resources/" + key + extension + LinkOutside);
            return nullptr;
        }
        std::string contents, problem;
        if (!Detail::ReadWholeFile(file, Resources::MaxFileBytes, contents, problem)) {
            Debug::LogError("Resources.Load: Resources/" + key + extension + " " + problem);
            return nullptr;
        }
        auto asset = std::make_unique<TextAsset>(std::move(contents));
        asset->name(LastSegment(key));
        // Taken before the unique_ptr moves into the cache; the object itself does not move, so
        // the pointer stays good.
        Object* raw = asset.get();
        store.texts.emplace(key, Entry{std::move(asset), false});
        return raw;
    }
    Debug::LogWarning("Resources.Load: no text asset " + Quoted(key) + " (Resources/" + key +
                      " with .txt, .xml or .json not found)");
    return nullptr;
}

// Each check returns before anything is cached, so a refused file leaves no entry and the next
// call reads it again. A null wanted accepts any registered data asset type.
Object* LoadData(Store& store, const std::string& key, const TypeInfo* wanted) {
    const std::string file = "Resources/" + key + ".json";
    if (store.root.empty()) {
        Debug::LogError("Resources.Load: no asset root is set, so the data asset " + Quoted(key) + " cannot be read");
        return nullptr;
    }
    const auto path = store.root / file;
    if (!IsFile(path)) {
        Debug::LogWarning("Resources.Load: no data asset " + Quoted(key) + " (" + file + " not found)");
        return nullptr;
    }
    if (!InsideResources(store, path)) {
        Debug::LogError("Resources.Load: " + file + LinkOutside);
        return nullptr;
    }
    std::string contents, problem;
    if (!Detail::ReadWholeFile(path, Resources::MaxFileBytes, contents, problem)) {
        Debug::LogError("Resources.Load: " + file + " " + problem);
        return nullptr;
    }
    Json json;
    if (!Detail::ParseJson(contents, Resources::MaxFileDepth, json, problem)) {
        Debug::LogError("Resources.Load: " + file + " is not valid JSON: " + problem);
        return nullptr;
    }
    if (!json.is_object()) {
        Debug::LogError("Resources.Load: " + file + " holds no JSON object");
        return nullptr;
    }
    auto typeMember = json.find("type");
    if (typeMember == json.end() || !typeMember->is_string()) {
        Debug::LogError("Resources.Load: " + file + " has no \"type\" member naming its data asset type");
        return nullptr;
    }
    const std::string typeName = typeMember->get<std::string>();
    const TypeInfo* type = TypeInfo::Find(typeName);
    if (!type) {
        Debug::LogError("Resources.Load: " + file + " names the type " + Quoted(typeName) +
                        ", which is not registered");
        return nullptr;
    }
    if (!type->IsA(DataAsset::Type())) {
        Debug::LogError("Resources.Load: " + file + " names the type " + typeName + ", which is not a data asset type");
        return nullptr;
    }
    // Checked before the object is made, so asking for the wrong type neither constructs nor
    // caches the asset.
    if (wanted && !type->IsA(*wanted)) {
        Debug::LogError("Resources.Load: " + file + " holds a " + typeName + ", not a " + wanted->name());
        return nullptr;
    }
    std::unique_ptr<Object> asset = type->CreateObject();
    if (!asset) {
        Debug::LogError("Resources.Load: " + file + " names the type " + typeName +
                        ", which has no default constructor or is abstract");
        return nullptr;
    }
    asset->name(LastSegment(key));
    // Removed so that the reader below does not meet "type" as if it were a field. The name was
    // copied out above, since erasing destroys the member.
    json.erase(typeMember);
    Object* raw = asset.get();
    // Cached at once: the references read below are set after the file, and one that leads back here finds it.
    store.assets.emplace(key, Entry{std::move(asset), false});
    JsonRecordReader reader(
        file, [&store, &file](const Json& value, void* storage, const ValueType& refType, const std::string& field) {
            // A reference must be a path string. Returning false hands any other value back to the
            // reader; nothing is queued for it.
            if (!value.is_string()) return false;
            store.pending.push_back({storage, &refType, value.get<std::string>(), file + ": field " + field});
            return true;
        });
    reader.ReadObject(json, *raw, *type);
    return raw;
}

// Declared ahead because Find and ResolvePending call each other.
Object* Find(Store& store, std::string_view path, const TypeInfo* wanted);

// Sets the references read so far, loading what they name; assets loaded here add their own to the list.
void ResolvePending(Store& store) {
    // Goes by index and reads size() again each round because Find may append. If A names B and B
    // names A, entry 0 loads B, which queues entry 1, and entry 1 then finds A in the cache.
    for (std::size_t i = 0; i < store.pending.size(); ++i) {
        const PendingReference reference = store.pending[i];  // a copy: loading appends to the list
        // Without a registered type this is null, and Find then accepts any data asset; setObject
        // still decides whether the field can hold it.
        const TypeInfo* referenced = reference.type->recordType ? reference.type->recordType() : nullptr;
        Object* target = Find(store, reference.path, referenced);
        if (!target) {
            Debug::LogWarning(reference.where + " names " + Quoted(reference.path) +
                              ", which could not be loaded; it stays null");
            continue;
        }
        // A cached asset comes back from Find without a type check, so a mismatch can first show
        // here.
        if (!reference.type->setObject(reference.storage, target))
            Debug::LogWarning(reference.where + " names " + Quoted(reference.path) + ", a " + TypeNameOf(*target) +
                              ", not a " + (referenced ? referenced->name() : "type it can hold") + "; it stays null");
    }
    // Cleared once the loop has run dry; clearing earlier would lose references queued by nested
    // loads.
    store.pending.clear();
}

// The cached asset, or the one its file makes. The outermost call resolves the references that loading read.
Object* Find(Store& store, std::string_view path, const TypeInfo* wanted) {
    std::string key, problem;
    if (!NormalizePath(path, key, problem)) {
        Debug::LogError("Resources.Load: the path " + Quoted(path) + " " + problem);
        return nullptr;
    }
    // Compares addresses, so just TextAsset itself selects the text cache; a null wanted means
    // data.
    const bool text = wanted == &TextAsset::Type();
    Cache& cache = text ? store.texts : store.assets;
    // A hit ignores wanted. Load checks the type with dynamic_cast afterwards, and ResolvePending
    // through setObject.
    if (auto it = cache.find(key); it != cache.end()) return it->second.asset.get();
    // A type that is neither text nor a data asset can be found only if it was added in code, so a
    // cache miss is final and no file is looked for.
    if (!text && wanted && !wanted->IsA(DataAsset::Type())) {
        Debug::LogWarning("Resources.Load: no " + wanted->name() + " at " + Quoted(key));
        return nullptr;
    }
    ++store.loading;
    Object* loaded = text ? LoadText(store, key) : LoadData(store, key, wanted);
    --store.loading;
    // Zero means no other Find is under way. The count is raised again while resolving, so a Find
    // made from ResolvePending goes 1, 2, 1, never sees zero, and leaves its references to the
    // loop already running.
    if (store.loading == 0) {
        ++store.loading;
        ResolvePending(store);
        --store.loading;
    }
    return loaded;
}

// Every object a value of the type holds a reference to, through records, shared records and arrays.
template <class Mark>
void CollectReferences(void* value, const ValueType& type, std::unordered_set<const void*>& seenShared, Mark& mark) {
    // A work list replaces recursion, so deeply nested records cannot exhaust the call stack.
    std::vector<std::pair<void*, const ValueType*>> work{{value, &type}};
    auto pushFields = [&work](void* record, const TypeInfo* info) {
        if (!record || !info) return;
        for (const FieldInfo* field : info->AllFields())
            if (field->type && field->addressInRecord) work.emplace_back(field->addressInRecord(record), field->type);
    };
    while (!work.empty()) {
        // Copied out before the pop, because the cases below push onto the same vector.
        auto [storage, t] = work.back();
        work.pop_back();
        switch (t->kind) {
            case ValueKind::ObjectRef:
                if (t->getObject) mark(t->getObject(storage));
                break;
            case ValueKind::Record:
                pushFields(storage, t->recordType ? t->recordType() : nullptr);
                break;
            case ValueKind::SharedRecord: {
                void* pointee = t->deref ? t->deref(storage) : nullptr;
                // The set is shared by the whole collection, so a record reached through several
                // pointers is walked once and a cycle of shared records ends.
                if (pointee && seenShared.insert(pointee).second)
                    pushFields(pointee, t->recordType ? t->recordType() : nullptr);
                break;
            }
            case ValueKind::Array: {
                const ValueType* element = t->element ? t->element() : nullptr;
                if (!element || !t->size || !t->at) break;
                const ValueKind k = element->kind;
                // Elements of any other kind cannot lead to an object, so an array of plain
                // numbers is skipped without visiting its elements.
                if (k != ValueKind::ObjectRef && k != ValueKind::Record && k != ValueKind::SharedRecord &&
                    k != ValueKind::Array)
                    break;
                const std::size_t count = t->size(storage);
                for (std::size_t i = 0; i < count; ++i)
                    work.emplace_back(t->at(storage, i), element);
                break;
            }
            default:
                break;
        }
    }
}

// Starts from an object's registered fields and hands each one to the overload above. An object
// whose type is not registered contributes nothing.
template <class Mark>
void CollectReferences(Object& object, std::unordered_set<const void*>& seenShared, Mark& mark) {
    const TypeInfo* info = TypeInfo::Of(object);
    if (!info) return;
    for (const FieldInfo* field : info->AllFields())
        if (field->type && field->addressInObject)
            CollectReferences(field->addressInObject(&object), *field->type, seenShared, mark);
}

}  // namespace

Object* Resources::LoadObject(std::string_view path, const TypeInfo* wanted) {
    return Find(TheStore(), path, wanted);
}

// found must not be null, since it is dereferenced; Load calls this only after finding an object.
void Resources::ReportWrongType(std::string_view path, const Object* found, const std::string& wantedName) {
    Debug::LogError("Resources.Load: " + Quoted(path) + " is a " + TypeNameOf(*found) + ", not a " + wantedName);
}

// Mark and sweep over the two caches. Two assets that name just each other are both freed, because
// marking starts from the scene and from added or kept assets and never reaches them.
void Resources::UnloadUnusedAssets() {
    Store& store = TheStore();
    ++store.unloadCount;
    // Lets mark ignore references to objects that are not cached assets, such as scene objects.
    std::unordered_set<const Object*> cached;
    for (const Cache* cache : {&store.texts, &store.assets})
        for (const auto& [key, entry] : *cache)
            cached.insert(entry.asset.get());

    std::unordered_set<const Object*> used;
    std::vector<Object*> work;
    auto mark = [&](Object* object) {
        // The insert succeeds once per asset, so each is walked at most once and reference cycles
        // end.
        if (object && cached.count(object) && used.insert(object).second) work.push_back(object);
    };
    std::unordered_set<const void*> seenShared;
    // With no world, just the added and kept assets count as starting points.
    if (World* world = World::current())
        for (const auto& sceneObject : world->objects())
            if (sceneObject)
                for (Component* component : sceneObject->components())
                    CollectReferences(*component, seenShared, mark);
    for (const Cache* cache : {&store.texts, &store.assets})
        for (const auto& [key, entry] : *cache)
            if (entry.added || entry.kept) mark(entry.asset.get());
    // Follows assets to the assets they name: if a component holds A and A names B, B is marked
    // here.
    while (!work.empty()) {
        Object* asset = work.back();
        work.pop_back();
        CollectReferences(*asset, seenShared, mark);
    }

    // Erasing destroys the assets, so this must come after all marking is done.
    for (Cache* cache : {&store.texts, &store.assets})
        std::erase_if(*cache, [&used](const auto& item) { return !used.count(item.second.asset.get()); });
}

// Searches both caches by address, so the cost grows with the number of cached assets. Clear still
// frees a kept asset.
bool Resources::Keep(const Object* asset) {
    if (!asset) return false;
    for (Cache* cache : {&TheStore().texts, &TheStore().assets})
        for (auto& [key, entry] : *cache)
            if (entry.asset.get() == asset) {
                entry.kept = true;
                return true;
            }
    return false;
}

bool Resources::Exists(std::string_view path) {
    Store& store = TheStore();
    std::string key, problem;
    if (!NormalizePath(path, key, problem)) return false;
    if (store.texts.count(key) || store.assets.count(key)) return true;
    if (store.root.empty()) return false;
    for (const char* extension : TextExtensions) {
        std::string file = UnderRoot(store, "Resources", key + extension);
        // The left side runs first, so moving the string away on the right comes after its last
        // use.
        if (Detail::IsRegularFile(file) && InsideResources(store, std::filesystem::path(std::move(file)))) return true;
    }
    return false;
}

int Resources::unloadCount() {
    return TheStore().unloadCount;
}

// Takes ownership in any case: when the path is refused or taken, the asset is destroyed as the
// parameter goes away.
bool Resources::Add(std::string_view path, std::unique_ptr<Object> asset) {
    Store& store = TheStore();
    std::string key, problem;
    if (!NormalizePath(path, key, problem)) {
        Debug::LogError("Resources.Add: the path " + Quoted(path) + " " + problem);
        return false;
    }
    FAIL_IF_V(!asset, false, "Resources.Add: no asset given for " + Quoted(key));
    // Picks the cache by run-time type, so a text and a data asset may be added under the same
    // path without clashing.
    Cache& cache = dynamic_cast<TextAsset*>(asset.get()) ? store.texts : store.assets;
    if (cache.count(key)) {
        Debug::LogError("Resources.Add: " + Quoted(key) + " already holds an asset");
        return false;
    }
    // A name the caller has set is kept; otherwise "Enemies/Grunt" gives "Grunt", as for a loaded
    // file.
    if (asset->name().empty()) asset->name(LastSegment(key));
    cache.emplace(key, Entry{std::move(asset), true});
    return true;
}

TextAsset* Resources::AddText(std::string_view path, std::string text) {
    auto asset = std::make_unique<TextAsset>(std::move(text));
    TextAsset* raw = asset.get();
    // If Add refuses, the asset is already destroyed and raw dangles, hence the null.
    return Add(path, std::move(asset)) ? raw : nullptr;
}

void Resources::SetRoot(std::filesystem::path assetRoot) {
    TheStore().root = std::move(assetRoot);
}

// Refers to the stored path itself, so a later SetRoot changes what the caller sees through it.
const std::filesystem::path& Resources::root() {
    return TheStore().root;
}

void Resources::Clear() {
    Store& store = TheStore();
    // Dropped first, because the queued entries point into the assets freed next. The root is not
    // reset, so files can be loaded again afterwards.
    store.pending.clear();
    store.texts.clear();
    store.assets.clear();
    store.unloadCount = 0;
}

}  // namespace Engine
