// WebRequest: the stand-in HTTP client (GET only) and the loader of scene bundles from downloaded bytes. A test or
// the runner scripts the server: the answer to an address (text or bytes), a failure, and how many frames the
// transfer takes, during which the request's progress climbs. An address nobody scripted fails, as an unreachable
// server would.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/SceneFile.h"

namespace Engine {

class World;

class WebRequest : public AsyncOperation {
public:
    // Starts a GET of the address; it completes in a later frame.
    static std::shared_ptr<WebRequest> Get(std::string url);

    const std::string& url() const { return _url; }
    // Once done: whether the server answered, what it said, or why it failed.
    bool succeeded() const { return isDone() && _error.empty(); }
    const std::string& error() const { return _error; }
    const std::vector<std::uint8_t>& bytes() const { return _bytes; }
    std::string text() const { return std::string(_bytes.begin(), _bytes.end()); }

    // The script of the server.
    static void Answer(std::string url, std::string_view body, int frames = 1);
    static void Answer(std::string url, std::vector<std::uint8_t> body, int frames = 1);
    static void Fail(std::string url, std::string error, int frames = 1);
    // Every address requested, in order.
    static const std::vector<std::string>& requests();

private:
    friend void StartWebRequests(World& world);
    static void Advance();

    std::string _url;
    std::string _error;
    std::vector<std::uint8_t> _bytes;
    int _framesLeft = 1;
    int _frames = 1;
};

// A scene bundle: the scenes it carries become loadable by name once it has loaded. The stand-in's bytes are a
// header line "SceneBundle 1", a line with the scene's name, a line with the checksum of the rest (Checksum below,
// 16 hex digits) and the scene file's JSON text.
class AssetBundle {
public:
    // The most bytes a bundle may be: a scene file's own cap and room for the header lines. A bigger one, or one
    // whose scene has the name of one of the game's own scenes, is refused with the reason logged.
    static constexpr std::size_t MaxBytes = SceneFile::MaxFileBytes + 4096;

    const std::string& sceneName() const { return _sceneName; }

    // FNV-1a 64 of the bytes: what a bundle's third line holds for its scene text.
    static std::uint64_t Checksum(std::string_view bytes);
    // The bytes of a bundle of one scene, as the debug level server sends them.
    static std::vector<std::uint8_t> Make(const std::string& sceneName, const std::string& sceneJson);
    // Splits a bundle's bytes; false when they are no bundle. The stored checksum is returned, not checked.
    static bool Parse(std::span<const std::uint8_t> bytes, std::string& sceneName, std::uint64_t& checksum,
                      std::string& sceneJson);

    // Starts loading the bundle; its bundle() is null once done when the bytes hold no bundle.
    class Load : public AsyncOperation {
    public:
        std::shared_ptr<AssetBundle> bundle() const { return _bundle; }

    private:
        friend class AssetBundle;
        friend class WebRequest;
        std::vector<std::uint8_t> _bytes;
        std::shared_ptr<AssetBundle> _bundle;
    };
    static std::shared_ptr<Load> LoadFromMemoryAsync(std::vector<std::uint8_t> bytes);
    // Forgets every bundle downloaded in this run; their scenes stay registered.
    static void ClearCache();
    static int cachedBundles();
    static int loadsStarted();

private:
    friend class WebRequest;
    std::string _sceneName;
};

void StartWebRequests(World& world);

}  // namespace Engine
