// The HTTP client and scene bundle stand-ins: scripted answers that arrive over frames.
#include "engine/platform/WebRequest.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <utility>

#include "engine/core/EngineLoop.h"
#include "engine/core/JsonRecordReader.h"
#include "engine/core/Log.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"

namespace Engine {

namespace {

// Plays the part of a web server and a scene bundle loader, with answers scripted per address. A
// request or a bundle load is only queued when it starts; the hook on the Input phase counts
// requests down, fills in their result and completes them, then parses the queued bundles and
// registers their scenes. Everything shared sits in one static state object that StartWebRequests
// replaces, so scripts have to be set after that call.
struct Script {
    bool fails = false;
    std::string error;
    std::vector<std::uint8_t> body;
    int frames = 1;
};

constexpr std::string_view BundleHeader = "SceneBundle 1";

struct WebState {
    std::map<std::string, Script> scripts;
    std::vector<std::string> requests;
    // Shared ownership keeps a running request alive until it is done, even if its caller drops
    // it.
    std::vector<std::shared_ptr<WebRequest>> running;
    std::vector<std::shared_ptr<AssetBundle::Load>> loads;
    std::vector<std::shared_ptr<AssetBundle>> cache;
    std::set<std::string, std::less<>> downloaded;  // scenes a bundle registered in this run
    int loadsStarted = 0;
};

WebState& State() {
    static WebState state;
    return state;
}

// Consumes the line and its newline: "a\nb" gives the line "a" and leaves "b". Without a newline
// it returns false and changes neither view.
bool ReadLine(std::string_view& rest, std::string_view& line) {
    const auto end = rest.find('\n');
    if (end == std::string_view::npos) return false;
    line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return true;
}

}  // namespace

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    WebState& state = State();
    auto request = std::make_shared<WebRequest>();
    request->_url = url;
    const auto found = state.scripts.find(url);
    // The duration is fixed here, but Advance looks up the answer only on the last frame, so a
    // script replaced in between changes the result and not the timing. A count of 0 or less
    // becomes 1.
    request->_frames = request->_framesLeft = found == state.scripts.end() ? 1 : std::max(1, found->second.frames);
    // The address is moved away here, so the lookup and the copy into the request have to come
    // first.
    state.requests.push_back(std::move(url));
    state.running.push_back(request);
    return request;
}

void WebRequest::Answer(std::string url, std::string_view body, int frames) {
    Answer(std::move(url), std::vector<std::uint8_t>(body.begin(), body.end()), frames);
}

void WebRequest::Answer(std::string url, std::vector<std::uint8_t> body, int frames) {
    // Replaces an earlier script for the address. Scripts are not used up, so repeated requests
    // get the same answer.
    State().scripts[std::move(url)] = Script{false, {}, std::move(body), frames};
}

void WebRequest::Fail(std::string url, std::string error, int frames) {
    State().scripts[std::move(url)] = Script{true, std::move(error), {}, frames};
}

const std::vector<std::string>& WebRequest::requests() { return State().requests; }

void WebRequest::Advance() {
    WebState& state = State();
    // A copy, because completing a request may start another one and grow state.running; the new
    // one is first counted down in the next Advance.
    const auto running = state.running;
    for (const auto& request : running) {
        --request->_framesLeft;
        if (request->_framesLeft > 0) {
            // For a transfer of 4 frames the progress reads 0.25, 0.5 and 0.75, and the fourth
            // Advance completes it.
            request->SetProgress(1.0f - static_cast<float>(request->_framesLeft) / request->_frames);
            continue;
        }
        const auto found = state.scripts.find(request->_url);
        if (found == state.scripts.end())
            request->_error = "Cannot connect to destination host";
        else if (found->second.fails)
            request->_error = found->second.error.empty() ? std::string("request failed") : found->second.error;
        else
            request->_bytes = found->second.body;
        request->Complete();
    }
    std::erase_if(state.running, [](const auto& r) { return r->isDone(); });

    // Taken after the requests have completed, so a load queued by one of those completions is
    // handled in this same pass.
    const auto loads = state.loads;
    for (const auto& load : loads) {
        std::string name, json;
        std::uint64_t checksum = 0;
        // The size is tested before parsing, so an oversized download is never copied into
        // strings.
        if (load->_bytes.size() > AssetBundle::MaxBytes) {
            Debug::LogError("AssetBundle: the downloaded bundle is " + std::to_string(load->_bytes.size()) +
                            " bytes, more than the " + std::to_string(AssetBundle::MaxBytes) +
                            " one may be; not loaded");
        } else if (!AssetBundle::Parse(load->_bytes, name, checksum, json)) {
            Debug::LogError("AssetBundle: the downloaded bytes hold no scene bundle");
        } else if (SceneManager::Exists(name) && !state.downloaded.contains(name)) {
            // The game's own scene (a file or a registered one) always wins: a download never stands in for it.
            Debug::LogError("AssetBundle: the downloaded scene " + Detail::Excerpt(name) +
                            " has the name of one of the game's own scenes; not loaded");
        } else {
            state.downloaded.insert(name);
            auto bundle = std::make_shared<AssetBundle>();
            bundle->_sceneName = name;
            // The lambda owns copies of the text and the name, since both locals end with this
            // iteration. The JSON is only read when the scene is built, not here.
            SceneManager::Register(name, [json, name] { SceneFile::BuildFromText(json, "bundle " + name); });
            state.cache.push_back(bundle);
            load->_bundle = bundle;
        }
        load->_bytes.clear();
        // Refused bundles complete too, so a waiting caller goes on and tells the refusal by the
        // null bundle().
        load->Complete();
    }
    state.loads.clear();
}

std::uint64_t AssetBundle::Checksum(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : bytes) {
        // The cast matters for bytes above 0x7F: a signed char would be sign-extended and flip the
        // upper bits of the hash. The multiplication wraps modulo 2^64 as unsigned arithmetic.
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::vector<std::uint8_t> AssetBundle::Make(const std::string& sceneName, const std::string& sceneJson) {
    char digits[17] = {};
    const std::uint64_t sum = Checksum(sceneJson);
    // Writes the highest four bits first: i = 0 shifts by 60 and i = 15 by 0. Leading zeros are
    // kept, as Parse requires exactly 16 digits.
    for (int i = 0; i < 16; ++i) digits[i] = "0123456789abcdef"[(sum >> (60 - 4 * i)) & 0xF];
    const std::string text = std::string(BundleHeader) + "\n" + sceneName + "\n" + digits + "\n" + sceneJson;
    return {text.begin(), text.end()};
}

bool AssetBundle::Parse(std::span<const std::uint8_t> bytes, std::string& sceneName, std::uint64_t& checksum,
                        std::string& sceneJson) {
    std::string_view rest(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string_view header, name, sum;
    if (!ReadLine(rest, header) || header != BundleHeader || !ReadLine(rest, name) || name.empty() ||
        !ReadLine(rest, sum) || sum.size() != 16)
        return false;
    const auto [end, error] = std::from_chars(sum.data(), sum.data() + sum.size(), checksum, 16);
    // from_chars stops at the first character that is no hex digit and still reports success, so
    // the end position has to be checked as well. The name and the JSON are written only after
    // this test.
    if (error != std::errc() || end != sum.data() + sum.size()) return false;
    sceneName = std::string(name);
    sceneJson = std::string(rest);
    return true;
}

// Nothing is checked here; the bytes wait in the queue until the next pass of Advance over the
// loads.
std::shared_ptr<AssetBundle::Load> AssetBundle::LoadFromMemoryAsync(std::vector<std::uint8_t> bytes) {
    auto load = std::make_shared<Load>();
    load->_bytes = std::move(bytes);
    ++State().loadsStarted;
    State().loads.push_back(load);
    return load;
}

// The downloaded names are kept, so a scene whose bundle was cleared still counts as a downloaded
// one and not as the game's own.
void AssetBundle::ClearCache() { State().cache.clear(); }
int AssetBundle::cachedBundles() { return static_cast<int>(State().cache.size()); }
int AssetBundle::loadsStarted() { return State().loadsStarted; }

void StartWebRequests(World& world) {
    // Drops scripts, recorded requests, running transfers and counters together, so nothing
    // carries over from an earlier run.
    State() = WebState{};
    world.AddPhaseHook(FramePhase::Input, [] { WebRequest::Advance(); });
}

}  // namespace Engine
