// The older main menu: the stored player name, the connectivity buttons and the direct test-scene starts.
#include "menus/MainMenuController.h"

#include <cstdlib>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiTextField.h"
#include "game/GameSession.h"
#include "menus/MenuElement.h"
#include "player/PlayerManager.h"
#include "rendering/TransitionCamera.h"

namespace {

// The operating system's user name on a desktop build; "Anonymous" everywhere else or when it has none.
std::string DefaultName() {
    const Engine::RuntimePlatform platform = Engine::Application::platform();
    if (platform == Engine::RuntimePlatform::WindowsPlayer || platform == Engine::RuntimePlatform::OSXPlayer) {
        // Windows keeps the user name in USERNAME, macOS in USER.
        const char* user = std::getenv(platform == Engine::RuntimePlatform::WindowsPlayer ? "USERNAME" : "USER");
        // getenv gives null for an unset variable, and an empty value is refused as well; both
        // fall through to the fixed name.
        if (user && *user) return user;
    }
    return "Anonymous";
}

void SetConnectivity(GameSession::Connectivity connectivity) {
    // Without a session the choice is dropped, so the buttons do nothing then.
    if (GameSession* session = GameSession::instance()) session->connectivity = connectivity;
}

}  // namespace

// Registers the fields and button handlers by name for the engine. Handlers ending in Pressed only
// record a choice, while SplitScreenStart and NetworkGameHost go on to load the test scene.
const Engine::TypeInfo& MainMenuController::Type() {
    using M = MainMenuController;
    static const auto info = Engine::TypeInfo::Define<M, Engine::Behaviour>("MainMenuController")
                                 .Field("_numPlayers", &M::_numPlayers)
                                 .Field("_playerName", &M::_playerName)
                                 .Message("SplitScreenPressed", &M::SplitScreenPressed)
                                 .Message("OnlinePressed", &M::OnlinePressed)
                                 .Message("LANPressed", &M::LANPressed)
                                 .Message("SplitScreenStart", &M::SplitScreenStart)
                                 .Message("NetworkGameHost", &M::NetworkGameHost)
                                 .Message("NetworkJoinPressed", &M::NetworkJoinPressed);
    return info;
}

void MainMenuController::Start() { StartCoroutine(StartRoutine()); }

// Runs as a coroutine so that it can settle the name at once and lift the black cover only after a
// pause.
Engine::Enumerator MainMenuController::StartRoutine() {
    std::string name;
    // The key's presence decides, not its content: a stored empty name is kept and does not bring
    // back the default.
    if (Engine::PlayerPrefs::HasKey(PlayerNameKey)) {
        name = Engine::PlayerPrefs::GetString(PlayerNameKey);
    } else {
        name = DefaultName();
        // Storing the default means later starts take the branch above, even if the system's user
        // name has changed since.
        Engine::PlayerPrefs::SetString(PlayerNameKey, name);
    }
    PlayerManager::chosenPlayerName = name;
    if (Engine::GuiTextField* field = _playerName.get()) field->Text(name);
    // Gives up control once, so the cover is not lifted in the same step that fills in the name
    // field.
    co_yield nullptr;
    if (TransitionCamera* black = TransitionCamera::instance()) black->Hide();
}

void MainMenuController::SplitScreenPressed() { SetConnectivity(GameSession::Connectivity::Offline); }
void MainMenuController::OnlinePressed() { SetConnectivity(GameSession::Connectivity::Online); }
void MainMenuController::LANPressed() { SetConnectivity(GameSession::Connectivity::LAN); }

// Sets the connectivity itself, so it works without SplitScreenPressed having come first.
void MainMenuController::SplitScreenStart() {
    SetConnectivity(GameSession::Connectivity::Offline);
    // With no session or no player-count item, the number of local players stays as it was.
    if (GameSession* session = GameSession::instance(); session && _numPlayers)
        session->numLocalPlayers = _numPlayers->intValue();
    // This name is not written to the preferences, so the stored one is back the next time
    // StartRoutine runs.
    PlayerManager::chosenPlayerName = "OUYA Player";
    // The cover goes up before the load so that the change of scene happens behind it.
    if (TransitionCamera* black = TransitionCamera::instance()) black->Show();
    Engine::SceneManager::LoadScene(TestScene);
}

void MainMenuController::NetworkGameHost() {
    // A network game is hosted with one local player, whatever the player-count item says. The
    // connectivity is not touched here and stays as OnlinePressed or LANPressed left it.
    if (GameSession* session = GameSession::instance()) session->numLocalPlayers = 1;
    const std::string name = _playerName ? _playerName->text() : std::string();
    PlayerManager::chosenPlayerName = name;
    // Stored under the key StartRoutine reads, so the typed name is filled in again at the next
    // start.
    Engine::PlayerPrefs::SetString(PlayerNameKey, name);
    // Saved explicitly before the scene change, so the name does not depend on a later save.
    Engine::PlayerPrefs::Save();
    if (TransitionCamera* black = TransitionCamera::instance()) black->Show();
    Engine::SceneManager::LoadScene(TestScene);
}

void MainMenuController::NetworkJoinPressed() {
    // Takes the name over for this run only; the preferences are not changed, and without a field
    // the earlier name stays.
    if (_playerName) PlayerManager::chosenPlayerName = _playerName->text();
}
