// Bounded whole-file reads.
#include "engine/core/FileReading.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <string>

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
    // Read in blocks, not a character at a time; the size is only a first guess, as the file may change meanwhile,
    // so reading goes on to the end and stops at the limit.
    contents.clear();
    contents.resize(static_cast<std::size_t>(size));
    std::size_t have = 0;
    for (;;) {
        if (have == contents.size()) {
            if (contents.size() > maxBytes) break;
            contents.resize(std::max<std::size_t>(contents.size() * 2, 4096));
        }
        in.read(contents.data() + have, static_cast<std::streamsize>(contents.size() - have));
        have += static_cast<std::size_t>(in.gcount());
        if (!in) break;
    }
    if (in.bad()) {
        problem = "could not be read to its end";
        return false;
    }
    contents.resize(have);
    if (have > maxBytes) {
        problem = "is more than the " + std::to_string(maxBytes) + " bytes allowed";
        return false;
    }
    return true;
}

bool IsRegularFile(const std::string& file) {
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

namespace {

// The folders' resolved forms, found once each: resolving follows every part of the path with a system call, and
// the same few folders (the asset root's Resources and Scenes) are asked of for every file read. Each is kept with
// the identity of the folder it led to, checked with one call on every use, so a folder whose links now lead
// elsewhere is resolved again.
bool ResolvedFolder(const std::filesystem::path& folder, std::filesystem::path& resolved) {
    struct Known {
        dev_t device;
        ino_t inode;
        std::filesystem::path resolved;
    };
    std::error_code error;
    if (!folder.is_absolute()) {  // its meaning follows the working folder: not kept
        resolved = std::filesystem::canonical(folder, error);
        return !error;
    }
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
    static std::mutex lock;
    static std::map<std::string, Known, std::less<>> known;
    const std::lock_guard<std::mutex> hold(lock);
    if (auto it = known.find(folder.native());
        it != known.end() && it->second.device == status.st_dev && it->second.inode == status.st_ino) {
        resolved = it->second.resolved;
        return true;
    }
    resolved = std::filesystem::canonical(folder, error);
    if (error) return false;
    known.insert_or_assign(folder.native(), Known{status.st_dev, status.st_ino, resolved});
    return true;
}

}  // namespace

bool InsideFolder(const std::filesystem::path& folder, const std::filesystem::path& file) {
    std::error_code error;
    std::filesystem::path inside;
    if (!ResolvedFolder(folder, inside)) return false;
    const auto target = std::filesystem::canonical(file, error);
    if (error) return false;
    const auto [end, rest] = std::mismatch(inside.begin(), inside.end(), target.begin(), target.end());
    return end == inside.end() && rest != target.end();
}

}  // namespace Engine::Detail
