// Fuzzes the relay client's handling of what the relay sends: the bytes are packets, each a two-byte length then its
// bytes, delivered to a client as if they came from the relay, with the game's answers in between (a join once
// connected, an event once in the room). An odd first byte starts the client in a room of three members. Whatever
// arrives, the client's callbacks keep their order (no event outside the room it joined) and its room stays
// well-formed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/network/RelayRoomClient.h"
#include "engine/network/RelayWire.h"

namespace {

namespace Wire = Engine::RelayWire;

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

void CheckRoom(const Engine::RelayRoomClient& client) {
    const auto room = client.currentRoom();
    Check(room.has_value() == client.InRoom());
    if (!room) return;
    for (std::size_t i = 1; i < room->members.size(); ++i)
        Check(room->members[i - 1].actorNumber < room->members[i].actorNumber);
}

// Answers as the game does and checks the order of what it hears.
class Game : public Engine::RoomCallbacks {
public:
    explicit Game(Engine::RelayRoomClient& client) : _client(client) {}

    void OnConnectedToMaster() override {
        Check(_client.IsConnected());
        _client.JoinRoom("ROOM");
    }
    void OnDisconnected(int) override { Check(!_client.InRoom()); }
    void OnCreatedRoom() override {}
    void OnCreateRoomFailed(std::int16_t, const std::string&) override {}
    void OnJoinedRoom() override {
        Check(_client.InRoom());
        _client.RaiseEvent(5, Engine::EventContent{1}, {}, true);
    }
    void OnJoinRoomFailed(std::int16_t, const std::string&) override { Check(!_client.InRoom()); }
    void OnJoinRandomFailed(std::int16_t, const std::string&) override {}
    void OnPlayerEnteredRoom(const Engine::RoomMember&) override { Check(_client.InRoom()); }
    void OnPlayerLeftRoom(const Engine::RoomMember&) override { Check(_client.InRoom()); }
    void OnMasterClientSwitched(const Engine::RoomMember&) override { Check(_client.InRoom()); }
    void OnEvent(std::uint8_t, const Engine::EventContent&, int) override { Check(_client.InRoom()); }
    void OnErrorInfo(const std::string& text) override { Check(text.size() <= Wire::MaxTextBytes); }
    void OnRoomListUpdate(const std::vector<Engine::RoomInfo>& rooms) override {
        Check(rooms.size() <= Wire::MaxListedRooms);
    }
    void OnInvitation(const std::string& room) override { Check(room.size() <= Wire::MaxNameBytes); }
    void OnInvitationFrom(const std::string& room, const std::string& inviter) override {
        Check(inviter.size() <= Wire::MaxNameBytes);
        OnInvitation(room);
    }

private:
    Engine::RelayRoomClient& _client;
};

void Deliver(Engine::RelayRoomClient& client, const Wire::RelayMessage& message) {
    const auto bytes = Wire::Encode(message);
    client.Deliver(bytes.data(), bytes.size());
    client.Service();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Debug::SetSink([](const Engine::LogEntry&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Engine::RelayClientSettings settings;
    settings.port = 9;  // nobody answers: every packet comes from the fuzzer
    Engine::RelayRoomClient client(settings);
    Game game(client);
    client.SetCallbacks(&game);
    client.SetNickname("fuzz");
    if (!client.ConnectUsingSettings()) return 0;
    if (data[0] & 1) {
        Deliver(client, Wire::Welcome{"local"});
        Engine::RoomInfo room;
        room.name = "ROOM";
        room.maxPlayers = 4;
        for (int actor : {1, 2, 3}) room.members.push_back({actor, "m" + std::to_string(actor), actor == 1});
        Deliver(client, Wire::JoinedRoom{room, 3});
        Check(client.InRoom());
    }
    std::size_t at = 1;
    while (at + 2 <= size) {
        const std::size_t length = std::min<std::size_t>(data[at] | (data[at + 1] << 8), size - at - 2);
        client.Deliver(data + at + 2, length);
        at += 2 + length;
        client.Service();
        CheckRoom(client);
    }
    client.Service();
    CheckRoom(client);
    return 0;
}
