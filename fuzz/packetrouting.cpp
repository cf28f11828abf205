// Fuzzes the routing of received packets into networked views and their remote calls: the first byte picks the
// sender, the rest is the packet. Views 1 and 2 exist; every call that runs must have come whole from a sender its
// method allows.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/math/Math.h"
#include "registration/RegisterGameTypes.h"
#include "multiplayer/IMultiplayerBackend.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerBuffer.h"
#include "multiplayer/MultiplayerPlayer.h"
#include "multiplayer/MultiplayerView.h"

namespace {

using PlayerPtr = std::shared_ptr<MultiplayerPlayer>;
using Engine::CallableBy;

// A session of the local participant, the host (1) and two others (2, and 3 still waiting to join).
class FuzzBackend : public IMultiplayerBackend {
public:
    // Holds the host too, as its first element and the same object as the host field, so an index
    // here is the player index minus one.
    std::vector<PlayerPtr> remotes;
    PlayerPtr host;

    void RequestJoin() override {}
    void CreateNamedRoom(const std::string&) override {}
    void JoinNamedRoom(const std::string&) override {}
    void Reconnect() override {}
    void Send(std::uint32_t, std::span<const std::uint8_t>, bool) override {}
    void Disconnect() override {}
    Multiplayer::ConnectionState connectionState() const override { return Multiplayer::ConnectionState::Connected; }
    // The local participant is a plain client here; the host is one of the remotes.
    bool isHost() const override { return false; }
    PlayerPtr hostPlayer() const override { return host; }
    // Looks at the local participant first, then the remotes, and gives null when no one has the
    // index.
    PlayerPtr GetPlayerByIndex(int index) const override {
        for (const auto& p : IteratePlayers())
            if (p->playerIndex == index) return p;
        return nullptr;
    }
    std::vector<PlayerPtr> IteratePlayers() const override {
        std::vector<PlayerPtr> all;
        // Before the session component has made a local player there may be none, and it is then
        // left out rather than listed as null.
        if (auto local = Multiplayer::player()) all.push_back(local);
        all.insert(all.end(), remotes.begin(), remotes.end());
        return all;
    }
    void OnMapStart() override {}
    void Deliver(const std::vector<std::uint8_t>& bytes, const PlayerPtr& from) {
        PacketReceivedEvent.Invoke(bytes, from);
    }
};

// Counts the remote calls that ran during the current input; LLVMFuzzerTestOneInput sets it back
// to zero at the end of each run.
int& CallsRun() {
    static int calls = 0;
    return calls;
}

// Checks what reached it: a host-only call from anyone but the host, or a text longer than its range, is a fault.
class FuzzTarget : public Engine::Behaviour {
public:
    void Ping() { ++CallsRun(); }
    void HostOnly(int) {
        // Compares pointers, not player indices, so it holds only because the host is delivered as
        // the very object that hostPlayer() returns.
        if (MultiplayerView::sender() != Multiplayer::hostPlayer()) __builtin_trap();
        ++CallsRun();
    }
    void Mode(int mode, std::string name) {
        // Mirrors the ranges given at registration in Type(), and the two must change together:
        // mode 2 with an 8-character name passes, while mode 3 or 9 characters traps.
        if (mode < 0 || mode > 2 || name.size() > 8) __builtin_trap();
        ++CallsRun();
    }
    void Everything(bool, char16_t, std::int16_t, int, float f, Engine::Vector3 v, Engine::Quaternion, const PlayerPtr&,
                    std::string) {
        // Only NaN differs from itself, so this traps on NaN in the float or the vector;
        // infinities pass, and the quaternion isn't looked at.
        if (f != f || v.x != v.x || v.y != v.y || v.z != v.z) __builtin_trap();
        ++CallsRun();
    }
    void Bytes(MultiplayerBuffer) { ++CallsRun(); }

    static const Engine::TypeInfo& Type() {
        // Each entry says who may call the method. In Mode's triples the first number is the
        // argument's position, followed by its lowest and highest value, or length for text.
        static const auto info = Engine::TypeInfo::Define<FuzzTarget, Engine::Behaviour>("FuzzTarget")
                                     .Remote("Ping", &FuzzTarget::Ping, CallableBy::Anyone)
                                     .Remote("HostOnly", &FuzzTarget::HostOnly, CallableBy::Host)
                                     .Remote("Mode", &FuzzTarget::Mode, CallableBy::Anyone, {{0, 0, 2}, {1, 0, 8}})
                                     .Remote("Everything", &FuzzTarget::Everything, CallableBy::Anyone)
                                     .Remote("Bytes", &FuzzTarget::Bytes, CallableBy::Owner);
        return info;
    }
};

// Static, because SwitchBackend is given a bare pointer to it that has to stay valid across all
// runs.
FuzzBackend& Backend() {
    static FuzzBackend backend;
    return backend;
}

PlayerPtr Remote(int index, MultiplayerPlayer::ConnectionState state) {
    auto p = std::make_shared<MultiplayerPlayer>();
    p->playerIndex = index;
    p->name = "Remote" + std::to_string(index);
    p->state = state;
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    RegisterGameTypes();
    Engine::RegisterType<FuzzTarget>();
    Engine::Debug::SetSink([](const Engine::LogEntry&) {});
    Engine::EngineLoop::Initialize();
    // The session component comes first: the next statement dereferences Multiplayer::player().
    Engine::SceneObject::Create("Session")->AddComponent<Multiplayer>();
    Multiplayer::player()->state = MultiplayerPlayer::ConnectionState::Connected;
    FuzzBackend& backend = Backend();
    backend.host = Remote(1, MultiplayerPlayer::ConnectionState::Connected);
    // The order matters, since the sender is picked by position. The third remote hasn't joined,
    // so packets from someone still waiting are tried as well.
    backend.remotes = {backend.host, Remote(2, MultiplayerPlayer::ConnectionState::Connected),
                       Remote(3, MultiplayerPlayer::ConnectionState::WaitingToJoin)};
    Multiplayer::SwitchBackend(&backend);
    // The views get fixed ids and live on across runs, so an input reaches a target by carrying 1
    // or 2 as its view id.
    for (int id = 1; id <= 2; ++id) {
        Engine::SceneObject* object = Engine::SceneObject::Create("Networked" + std::to_string(id));
        auto* view = object->AddComponent<MultiplayerView>();
        view->observed = object->AddComponent<FuzzTarget>();
        view->viewID(id);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const FuzzBackend& backend = Backend();
    // 0: no sender; 1 to 3: the remotes; 4: the local participant itself.
    const int pick = data[0] % 5;
    const PlayerPtr from = pick == 0 ? nullptr : pick == 4 ? Multiplayer::player() : backend.remotes[pick - 1];
    // Copies everything after the first byte; an input of one byte delivers an empty packet.
    Backend().Deliver(std::vector<std::uint8_t>(data + 1, data + size), from);
    if (!from && CallsRun() != 0) __builtin_trap();  // a packet with no sender is never judged, never run
    // Must follow the check above, and keeps this run's calls from being blamed on a later packet
    // that has no sender.
    CallsRun() = 0;
    return 0;
}
