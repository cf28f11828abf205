// The room relay's costs: one event message encoded and read back, the round trip of a player's sync record from
// one client through the relay (in a thread of its own) to another and back, on loopback, and an idle service pass
// over every connection.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/network/RelayRoomClient.h"
#include "engine/network/RelayServer.h"
#include "engine/network/RelayWire.h"

namespace {

namespace Wire = Engine::RelayWire;

// The player's sync record is 449 bits: 57 bytes behind the view id and the flag.
const std::vector<std::uint8_t> SyncRecord(62, 0x5A);

void BM_EventMessageEncodeDecode(benchmark::State& state) {
    const Wire::ClientMessage message{
        Wire::RaiseEvent{"ABCD", 2, 5, Engine::EventReceivers::Actors({1, 3, 4}), Engine::EventContent{SyncRecord}}};
    std::string error;
    for (auto _ : state) {
        const auto bytes = Wire::Encode(message);
        auto back = Wire::DecodeClient(bytes, error);
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_EventMessageEncodeDecode);

// Echoes every event back to its sender; counts what comes back to the asker.
class Echo : public Engine::RoomCallbacks {
public:
    Engine::RoomClient* client = nullptr;
    bool echo = false;
    int received = 0;
    void OnEvent(std::uint8_t code, const Engine::EventContent& content, int sender) override {
        ++received;
        if (echo) client->RaiseEvent(code, content, Engine::EventReceivers::Actors({sender}), true);
    }
};

void BM_RelayRoundTrip(benchmark::State& state) {
    Engine::RelaySettings settings;
    settings.log = [](const std::string&) {};
    Engine::RelayServer relay(settings);
    std::string error;
    if (!relay.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::atomic<bool> stop{false};
    std::thread relayThread([&] { relay.Run(stop); });

    Engine::RelayClientSettings clientSettings;
    clientSettings.port = relay.port();
    Engine::RelayRoomClient asker(clientSettings), answerer(clientSettings);
    Echo askerCalls, answererCalls;
    askerCalls.client = &asker;
    answererCalls.client = &answerer;
    answererCalls.echo = true;
    asker.SetCallbacks(&askerCalls);
    answerer.SetCallbacks(&answererCalls);
    auto pumpUntil = [&](auto done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            asker.Service();
            answerer.Service();
        }
        return done();
    };
    asker.ConnectUsingSettings();
    answerer.ConnectUsingSettings();
    bool ready = pumpUntil([&] { return asker.IsConnected() && answerer.IsConnected(); });
    ready = ready && asker.CreateRoom("ABCD", {}) && pumpUntil([&] { return asker.InRoom(); });
    ready = ready && answerer.JoinRoom("ABCD") && pumpUntil([&] { return answerer.InRoom(); });
    if (!ready) state.SkipWithError("the clients could not meet in a room");

    const std::uint64_t bytesBefore = asker.bytesSent() + asker.bytesReceived();
    for (auto _ : state) {
        if (!ready) break;
        const int before = askerCalls.received;
        asker.RaiseEvent(5, Engine::EventContent{SyncRecord}, Engine::EventReceivers::Others(), true);
        if (!pumpUntil([&] { return askerCalls.received > before; })) {
            state.SkipWithError("an echo never came back");
            break;
        }
    }
    if (state.iterations() > 0)
        state.counters["asker wire bytes per trip"] =
            static_cast<double>(asker.bytesSent() + asker.bytesReceived() - bytesBefore) /
            static_cast<double>(state.iterations());
    asker.Disconnect();
    answerer.Disconnect();
    stop = true;
    relayThread.join();
}
BENCHMARK(BM_RelayRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

// One service pass of a relay holding 64 greeted connections with nothing to read: the per-pass checks of every
// connection (greeting deadline, idle limits, held bytes) and ENet's own service, as the relay runs between
// packets.
void BM_RelayIdlePassWithEveryConnection(benchmark::State& state) {
    Engine::RelaySettings settings;
    settings.log = [](const std::string&) {};
    settings.maxConnectionsPerAddress = 0;  // every bench connection comes from loopback
    Engine::RelayServer relay(settings);
    std::string error;
    if (!relay.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Engine::RelayClientSettings clientSettings;
    clientSettings.port = relay.port();
    std::vector<std::unique_ptr<Engine::RelayRoomClient>> clients;
    for (int i = 0; i < settings.maxConnections; ++i) {
        clients.push_back(std::make_unique<Engine::RelayRoomClient>(clientSettings));
        clients.back()->SetNickname("bench" + std::to_string(i));
        clients.back()->ConnectUsingSettings();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const auto allConnected = [&] {
        for (const auto& c : clients)
            if (!c->IsConnected()) return false;
        return true;
    };
    while (!allConnected() && std::chrono::steady_clock::now() < deadline) {
        relay.Service(1);
        for (auto& c : clients) c->Service();
    }
    if (!allConnected()) {
        state.SkipWithError("the clients did not connect");
        return;
    }
    for (auto _ : state) relay.Service(0);
    state.counters["connections"] = relay.counters().connections;
}
BENCHMARK(BM_RelayIdlePassWithEveryConnection)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
