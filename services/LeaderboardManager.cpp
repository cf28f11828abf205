// The total score's leaderboard entry: slot 3 and the reports.
#include "services/LeaderboardManager.h"

#include <memory>

#include "engine/core/TypeInfo.h"
#include "framework/DebugUtils.h"
#include "framework/SaveSystem.h"
#include "services/SocialNetworkManager.h"

using Framework::SaveSystem;

// Keeps a single score entry in memory, restores it from its save slot in Start and passes it to
// SocialNetworkManager. SetScore changes the entry and reports it unless told not to, but does not
// write the slot; a caller that wants the new score kept must call Save afterwards.
const Engine::TypeInfo& LeaderboardManager::LeaderboardEntry::Type() {
    static const auto info = Engine::TypeInfo::Define<LeaderboardEntry>("LeaderboardManager::LeaderboardEntry")
                                 .Field("id", &LeaderboardEntry::id)
                                 .Field("score", &LeaderboardEntry::score);
    return info;
}

const Engine::TypeInfo& LeaderboardManager::LeaderboardStore::Type() {
    static const auto info = Engine::TypeInfo::Define<LeaderboardStore>("LeaderboardManager::LeaderboardStore")
                                 .Field("entries", &LeaderboardStore::entries);
    return info;
}

void LeaderboardManager::Awake() {
    SingletonBehaviour::Awake();
}

void LeaderboardManager::OnDestroy() {
    SingletonBehaviour::OnDestroy();
}

// With a stored score of 4200, the entry goes from 1 to 4200 and is reported. With nothing stored
// it stays at 1 and is not reported. Both paths end in Save, so the slot holds an entry from the
// first run on.
void LeaderboardManager::Start() {
    // Set before loading, so entries[0] exists for the log lines below and a first run has
    // something to save.
    _store.entries = {LeaderboardEntry{"TotalScores", 1}};
    const auto stored = SaveSystem::LoadGameData<LeaderboardStore>(SaveSlot);
    // A stored store without entries has no score to take over.
    if (stored && !stored->entries.empty()) {
        DebugUtils::LogDebug("Loaded Score >> lStore.entries[0].score: ", stored->entries[0].score);
        DebugUtils::LogDebug("Score in _store,  PRIOR to 'overwrite' : ", _store.entries[0].score);
        // Only the first stored entry's score is taken over; its stored id is replaced by this
        // fixed one.
        SetScore("TotalScores", stored->entries[0].score, false);
        DebugUtils::LogDebug("Score in _store,  AFTER the 'overwrite': ", _store.entries[0].score);
    } else {
        DebugUtils::Log("No leaderboard entry saved");
    }
    Save();
}

// Overwrites the first entry whatever its id was, and does not compare scores: setting 500 after
// 900 leaves 500.
void LeaderboardManager::SetScore(const std::string& id, std::int64_t leaderboardValue, bool bypassReporting) {
    // Start may not have filled the store yet, and entries[0] must exist for the lines below.
    if (_store.entries.empty()) _store.entries.emplace_back();
    _store.entries[0].id = id;
    _store.entries[0].score = leaderboardValue;
    if (!bypassReporting) ReportScore(_store.entries[0].id, _store.entries[0].score);
}

// Sends exactly what it is given; the stored entry is neither read nor changed.
void LeaderboardManager::ReportScore(const std::string& leaderboardId, std::int64_t score) const {
    SocialNetworkManager::ReportScore(leaderboardId, score);
}

void LeaderboardManager::ReportAllScores() const {
    if (!hasInstance()) return;
    for (const LeaderboardEntry& entry : _store.entries) {
        DebugUtils::Log("Reporting to leaderboard: ", entry.id, "  with score: ", entry.score);
        ReportScore(entry.id, entry.score);
    }
}

// The score argument is ignored; the id alone goes into the request, and nothing is stored here.
void LeaderboardManager::LoadScoreFromLeaderboard(const std::string& leaderboardId, std::int64_t) const {
    SocialNetworkManager::LoadScores(leaderboardId);
}

void LeaderboardManager::Save() const {
    // The save system receives its own copy, so a later SetScore does not alter the record handed
    // over.
    SaveSystem::SaveGameData(SaveSlot, std::make_shared<LeaderboardStore>(_store));
}

const Engine::TypeInfo& LeaderboardManager::Type() {
    static const auto info = Engine::TypeInfo::Define<LeaderboardManager, Engine::Behaviour>("LeaderboardManager");
    return info;
}
