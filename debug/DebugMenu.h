// DebugMenu: the test builds' launcher, an immediate-mode menu that sets the quality level and the number of local
// players, starts local scenes, and downloads level scenes from the developers' debug level server and starts them.
// It answers player 0's pad, the arrow and Return keys, and clicks; it does nothing in a non-development build.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Coroutine.h"

namespace Engine {
class TypeInfo;
}

class DebugMenu : public Engine::Behaviour {
public:
    // The build setting that names the debug level server, as an origin: "http://host[:port]".
    static constexpr const char* ServerSetting = "debugLevelServer";
    // The extension of a scene file on the server, stripped from its list and added to a download.
    static constexpr const char* SceneFileExtension = ".scene";
    // What the server's list may hold: at most this many names, each of 1 to MaxSceneNameLength letters, digits and
    // underscores.
    static constexpr std::size_t MaxNetworkScenes = 256;
    static constexpr std::size_t MaxSceneNameLength = 64;

    std::string _getPath = "/Projects/get.php?level=";  // on the server: the prefix of a scene download
    std::string _listPath = "/Projects/list.php";       // on the server: the scene list
    std::vector<std::string> _sceneNames;
    std::vector<std::string> _networkScenes;
    bool _loadingList = false;
    bool _loadingScene = false;
    std::string _loadingText;
    float _loadingProgress = 0;
    int _currentButtonIndex = 0;

    // Scenes downloaded in this run, in download order; shared by every launcher.
    static const std::vector<std::string>& loadedNetworkScenes();

    // Draws one launcher button; `index` is the pass's running counter, which the button takes and increments.
    bool Button(const std::string& message, float buttonWidth, float buttonHeight, int& index);

    Engine::Enumerator GetNetworkScenes();
    Engine::Enumerator LoadLocalScene(std::string sceneName);
    Engine::Enumerator LoadNetworkScene(std::string scene);

    // The server's list answer: names split at ";", empty entries dropped, the scene-file extension removed. A
    // name that is not 1 to 64 letters, digits and underscores is dropped (logged), as is anything past 256 names.
    static std::vector<std::string> ParseSceneList(std::string_view answer);
    static bool IsSceneName(std::string_view name);
    // Percent-encodes everything but unreserved characters, for a query value.
    static std::string EscapeQueryValue(std::string_view value);
    // The server origin from the build setting; empty (logged once per call) when it is missing or not a plain
    // http(s) origin.
    static std::string ServerOrigin();

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnGUI();

    int _pressFrame = -1;  // the frame whose pad or Return press has fired the cursor's button
};
