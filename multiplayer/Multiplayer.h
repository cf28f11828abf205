// Multiplayer: the session front: the active transport, the local participant, the host, and the routing of
// received packets to the networked views they are addressed to.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Argument.h"
#include "engine/core/MessageName.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "framework/SingletonBehaviour.h"
#include "multiplayer/MultiplayerError.h"

class IMultiplayerBackend;
namespace Engine {
class SceneObject;
}
class MultiplayerPlayer;

// A scene singleton. Its queries are class-wide and answer neutrally (Disconnected, false, none, empty) while no
// backend is active, which is the state of every offline game.
class Multiplayer : public SingletonBehaviour<Multiplayer> {
public:
    // The session's connection as the backend reports it; no backend reports MigratingHost.
    enum class ConnectionState {
        Disconnected = 0,
        Disconnecting = 1,
        Connecting = 2,
        Connected = 3,
        MigratingHost = 4
    };

    // The reason given with a disconnection.
    using Error = MultiplayerError;

    // The multiplayer menus set it when they wake; the session layer hands the host role over whatever it says.
    static inline bool allowHostMigration = false;

    // The active backend, or null; null too once a backend that is an engine object has been destroyed.
    static IMultiplayerBackend* backend();
    // Makes another backend (or none) the active one: the front's handlers leave the old one, which stays
    // connected, and join the new one. The caller keeps the backend alive while it is active.
    static void SwitchBackend(IMultiplayerBackend* newBackend);

    static ConnectionState connectionState();
    static bool isConnected() { return connectionState() == ConnectionState::Connected; }
    static bool isHost();
    static std::shared_ptr<MultiplayerPlayer> hostPlayer();
    // The local participant: the singleton's record, or none when no front is awake.
    static std::shared_ptr<MultiplayerPlayer> player();
    // Every participant, the local one first; empty without a backend.
    static std::vector<std::shared_ptr<MultiplayerPlayer>> players();
    // The participant with the player index, or none (always none without a backend).
    static std::shared_ptr<MultiplayerPlayer> GetPlayerFromIndex(int index);

    // A new private room code: four random capital letters.
    static std::string GenerateRoomName();

    // Whether no view is registered under the id (asked quietly: allocation must not flood the log).
    static bool IsViewIDAvailable(int viewID);
    // A free view id from 0 to 65533, or -1 (logged) when random draws find none; 65534 and 65535 are never drawn.
    static int AllocateViewID();
    static constexpr int ViewIDDraws = 65534;

    // Delivers the message by method name to every active scene object; no receiver is required.
    // Creates a listed template here and on every other participant through the object manager; gives this peer's
    // object, or none.
    static Engine::SceneObject* NetworkInstantiate(const Engine::SceneObject* templateObject,
                                                   const Engine::Vector3& position, const Engine::Quaternion& rotation);
    // Destroys an object made by NetworkInstantiate here and on every other participant.
    static void NetworkDestroy(Engine::SceneObject* object);

    static void SendMessageToAll(const Engine::MessageName& methodName, const Engine::Argument& argument = {});
    static void SendMessageToAll(std::string_view methodName, const Engine::Argument& argument = {});

    // The session events' handlers, subscribed to the active backend: each logs, does the front's bookkeeping, then
    // sends its message to every scene object ("OnMultiplayerConnected", "OnMultiplayerDisconnected",
    // "OnMultiplayerPlayerWaitingToJoin", "OnMultiplayerPlayerJoined", "OnMultiplayerPlayerLeft",
    // "OnMultiplayerHostMigrated"). A participant is reported as left once, though both the hand-over and the
    // backend's departure report it.
    static void OnConnected();
    static void OnDisconnected(Error error);
    static void OnPlayerWaitingToJoin(const std::shared_ptr<MultiplayerPlayer>& player);
    static void OnPlayerJoined(const std::shared_ptr<MultiplayerPlayer>& player);
    static void OnPlayerLeft(const std::shared_ptr<MultiplayerPlayer>& player);
    static void OnHostMigration(const std::shared_ptr<MultiplayerPlayer>& oldHost,
                                const std::shared_ptr<MultiplayerPlayer>& newHost);

    // Pass on to the backend; nothing without one.
    static void Disconnect();
    static void RequestJoin();
    static void OnStart();

    // The packet handler subscribed to the backend: reads the view id and hands the rest, with the sender, to the
    // view registered under it. A packet from no known participant, one too short for a view id, or one for an id
    // nothing has registered is dropped; the last is logged (once, and at most once a second) only while connected,
    // since packets still in flight for an object the receiver has destroyed are normal.
    static void OnPacketReceived(const std::vector<std::uint8_t>& bytes,
                                 const std::shared_ptr<MultiplayerPlayer>& sender);

    static const Engine::TypeInfo& Type();
    // Clears the class-wide state for a fresh engine.
    static void ResetStatics();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline IMultiplayerBackend* _backend = nullptr;
    // Set when the backend is an engine object, so a destroyed one reads as none.
    static inline Engine::Ref<Engine::Object> _backendObject;
    static inline bool _backendIsObject = false;
    // The participants already reported as left in this session.
    static inline std::vector<std::weak_ptr<MultiplayerPlayer>> _leftReported;
    static inline float _lastUnknownViewLog = -1;  // real time of the last unknown-view line

    std::shared_ptr<MultiplayerPlayer> _player;
    bool _isInstance = false;
};
