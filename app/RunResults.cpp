// The results file's document and its atomic write.
#include "app/RunResults.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// Game seconds to the millisecond, so the document does not carry float noise.
double Seconds(float seconds) { return std::round(static_cast<double>(seconds) * 1000.0) / 1000.0; }

Json Head(const char* job, bool passed) {
    Json document;
    document["job"] = job;
    document["outcome"] = passed ? "passed" : "failed";
    return document;
}

// A text that is not valid UTF-8 (a name from the command line or a peer that nothing repaired) is written with
// U+FFFD in place of its bad bytes: the results are always written, never thrown away.
std::string Dump(const Json& document) {
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string RunResults::ToJson(const Match& match, bool passed) {
    Json document = Head("deathmatch", passed);
    document["mode"] = match.mode;
    document["map"] = match.map;
    document["fragLimit"] = match.fragLimit;
    document["networked"] = match.networked;
    document["endedAtFragLimit"] = match.endedAtFragLimit;
    document["gameSeconds"] = Seconds(match.gameSeconds);
    Json players = Json::array();
    for (const MatchPlayer& player : match.players)
        players.push_back({{"name", player.name},
                           {"frags", player.frags},
                           {"deaths", player.deaths},
                           {"kills", player.kills},
                           {"local", player.local}});
    document["players"] = std::move(players);
    return Dump(document);
}

std::string RunResults::ToJson(const Campaign& campaign, bool passed) {
    Json document = Head("campaign", passed);
    document["difficulty"] = campaign.difficulty;
    document["localPlayers"] = campaign.localPlayers;
    Json levels = Json::array();
    for (const Level& level : campaign.levels)
        levels.push_back({{"level", level.level},
                          {"finished", level.finished},
                          {"kills", level.kills},
                          {"enemies", level.enemies},
                          {"items", level.items},
                          {"itemsInLevel", level.itemsInLevel},
                          {"secrets", level.secrets},
                          {"secretsInLevel", level.secretsInLevel},
                          {"seconds", Seconds(level.seconds)}});
    document["levels"] = std::move(levels);
    return Dump(document);
}

bool RunResults::WriteAtomically(const std::filesystem::path& file, const std::string& text, std::string& error) {
    // In the file's own folder, so the rename never crosses file systems.
    std::filesystem::path temporary = file;
    temporary += ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            error = "cannot write " + temporary.string() + ": " + std::strerror(errno);
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code failed;
    std::filesystem::rename(temporary, file, failed);
    if (failed) {
        error = "cannot replace " + file.string() + ": " + failed.message();
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}
