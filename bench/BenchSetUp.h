// Set-ups that several benchmark programs share: an engine with the game's types, an open navigation grid and a
// room of four hosted by this peer.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/network/InProcessRoomService.h"
#include "engine/network/RoomService.h"
#include "enemies/AINodeMap.h"
#include "enemies/AINodeMapData.h"
#include "multiplayer/EngineMultiplayerBackend.h"
#include "multiplayer/Multiplayer.h"
#include "registration/RegisterGameTypes.h"

namespace Bench {

// An engine running for one benchmark, with the game's types registered and only errors logged.
struct GameEngine {
    GameEngine() {
        RegisterGameTypes();
        Engine::Debug::SetMinimumLevel(Engine::LogLevel::Error);
        Engine::EngineLoop::Initialize();
    }
    ~GameEngine() { Engine::EngineLoop::Shutdown(); }
    GameEngine(const GameEngine&) = delete;
    GameEngine& operator=(const GameEngine&) = delete;
};

// A side x side grid of nodes `spacing` apart in its level-file form: every cell a node neighbouring the eight around
// it and seeing the nodes within `sightCells` cells.
inline std::string OpenGridJson(int side, float spacing, int sightCells) {
    std::string s = "{\"_width\":" + std::to_string(side) + ",\"_length\":" + std::to_string(side) +
                    ",\"_spacing\":" + std::to_string(spacing) + ",\"_nodes\":[";
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x) {
            std::string visible, neighbours;
            for (int oz = std::max(0, z - sightCells); oz <= std::min(side - 1, z + sightCells); ++oz)
                for (int ox = std::max(0, x - sightCells); ox <= std::min(side - 1, x + sightCells); ++ox) {
                    if (ox == x && oz == z) continue;
                    const std::string index = std::to_string(ox + oz * side);
                    visible += (visible.empty() ? "" : ",") + index;
                    if (std::abs(ox - x) <= 1 && std::abs(oz - z) <= 1)
                        neighbours += (neighbours.empty() ? "" : ",") + index;
                }
            const std::string px = std::to_string(x * spacing), pz = std::to_string(z * spacing);
            s += (x + z > 0 ? "," : "");
            s += "{\"index\":" + std::to_string(x + z * side) + ",\"position\":{\"x\":" + px + ",\"y\":0,\"z\":" + pz +
                 "},\"visibleNodes\":[" + visible + "],\"neighbours\":[" + neighbours +
                 "],\"samplePositions\":[{\"x\":" + px + ",\"y\":1.5,\"z\":" + pz +
                 "}],\"closed\":false,\"highCeiling\":true}";
        }
    return s + "]}";
}

// The level's navigation grid, filled from OpenGridJson.
inline AINodeMap* MakeOpenGrid(int side, float spacing, int sightCells) {
    auto* map = Engine::SceneObject::Create("AINodeMap")->AddComponent<AINodeMap>();
    map->width(side);
    map->length(side);
    map->spacing(spacing);
    AINodeMapData::FromJson(OpenGridJson(side, spacing, sightCells), *map);
    return map;
}

// This peer's session front and room backend, hosting the room "ROOM" on the in-process service, with three
// scripted members joined and admitted (each sends the roster's join request to the master).
struct RoomOfFour {
    EngineMultiplayerBackend* backend = nullptr;
    std::vector<std::unique_ptr<Engine::ScriptedMember>> members;
};

inline RoomOfFour HostRoomOfFour() {
    RoomOfFour room;
    Engine::SceneObject::Create("Session")->AddComponent<Multiplayer>();
    room.backend = Engine::SceneObject::Create("Backend")->AddComponent<EngineMultiplayerBackend>();
    Multiplayer::SwitchBackend(room.backend);
    Engine::EngineLoop::RunFrame();
    room.backend->CreateNamedRoom("ROOM");
    for (int i = 0; i < 2; ++i) Engine::EngineLoop::RunFrame();
    room.backend->RequestJoin();
    Engine::InProcessRoomService& service = Engine::RoomService::inProcess();
    for (int i = 0; i < 3; ++i) {
        room.members.push_back(std::make_unique<Engine::ScriptedMember>(service));
        room.members.back()->client().ConnectUsingSettings();
        service.Pump();
        room.members.back()->client().JoinRoom("ROOM");
        Engine::EngineLoop::RunFrame();
        room.members.back()->Send(7, std::int32_t{i + 1}, Engine::EventReceivers::MasterClient());
        Engine::EngineLoop::RunFrame();
    }
    return room;
}

}  // namespace Bench
