// The two room services behind one face for the shared tests: the in-process one and the relay over loopback, with a
// recorder of each client's callbacks.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/network/InProcessRoomService.h"
#include "engine/network/RelayRoomClient.h"
#include "engine/network/RelayServer.h"

namespace RelayTesting {

using Strings = std::vector<std::string>;

// Records every callback as text, in the in-process scripted member's words: "OnJoinedRoom", "OnEvent 5 from 1" ...
class Recorder : public Engine::RoomCallbacks {
public:
    struct Received {
        std::uint8_t code = 0;
        Engine::EventContent content;
        int sender = 0;
    };
    Strings calls;
    std::vector<Received> events;
    std::vector<Engine::RoomInfo> roomList;
    Strings inviters;  // each invitation's inviter, in order

    void Clear() {
        calls.clear();
        events.clear();
        inviters.clear();
    }

    void OnConnectedToMaster() override { calls.push_back("OnConnectedToMaster"); }
    void OnDisconnected(int cause) override { calls.push_back("OnDisconnected " + std::to_string(cause)); }
    void OnCreatedRoom() override { calls.push_back("OnCreatedRoom"); }
    void OnCreateRoomFailed(std::int16_t code, const std::string&) override {
        calls.push_back("OnCreateRoomFailed " + std::to_string(code));
    }
    void OnJoinedRoom() override { calls.push_back("OnJoinedRoom"); }
    void OnJoinRoomFailed(std::int16_t code, const std::string&) override {
        calls.push_back("OnJoinRoomFailed " + std::to_string(code));
    }
    void OnJoinRandomFailed(std::int16_t code, const std::string&) override {
        calls.push_back("OnJoinRandomFailed " + std::to_string(code));
    }
    void OnPlayerEnteredRoom(const Engine::RoomMember& m) override {
        calls.push_back("OnPlayerEnteredRoom " + std::to_string(m.actorNumber));
    }
    void OnPlayerLeftRoom(const Engine::RoomMember& m) override {
        calls.push_back("OnPlayerLeftRoom " + std::to_string(m.actorNumber));
    }
    void OnMasterClientSwitched(const Engine::RoomMember& m) override {
        calls.push_back("OnMasterClientSwitched " + std::to_string(m.actorNumber));
    }
    void OnEvent(std::uint8_t code, const Engine::EventContent& content, int sender) override {
        calls.push_back("OnEvent " + std::to_string(code) + " from " + std::to_string(sender));
        events.push_back({code, content, sender});
    }
    void OnErrorInfo(const std::string& text) override { calls.push_back("OnErrorInfo " + text); }
    void OnRoomListUpdate(const std::vector<Engine::RoomInfo>& rooms) override {
        calls.push_back("OnRoomListUpdate");
        roomList = rooms;
    }
    void OnInvitation(const std::string& room) override { calls.push_back("OnInvitation " + room); }
    void OnInvitationFrom(const std::string& room, const std::string& inviter) override {
        inviters.push_back(inviter);
        OnInvitation(room);
    }
};

// One room service as the tests drive it.
class Backend {
public:
    virtual ~Backend() = default;
    virtual std::shared_ptr<Engine::RoomClient> AddClient() = 0;
    // Until everything sent so far has been handled and every callback it caused delivered.
    virtual void Pump() = 0;
    // Pumps until the condition holds or a few seconds have passed; answers the condition.
    virtual bool PumpUntil(const std::function<bool()>& done) = 0;
    // The member's connection dies without a word; the others see it leave.
    virtual void Lose(Engine::RoomClient& client) = 0;
    virtual std::string name() const = 0;
};

class InProcessBackend : public Backend {
public:
    explicit InProcessBackend(float unreliableDropRate) { service.unreliable.dropRate = unreliableDropRate; }
    std::shared_ptr<Engine::RoomClient> AddClient() override { return service.AddClient(); }
    void Pump() override { service.Pump(); }
    bool PumpUntil(const std::function<bool()>& done) override {
        for (int i = 0; i < 10 && !done(); ++i) service.Pump();
        return done();
    }
    void Lose(Engine::RoomClient& client) override { service.LoseMember(client); }
    std::string name() const override { return "InProcess"; }

    Engine::InProcessRoomService service;
};

// The relay runs in this thread: each pump services it and every client in turn until the traffic settles.
class RelayBackend : public Backend {
public:
    explicit RelayBackend(Engine::RelaySettings settings) : relay(WithLog(std::move(settings))) {
        std::string error;
        started = relay.Start(error);
    }
    std::shared_ptr<Engine::RoomClient> AddClient() override {
        Engine::RelayClientSettings s;
        s.port = relay.port();
        s.timeoutMs = 2000;
        clients.push_back(std::make_shared<Engine::RelayRoomClient>(s));
        return clients.back();
    }
    void ServiceAll(int waitMs) {
        relay.Service(waitMs);
        for (auto& c : clients) c->Service();
    }
    std::uint64_t Traffic() const {
        std::uint64_t total = relay.counters().bytesIn + relay.counters().bytesOut;
        for (const auto& c : clients) total += c->bytesReceived() + c->bytesSent();
        return total;
    }
    void Pump() override {
        // Quiet for a stretch of rounds: nothing is in flight on loopback any more.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        int quietRounds = 0;
        std::uint64_t seen = Traffic();
        while (quietRounds < 15 && std::chrono::steady_clock::now() < deadline) {
            ServiceAll(1);
            const std::uint64_t now = Traffic();
            quietRounds = now == seen ? quietRounds + 1 : 0;
            seen = now;
        }
        ServiceAll(0);
    }
    bool PumpUntil(const std::function<bool()>& done) override {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < deadline) ServiceAll(2);
        return done();
    }
    void Lose(Engine::RoomClient& client) override { static_cast<Engine::RelayRoomClient&>(client).Vanish(); }
    std::string name() const override { return "Relay"; }

    bool LogContains(const std::string& text) const {
        for (const auto& line : *logLines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    std::shared_ptr<Strings> logLines = std::make_shared<Strings>();
    Engine::RelayServer relay;
    bool started = false;
    std::vector<std::shared_ptr<Engine::RelayRoomClient>> clients;

private:
    Engine::RelaySettings WithLog(Engine::RelaySettings settings) {
        auto lines = logLines;
        settings.log = [lines](const std::string& line) { lines->push_back(line); };
        return settings;
    }
};

// A quiet relay on a thread of its own, as the relay program runs beside a game; Stop (or the end) joins it.
class ThreadedRelay {
public:
    ThreadedRelay() = default;
    ThreadedRelay(const ThreadedRelay&) = delete;
    ThreadedRelay& operator=(const ThreadedRelay&) = delete;
    ~ThreadedRelay() { Stop(); }

    bool Start(std::string& error) {
        Engine::RelaySettings settings;
        settings.log = [](const std::string&) {};
        _relay = std::make_unique<Engine::RelayServer>(settings);
        if (!_relay->Start(error)) return false;
        _thread = std::thread([this] { _relay->Run(_stop); });
        return true;
    }
    std::uint16_t port() const { return _relay ? _relay->port() : 0; }
    void Stop() {
        _stop = true;
        if (_thread.joinable()) _thread.join();
    }

private:
    std::unique_ptr<Engine::RelayServer> _relay;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

}  // namespace RelayTesting
