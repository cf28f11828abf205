// Resources: assets loaded by path from the Resources/ folder of the asset root, cached and owned by the engine.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace Engine {

class TextAsset;

// A path is relative to Resources/, with '/' between folders and no extension ("Enemies/Grunt"). A text asset is
// path.txt, path.xml or path.json, the first found; a data asset is path.json, a JSON object whose "type" member
// names a registered DataAsset type and whose other members fill that type's fields (see JsonRecordReader); a
// field that is a reference takes another asset's path. The same .json file may be loaded both as text and as a
// data asset: they are two assets.
//
// Assets are cached by path and owned here; keep a Ref<T>, not the pointer, past the current call: a pointer
// dangles once the asset is unloaded, a Ref reads null.
class Resources {
public:
    // Files bigger than this are refused rather than read.
    static constexpr std::uintmax_t MaxFileBytes = 64u << 20;
    // JSON nesting a data asset file may have; a deeper file is refused while it is parsed. Fields nested deeper
    // than the record reader's bound inside it are skipped with a warning.
    static constexpr int MaxFileDepth = 64;

    // The asset, or null (with one logged line) when it is missing, does not parse, is not a T, or the path leaves
    // the Resources folder. T is TextAsset, a DataAsset type, or the type of an asset added in code.
    template <class T>
    static T* Load(std::string_view path) {
        static_assert(std::is_base_of_v<Object, T>, "Resources hold engine objects");
        const TypeInfo* wanted = nullptr;
        if constexpr (Detail::RegisteredRecord<T>) wanted = &T::Type();
        Object* found = LoadObject(path, wanted);
        auto* typed = dynamic_cast<T*>(found);
        if (found && !typed)
            ReportWrongType(path, found,
                            wanted && wanted->type() == typeid(T) ? wanted->name() : Debug::TypeName(typeid(T)));
        return typed;
    }

    // Whether an asset exists at the path (cached, added in code, or a file with one of the text extensions, .json
    // being also a data asset's), without reading it or logging a miss: a cheap probe for callers that look for
    // many optional files.
    static bool Exists(std::string_view path);

    // Frees every cached asset that nothing uses, and counts the call. An asset is used when a registered
    // reference field of a component of a live scene object or a template (through its records, arrays and shared
    // records), of an asset added in code, or of another used asset points to it. References kept anywhere else
    // (a local, an unregistered member) do not count: there is no collector to see them. A freed asset's Refs read
    // null, and a later Load reads its file again.
    static void UnloadUnusedAssets();
    static int unloadCount();
    // Keeps a loaded asset until the engine stops, as one held by a class-wide field of the game would be. False
    // when the object is not a cached asset.
    static bool Keep(const Object* asset);

    // Registers an asset made in code under a path, as if it had been loaded from there; it stays until the engine
    // stops, since no file could bring it back. False (logged) when the path is taken or invalid.
    static bool Add(std::string_view path, std::unique_ptr<Object> asset);
    static TextAsset* AddText(std::string_view path, std::string text);

    // The asset root, the folder that holds Resources/; the engine sets it from its settings at start. Assets
    // already loaded stay.
    static void SetRoot(std::filesystem::path assetRoot);
    static const std::filesystem::path& root();

    // Frees every asset, added ones included, and zeroes the counts; the engine calls it at shutdown.
    static void Clear();

private:
    static Object* LoadObject(std::string_view path, const TypeInfo* wanted);
    static void ReportWrongType(std::string_view path, const Object* found, const std::string& wantedName);
};

}  // namespace Engine
