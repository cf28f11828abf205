// The sound events: reading their attributes, firing them, and the table of sound ids.
#include "audio/SoundEvent.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "audio/MusicEvent.h"
#include "audio/SFXEvent.h"
#include "audio/SoundLibrary.h"
#include "audio/TovikSoundManager.h"
#include "engine/core/Random.h"
#include "framework/DebugUtils.h"

namespace {

// Returns a view into the caller's text, which must outlive it. The casts are needed because
// isspace is undefined for negative char values.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// Tells two failures apart: ok is false only when a number doesn't read, while a readable list of
// another length returns false with ok true. In both cases the pair keeps its old values, so
// "0.9,1.1" replaces it and "1" leaves it alone.
bool ReadPair(const std::string& text, float (&pair)[2], bool& ok) {
    std::vector<float> values;
    ok = SoundEvent::GetFloatValues(text, values);
    if (!ok || values.size() != 2) return false;
    pair[0] = values[0];
    pair[1] = values[1];
    return true;
}

}  // namespace

// Reads the same in every locale, as from_chars uses none. That function refuses a leading plus
// sign, hence its removal: " +0.5 " gives 0.5. The whole text must be used up, so "1.5x" fails, as
// do empty, infinite and NaN values; value is written only on success.
bool SoundEvent::ParseFloat(const std::string& text, float& value) {
    std::string_view t = Trimmed(text);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    float parsed = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), parsed);
    if (error != std::errc() || end != t.data() + t.size() || t.empty() || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

// Ignores case and surrounding blanks, but takes no other spelling: "1" or "yes" fails and leaves
// value unchanged.
bool SoundEvent::ParseBool(const std::string& text, bool& value) {
    std::string lower(Trimmed(text));
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "true") value = true;
    else if (lower == "false") value = false;
    else return false;
    return true;
}

// Each piece between commas must be a number, so "0, 1" gives two values, while "1," and an empty
// text fail. After a failure, values holds those read before the bad piece.
bool SoundEvent::GetFloatValues(const std::string& text, std::vector<float>& values) {
    values.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        float value = 0;
        if (!ParseFloat(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), value))
            return false;
        values.push_back(value);
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

// Stops at the first attribute that fails; the ones before it have already been applied.
bool SoundEvent::Deserialize(const Engine::XmlNode& node) {
    for (const auto& attribute : node.attributes())
        if (!DeserializeAttribute(attribute)) return false;
    return true;
}

// An unknown attribute counts as success, because the derived classes call this first and then
// look for their own names.
bool SoundEvent::DeserializeAttribute(const Engine::XmlAttribute& attribute) {
    if (attribute.name == "name") name = attribute.value;
    else if (attribute.name == "sound") soundName = attribute.value;
    else if (attribute.name == "volume") return ParseFloat(attribute.value, volume);
    return true;
}

int SoundEvent::FireEvent(int) { return -1; }

int SoundEvent::GetSoundID() { return ++_soundIDCounter; }

// Stores the channel's generation with it, which later shows whether the channel has been handed
// out again. A null channel gets an id too, but looking it up finds nothing and the next clean-up
// drops it.
int SoundEvent::Keep(const AudioChannelPtr& channel) {
    const int id = GetSoundID();
    _channelRefs[id] = ChannelRef{channel, channel ? channel->m_generation : 0};
    return id;
}

// Removes the id even when its channel has moved on. An id kept at generation 3 gives null once
// the channel is at 4, so a late stop can't hit the sound that took its place.
AudioChannelPtr SoundEvent::Take(int id) {
    auto found = _channelRefs.find(id);
    if (found == _channelRefs.end()) return nullptr;
    // A copy, since erasing the entry would leave a reference dangling.
    const ChannelRef kept = found->second;
    _channelRefs.erase(found);
    return kept.channel && kept.channel->m_generation == kept.generation ? kept.channel : nullptr;
}

// The same generation test as in Take, but the id stays in the table for later calls.
AudioChannelPtr SoundEvent::GetAudioChannel(int id) {
    auto found = _channelRefs.find(id);
    if (found == _channelRefs.end()) return nullptr;
    const ChannelRef& kept = found->second;
    return kept.channel && kept.channel->m_generation == kept.generation ? kept.channel : nullptr;
}

void SoundEvent::CleanUpChannels() {
    // An id goes when its channel is gone or was handed out again, or when its sound is over: not playing and not
    // paused. A loop stopped by StopAllSounds is over too, so its id cannot later stop whatever the channel plays.
    std::erase_if(_channelRefs, [](const auto& entry) {
        const ChannelRef& kept = entry.second;
        if (!kept.channel || kept.channel->m_generation != kept.generation) return true;
        const Engine::AudioSource* source = kept.channel->m_source.get();
        return !source || (!source->isPlaying() && !kept.channel->m_paused);
    });
}

// The next id is 100001 again. Ids handed out earlier must be forgotten by their holders, since
// the same numbers will soon name other sounds. No sound is stopped here.
void SoundEvent::ResetIds() {
    _soundIDCounter = 100000;
    _channelRefs.clear();
}

bool SFXEvent::DeserializeAttribute(const Engine::XmlAttribute& attribute) {
    if (!SoundEvent::DeserializeAttribute(attribute)) return false;
    if (attribute.name == "pitch") {
        float pitch = 1;
        if (!ParseFloat(attribute.value, pitch)) return false;
        // A single pitch is stored as a range with equal ends: "1.2" becomes 1.2 to 1.2. Both
        // attributes write the same pair, so if an element has both, the later one wins.
        minMaxPitchRange[0] = minMaxPitchRange[1] = pitch;
    } else if (attribute.name == "pitchRange") {
        bool ok = true;
        ReadPair(attribute.value, minMaxPitchRange, ok);
        return ok;
    }
    return true;
}

// The pitch is drawn only after the checks, so a sound that can't play takes nothing from the
// random sequence.
int SFXEvent::Start(Engine::AudioClip* played, bool loop) {
    TovikSoundManager* manager = TovikSoundManager::instance();
    if (!played || !manager) {
        DebugUtils::LogWarning("Warning: Couldn't find sound - ", soundName);
        return -1;
    }
    const float pitch = Engine::Random::Range(minMaxPitchRange[0], minMaxPitchRange[1]);
    return Keep(manager->PlaySoundAt(played, Engine::Vector3(0, 0, 0), volume, pitch, loop));
}

int PlaySFXEvent::FireEvent(int) {
    // Asks the library at every firing, which is how repeated plays move through a bank's clips;
    // without a library the clip from loading is used.
    if (SoundLibrary* from = library.get()) clip = from->GetSoundFromLibrary(soundName);
    return Start(clip.get(), false);
}

// Uses the clip bound at loading, so each firing loops the same one.
int StartSFXLoopEvent::FireEvent(int) { return Start(clip.get(), true); }

// Take forgets the id along with the stop, so a second stop with it only logs a warning. The -1
// returned tells the caller that it holds no sound any more.
int StopSFXLoopEvent::FireEvent(int id) {
    TovikSoundManager* manager = TovikSoundManager::instance();
    if (!manager) return -1;
    if (AudioChannelPtr channel = Take(id)) {
        manager->StopChannel(channel);
        return -1;
    }
    DebugUtils::LogWarning("Trying to stop a SFX loop that hasn't been stored: ", name);
    return -1;
}

bool MusicEvent::DeserializeAttribute(const Engine::XmlAttribute& attribute) {
    if (!SoundEvent::DeserializeAttribute(attribute)) return false;
    if (attribute.name == "fadeTime") return ParseFloat(attribute.value, fadeTime);
    if (attribute.name == "startEndVolume") {
        bool ok = true;
        ReadPair(attribute.value, startEndVolume, ok);
        return ok;
    }
    if (attribute.name == "loop") return ParseBool(attribute.value, loop);
    return true;
}

// Fades from the first volume to the second over fadeTime; by default from 0 to 1 in one second.
int StartMusicEvent::FireEvent(int) {
    TovikSoundManager* manager = TovikSoundManager::instance();
    if (!clip || !manager) {
        DebugUtils::LogWarning("Warning: Couldn't find sound - ", soundName);
        return -1;
    }
    return Keep(manager->PlayMusic(clip.get(), startEndVolume[0], startEndVolume[1], fadeTime, loop));
}

bool StopMusicEvent::DeserializeAttribute(const Engine::XmlAttribute& attribute) {
    if (!MusicEvent::DeserializeAttribute(attribute)) return false;
    if (attribute.name == "targetVolume") return ParseFloat(attribute.value, targetVolume);
    return true;
}

// The id is forgotten as soon as the fade begins, so the music can't be faded or stopped by it
// while it dies away. The final false lets the channel go after the fade.
int StopMusicEvent::FireEvent(int id) {
    TovikSoundManager* manager = TovikSoundManager::instance();
    if (!manager) return -1;
    if (AudioChannelPtr channel = Take(id)) {
        manager->FadeMusic(channel, targetVolume, fadeTime, false);
        return -1;
    }
    DebugUtils::LogWarning("Trying to stop music that hasn't been stored: ", name);
    return -1;
}

bool FadeMusicEvent::DeserializeAttribute(const Engine::XmlAttribute& attribute) {
    if (!MusicEvent::DeserializeAttribute(attribute)) return false;
    if (attribute.name == "targetVolume") return ParseFloat(attribute.value, targetVolume);
    return true;
}

// Looks the channel up without removing its id, so the music can be faded again or stopped later.
// As the result is -1 here too, the caller must hold on to the id it passed in.
int FadeMusicEvent::FireEvent(int id) {
    TovikSoundManager* manager = TovikSoundManager::instance();
    if (!manager) return -1;
    if (AudioChannelPtr channel = GetAudioChannel(id)) {
        manager->FadeMusic(channel, targetVolume, fadeTime, true);
        return -1;
    }
    DebugUtils::LogWarning("Trying to fade music that hasn't been stored: ", name);
    return -1;
}
