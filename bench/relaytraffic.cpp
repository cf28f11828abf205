// The networked match's traffic over the real relay on loopback, in one process: four members each send their
// player's sync record twenty times a simulated second and a couple of remote calls; the relay and the four clients
// are polled in turn each frame. Counters give the bytes per simulated second on the wire (as a network counts them,
// each datagram's IP and UDP headers included) and needed, per member and at the relay, their ratio, and the
// datagrams. The records' bytes are varied, as the game's are, so the datagrams' compression does not flatter them.
// With the relay's unreliable batching on, frames keep real time, as its wait does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <random>
#include <thread>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/network/RelayRoomClient.h"
#include "engine/network/RelayServer.h"
#include "engine/network/RelayWire.h"

namespace {

std::vector<std::uint8_t> Varied(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

constexpr int FramesPerSecond = 60;
constexpr int RecordEveryFrames = 3;   // twenty records a second
constexpr int CallEveryFrames = 30;    // two remote calls a second
constexpr std::size_t RecordBytes = 62;  // 449 bits behind the view id, the sync flag and the frame byte
constexpr std::size_t CallBytes = 16;    // a view id, the call flag, the method's index and two arguments

struct Match {
    std::unique_ptr<Engine::RelayServer> relay;
    std::vector<std::unique_ptr<Engine::RelayRoomClient>> members;
    std::vector<std::unique_ptr<Engine::RoomCallbacks>> callbacks;

    void Poll() {
        for (auto& m : members) m->Service();
        relay->Service(0);
    }
    bool PollUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < deadline) Poll();
        return done();
    }
    std::vector<int> OthersOf(std::size_t i) const {
        std::vector<int> others;
        for (std::size_t j = 0; j < members.size(); ++j)
            if (j != i) others.push_back(members[j]->localMember().actorNumber);
        return others;
    }
};

// What the relay does for one receiver each pass of a lined-up match: three records encoded as forwarded events and
// gathered into one packet, which the receiver reads back.
void BM_BatchOfThreeRecordsEncodeRead(benchmark::State& state) {
    namespace Wire = Engine::RelayWire;
    const Engine::EventContent record{Varied(RecordBytes, 1)};
    std::string error;
    for (auto _ : state) {
        Wire::PacketBuilder packet;
        for (int sender = 2; sender <= 4; ++sender)
            packet.Add(Wire::Encode(Wire::RelayMessage{Wire::Event{5, sender, record}}));
        auto messages = Wire::DecodeRelayPacket(packet.Take(), error);
        benchmark::DoNotOptimize(messages);
    }
}
BENCHMARK(BM_BatchOfThreeRecordsEncodeRead);

// A room of four on a fresh relay; empty when it could not be set up.
std::unique_ptr<Match> MeetInARoom(std::uint32_t unreliableBatchMs, std::string& error) {
    auto match = std::make_unique<Match>();
    Engine::RelaySettings settings;
    settings.log = [](const std::string&) {};
    settings.unreliableBatchMs = unreliableBatchMs;
    match->relay = std::make_unique<Engine::RelayServer>(settings);
    if (!match->relay->Start(error)) return nullptr;
    Engine::RelayClientSettings clientSettings;
    clientSettings.port = match->relay->port();
    for (int i = 0; i < 4; ++i) {
        match->members.push_back(std::make_unique<Engine::RelayRoomClient>(clientSettings));
        match->callbacks.push_back(std::make_unique<Engine::RoomCallbacks>());
        match->members.back()->SetCallbacks(match->callbacks.back().get());
        match->members.back()->ConnectUsingSettings();
    }
    auto& members = match->members;
    if (!match->PollUntil([&] {
            for (auto& m : members)
                if (!m->IsConnected()) return false;
            return true;
        })) {
        error = "the members could not connect";
        return nullptr;
    }
    members[0]->CreateRoom("MATCH", {});
    if (!match->PollUntil([&] { return members[0]->InRoom(); })) {
        error = "the room was not created";
        return nullptr;
    }
    for (std::size_t i = 1; i < members.size(); ++i) members[i]->JoinRoom("MATCH");
    if (!match->PollUntil([&] {
            for (auto& m : members)
                if (!m->InRoom() || m->currentRoom()->members.size() != members.size()) return false;
            return true;
        })) {
        error = "the members could not meet in the room";
        return nullptr;
    }
    return match;
}

// One iteration is one simulated second of the match. The first argument: 0, the four send their records in the same
// frames, as peers whose frames line up do; 1, each in a frame of its own phase, as free-running processes mostly do.
// The second: the relay's unreliable batching in milliseconds; when on, each frame lasts its 1/60 s of wall time.
void BM_FourMemberMatchTraffic(benchmark::State& state) {
    std::string error;
    const auto batchMs = static_cast<std::uint32_t>(state.range(1));
    auto match = MeetInARoom(batchMs, error);
    if (!match) {
        state.SkipWithError(error.c_str());
        return;
    }
    const bool staggered = state.range(0) == 1;
    auto& members = match->members;
    std::vector<std::vector<int>> others;
    for (std::size_t i = 0; i < members.size(); ++i) others.push_back(match->OthersOf(i));
    const Engine::EventContent call{Varied(CallBytes, 2)};
    std::vector<Engine::EventContent> records;
    for (unsigned i = 0; i < 64; ++i) records.push_back(Engine::EventContent{Varied(RecordBytes, 3 + i)});
    // Settle what the set-up left in flight, then count from here.
    for (int i = 0; i < 10; ++i) match->Poll();
    std::vector<Engine::RelayRoomClient::Traffic> before;
    for (auto& m : members) before.push_back(m->traffic());
    const auto relayBefore = match->relay->counters();

    long long frame = 0;
    double seconds = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int f = 0; f < FramesPerSecond; ++f, ++frame) {
            if (batchMs > 0)
                std::this_thread::sleep_until(start + std::chrono::microseconds(1000000 * frame / FramesPerSecond));
            for (std::size_t i = 0; i < members.size(); ++i) {
                const long long phase = staggered ? static_cast<long long>(i) : 0;
                if ((frame + phase) % RecordEveryFrames == 0)
                    members[i]->RaiseEvent(5, records[static_cast<std::size_t>(frame * 4 + static_cast<long long>(i)) % 64],
                                           Engine::EventReceivers::Actors(others[i]), false);
                if ((frame + phase) % CallEveryFrames == 0)
                    members[i]->RaiseEvent(5, call, Engine::EventReceivers::Actors(others[i]), true);
            }
            match->Poll();
        }
        seconds += 1;
    }
    for (int i = 0; i < 10; ++i) {
        if (batchMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(batchMs));
        match->Poll();
    }

    double wire = 0, needed = 0, datagrams = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const auto t = members[i]->traffic();
        wire += static_cast<double>(t.wireSent + t.wireReceived - before[i].wireSent - before[i].wireReceived);
        datagrams += static_cast<double>(t.datagramsSent + t.datagramsReceived - before[i].datagramsSent -
                                         before[i].datagramsReceived);
        needed += static_cast<double>(t.neededSent + t.neededReceived - before[i].neededSent -
                                      before[i].neededReceived);
    }
    const auto relayAfter = match->relay->counters();
    const auto relayWire = static_cast<double>(relayAfter.bytesIn + relayAfter.bytesOut - relayBefore.bytesIn -
                                               relayBefore.bytesOut);
    const auto relayNeeded = static_cast<double>(relayAfter.neededIn + relayAfter.neededOut - relayBefore.neededIn -
                                                 relayBefore.neededOut);
    const double perMember = seconds * static_cast<double>(members.size());
    if (seconds > 0 && needed > 0 && relayNeeded > 0) {
        state.counters["member_wire_Bps"] = wire / perMember;
        state.counters["member_needed_Bps"] = needed / perMember;
        state.counters["member_ratio"] = wire / needed;
        state.counters["member_datagrams_ps"] = datagrams / perMember;
        state.counters["relay_wire_Bps"] = relayWire / seconds;
        state.counters["relay_needed_Bps"] = relayNeeded / seconds;
        state.counters["relay_ratio"] = relayWire / relayNeeded;
    }
    for (auto& m : members) m->Disconnect();
    for (int i = 0; i < 5; ++i) match->relay->Service(0);
}
BENCHMARK(BM_FourMemberMatchTraffic)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The relay program's own batching (Engine::MatchBatchMs), and longer ones.
BENCHMARK(BM_FourMemberMatchTraffic)
    ->Args({1, Engine::MatchBatchMs})
    ->Args({1, 20})
    ->Args({1, 50})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
