// Fuzzes the bake's read and write of a scene file: the bytes are Scenes/Fuzz.json, into which a component's fields
// are written as the bake writes a level's navigation grid. A write either succeeds, leaving a file that reads as
// JSON and that the same write leaves byte for byte, or is refused with a reason and the file as it was.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/JsonRecordReader.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneFileWriter.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/math/Math.h"

namespace {

using Engine::TypeInfo;

struct Cell {
    int index = 0;
    float cost = 0;
    Engine::Vector3 at;
    std::vector<int> links;
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Cell>("FuzzBakeCell")
                                     .Field("index", &Cell::index)
                                     .Field("cost", &Cell::cost)
                                     .Field("at", &Cell::at)
                                     .Field("links", &Cell::links);
        return info;
    }
};

class FuzzGrid : public Engine::Component {
public:
    int _width = 0;
    float _spacing = 0;
    Engine::Vector3 _origin;
    std::string _label;
    std::vector<Cell> _cells;
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<FuzzGrid, Engine::Component>("FuzzGrid")
                                     .Field("_width", &FuzzGrid::_width)
                                     .Field("_spacing", &FuzzGrid::_spacing)
                                     .Field("_origin", &FuzzGrid::_origin)
                                     .Field("_label", &FuzzGrid::_label)
                                     .Field("_cells", &FuzzGrid::_cells);
        return info;
    }
};

const std::vector<std::string> Fields{"_width", "_spacing", "_origin", "_label", "_cells"};
const char* const Paths[] = {"Map", "Level/Map", "Level/Nav/Map", "Missing"};

std::filesystem::path& Root() {
    static std::filesystem::path root;
    return root;
}
FuzzGrid*& Grid() {
    static FuzzGrid* grid = nullptr;
    return grid;
}

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

std::filesystem::path File() { return Root() / "Scenes" / "Fuzz.json"; }

std::string ReadFile() {
    std::ifstream in(File(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Debug::SetSink([](const Engine::LogEntry&) {});
    Engine::EngineLoop::Initialize();
    Engine::RegisterType<Cell>();
    Engine::RegisterType<FuzzGrid>();
    std::error_code error;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "fuzz-bake-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    Root() = pattern;
    std::filesystem::create_directories(Root() / "Scenes");
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(Root(), ignored);
    });
    Engine::Resources::SetRoot(Root());
    Grid() = Engine::SceneObject::CreateTemplate("Map")->AddComponent<FuzzGrid>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the object and the values written; the rest is the file.
    FuzzGrid& grid = *Grid();
    grid._width = data[0];
    grid._spacing = 0.25f * static_cast<float>(data[0] % 7);
    grid._origin = {static_cast<float>(data[0] % 3), -1.5f, 2};
    grid._label = std::string(data[0] % 5, 'n');
    grid._cells.assign(data[0] % 4, Cell{});
    for (std::size_t i = 0; i < grid._cells.size(); ++i) {
        grid._cells[i].index = static_cast<int>(i);
        grid._cells[i].cost = 0.5f * static_cast<float>(i);
        grid._cells[i].links.assign(i, static_cast<int>(i));
    }
    const char* path = Paths[(data[0] >> 2) % std::size(Paths)];
    const std::string before(reinterpret_cast<const char*>(data + 1), size - 1);
    std::ofstream(File(), std::ios::binary | std::ios::trunc) << before;

    std::string error;
    if (!Engine::SceneFileWriter::WriteFields("Fuzz", path, grid, Fields, error)) {
        Check(!error.empty());
        Check(ReadFile() == before);  // a refused write leaves the file as it was
        return 0;
    }
    const std::string written = ReadFile();
    nlohmann::json json;
    std::string problem;
    Check(Engine::Detail::ParseJson(written, Engine::SceneFile::MaxJsonDepth, json, problem));
    // Nothing left to change: the same write again leaves every byte.
    Check(Engine::SceneFileWriter::WriteFields("Fuzz", path, grid, Fields, error));
    Check(ReadFile() == written);
    return 0;
}
