// The fixture of the room backend's tests: a session front, the backend on the in-process room service, scripted
// members in the same service, and a record of every session event the backend raises.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/network/InProcessRoomService.h"
#include "engine/network/RoomService.h"
#include "engine/testing/EngineTest.h"
#include "multiplayer/EngineMultiplayerBackend.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerBuffer.h"
#include "multiplayer/MultiplayerObjectManager.h"
#include "multiplayer/MultiplayerView.h"
#include "multiplayer/MultiplayerPlayer.h"
#include "multiplayer/MultiplayerTypes.h"

namespace Testing {

using Strings = std::vector<std::string>;
using PlayerPtr = std::shared_ptr<MultiplayerPlayer>;
using Engine::EventContent;
using Engine::EventReceivers;
using Engine::ScriptedMember;
using Msg = EngineMultiplayerBackend::MsgId;

// The scripted members send events under a one-byte code, so a MsgId above 255 would be cut down
// and collide with another.
inline std::uint8_t Code(Msg id) { return static_cast<std::uint8_t>(id); }

// Sets up one real peer, made of the session front, its local player and the backend, and
// surrounds it with scripted members that act only when a test tells them to. Time moves when a
// test calls Step or the service is pumped, so the order of calls in a test fixes the order of
// what happens.
class RoomFixture : public Engine::Testing::EngineTest {
protected:
    // The order matters: the front is created before the local player is read from it, the hook
    // runs before the backend exists, and the handlers are attached before the first frame so that
    // nothing raised in it is missed.
    void SetUp() override {
        EngineTest::SetUp();
        RegisterMultiplayerTypes();
        front = Engine::SceneObject::Create("Session")->AddComponent<Multiplayer>();
        local = Multiplayer::player();
        BeforeBackend();
        backend = Engine::SceneObject::Create("Backend")->AddComponent<EngineMultiplayerBackend>();
        Multiplayer::SwitchBackend(backend);
        backend->OnConnectedEvent += [this] { events.push_back("Connected"); };
        backend->OnDisconnectedEvent += [this](Multiplayer::Error e) {
            events.push_back("Disconnected " + std::to_string(static_cast<int>(e)));
        };
        backend->OnPlayerWaitingToJoinEvent += [this](const PlayerPtr& p) { events.push_back("Waiting " + Name(p)); };
        backend->OnPlayerJoinedEvent += [this](const PlayerPtr& p) { events.push_back("Joined " + Name(p)); };
        backend->OnPlayerLeftEvent += [this](const PlayerPtr& p) { events.push_back("Left " + Name(p)); };
        // Names are taken when the event is raised, so the record keeps the index a player had
        // then, even if it changes later.
        backend->OnHostMigrationEvent += [this](const PlayerPtr& from, const PlayerPtr& to) {
            events.push_back("Migration " + Name(from) + " > " + Name(to));
        };
        backend->PacketReceivedEvent += [this](const std::vector<std::uint8_t>& bytes, const PlayerPtr& p) {
            // The bytes are copied into the record, which therefore outlives the buffer the event
            // passed by reference.
            packets.push_back({bytes, p});
        };
        Step(1);
    }

    // Hook for a fixture that must prepare state the backend may read when it is created. The
    // front and local are set by then; backend is still null.
    virtual void BeforeBackend() {}

    // Detaches the backend from the front first, while the engine's objects still exist, and only
    // then lets the base tear the engine down.
    void TearDown() override {
        Multiplayer::SwitchBackend(nullptr);
        EngineTest::TearDown();
    }

    // Players are told apart by object and not by name: the local one is "me", a missing one
    // "none", and another is written with its index, as in "Hoster#0".
    static std::string Name(const PlayerPtr& p) {
        if (!p) return "none";
        return p == Multiplayer::player() ? "me" : p->name + "#" + std::to_string(p->playerIndex);
    }

    Engine::InProcessRoomService& service() { return Engine::RoomService::inProcess(); }

    // A scripted member connected to the service.
    ScriptedMember& Member(const std::string& nickname) {
        // Members are held by pointer so that the references handed out stay valid when the vector
        // grows.
        members.push_back(std::make_unique<ScriptedMember>(service(), nickname));
        members.back()->client().ConnectUsingSettings();
        // Completes the connection, so the caller can create or join a room with the returned
        // member straight away.
        service().Pump();
        return *members.back();
    }
    // The room must already exist and have a free place; the result of the join is not checked
    // here.
    ScriptedMember& Joined(const std::string& nickname, const std::string& room) {
        ScriptedMember& m = Member(nickname);
        m.client().JoinRoom(room);
        service().Pump();
        return m;
    }

    // The local peer hosts the private room "ROOM" and admits itself.
    void Host() {
        backend->CreateNamedRoom("room");
        // The room has to exist before the local player can be admitted to it, and connecting and
        // creating take these frames.
        Step(2);
        backend->RequestJoin();
    }

    // A scripted host in room "ROOM" that the local peer joins; the host has sent nothing yet.
    ScriptedMember& JoinScriptedHost() {
        ScriptedMember& host = Member("Hoster");
        host.client().CreateRoom("ROOM", {.maxPlayers = 4, .isVisible = false, .isOpen = true});
        // Lets the service create the room before the backend asks to join it; otherwise the join
        // could find nothing.
        service().Pump();
        backend->JoinNamedRoom("ROOM");
        Step(2);
        return host;
    }
    // The record texts of a code 1 or 4.
    // The object manager's creation and destruction calls (its view's methods 0 and 2) as a peer's buffer code
    // writes them.
    static std::vector<std::uint8_t> ManagerCreate(std::int32_t templateIndex, std::int32_t ownerIndex,
                                                   std::int32_t viewID, Engine::Vector3 position = {1, 2, 3}) {
        // The order of these writes is the message format: the call header, template, position,
        // rotation, owner, then view. A change to the order in the object manager's method must be
        // made here too.
        MultiplayerBuffer b = ManagerCall(0);
        Engine::Quaternion rotation = Engine::QuaternionIdentity;
        b.Serialize(templateIndex);
        b.Serialize(position);
        b.Serialize(rotation);
        b.Serialize(ownerIndex);
        b.Serialize(viewID);
        return b.data();
    }
    // After the header comes just the view's number, so ManagerDestroy(7) holds the reserved id,
    // true, 2 and 7.
    static std::vector<std::uint8_t> ManagerDestroy(std::int32_t viewID) {
        MultiplayerBuffer b = ManagerCall(2);
        b.Serialize(viewID);
        return b.data();
    }
    // Writes the header that both calls share: the manager's view id, a flag marking the data as a
    // call, and the method number. The types of the locals and the parameter select what Serialize
    // writes, so they belong to the format.
    static MultiplayerBuffer ManagerCall(std::int16_t method) {
        MultiplayerBuffer buffer;
        std::int32_t id = MultiplayerObjectManager::reservedId;
        bool isCall = true;
        buffer.Serialize(id);
        buffer.Serialize(isCall);
        buffer.Serialize(method);
        return buffer;
    }

    // Numbers travel as decimal text: Record(2, "Hoster", 0, 3) gives "2", "Hoster", "0", "3".
    static Strings Record(int actor, const std::string& name, int index, int state) {
        return {std::to_string(actor), name, std::to_string(index), std::to_string(state)};
    }
    // The local peer joins a scripted host's room and is given the index.
    ScriptedMember& ConnectedToScriptedHost(int index = 1) {
        ScriptedMember& host = JoinScriptedHost();
        // The host's own record goes first, with index 0, and then the local peer's index, so the
        // host is already known when the session becomes connected. The index passed in should
        // therefore not be 0.
        host.Send(Code(Msg::PlayerAdded), Record(host.actorNumber(), "Hoster", 0, 3),
                  EventReceivers::Actors({LocalActor()}));
        host.Send(Code(Msg::PlayerAllocated), std::vector<std::int32_t>{index}, EventReceivers::Actors({LocalActor()}));
        Step(3);
        return host;
    }
    // Meaningful once the local peer is in a room. Ask again after a rejoin and do not keep the
    // number.
    int LocalActor() { return Engine::RoomService::client().localMember().actorNumber; }

    struct Packet {
        std::vector<std::uint8_t> bytes;
        PlayerPtr from;
    };

    // The raw pointers refer to components that belong to their scene objects; the fixture does
    // not delete them.
    Multiplayer* front = nullptr;
    PlayerPtr local;
    EngineMultiplayerBackend* backend = nullptr;
    std::vector<std::unique_ptr<ScriptedMember>> members;
    Strings events;
    std::vector<Packet> packets;
};

}  // namespace Testing
