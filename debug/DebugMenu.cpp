// The debug launcher: its drawing, cursor and the routines that list, download and start scenes.
#include "debug/DebugMenu.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/AsyncOperation.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GUI.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/math/Rect.h"
#include "engine/platform/WebRequest.h"
#include "engine/rendering/GraphicsSettings.h"
#include "framework/BuildPrefs.h"
#include "framework/DebugUtils.h"
#include "game/GameSession.h"
#include "input/Gamepad.h"

namespace {

// Runs a scene launcher in development builds, driven by mouse, keyboard or pad 0. Update moves
// the selected index, and OnGUI draws the buttons, numbers them as it goes and starts a coroutine
// for the chosen scene. The coroutines share the loading flag, text and progress with OnGUI, which
// shows a progress bar in place of the menu while the flag is set. Names of downloaded scenes live
// in a function-local static list, shared by all menus and emptied by an engine reset.
std::vector<std::string>& LoadedNetworkScenes() {
    static std::vector<std::string> scenes;
    static const bool resetAdded = (Engine::EngineLoop::AddReset([] { scenes.clear(); }), true);
    (void)resetAdded;
    return scenes;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

const std::vector<std::string>& DebugMenu::loadedNetworkScenes() { return LoadedNetworkScenes(); }

void DebugMenu::Start() {
    // Outside development builds neither the drawer nor the request for the scene list is started.
    if (!Engine::Application::isDevelopmentBuild()) return;
    LoadedNetworkScenes();
    Engine::GUI::AddDrawer(this, [this] { OnGUI(); });
    StartCoroutine(GetNetworkScenes());
}

// The drawer's lambda captures this, so it must not stay registered after the object is gone.
void DebugMenu::OnDestroy() { Engine::GUI::RemoveDrawer(this); }

void DebugMenu::Update() {
    if (!Engine::Application::isDevelopmentBuild()) return;
    // The index may step to -1 or one past the last button here; OnGUI wraps it once it knows how
    // many buttons it drew.
    if (Gamepad::GetButtonDown(Gamepad::Button::DPadUp, 0) || Engine::Input::GetKeyDown(Engine::KeyCode::UpArrow))
        --_currentButtonIndex;
    if (Gamepad::GetButtonDown(Gamepad::Button::DPadDown, 0) ||
        Engine::Input::GetKeyDown(Engine::KeyCode::DownArrow))
        ++_currentButtonIndex;
}

// Draws one button and reports whether it was chosen, by a click or by the confirm key while it is
// selected. The index is taken from the running counter in call order, so every button drawn must
// pass the same counter for the selection to match the screen.
bool DebugMenu::Button(const std::string& message, float buttonWidth, float buttonHeight, int& index) {
    const int mine = index++;
    std::string label = message;
    if (mine == _currentButtonIndex) {
        const bool pressed = Gamepad::GetButtonDown(Gamepad::Button::Cross, 0) ||
                             Engine::Input::GetKeyDown(Engine::KeyCode::Return);
        // One press fires once, however many GUI passes run in its frame.
        if (pressed && _pressFrame != Engine::Time::frameCount()) {
            _pressFrame = Engine::Time::frameCount();
            return true;
        }
        label = "> " + message + " <";
    }
    return Engine::GUI::LayoutButton(label, buttonWidth, buttonHeight);
}

void DebugMenu::OnGUI() {
    using Engine::GUI;
    using Engine::Rect;
    const auto W = static_cast<float>(Engine::Screen::width());
    const auto H = static_cast<float>(Engine::Screen::height());

    // This returns before BeginArea, so the area calls stay paired, and it leaves the selected
    // index as it was.
    if (_loadingScene) {
        GUI::Label(Rect{0.45f * W, 0.4f * H, 500, 50}, _loadingText);
        const Rect bar{0.25f * W, 0.45f * H, 0.5f * W, 0.1f * H};
        // Progress runs from 0 to 1 and is rounded to the nearest percent: 0.256 shows as 26%. The
        // second box covers the same fraction of the bar's width.
        GUI::Box(bar, std::to_string(static_cast<int>(std::nearbyint(_loadingProgress * 100))) + "%");
        GUI::Box(Rect{bar.x, bar.y, bar.width * _loadingProgress, bar.height}, "");
        return;
    }

    GUI::BeginArea(Rect{0.25f * W, 0, 0.5f * W, H});
    int buttons = 0;
    // Sizes scale with the screen width: at 2048 pixels a button is 90 high and 600 wide.
    const float bh = W * 45 / 1024;
    const float bw = W * 300 / 1024;

    GUI::LayoutLabel("-- Quality --");
    GUI::BeginHorizontal();
    // A third of the half-width area in whole pixels: at a width of 1000 this is 166, so the three
    // buttons take 498 of 500.
    const auto third = static_cast<float>(static_cast<int>(W) / 6);
    if (Button("Low", third, bh, buttons)) Engine::QualitySettings::SetQualityLevel(1, true);
    if (Button("Medium", third, bh, buttons)) Engine::QualitySettings::SetQualityLevel(2, true);
    if (Button("High", third, bh, buttons)) Engine::QualitySettings::SetQualityLevel(3, true);
    GUI::EndHorizontal();

    GUI::LayoutLabel("-- Local scenes --");
    for (const std::string& scene : _sceneNames)
        if (Button(scene, bw, bh, buttons)) StartCoroutine(LoadLocalScene(scene));

    GameSession* session = GameSession::instance();
    // Without a session the count starts at 1 on each pass and a change to it is not kept.
    int players = session ? session->numLocalPlayers : 1;
    GUI::BeginHorizontal();
    if (Button("-", bh, bh, buttons)) players = std::max(1, players - 1);
    GUI::LayoutLabel("Players: " + std::to_string(players), bh);
    if (Button("+", bh, bh, buttons)) players = std::min(4, players + 1);
    GUI::EndHorizontal();
    // The mode follows the count on every pass, not only after a click, so a mode set elsewhere is
    // overwritten while the menu is drawn.
    if (session) {
        session->numLocalPlayers = players;
        session->gameMode = players > 1 ? GameSession::GameMode::Coop : GameSession::GameMode::SinglePlayer;
    }

    GUI::LayoutLabel("");
    GUI::LayoutLabel("-- Network Scenes --");
    // The loops run over copies, because the coroutines started here change the originals:
    // LoadNetworkScene appends to the loaded list and GetNetworkScenes replaces the offered one.
    const std::vector<std::string> loaded = LoadedNetworkScenes();
    for (const std::string& scene : loaded)
        if (Button(scene, bw, bh, buttons)) StartCoroutine(LoadLocalScene(scene));
    const std::vector<std::string> offered = _networkScenes;
    // The loaded test comes first, so a scene already shown above draws no second button and uses
    // up no index.
    for (const std::string& scene : offered)
        if (!Contains(loaded, scene) && Button(scene, bw, bh, buttons)) StartCoroutine(LoadNetworkScene(scene));

    // While a list request runs, a label stands in for the refresh button, so the menu can't start
    // a second one.
    if (_loadingList)
        GUI::LayoutLabel("Loading network scenes...");
    else if (Button("Refresh network scenes", bw, bh, buttons))
        StartCoroutine(GetNetworkScenes());

    GUI::LayoutLabel("");
    GUI::LayoutLabel("");
    if (Button("Quit", bw, bh, buttons)) Engine::Application::Quit();
    GUI::EndArea();

    // Wrapping waits until the end because the number of buttons varies with the lists. With 12
    // buttons, -1 becomes 11 and 12 becomes 0.
    if (_currentButtonIndex < 0) _currentButtonIndex = std::max(0, buttons - 1);
    if (_currentButtonIndex >= buttons) _currentButtonIndex = 0;
}

// Accepts 1 to MaxSceneNameLength ASCII letters, digits and underscores. The ranges are spelled
// out so that the result does not depend on the locale. ParseSceneList applies it to the server's
// answer and LoadNetworkScene again before it builds a request.
bool DebugMenu::IsSceneName(std::string_view name) {
    if (name.empty() || name.size() > MaxSceneNameLength) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

std::vector<std::string> DebugMenu::ParseSceneList(std::string_view answer) {
    std::vector<std::string> names;
    const std::string_view extension = SceneFileExtension;
    std::size_t start = 0;
    // Splits at semicolons: "A;;B" yields A, an empty piece that is skipped, and B. A missing
    // final semicolon makes find return npos, which min turns into the end of the text; start then
    // passes the size and the loop ends.
    while (start <= answer.size()) {
        const std::size_t end = std::min(answer.find(';', start), answer.size());
        std::string name(answer.substr(start, end - start));
        start = end + 1;
        // Removes the extension wherever it occurs, searching from the beginning each time so that
        // an occurrence joined together by an erase goes too. The extension must not be empty,
        // since find would then match forever.
        for (std::size_t at = name.find(extension); at != std::string::npos; at = name.find(extension))
            name.erase(at, extension.size());
        if (name.empty()) continue;
        if (!IsSceneName(name)) {
            DebugUtils::LogWarning("DebugMenu: the server listed a scene name that is not letters, digits and "
                                   "underscores; it is skipped");
            continue;
        }
        // The limit is tested only when another valid name turns up, so a list of exactly
        // MaxNetworkScenes gives no warning. Empty and refused pieces don't count towards it.
        if (names.size() == MaxNetworkScenes) {
            DebugUtils::LogWarning("DebugMenu: the server listed more than ", MaxNetworkScenes,
                                   " scenes; the rest are skipped");
            break;
        }
        names.push_back(std::move(name));
    }
    return names;
}

// Percent-encodes every byte except the unreserved URL characters. A space, 0x20, becomes "%20".
std::string DebugMenu::EscapeQueryValue(std::string_view value) {
    std::string escaped;
    for (const char c : value) {
        // char may be signed, and shifting a negative value would give an index outside the digit
        // string. As unsigned, 0xE9 gives 14 and 9, so "%E9".
        const auto u = static_cast<unsigned char>(c);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            escaped += c;
        } else {
            escaped += '%';
            escaped += "0123456789ABCDEF"[u >> 4];
            escaped += "0123456789ABCDEF"[u & 0xF];
        }
    }
    return escaped;
}

// Returns the configured origin unchanged, or an empty string, which callers take as network
// scenes being off. The scheme must be in lower case, and only a host with an optional port fits
// after it: a trailing slash, a path or an @ is refused.
std::string DebugMenu::ServerOrigin() {
    const std::string origin = BuildPrefs::GetString(ServerSetting);
    std::string_view rest = origin;
    if (rest.starts_with("http://"))
        rest.remove_prefix(7);
    else if (rest.starts_with("https://"))
        rest.remove_prefix(8);
    else
        rest = {};
    // An unknown scheme has left rest empty, so it fails this same test and shares the warning.
    const bool plain = !rest.empty() && std::all_of(rest.begin(), rest.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
               c == ':';
    });
    if (!plain) {
        DebugUtils::LogWarning("DebugMenu: the build setting ", ServerSetting,
                               " names no plain http(s) server origin; network scenes are off");
        return {};
    }
    return origin;
}

Engine::Enumerator DebugMenu::GetNetworkScenes() {
    // The flag is cleared at the single exit below, whatever the outcome. A failed request leaves
    // the previous list in place.
    _loadingList = true;
    const std::string origin = ServerOrigin();
    if (!origin.empty()) {
        const auto request = Engine::WebRequest::Get(origin + _listPath);
        while (!request->isDone()) co_yield nullptr;
        if (request->succeeded())
            _networkScenes = ParseSceneList(request->text());
        else
            DebugUtils::LogWarning("DebugMenu: the scene list could not be loaded: ", request->error());
    }
    _loadingList = false;
}

// The name is taken by value because the coroutine goes on after the caller's loop and its copied
// list are gone.
Engine::Enumerator DebugMenu::LoadLocalScene(std::string sceneName) {
    const auto load = Engine::SceneManager::LoadSceneAsync(sceneName);
    _loadingScene = true;
    _loadingText = "Preparing scene...";
    // A null operation skips the wait and the menu comes straight back.
    while (load && !load->isDone()) {
        _loadingProgress = load->progress();
        co_yield nullptr;
    }
    _loadingScene = false;
}

// Downloads a bundle, checks it, loads it and then opens its scene, yielding once a frame during
// each wait. Every early exit has to clear _loadingScene, or OnGUI would keep showing the progress
// bar and the menu would not return.
Engine::Enumerator DebugMenu::LoadNetworkScene(std::string scene) {
    _loadingScene = true;
    _loadingText = "Downloading scene...";
    _loadingProgress = 0;
    Engine::AssetBundle::ClearCache();
    const std::string origin = ServerOrigin();
    if (origin.empty() || !IsSceneName(scene)) {
        _loadingScene = false;
        co_return;
    }
    // ParseSceneList stripped the extension from the name, so it is added back for the request.
    const auto request = Engine::WebRequest::Get(origin + _getPath + EscapeQueryValue(scene + SceneFileExtension));
    while (!request->isDone()) {
        _loadingProgress = request->progress();
        co_yield nullptr;
    }
    if (!request->succeeded()) {
        DebugUtils::LogWarning("DebugMenu: the scene ", scene, " could not be downloaded: ", request->error());
        _loadingScene = false;
        co_return;
    }
    // A bundle runs as part of the game, so one damaged on the way, or not the scene asked for, is never loaded.
    std::string bundleScene, json;
    std::uint64_t checksum = 0;
    // Parse must come first, as it fills the name, checksum and json that the later conditions
    // compare; if it fails, they are not evaluated.
    if (!Engine::AssetBundle::Parse(request->bytes(), bundleScene, checksum, json) ||
        checksum != Engine::AssetBundle::Checksum(json) || bundleScene != scene) {
        DebugUtils::LogError("DebugMenu: the download of ", scene, " is no intact bundle of that scene; not loaded");
        _loadingScene = false;
        co_return;
    }
    const auto bundle = Engine::AssetBundle::LoadFromMemoryAsync(request->bytes());
    _loadingText = "Loading bundle...";
    while (!bundle->isDone()) {
        _loadingProgress = bundle->progress();
        co_yield nullptr;
    }
    if (!bundle->bundle()) {
        _loadingScene = false;
        co_return;
    }
    const auto load = Engine::SceneManager::LoadSceneAsync(scene);
    // Recorded before the wait for the scene, so the name is kept even if this routine does not
    // run to its end. From then on OnGUI offers the scene through LoadLocalScene, without another
    // download.
    LoadedNetworkScenes().push_back(scene);
    _loadingText = "Preparing scene...";
    while (load && !load->isDone()) {
        _loadingProgress = load->progress();
        co_yield nullptr;
    }
    _loadingScene = false;
}

const Engine::TypeInfo& DebugMenu::Type() {
    // Only the two paths, the local scene names and the selected index are registered as fields;
    // the loading state is not.
    static const auto info = Engine::TypeInfo::Define<DebugMenu, Engine::Behaviour>("DebugMenu")
                                 .Field("_getPath", &DebugMenu::_getPath)
                                 .Field("_listPath", &DebugMenu::_listPath)
                                 .Field("_sceneNames", &DebugMenu::_sceneNames)
                                 .Field("_currentButtonIndex", &DebugMenu::_currentButtonIndex);
    return info;
}
