// SoundEvent: the base of the named sound events read from the "SoundEvents" list, with the run's sound ids and the
// channels kept under them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "audio/AudioChannel.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "engine/core/XmlDocument.h"

class SoundLibrary;

class SoundEvent {
public:
    virtual ~SoundEvent() = default;

    std::string name;
    std::string soundName;  // the bank in the library
    float volume = 1;
    Engine::Ref<Engine::AudioClip> clip;
    Engine::Ref<SoundLibrary> library;

    // Reads every attribute in document order; false when a value does not read as its type.
    virtual bool Deserialize(const Engine::XmlNode& node);
    virtual bool DeserializeAttribute(const Engine::XmlAttribute& attribute);
    // Returns the id of a sound it started, or -1.
    virtual int FireEvent(int id);

    static int GetSoundID();
    // The channel kept under the id; null when the id is not kept, was kept without a channel, or its channel has
    // since been handed out for another sound.
    static AudioChannelPtr GetAudioChannel(int id);
    // The text split at every comma, each part read as a decimal number; false when a part does not read.
    static bool GetFloatValues(const std::string& text, std::vector<float>& values);
    // Drops the ids whose sound is over.
    static void CleanUpChannels();
    static int channelRefCount() { return static_cast<int>(_channelRefs.size()); }

    // Readers of attribute values: invariant decimals, and true or false in any case.
    static bool ParseFloat(const std::string& text, float& value);
    static bool ParseBool(const std::string& text, bool& value);

    static inline int _soundIDCounter = 100000;

    // Restarts the ids and forgets the channels; every engine start does it.
    static void ResetIds();

protected:
    // Keeps the channel under a new id and returns the id.
    static int Keep(const AudioChannelPtr& channel);
    // Takes the id's channel out of the table: the channel when it is still the id's sound, else null.
    static AudioChannelPtr Take(int id);

private:
    struct ChannelRef {
        AudioChannelPtr channel;
        int generation = 0;
    };
    static inline std::map<int, ChannelRef> _channelRefs;
};
