// SoundLibrary: a component holding named sound banks; libraries merge into one that the sound events look up.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "audio/SoundBank.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class SoundLibrary : public Engine::Behaviour {
public:
    std::vector<std::shared_ptr<SoundBank>> _soundLibrary;

    const std::vector<std::shared_ptr<SoundBank>>& banks() const { return _soundLibrary; }
    void banks(std::vector<std::shared_ptr<SoundBank>> value);

    // Own banks first, then each library's in order. A bank name already held keeps its first bank for look-ups.
    void MergeLibraries(const std::vector<Engine::Ref<SoundLibrary>>& libraries);
    // Takes out exactly the banks that library brought (not another bank that shares a name with one of them).
    void RemoveLibrary(const SoundLibrary* library);
    // The named bank's next clip; null without such a bank.
    Engine::AudioClip* GetSoundFromLibrary(const std::string& bankName);
    void GenerateDictionary();

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;

private:
    std::unordered_map<std::string, std::shared_ptr<SoundBank>> _soundLibraryDict;
};
