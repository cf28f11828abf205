// The costs of the player's sync: its 449-bit record written by an owner and read by a network copy, an engine
// frame of four network copies running their ghosts and chasing them on a floor, and the bytes a hosting peer of a
// four-member match puts on the wire for its player against what its sync records need.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSetUp.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/network/InProcessRoomService.h"
#include "engine/network/RoomService.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "registration/RegisterGameTypes.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/EngineMultiplayerBackend.h"
#include "multiplayer/MultiplayerBuffer.h"
#include "multiplayer/MultiplayerView.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/Player.h"
#include "player/PlayerControls.h"
#include "player/PlayerInfo.h"
#include "player/PlayerMovement.h"
#include "player/PlayerSync.h"
#include "tests/multiplayer/TestBackend.h"

namespace {

// A connected session in which player 2 owns the copies.
struct Session {
    Testing::TestBackend backend;
    std::shared_ptr<MultiplayerPlayer> owner;
    Session() {
        Engine::SceneObject::Create("Front")->AddComponent<Multiplayer>();
        Multiplayer::player()->state = MultiplayerPlayer::ConnectionState::Connected;
        backend.host = backend.AddRemote(1);
        owner = backend.AddRemote(2);
        Multiplayer::SwitchBackend(&backend);
    }
    ~Session() { Multiplayer::SwitchBackend(nullptr); }
};

PlayerSync* MakePlayer(const std::string& name, Engine::Vector3 position, const std::shared_ptr<MultiplayerPlayer>& owner) {
    Engine::SceneObject* object = Engine::SceneObject::Create(name);
    object->layer(Engine::Layers::NameToLayer("Player"));
    object->transform()->position(position);
    auto* controller = object->AddComponent<Engine::CharacterController>();
    controller->center({0, 0.9f, 0});
    controller->radius(0.4f);
    controller->height(1.8f);
    Player* player = object->AddComponent<Player>();
    player->actorHealth = object->AddComponent<ActorHealth>();
    object->AddComponent<Actor>();
    object->AddComponent<PlayerControls>();
    Engine::SceneObject* pivot = Engine::SceneObject::Create("LookVector");
    pivot->transform()->SetParent(object->transform(), false);
    object->AddComponent<PlayerMovement>()->lookVector(pivot->transform());
    player->playerInfo = std::make_shared<PlayerInfo>();
    auto* sync = object->AddComponent<PlayerSync>();
    object->SendMessage("OnMultiplayerInstantiate", owner);
    object->SendMessage("OnPlayerInitialised");
    return sync;
}

void MakeFloor() {
    Engine::SceneObject* floor = Engine::SceneObject::Create("Floor");
    floor->layer(Engine::Layers::NameToLayer("World"));
    floor->transform()->position({0, -0.5f, 0});
    floor->AddComponent<Engine::BoxCollider>()->size({200, 1, 200});
}

void BM_PlayerRecordWriteRead(benchmark::State& state) {
    RegisterGameTypes();
    Engine::Debug::SetMinimumLevel(Engine::LogLevel::Error);
    Engine::EngineLoop::Initialize();
    {
        Session session;
        PlayerSync* owner = MakePlayer("Owner", {1, 0, 2}, Multiplayer::player());
        PlayerSync* copy = MakePlayer("Copy", {1.2f, 0, 2}, session.owner);
        owner->GetComponent<PlayerMovement>()->velocity = {3, 0, 1};
        MultiplayerBuffer writer;
        for (auto _ : state) {
            writer.Clear();
            writer.mode(MultiplayerBuffer::SerializeMode::Writing);
            owner->OnSerializeMultiplayerView(writer);
            MultiplayerBuffer reader(writer.data());
            reader.mode(MultiplayerBuffer::SerializeMode::Reading);
            copy->OnSerializeMultiplayerView(reader);
            benchmark::DoNotOptimize(reader);
        }
    }
    Engine::EngineLoop::Shutdown();
}
BENCHMARK(BM_PlayerRecordWriteRead);

void BM_FourCopiesChaseTheirGhosts(benchmark::State& state) {
    RegisterGameTypes();
    Engine::Debug::SetMinimumLevel(Engine::LogLevel::Error);
    Engine::EngineLoop::Initialize();
    {
        Session session;
        MakeFloor();
        std::vector<PlayerSync*> copies;
        for (int i = 0; i < 4; ++i) copies.push_back(MakePlayer("Copy" + std::to_string(i), {i * 5.0f, 0, 0}, session.owner));
        MultiplayerBuffer record;
        for (int i = 0; i < 10; ++i) Engine::EngineLoop::RunFrame();
        int frame = 0;
        for (auto _ : state) {
            // A record every third frame, as twenty a second at sixty frames.
            if (++frame % 3 == 0)
                for (PlayerSync* copy : copies) {
                    record.Clear();
                    record.mode(MultiplayerBuffer::SerializeMode::Writing);
                    float health = 100;
                    Engine::Vector3 input{0, 1, 0}, position = copy->transform()->position(), velocity{0, 0, 4},
                                    rotation{0, 0, 0};
                    bool trigger = false;
                    std::int32_t weapon = 0;
                    position.z += 0.1f;
                    record.Serialize(health);
                    record.Serialize(input);
                    record.Serialize(trigger);
                    record.Serialize(position);
                    record.Serialize(velocity);
                    record.Serialize(rotation);
                    record.Serialize(weapon);
                    MultiplayerBuffer reader(record.data());
                    reader.mode(MultiplayerBuffer::SerializeMode::Reading);
                    copy->OnSerializeMultiplayerView(reader);
                }
            Engine::EngineLoop::RunFrame();
        }
    }
    Engine::EngineLoop::Shutdown();
}
BENCHMARK(BM_FourCopiesChaseTheirGhosts)->Unit(benchmark::kMicrosecond);

// One simulated second of a four-member match on the in-process service, seen from the hosting peer: its player's
// view sends the sync record to the three others. Counters: the payload bytes per simulated second the members
// received from the host, and what the records alone need (three receivers, twenty records a second, each with its
// view id, sync bit and frame byte).
void BM_NetworkedMatchBytesPerSecond(benchmark::State& state) {
    RegisterGameTypes();
    Engine::Debug::SetMinimumLevel(Engine::LogLevel::Error);
    Engine::EngineLoop::Initialize();
    {
        Bench::RoomOfFour room = Bench::HostRoomOfFour();
        std::vector<std::unique_ptr<Engine::ScriptedMember>>& members = room.members;
        MakeFloor();
        PlayerSync* own = MakePlayer("Host's player", {0, 0, 0}, Multiplayer::player());
        auto* view = own->sceneObject()->AddComponent<MultiplayerView>();
        view->observed = own;
        view->stateSynchronization = ViewSyncMode::Unreliable;
        view->viewID(100);
        view->owner(Multiplayer::player());
        own->GetComponent<PlayerControls>()->movement = {0, 1};
        for (int i = 0; i < 10; ++i) Engine::EngineLoop::RunFrame();
        for (auto& m : members) m->events.clear();

        double received = 0, seconds = 0;
        for (auto _ : state) {
            for (int frame = 0; frame < 60; ++frame) Engine::EngineLoop::RunFrame();
            seconds += 1;
            for (auto& m : members) {
                for (const auto& e : m->events)
                    if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&e.content))
                        received += static_cast<double>(bytes->size());
                m->events.clear();
                m->calls.clear();
            }
        }
        const double recordBytes = (32 + 1 + 8 + PlayerSync::RecordBits + 7) / 8;
        state.counters["wire_Bps"] = received / seconds;
        state.counters["records_Bps"] = 3 * 20 * recordBytes;
        Multiplayer::SwitchBackend(nullptr);
    }
    Engine::EngineLoop::Shutdown();
}
BENCHMARK(BM_NetworkedMatchBytesPerSecond)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
