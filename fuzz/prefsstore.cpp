// Fuzzes the preference store's reader on the bytes of a store file: any file is read or refused as damaged, and
// what the store then writes reads back and writes again to the same file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"

namespace {

std::filesystem::path& Folder() {
    static std::filesystem::path folder;
    return folder;
}

std::string ReadStoreFile() {
    std::ifstream in(Folder() / Engine::PlayerPrefs::FileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Debug::SetSink([](const Engine::LogEntry&) {});
    // In memory where the machine has it: every run writes the store twice, each write flushed to disk.
    std::error_code error;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "fuzz-prefs-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    Folder() = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(Folder(), ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Engine::PlayerPrefs;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    std::ofstream(Folder() / PlayerPrefs::FileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    PlayerPrefs::Open(Folder());
    if (!PlayerPrefs::Save()) __builtin_trap();
    const std::string written = ReadStoreFile();
    PlayerPrefs::Open(Folder());
    if (!PlayerPrefs::Save()) __builtin_trap();
    if (ReadStoreFile() != written) __builtin_trap();
    PlayerPrefs::Close();
    return 0;
}
