// Bounded whole-file reads.
#include "engine/core/FileReading.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace Engine::Detail {

bool ReadWholeFile(const std::filesystem::path& file, std::uintmax_t maxBytes, std::string& contents,
                   std::string& problem) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error) {
        problem = "cannot be read: " + error.message();
        return false;
    }
    if (size > maxBytes) {
        problem = "is " + std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) + " allowed";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problem = "cannot be opened";
        return false;
    }
    contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        problem = "could not be read to its end";
        return false;
    }
    return true;
}

bool InsideFolder(const std::filesystem::path& folder, const std::filesystem::path& file) {
    std::error_code error;
    const auto inside = std::filesystem::canonical(folder, error);
    if (error) return false;
    const auto target = std::filesystem::canonical(file, error);
    if (error) return false;
    const auto [end, rest] = std::mismatch(inside.begin(), inside.end(), target.begin(), target.end());
    return end == inside.end() && rest != target.end();
}

}  // namespace Engine::Detail
