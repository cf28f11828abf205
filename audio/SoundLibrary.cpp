// Sound banks and libraries: clip cycling, merges and removals.
#include "audio/SoundLibrary.h"

#include <algorithm>

#include "engine/core/TypeInfo.h"

// Turns a bank name into the next clip to play. A bank hands out clips from a working copy of its
// list, front first and in stored order, and refills the copy once it is empty. A library keeps
// its banks in a vector and looks them up through a name table built from it. Replacing the vector
// through banks() rebuilds that table; code that changes the public vector directly has to call
// GenerateDictionary afterwards.
const Engine::TypeInfo& SoundBank::Type() {
    static const auto info = Engine::TypeInfo::Define<SoundBank>("SoundBank")
                                 .Field("name", &SoundBank::name)
                                 .Field("_sounds", &SoundBank::_sounds);
    return info;
}

Engine::AudioClip* SoundBank::GetRandomClip() {
    if (_sounds.empty()) return nullptr;
    if (_soundsList.empty()) FillList();
    Engine::AudioClip* clip = _soundsList.front().get();
    _soundsList.erase(_soundsList.begin());
    return clip;
}

Engine::AudioClip* SoundBank::GetClip(int index) const {
    if (index < 0 || index >= static_cast<int>(_sounds.size())) return nullptr;
    return _sounds[static_cast<std::size_t>(index)].get();
}

// Copies the list as it is now, so a later change to _sounds is heard only after the next refill.
void SoundBank::FillList() { _soundsList = _sounds; }

const Engine::TypeInfo& SoundLibrary::Type() {
    static const auto info = Engine::TypeInfo::Define<SoundLibrary, Engine::Behaviour>("SoundLibrary")
                                 .Field("_soundLibrary", &SoundLibrary::_soundLibrary);
    return info;
}

void SoundLibrary::Awake() { GenerateDictionary(); }

void SoundLibrary::banks(std::vector<std::shared_ptr<SoundBank>> value) {
    _soundLibrary = std::move(value);
    GenerateDictionary();
}

void SoundLibrary::MergeLibraries(const std::vector<Engine::Ref<SoundLibrary>>& libraries) {
    // Merging the same library twice adds its banks twice. The name table hides this, but
    // RemoveLibrary then has to be called twice as well.
    std::vector<std::shared_ptr<SoundBank>> merged = _soundLibrary;
    for (const auto& library : libraries)
        if (const SoundLibrary* from = library.get(); from && from != this)
            merged.insert(merged.end(), from->_soundLibrary.begin(), from->_soundLibrary.end());
    banks(std::move(merged));
}

void SoundLibrary::RemoveLibrary(const SoundLibrary* library) {
    if (!library || library == this) return;
    std::vector<std::shared_ptr<SoundBank>> remaining = _soundLibrary;
    for (const auto& bank : library->_soundLibrary) {
        auto found = std::find(remaining.begin(), remaining.end(), bank);
        // Takes one occurrence for each listed bank, matched by pointer.
        if (found != remaining.end()) remaining.erase(found);
    }
    banks(std::move(remaining));
}

Engine::AudioClip* SoundLibrary::GetSoundFromLibrary(const std::string& bankName) {
    auto found = _soundLibraryDict.find(bankName);
    return found == _soundLibraryDict.end() || !found->second ? nullptr : found->second->GetRandomClip();
}

void SoundLibrary::GenerateDictionary() {
    _soundLibraryDict.clear();
    // emplace leaves an existing key alone, which is what lets the first bank of a name win.
    for (const auto& bank : _soundLibrary)
        if (bank) _soundLibraryDict.emplace(bank->name, bank);
}
