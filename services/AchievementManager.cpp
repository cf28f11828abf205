// Achievement progress: the list from the resource, the store in slot 2, the merge with the service and the reports.
#include "services/AchievementManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "engine/core/Resources.h"
#include "engine/core/TextAsset.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/XmlDocument.h"
#include "framework/DebugUtils.h"
#include "services/SocialNetworkManager.h"

using Framework::SaveSystem;

// Keeps achievement progress in a local store and in step with the social service. Start builds
// the list from a resource, lays the saved progress over it and asks the service for its own
// figures. When the answer comes, the higher progress of each achievement is kept, the store is
// saved and everything is reported. Until then "_initialized" holds back all reports, while
// changes are still kept locally. Later changes go through SetProgressForAchievement, which
// reports and saves unless told to bypass both.
const Engine::TypeInfo& AchievementManager::AchievementProgress::Type() {
    static const auto info =
        Engine::TypeInfo::Define<AchievementProgress>("AchievementManager::AchievementProgress")
            .Field("id", &AchievementProgress::id)
            .Field("progressValue", &AchievementProgress::progressValue)
            .Field("targetAmount", &AchievementProgress::targetAmount);
    return info;
}

const Engine::TypeInfo& AchievementManager::AchievementStore::Type() {
    static const auto info = Engine::TypeInfo::Define<AchievementStore>("AchievementManager::AchievementStore")
                                 .Field("achievements", &AchievementStore::achievements);
    return info;
}

// Version 1: the entry count, then per entry its id, progress and target.
void AchievementManager::AchievementStore::WriteBinary(SaveSystem::BinaryWriter& writer) const {
    // The count and id limits are the ones ReadBinary applies, so a store that would be refused on
    // loading for them already fails on saving.
    if (achievements.size() > MaxAchievements) {
        writer.Fail("more than " + std::to_string(MaxAchievements) + " achievements");
        return;
    }
    writer.WriteCount(achievements.size());
    for (const AchievementProgress& entry : achievements) {
        if (entry.id.size() > MaxIdLength) {
            writer.Fail("the achievement id " + entry.id.substr(0, 16) + "... is too long");
            return;
        }
        writer.WriteString(entry.id);
        writer.WriteInt32(entry.progressValue);
        writer.WriteInt32(entry.targetAmount);
    }
}

// Entries are read into a local list that replaces the member only after every read has succeeded.
// A wrong version, a broken limit or data that ends early therefore leaves the current
// achievements as they were.
bool AchievementManager::AchievementStore::ReadBinary(SaveSystem::BinaryReader& reader, std::uint32_t version) {
    if (version != 1) return false;
    // An entry takes at least its id's length and two numbers.
    const std::size_t count = reader.ReadCount(4 + 4 + 4);
    if (count > MaxAchievements) {
        reader.Fail("the store counts " + std::to_string(count) + " achievements, more than " +
                    std::to_string(MaxAchievements));
        return false;
    }
    std::vector<AchievementProgress> read;
    read.reserve(count);
    // The loop stops at the first failed read. The entry being read may still be added half
    // filled, but the check after the loop throws the whole list away.
    for (std::size_t i = 0; i < count && !reader.failed(); ++i) {
        AchievementProgress entry;
        entry.id = reader.ReadString();
        if (entry.id.size() > MaxIdLength) {
            reader.Fail("achievement " + std::to_string(i) + " has an id longer than " + std::to_string(MaxIdLength));
            return false;
        }
        entry.progressValue = reader.ReadInt32();
        entry.targetAmount = reader.ReadInt32();
        read.push_back(std::move(entry));
    }
    if (reader.failed()) return false;
    achievements = std::move(read);
    return true;
}

void AchievementManager::Awake() {
    SingletonBehaviour::Awake();
}

void AchievementManager::OnDestroy() {
    SingletonBehaviour::OnDestroy();
}

// Two kinds of error are told apart. Broken XML, a missing root, or a target that is absent or not
// a number refuses the whole list and leaves the caller's entries untouched. An unusable id or a
// target of 0 or less costs only that entry.
bool AchievementManager::ReadList(const std::string& text, std::vector<AchievementProgress>& entries) {
    Engine::XmlDocument document;
    if (!document.Parse(text)) {
        DebugUtils::LogError("The achievement list could not be read: ", document.error());
        return false;
    }
    // The document element holds the list, whatever comments follow it; comments inside it are skipped.
    const Engine::XmlNode* root = document.documentElement();
    if (!root) {
        DebugUtils::LogError("The achievement list has no root element");
        return false;
    }
    std::vector<AchievementProgress> read;
    for (const Engine::XmlNode* child : root->ChildElements()) {
        const std::string* id = child->Attribute("id");
        const std::string* target = child->Attribute("target");
        AchievementProgress entry;
        entry.id = id ? *id : std::string();
        if (!target) {
            DebugUtils::LogError("The achievement list's entry ", entry.id, " has no target");
            return false;
        }
        // The whole text must be the number: "10" passes, while "10x", " 10" and "+10" are
        // refused. A number too large for the field gives an error as well.
        const auto [end, error] = std::from_chars(target->data(), target->data() + target->size(), entry.targetAmount);
        if (error != std::errc() || end != target->data() + target->size()) {
            DebugUtils::LogError("The achievement list's entry ", entry.id, " has a target that is no integer: ",
                                 *target);
            return false;
        }
        // A target of 0 or less could never be reported as a share of itself.
        if (entry.targetAmount <= 0 || entry.id.empty() || entry.id.size() > AchievementStore::MaxIdLength) {
            DebugUtils::LogError("The achievement list's entry ", entry.id, " is skipped: it needs an id of 1 to ",
                                 AchievementStore::MaxIdLength, " characters and a target above 0");
            continue;
        }
        // Stopping at the store's own limit keeps the list one that WriteBinary will accept.
        if (read.size() == AchievementStore::MaxAchievements) {
            DebugUtils::LogError("The achievement list holds more than ", AchievementStore::MaxAchievements,
                                 " achievements; the rest are skipped");
            break;
        }
        read.push_back(std::move(entry));
    }
    entries = std::move(read);
    return true;
}

void AchievementManager::Start() {
    const auto* list = Engine::Resources::Load<Engine::TextAsset>("Achievements");
    if (!list) {
        DebugUtils::LogError("Unable to find Achievements.xml in the Resources folder");
        return;
    }
    std::vector<AchievementProgress> entries;
    if (!ReadList(list->text(), entries)) return;
    // The resource decides which achievements exist and what their targets are. It must be in
    // place before the saved data is applied, because that step looks up each id in this list.
    // Only progress values are taken from storage: saved targets are ignored, and an id no longer
    // listed is logged and dropped.
    _store.achievements = std::move(entries);

    // A damaged store is refused whole by its reader: no entry of it is taken, and the other slots are not read.
    if (const auto stored = SaveSystem::LoadGameData<AchievementStore>(SaveSlot)) {
        DebugUtils::Log("Achievement progress exists. Loading progress from storage into memory!");
        // Bypassing avoids a report and a save for each entry; the single Save further down covers
        // them all.
        for (const AchievementProgress& entry : stored->achievements)
            SetProgressForAchievement(entry.id, entry.progressValue, true);
    } else {
        // A slot that is used but gave no data is logged as an error, which sets it apart from a
        // first run with nothing saved.
        if (SaveSystem::SaveSlotUsed(SaveSlot))
            DebugUtils::LogError("The stored achievement progress could not be read; it starts again from the service's");
        DebugUtils::Log("No achievement progress saved");
    }
    Save();

    // The merge and every report go through the sign-in object; without one nothing could reach the service.
    if (!SocialNetworkManager::hasInstance()) {
        DebugUtils::LogError("AchievementManager: no SocialNetworkManager in the scene; progress is kept but not merged");
        return;
    }
    // The callback holds a Ref and checks it, so an answer that arrives after the manager has gone
    // is dropped.
    Engine::Ref<AchievementManager> self(this);
    SocialNetworkManager::GetAchievementsProgress([self](const std::vector<std::pair<std::string, double>>& list) {
        if (AchievementManager* manager = self.get()) manager->CompareAchievementsProgress(list);
    });
}

// The pointer leads into the store's vector, so it must not be kept across anything that replaces
// or resizes the list.
AchievementManager::AchievementProgress* AchievementManager::Find(const std::string& id) {
    auto found = std::find_if(_store.achievements.begin(), _store.achievements.end(),
                              [&](const AchievementProgress& p) { return p.id == id; });
    return found == _store.achievements.end() ? nullptr : &*found;
}

// The value is stored as given, without clamping, and may be lower than the old one.
// IncrementProgressForAchievement does its own clamping before it calls this.
void AchievementManager::SetProgressForAchievement(const std::string& id, std::int32_t progressValue,
                                                   bool bypassReporting) {
    AchievementProgress* entry = Find(id);
    if (!entry) {
        DebugUtils::LogError("Trying to set progress for achievement that doesn't exist: ", id);
        return;
    }
    // Only the crossing of the target counts as an unlock: with a target of 10, going from 9 to 10
    // unlocks, and going from 10 to 12 does not. The callback runs before the bypass check, so
    // bypassed calls can trigger it too.
    const bool unlocks = entry->progressValue < entry->targetAmount && progressValue >= entry->targetAmount;
    entry->progressValue = progressValue;
    if (unlocks && onAchievementUnlocked) onAchievementUnlocked(id);
    // A bypassed change stays in memory until something else calls Save.
    if (bypassReporting) return;
    Report(*entry);
    Save();
}

void AchievementManager::IncrementProgressForAchievement(const std::string& id, std::int32_t incValue,
                                                         bool bypassReporting) {
    AchievementProgress* entry = Find(id);
    if (!entry) {
        DebugUtils::LogError("Trying to increment progress for achievement that doesn't exist: ", id);
        return;
    }
    // Summed in 64 bits, so a large increment clamps rather than wraps.
    const std::int64_t sum = static_cast<std::int64_t>(entry->progressValue) + incValue;
    // With progress 8 and target 10, an increment of 5 gives 13 and is cut to 10, and one of -20
    // ends at 0. The bounds are in order because ReadList admits only targets above 0.
    const auto clamped = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, entry->targetAmount));
    SetProgressForAchievement(id, clamped, bypassReporting);
}

// Despite its name, progressPercentage is a share: 0.5 of a target of 30 asks for 15. Progress is
// only ever raised here, so 20 would stay 20. Nothing is saved, reported or announced as unlocked,
// and an unknown id is passed over silently.
void AchievementManager::SetMaximumProgressForAchievement(const std::string& id, float progressPercentage) {
    AchievementProgress* entry = Find(id);
    if (!entry) return;
    const float wanted = std::nearbyint(static_cast<float>(entry->targetAmount) * progressPercentage);
    // The upper bound is the largest float below 2 to the power 31. The greatest 32-bit integer
    // itself would round up to that power as a float, and the conversion back would be undefined.
    const auto value = static_cast<std::int32_t>(std::clamp(wanted, -2147483648.0f, 2147483520.0f));
    entry->progressValue = std::max(entry->progressValue, value);
}

// Progress of 3 out of 4 gives 75. Progress beyond the target still gives 100 and negative
// progress gives 0, so a report stays between the two.
float AchievementManager::PercentOf(const AchievementProgress& prog) {
    if (prog.targetAmount <= 0) return 0;
    const float share = static_cast<float>(prog.progressValue) / static_cast<float>(prog.targetAmount);
    return std::clamp(share, 0.0f, 1.0f) * 100.0f;
}

// Before the merge nothing is sent, so a local value lower than the service's is not reported
// ahead of the comparison.
void AchievementManager::Report(const AchievementProgress& prog) const {
    if (!_initialized) return;
    SocialNetworkManager::ReportAchievement(prog.id, PercentOf(prog));
}

void AchievementManager::ReportProgressOn(const std::string& id) const {
    for (const AchievementProgress& entry : _store.achievements)
        if (entry.id == id) {
            Report(entry);
            return;
        }
}

void AchievementManager::ReportProgressOnAll() const {
    if (!_initialized) {
        DebugUtils::Log("Not initialized -> Cannot report progress on all achievements");
        return;
    }
    for (const AchievementProgress& entry : _store.achievements) Report(entry);
}

// The service's percentages are divided by 100 to give the shares that
// SetMaximumProgressForAchievement expects. The flag must be set before the last call, since
// reporting does nothing without it. An empty list still sets the flag, and the local progress is
// then reported in full.
void AchievementManager::CompareAchievementsProgress(
    const std::vector<std::pair<std::string, double>>& achievementsList) {
    for (const auto& [id, percent] : achievementsList)
        SetMaximumProgressForAchievement(id, static_cast<float>(percent) / 100.0f);
    Save();
    _initialized = true;
    ReportProgressOnAll();
}

void AchievementManager::Save() const {
    // The save gets its own copy of the store, so later changes to the live one do not reach into
    // it.
    SaveSystem::SaveGameData(SaveSlot, std::make_shared<AchievementStore>(_store));
}

// The zeros are reported only once the merge has taken place. Before that, the service gets just
// the reset request and the local store is cleared and saved.
void AchievementManager::ResetAllAchievements() {
    SocialNetworkManager::ResetAchievements();
    for (AchievementProgress& entry : _store.achievements) entry.progressValue = 0;
    Save();
    ReportProgressOnAll();
}

void AchievementManager::ResetAllAchievementsManually() {
    DebugUtils::Log("ResetAllAchievemntsManually: from achievement manager - Game Center");
    ResetAllAchievements();
    DebugUtils::Log("ResetAllAchievemntsManually: from achievement manager - Local Storage");
    for (AchievementProgress& entry : _store.achievements) entry.progressValue = 0;
    DebugUtils::Log("ResetAllAchievemntsManually: saving the local achievement store");
    Save();
}

// Registering the manual reset as a message lets it be invoked by name.
const Engine::TypeInfo& AchievementManager::Type() {
    static const auto info = Engine::TypeInfo::Define<AchievementManager, Engine::Behaviour>("AchievementManager")
                                 .Message("ResetAllAchievementsManually",
                                          &AchievementManager::ResetAllAchievementsManually);
    return info;
}
