// Fuzzes the scene and template reader on the bytes of a file. The first byte picks how the rest is read: even, as
// the template Resources/Fuzz.json, built into the asset store where nothing wakes; odd, as the scene
// Scenes/Fuzz.json, loaded and woken. Only the engine's own components and one here holding every kind of field are
// registered, so what wakes is the engine's. Any file builds, or is refused whole with one error line and nothing
// of it left; no line quotes more than a few dozen characters of it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/DataAsset.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/math/Math.h"

namespace {

using Engine::TypeInfo;

struct Step {
    int frames = 0;
    std::string label;
    static const TypeInfo& Type() {
        static const auto info =
            TypeInfo::Define<Step>("FuzzSceneStep").Field("frames", &Step::frames).Field("label", &Step::label);
        return info;
    }
};

class FuzzProbe : public Engine::Behaviour {
public:
    int count = 0;
    float speed = 0;
    bool flag = false;
    std::string label;
    Engine::Vector3 offset;
    Engine::Quaternion facing{1, 0, 0, 0};
    Engine::Color tint;
    Step step;
    std::vector<int> numbers;
    std::vector<Step> steps;
    Engine::Ref<Engine::SceneObject> target;
    Engine::Ref<FuzzProbe> other;
    Engine::Ref<Engine::DataAsset> asset;
    std::vector<Engine::Ref<Engine::SceneObject>> links;

    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<FuzzProbe, Engine::Behaviour>("FuzzProbe")
                                     .Field("count", &FuzzProbe::count)
                                     .Field("speed", &FuzzProbe::speed)
                                     .Field("flag", &FuzzProbe::flag)
                                     .Field("label", &FuzzProbe::label)
                                     .Field("offset", &FuzzProbe::offset)
                                     .Field("facing", &FuzzProbe::facing)
                                     .Field("tint", &FuzzProbe::tint)
                                     .Field("step", &FuzzProbe::step)
                                     .Field("numbers", &FuzzProbe::numbers)
                                     .Field("steps", &FuzzProbe::steps)
                                     .Field("target", &FuzzProbe::target)
                                     .Field("other", &FuzzProbe::other)
                                     .Field("asset", &FuzzProbe::asset)
                                     .Field("links", &FuzzProbe::links);
        return info;
    }
};

// Longer than any error line the reader writes, with its quotes of the file cut short.
constexpr std::size_t LongestLine = 1024;

std::filesystem::path& Root() {
    static std::filesystem::path root;
    return root;
}

bool& SceneBuilt() {
    static bool built = false;
    return built;
}

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Debug::SetSink([](const Engine::LogEntry&) {});
    Engine::EngineLoop::Initialize();
    Engine::RegisterType<Step>();
    Engine::RegisterType<FuzzProbe>();
    std::error_code error;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "fuzz-scenes-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    Root() = pattern;
    std::filesystem::create_directories(Root() / "Resources" / "Props");
    std::filesystem::create_directories(Root() / "Scenes");
    // What references by path can reach besides the file itself.
    std::ofstream(Root() / "Resources" / "Props" / "Crate.json")
        << R"({"template": {"name": "Crate", "components": [{"type": "FuzzProbe", "count": 1}]}})";
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(Root(), ignored);
    });
    Engine::Resources::SetRoot(Root());
    Engine::SceneManager::Register("FuzzScene", [] { SceneBuilt() = Engine::SceneFile::Build("Fuzz"); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool asScene = data[0] & 1;
    const auto file = Root() / (asScene ? "Scenes" : "Resources") / "Fuzz.json";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    Engine::LogCapture lines;
    bool built = false;
    if (asScene) {
        SceneBuilt() = false;
        Engine::SceneManager::LoadScene("FuzzScene");
        Engine::EngineLoop::RunFrame();
        built = SceneBuilt();
        if (!built) Check(Engine::FindObjectsOfType<FuzzProbe>().empty());  // nothing of a refused file is left
    } else {
        Engine::SceneObject* made = Engine::SceneFile::LoadTemplate("Fuzz");
        built = made != nullptr;
        if (made) {
            Check(made->isTemplate());
            Engine::Object::DestroyImmediate(made);  // read again next time
        }
    }
    // A refused file says so once; a template it names that is refused too says so in its own line.
    if (!built) {
        int refusals = 0;
        for (const Engine::LogEntry& line : lines.entries())
            if (line.level == Engine::LogLevel::Error && line.text.find("Fuzz.json") != std::string::npos &&
                line.text.find("nothing of the file is loaded") != std::string::npos)
                ++refusals;
        Check(refusals == 1);
    }
    for (const Engine::LogEntry& line : lines.entries()) Check(line.text.size() <= LongestLine);
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    // The data assets the file named are read again next time, so the store does not grow with every new path.
    Engine::Resources::Clear();
    Engine::Resources::SetRoot(Root());
    return 0;
}
