// SoundController: the scene's owner of the named sound events. It merges its libraries into one and reads the
// event list "SoundEvents"; FireEvent plays, stops and fades by event name and sound id.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "audio/AudioChannel.h"
#include "audio/SoundEvent.h"
#include "audio/SoundLibrary.h"
#include "engine/core/Ref.h"
#include "framework/SingletonBehaviour.h"

class SoundController : public SingletonBehaviour<SoundController> {
public:
    Engine::Ref<SoundLibrary> _library;
    std::vector<Engine::Ref<SoundLibrary>> _libraryCollection;
    static inline int _soundIDCounter = 0;

    SoundLibrary* library() const { return _library.get(); }

    // Fires the named event with a sound id (-1 for a new sound); returns the id of a sound started, -1 after a
    // stop or fade, and the id passed in when there is no controller or no such event.
    static int FireEvent(const std::string& eventName, int id);
    static AudioChannelPtr GetAudioChannel(int id);
    static int GetSoundID();

    void AddLibraries(const std::vector<Engine::Ref<SoundLibrary>>& libraries);
    void RemoveLibrary(SoundLibrary* removed);
    void DeserializeSoundEvents(const std::string& resourceName);

    // The loaded event of that name, or null.
    SoundEvent* FindEvent(const std::string& eventName) const;
    int eventCount() const { return static_cast<int>(_eventsDict.size()); }

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Update() override;

private:
    SoundLibrary* MergedLibrary();

    std::unordered_map<std::string, std::unique_ptr<SoundEvent>> _eventsDict;
};
