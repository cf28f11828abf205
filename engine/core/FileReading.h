// Reading a whole file with a size limit, for the engine's readers of files that data can make any size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace Engine::Detail {

// The file's bytes; false with a problem ("is N bytes, more than M", "cannot be opened", ...) when it cannot be read
// whole or is bigger than maxBytes.
bool ReadWholeFile(const std::filesystem::path& file, std::uintmax_t maxBytes, std::string& contents,
                   std::string& problem);

// Whether the path names a regular file, its links followed; one system call, no path parsing.
bool IsRegularFile(const std::string& file);

// Whether the file, its links followed, lies inside the folder (its links followed too). False when either cannot
// be resolved.
bool InsideFolder(const std::filesystem::path& folder, const std::filesystem::path& file);

}  // namespace Engine::Detail
