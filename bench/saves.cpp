// The save store's costs: encoding and decoding a saved game of about 2 KB of XML, the XML serializer alone, and a
// save written to the data folder (the store read back under its lock, merged and replaced).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EnumInfo.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/XmlRecordSerializer.h"
#include "registration/RegisterGameTypes.h"
#include "framework/SaveGame.h"
#include "framework/SaveSystem.h"
#include "game/GameSession.h"

namespace {

using Engine::TypeInfo;
using Framework::SaveSystem;

using Save = SaveGame;
using Difficulty = GameSession::Difficulty;

// Two players with nine weapons each: about 2 KB of XML.
std::shared_ptr<Save> MakeSave() {
    RegisterGameTypes();
    Engine::Debug::SetMinimumLevel(Engine::LogLevel::Error);
    auto save = std::make_shared<Save>();
    save->currentLevel = "E2M3_Reactor";
    save->difficulty = Difficulty::Hard;
    for (auto& player : save->players) {
        player = std::make_shared<SaveGame::PlayerSave>();
        player->currentWeaponIndex = 3;
        player->playerHealth = 87.5f;
        for (int i = 0; i < 9; ++i)
            player->inventoryDetails.push_back({i % 3 != 0, i * 17});
    }
    return save;
}

void SetXmlSize(benchmark::State& state, const Save& save) {
    state.counters["xml bytes"] = static_cast<double>(Engine::XmlRecordSerializer::Serialize(save)->size());
}

void EncodeSave(benchmark::State& state) {
    const auto save = MakeSave();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto text = SaveSystem::EncodeData(save);
        bytes += text->size();
        benchmark::DoNotOptimize(text);
    }
    SetXmlSize(state, *save);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(EncodeSave)->Unit(benchmark::kMicrosecond);

void DecodeSave(benchmark::State& state) {
    const auto save = MakeSave();
    const std::string text = *SaveSystem::EncodeData(save);
    for (auto _ : state) {
        auto back = SaveSystem::DecodeData<Save>(text);
        benchmark::DoNotOptimize(back);
    }
    SetXmlSize(state, *save);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(DecodeSave)->Unit(benchmark::kMicrosecond);

void WriteXmlOnly(benchmark::State& state) {
    const auto save = MakeSave();
    std::string xml, error;
    for (auto _ : state) {
        Engine::XmlRecordSerializer::Write(save.get(), Save::Type(), xml, error);
        benchmark::DoNotOptimize(xml);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(WriteXmlOnly)->Unit(benchmark::kMicrosecond);

void ReadXmlOnly(benchmark::State& state) {
    const auto save = MakeSave();
    const std::string xml = *Engine::XmlRecordSerializer::Serialize(*save);
    std::string error;
    for (auto _ : state) {
        Save back;
        Engine::XmlRecordSerializer::Read(xml, &back, Save::Type(), error);
        benchmark::DoNotOptimize(back);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(ReadXmlOnly)->Unit(benchmark::kMicrosecond);

// A level's end: the saved game stored in its slot of a store that holds the other five slots and the settings, and
// written to the data folder at once, as the game does; the folder in memory where the machine has one, so the
// figure is the store's work, not the disk's.
void SaveToDataFolder(benchmark::State& state) {
    const auto save = MakeSave();
    std::error_code error;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "bench-saves-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("no temp folder");
        return;
    }
    Engine::PlayerPrefs::Open(pattern);
    for (int slot = 59; slot <= 65; ++slot) SaveSystem::SaveGameData(slot, save);
    for (auto _ : state) {
        const bool saved = SaveSystem::SaveGameData(60, save);
        benchmark::DoNotOptimize(saved);
    }
    Engine::PlayerPrefs::Close();
    std::filesystem::remove_all(pattern, error);
}
BENCHMARK(SaveToDataFolder)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
