// Fuzzes the data-asset reader on the bytes of a JSON file under Resources/: any file loads, with its bad fields
// skipped, or is refused with one line; a file's "type" may name any registered data asset, the game's own and one
// here that holds every kind of field.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/DataAsset.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/core/TextAsset.h"
#include "engine/core/TypeInfo.h"
#include "engine/math/Math.h"
#include "registration/RegisterGameTypes.h"

namespace {

using Engine::TypeInfo;

enum class Grade { Low, Mid, High };

// The next pointer lets input nest a part inside a part to whatever depth it likes; it has to be a
// pointer, since a struct can't hold itself by value.
struct Part {
    int count = 0;
    std::string label;
    std::shared_ptr<Part> next;
    static const TypeInfo& Type() {
        // Built on the first call and kept for the rest of the process. Members aren't found by
        // themselves: a new one needs its own Field entry here, under the key the JSON uses.
        static const auto info = TypeInfo::Define<Part>("FuzzPart")
                                     .Field("count", &Part::count)
                                     .Field("label", &Part::label)
                                     .Field("next", &Part::next);
        return info;
    }
};

class FuzzAsset : public Engine::DataAsset {
public:
    // Hides the name() method inside this class. The harness calls name() through an
    // Engine::DataAsset pointer, where this field is out of sight, so the two don't clash.
    std::string name;
    int level = 0;
    // Holds 0 to 255 only, so a number such as 300 in the file can't be stored as it stands; the
    // wide and narrow numeric fields here exercise different limits.
    std::uint8_t small = 0;
    std::int64_t big = 0;
    double precise = 0;
    float speed = 0;
    bool flag = false;
    char letter = 0;
    Grade grade = Grade::Low;
    Engine::Vector2 size{0, 0};
    Engine::Vector3 offset;
    Engine::Quaternion facing{1, 0, 0, 0};
    Engine::Color tint;
    Part part;
    std::vector<Part> parts;
    std::vector<std::vector<int>> grid;
    std::shared_ptr<Part> shared;
    // Takes an asset of this same class, so Fuzz.json can point at Plain.json or back at itself
    // while it is still being loaded.
    Engine::Ref<FuzzAsset> self;
    Engine::Ref<Engine::TextAsset> text;
    std::vector<Engine::Ref<Engine::DataAsset>> links;

    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<FuzzAsset, Engine::DataAsset>("FuzzAsset")
                                     .Field("name", &FuzzAsset::name)
                                     .Field("level", &FuzzAsset::level)
                                     .Field("small", &FuzzAsset::small)
                                     .Field("big", &FuzzAsset::big)
                                     .Field("precise", &FuzzAsset::precise)
                                     .Field("speed", &FuzzAsset::speed)
                                     .Field("flag", &FuzzAsset::flag)
                                     .Field("letter", &FuzzAsset::letter)
                                     .Field("grade", &FuzzAsset::grade)
                                     .Field("size", &FuzzAsset::size)
                                     .Field("offset", &FuzzAsset::offset)
                                     .Field("facing", &FuzzAsset::facing)
                                     .Field("tint", &FuzzAsset::tint)
                                     .Field("part", &FuzzAsset::part)
                                     .Field("parts", &FuzzAsset::parts)
                                     .Field("grid", &FuzzAsset::grid)
                                     .Field("shared", &FuzzAsset::shared)
                                     .Field("self", &FuzzAsset::self)
                                     .Field("text", &FuzzAsset::text)
                                     .Field("links", &FuzzAsset::links);
        return info;
    }
};

// Empty until LLVMFuzzerInitialize fills it in. The first call there comes before the atexit
// registration, so the path is destroyed only after the exit handler has used it.
std::filesystem::path& Root() {
    static std::filesystem::path root;
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    RegisterGameTypes();
    Engine::RegisterType<FuzzAsset>();
    TypeInfo::RegisterEnum(Engine::EnumInfo::Define<Grade>("FuzzGrade")
                               .Value("Low", Grade::Low)
                               .Value("Mid", Grade::Mid)
                               .Value("High", Grade::High));
    Engine::Debug::SetSink([](const Engine::LogEntry&) {});
    // In memory where the machine has it: every run writes the file again.
    std::error_code error;
    // With an error code, is_directory answers false instead of throwing when the path can't be
    // examined, and the temporary directory is used.
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : std::filesystem::temp_directory_path();
    // mkdtemp overwrites the six X's in place, so this must be a writable string, and afterwards
    // it holds the real folder name. Each process gets its own folder, so parallel fuzzers don't
    // overwrite each other's Fuzz.json.
    std::string pattern = (base / "fuzz-assets-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    Root() = pattern;
    // Must come before the files below: an ofstream doesn't create missing folders, it just fails
    // to open.
    std::filesystem::create_directories(Root() / "Resources");
    // What references by path can reach besides the file itself.
    std::ofstream(Root() / "Resources" / "Note.txt") << "a note";
    std::ofstream(Root() / "Resources" / "Plain.json") << R"({"type": "FuzzAsset", "level": 1})";
    std::atexit([] {
        // The error code keeps remove_all from throwing, as an exception leaving an exit handler
        // would terminate the process.
        std::error_code ignored;
        std::filesystem::remove_all(Root(), ignored);
    });
    Engine::Resources::SetRoot(Root());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Load opens the file. Truncating matters when a 10-byte input follows a 50-byte one.
    std::ofstream(Root() / "Resources" / "Fuzz.json", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Has to exist before Load, so that the lines logged during loading are counted.
    Engine::LogCapture lines;
    Engine::DataAsset* asset = Engine::Resources::Load<Engine::DataAsset>("Fuzz");
    // For a refused file, errors and warnings must add up to exactly one: silence traps, and so
    // does one of each. A file that loads may log any number of lines.
    if (!asset && lines.Count(Engine::LogLevel::Error) + lines.Count(Engine::LogLevel::Warning) != 1)
        __builtin_trap();  // a refused file says why, once
    // The asset is named after the path it was loaded by, even when the file sets a "name" field
    // of its own.
    if (asset && asset->name() != "Fuzz") __builtin_trap();
    // Drops what this run loaded, so the next Load("Fuzz") can't be answered with this run's
    // asset; the pointer above must not be used from here on.
    Engine::Resources::Clear();
    Engine::Resources::SetRoot(Root());
    return 0;
}
