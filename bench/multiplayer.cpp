// The costs of the session layer's hot paths: a 384-bit rigid-body record written and read through the wire buffer,
// and a frame of four room members each sending a packet to the others through the in-process room service.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/network/InProcessRoomService.h"
#include "framework/RegisterGameTypes.h"
#include "multiplayer/MultiplayerBuffer.h"

namespace {

// Position, Euler angles, velocity and angular velocity: 4 x 96 bits.
void BM_RigidbodyRecordWriteRead(benchmark::State& state) {
    Engine::Vector3 values[4] = {{1, 2, 3}, {10, 20, 30}, {0.5f, -1, 2}, {0, 3, 0}};
    for (auto _ : state) {
        MultiplayerBuffer writer;
        for (auto& v : values) writer.Serialize(v);
        const std::vector<std::uint8_t> bytes = writer.data();
        MultiplayerBuffer reader(bytes);
        Engine::Vector3 read[4];
        for (auto& v : read) reader.Serialize(v);
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_RigidbodyRecordWriteRead);

// Four members in one room; each frame every member raises a 48-byte unreliable packet to the others and the service
// delivers the twelve events.
void BM_FourMembersFrame(benchmark::State& state) {
    RegisterGameTypes();
    Engine::Debug::SetMinimumLevel(Engine::LogLevel::Error);
    Engine::EngineLoop::Initialize();
    {
        Engine::InProcessRoomService service;
        std::vector<std::unique_ptr<Engine::ScriptedMember>> members;
        for (int i = 0; i < 4; ++i) {
            members.push_back(std::make_unique<Engine::ScriptedMember>(service));
            members.back()->client().ConnectUsingSettings();
            service.Pump();
            if (i == 0)
                members.back()->client().CreateRoom("ROOM", {});
            else
                members.back()->client().JoinRoom("ROOM");
            service.Pump();
        }
        const Engine::EventContent packet{std::vector<std::uint8_t>(48, 7)};
        for (auto _ : state) {
            for (auto& m : members) m->Send(5, packet, {}, false);
            service.Pump();
            for (auto& m : members) {
                m->events.clear();
                m->calls.clear();
            }
        }
    }
    Engine::EngineLoop::Shutdown();
}
BENCHMARK(BM_FourMembersFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
