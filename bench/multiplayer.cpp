// The costs of the session layer's hot paths: a 384-bit rigid-body record written and read through the wire buffer,
// a frame of four room members each sending a packet to the others through the in-process room service, and an
// engine frame of four members' views synchronising.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchSetUp.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/network/InProcessRoomService.h"
#include "engine/network/RoomService.h"
#include "registration/RegisterGameTypes.h"
#include "multiplayer/EngineMultiplayerBackend.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerBuffer.h"
#include "multiplayer/MultiplayerSerializable.h"
#include "multiplayer/MultiplayerView.h"
#include "multiplayer/SyncedRigidbody.h"
#include "engine/physics/Rigidbody.h"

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

// The SyncedRigidbody component's record: written from one body, read into another.
void BM_SyncedRigidbodyWriteRead(benchmark::State& state) {
    RegisterGameTypes();
    Engine::Debug::SetMinimumLevel(Engine::LogLevel::Error);
    Engine::EngineLoop::Initialize();
    {
        auto make = [](const char* name) {
            Engine::SceneObject* object = Engine::SceneObject::Create(name);
            object->AddComponent<Engine::Rigidbody>();
            return object->AddComponent<SyncedRigidbody>();
        };
        SyncedRigidbody* from = make("From");
        SyncedRigidbody* to = make("To");
        auto* body = from->GetComponent<Engine::Rigidbody>();
        body->position({1, 2, 3});
        body->velocity({0.5f, -1, 2});
        MultiplayerBuffer writer;
        for (auto _ : state) {
            writer = MultiplayerBuffer();
            from->OnSerializeMultiplayerView(writer);
            MultiplayerBuffer reader(writer.data());
            to->OnSerializeMultiplayerView(reader);
            benchmark::DoNotOptimize(reader);
        }
    }
    Engine::EngineLoop::Shutdown();
}
BENCHMARK(BM_SyncedRigidbodyWriteRead);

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

// Four vectors of state, as a rigid body carries.
class BenchBody : public Engine::Behaviour, public MultiplayerSerializable {
public:
    Engine::Vector3 state[4] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 1, 1}};
    void OnSerializeMultiplayerView(MultiplayerBuffer& buffer) override {
        Engine::Vector3 read[4] = {state[0], state[1], state[2], state[3]};
        for (auto& v : read) buffer.Serialize(v);
        if (buffer.isReading() && !buffer.readFailed())
            for (int i = 0; i < 4; ++i) state[i] = read[i];
    }
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<BenchBody, Engine::Behaviour>("BenchBody");
        return info;
    }
};

// One engine frame of a four-member session on the in-process service: the local host's view sends its state (at
// the views' rate of twenty a second), and each of the three members' views receives one frame from its owner.
void BM_FourMembersViewsFrame(benchmark::State& state) {
    RegisterGameTypes();
    Engine::RegisterType<BenchBody>();
    Engine::Debug::SetMinimumLevel(Engine::LogLevel::Error);
    Engine::EngineLoop::Initialize();
    {
        Bench::RoomOfFour room = Bench::HostRoomOfFour();
        EngineMultiplayerBackend* backend = room.backend;
        std::vector<std::unique_ptr<Engine::ScriptedMember>>& members = room.members;
        std::vector<MultiplayerView*> views;
        for (int i = 0; i < 4; ++i) {
            auto* object = Engine::SceneObject::Create("Body");
            auto* view = object->AddComponent<MultiplayerView>();
            view->observed = object->AddComponent<BenchBody>();
            view->stateSynchronization = ViewSyncMode::Unreliable;
            view->viewID(100 + i);
            view->owner(i == 0 ? Multiplayer::player() : backend->GetPlayerByIndex(i));
            views.push_back(view);
        }
        std::uint8_t frame = 0;
        for (auto _ : state) {
            for (int i = 0; i < 3; ++i) {
                MultiplayerBuffer packet;
                std::int32_t id = 101 + i;
                bool isRemoteCall = false;
                std::uint8_t f = frame;
                packet.Serialize(id);
                packet.Serialize(isRemoteCall);
                packet.Serialize(f);
                BenchBody body;
                body.OnSerializeMultiplayerView(packet);
                members[static_cast<std::size_t>(i)]->Send(5, packet.data(),
                                                           Engine::EventReceivers::MasterClient(), false);
            }
            ++frame;
            Engine::EngineLoop::RunFrame();
            for (auto& m : members) {
                m->events.clear();
                m->calls.clear();
            }
        }
        Multiplayer::SwitchBackend(nullptr);
    }
    Engine::EngineLoop::Shutdown();
}
BENCHMARK(BM_FourMembersViewsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
