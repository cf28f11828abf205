// MultiplayerView: the component that makes a scene object networked; here, its remote calls.
//
// Remote calls in short. A component on the view's object (the observed component's object) declares its
// remote-callable methods in its registration table, `.Remote("OnRemoteX", &T::OnRemoteX, Engine::CallableBy::Host)`,
// optionally with bounds on what a peer may pass (`{{0, 0, 2}}`: parameter 0 must lie in 0 to 2); their order there
// (the type's own before its base's, the object's components in their order) is the wire index. Parameters may be
// bool, char16_t, std::int16_t, std::int32_t (int), float, Engine::Vector3, Engine::Quaternion,
// std::shared_ptr<MultiplayerPlayer> and std::string; enumerations travel as int. Call `view->RPC("OnRemoteX",
// RemoteCallMode::All, args...)` (Server: the host, Others, All), `RPC(name, player, args...)` for one participant or
// `RPC(name, mask, args...)` for a mask of player bits. Arguments must have exactly the parameter types (a text
// literal counts as std::string; 1.0 is a double and fits no float). When the target set holds the local participant
// the method also runs here, at once, before RPC returns (if this peer itself passes the method's caller rule); it is
// sent to the others reliably. Offline (no backend) All and Server run here only, Others does nothing. On every peer
// the method runs on each component of its declaring type on the object, and while it runs `MultiplayerView::sender()`
// is the participant who called it (the local one for a local run). The receiver drops a call, before the method runs
// and with one log line, when the sender is not allowed by the method's CallableBy (Host: the session's host; Owner:
// the view's owner; Anyone), when the packet is short, names no method, or holds a value out of its range (player
// indices outside -1 to 31, lengths beyond the packet, floats that are not finite, the declared bounds).
#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "multiplayer/MultiplayerBuffer.h"
#include "multiplayer/RemoteCallMode.h"
#include "multiplayer/ViewSyncMode.h"

class MultiplayerPlayer;

class MultiplayerView : public Engine::Behaviour {
public:
    static constexpr int unallocatedID = -1;
    static constexpr std::uint32_t DefaultScopeMask = 0xFFFF;  // players 0 to 15

    // One entry of the view's list of remote-callable methods; its position is the wire index.
    struct RemoteMethod {
        const Engine::RemoteInfo* info = nullptr;
        const Engine::TypeInfo* declaringType = nullptr;
    };

    // Set in the scene.
    ViewSyncMode stateSynchronization = ViewSyncMode::Off;
    // The component whose object holds the view's remote-callable methods (and later carries its state); when
    // unset, the view's own object holds them.
    Engine::Ref<Engine::Component> observed;

    int viewID() const { return _viewID; }
    // Moves the view's registration to the new id. A live view registered there keeps it (with an error logged): this
    // view carries the id unregistered until that one lets it go.
    void viewID(int value);
    const std::shared_ptr<MultiplayerPlayer>& owner() const { return _owner; }
    void owner(std::shared_ptr<MultiplayerPlayer> value) { _owner = std::move(value); }
    // The participants that may receive the view's packets.
    std::uint32_t scopeMask() const { return _scopeMask; }
    void scopeMask(std::uint32_t value) { _scopeMask = value; }

    // Offline every view is this peer's; otherwise the ones the local participant owns.
    bool isMine() const;

    // The live view registered under the id; otherwise logs the registered ids and gives none. For ids this peer
    // made itself, where a miss is a fault of the code.
    static MultiplayerView* Find(int viewID);
    // The same for an id a peer sent: a miss is written as one short line naming the id.
    static MultiplayerView* FindReceived(int viewID);

    // The participant whose call is running (a received remote call, or the local participant for a call run
    // here); none outside a remote-callable method.
    static const std::shared_ptr<MultiplayerPlayer>& sender();

    template <class... Args>
    void RPC(std::string_view methodName, RemoteCallMode mode, Args&&... arguments) {
        SendToMode(methodName, mode, {ToArgument(std::forward<Args>(arguments))...});
    }
    template <class... Args>
    void RPC(std::string_view methodName, const std::shared_ptr<MultiplayerPlayer>& targetPlayer, Args&&... arguments) {
        SendToPlayer(methodName, targetPlayer, {ToArgument(std::forward<Args>(arguments))...});
    }
    template <class... Args>
    void RPC(std::string_view methodName, std::uint32_t targetPlayersMask, Args&&... arguments) {
        SendToMask(methodName, targetPlayersMask, {ToArgument(std::forward<Args>(arguments))...});
    }
    // Runs the method on the observed component (or, without one, the first component that has it) on this peer
    // only; nothing is sent.
    template <class... Args>
    void LocalRPC(std::string_view methodName, Args&&... arguments) {
        RunLocalRPC(methodName, {ToArgument(std::forward<Args>(arguments))...});
    }

    void SetScope(const std::shared_ptr<MultiplayerPlayer>& player, bool relevant);

    // Connected participants other than the local one; every connected participant; the listed participants.
    static std::uint32_t GetOtherPlayersMask();
    static std::uint32_t GetAllPlayersMask();
    static std::uint32_t CreateTargetPlayersMask(const std::vector<std::shared_ptr<MultiplayerPlayer>>& players);

    // Called by the front with the packet positioned after the view id, and the participant who sent it.
    void OnPacketReceived(MultiplayerBuffer& buffer, const std::shared_ptr<MultiplayerPlayer>& from);

    // The remote-callable methods in wire order, gathered on first use and kept.
    const std::vector<RemoteMethod>& remoteMethods();

    // State sync: the rate of sync packets, and the frame window of Unreliable mode (a frame f is late when
    // -LateFrameWindow <= f - current <= 0, both read as 0 to 255).
    static constexpr float SendInterval = 1.0f / 20;  // seconds of scaled time
    static constexpr float SendIntervalTolerance = 1e-4f;
    static constexpr int LateFrameWindow = 127;

    static const Engine::TypeInfo& Type();
    // Clears the class-wide state for a fresh engine.
    static void ResetStatics();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Multiplayer;

    // The live view registered under the id, or none, without a word: packets from peers look views up.
    static MultiplayerView* Registered(int viewID);
    static std::map<int, Engine::Ref<MultiplayerView>>& viewDictionary();

    template <class A>
    static std::any ToArgument(A&& value) {
        using D = std::decay_t<A>;
        if constexpr (std::is_same_v<D, std::any>) {
            return std::forward<A>(value);
        } else if constexpr (std::is_same_v<D, std::nullptr_t>) {
            return std::any{};
        } else if constexpr (std::is_array_v<std::remove_reference_t<A>>) {
            return std::string(value);
        } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
            return value ? std::any(std::string(value)) : std::any{};
        } else if constexpr (std::is_same_v<D, std::string_view>) {
            return std::string(value);
        } else {
            return D(std::forward<A>(value));
        }
    }

    void SendToMode(std::string_view methodName, RemoteCallMode mode, std::vector<std::any> arguments);
    void SendToPlayer(std::string_view methodName, const std::shared_ptr<MultiplayerPlayer>& targetPlayer,
                      std::vector<std::any> arguments);
    void SendToMask(std::string_view methodName, std::uint32_t targetPlayersMask, std::vector<std::any> arguments);
    void RunLocalRPC(std::string_view methodName, const std::vector<std::any>& arguments);

    // The position of the first method of that name whose parameters the arguments fit exactly, or -1.
    int FindRemote(std::string_view methodName, const std::vector<std::any>& arguments,
                   const Engine::Component* on = nullptr);
    void ReceiveRemoteCall(MultiplayerBuffer& buffer, const std::shared_ptr<MultiplayerPlayer>& from);
    bool MayCall(const RemoteMethod& method, const std::shared_ptr<MultiplayerPlayer>& caller, bool local) const;
    // Runs the method on every component of its declaring type on the methods' object.
    void Invoke(const RemoteMethod& method, const std::vector<std::any>& arguments,
                const std::shared_ptr<MultiplayerPlayer>& caller);
    Engine::SceneObject* methodsObject() const;

    // Writes the observed component's state and sends it to the other participants, as the mode says.
    void SendState();
    void SendSyncPacket(std::uint32_t targetPlayersMask);
    void ReceiveState(MultiplayerBuffer& buffer, const std::shared_ptr<MultiplayerPlayer>& from);

    int _viewID = unallocatedID;
    float _sinceLastSend = 0;  // scaled seconds since the last sync packet
    std::uint8_t _currentFrame = 0;
    bool _frameReceived = false;
    MultiplayerBuffer _syncBuffer;  // reused for every sync packet of the view
    std::vector<std::uint8_t> _lastReliablePacket;
    std::uint32_t _lastReliableMask = 0;
    bool _sentReliable = false;
    std::uint32_t _scopeMask = DefaultScopeMask;
    std::shared_ptr<MultiplayerPlayer> _owner;
    std::vector<RemoteMethod> _remoteMethods;
    bool _remoteMethodsGathered = false;
};
