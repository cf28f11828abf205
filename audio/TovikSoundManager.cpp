// The channel-pool mixer: waking the pool, starting, fading, recycling and the two levels.
#include "audio/TovikSoundManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/SoundBank.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "framework/NonStopTime.h"
#include "services/Orvane.h"

namespace {

// Volume per second of real time: a fade of 0 s moves as fast as one of 1 s.
float FadeSpeed(float fadeTime) { return fadeTime == 0 ? 1.0f : 1.0f / std::abs(fadeTime); }

}  // namespace

// Plays effects and music through a fixed set of channels that move between lists. Awake fills the
// free list; starting an effect moves a channel to the used list, while music goes to the music
// list together with a fade. Each Update first hands finished channels back and then steps the
// fades. A channel stores its volume before the level, and the output is that volume times the
// kit's level, so a level change can recompute it. When the free list is empty, a request gets
// null and nothing plays. External sources share the effect level and the fades but never enter
// the pool.
const Engine::TypeInfo& TovikSoundManager::Type() {
    static const auto info = Engine::TypeInfo::Define<TovikSoundManager, Engine::Behaviour>("TovikSoundManager")
                                 .Field("m_numberOfChannels", &TovikSoundManager::m_numberOfChannels)
                                 .Field("m_channelTemplate", &TovikSoundManager::m_channelTemplate)
                                 .Field("m_buttonClickSound", &TovikSoundManager::m_buttonClickSound);
    return info;
}

float TovikSoundManager::MusicLevel() const { return Orvane::GameMusicVolume(); }
float TovikSoundManager::SoundLevel() const { return Orvane::GameSoundFxVolume(); }

void TovikSoundManager::MusicLevel(float value) {
    // The kit has to hold the new value first: SetNewMusicLevel computes the volumes from the
    // level it reads back and passes its argument only to the event. SoundLevel follows the same
    // order.
    Orvane::GameMusicVolume(value);
    SetNewMusicLevel(value);
}

void TovikSoundManager::SoundLevel(float value) {
    Orvane::GameSoundFxVolume(value);
    SetNewSoundLevel(value);
}

float TovikSoundManager::m_baseMusicLevel() const { return Orvane::GameMusicVolume(); }
void TovikSoundManager::m_baseMusicLevel(float value) { Orvane::GameMusicVolume(value); }
float TovikSoundManager::m_baseSoundLevel() const { return Orvane::GameSoundFxVolume(); }
void TovikSoundManager::m_baseSoundLevel(float value) { Orvane::GameSoundFxVolume(value); }

void TovikSoundManager::Awake() {
    SingletonBehaviour::Awake();
    // When another manager is already the instance, this one builds no pool and leaves the volume
    // callback alone.
    if (instance() != this) return;

    Engine::SceneObject* channels = Engine::SceneObject::Create("Channels");
    channels->transform()->SetParent(transform());
    channels->transform()->position(Engine::Vector3(0, 0, 0));

    const Engine::SceneObject* channelTemplate = m_channelTemplate.get();
    if (channelTemplate)
        if (const auto* source = channelTemplate->GetComponent<Engine::AudioSource>()) {
            // Remembered so that GetFreeChannel can undo what an earlier sound changed. Without a
            // template, or without a source on it, the defaults from the class declaration stay.
            _defaultMaxDistance = source->maxDistance;
            _defaultSpatialBlend = source->spatialBlend;
            _defaultPanStereo = source->panStereo;
        }
    for (int i = 1; i <= m_numberOfChannels; ++i) {
        Engine::SceneObject* clone = channelTemplate ? Engine::Instantiate(channelTemplate, channels->transform())
                                                     : Engine::SceneObject::Create();
        if (!channelTemplate) clone->transform()->SetParent(channels->transform());
        clone->transform()->position(Engine::Vector3(0, 0, 0));
        clone->name("AudioChannel " + std::to_string(i));
        auto* source = clone->GetComponent<Engine::AudioSource>();
        // Covers both the bare object made without a template and a template that carries no audio
        // source.
        if (!source) source = clone->AddComponent<Engine::AudioSource>();
        // A pooled source only plays when the manager starts it, never because its object was switched on.
        source->playOnAwake = false;
        source->Stop();
        auto channel = std::make_shared<AudioChannel>();
        channel->m_source = source;
        m_freeChannels.push_back(channel);
        // A free channel's object rests inactive. The play methods switch it on before calling
        // Play, and ReturnToPool switches it off again.
        clone->SetActive(false);
    }

    Orvane::SetVolumeCallback(Orvane::VolumeHandler(this, &TovikSoundManager::OnVolumeChanged));
}

// Applies both levels on each callback, so listeners of both level events are called even when
// only one level moved.
void TovikSoundManager::OnVolumeChanged(float) {
    SetNewSoundLevel(SoundLevel());
    SetNewMusicLevel(MusicLevel());
}

AudioChannelPtr TovikSoundManager::PlaySound(Engine::AudioClip* clip) {
    return PlaySoundAt(clip, Engine::Vector3(0, 0, 0), 1, 1, false);
}

AudioChannelPtr TovikSoundManager::PlaySoundAt(Engine::AudioClip* clip, const Engine::Vector3& position, float volume,
                                               float pitch, bool loop) {
    // A playing sound is not cut off to make room: with no free channel the new one is dropped and
    // the caller gets null.
    AudioChannelPtr channel = GetFreeChannel();
    if (channel) PlaySoundAt(channel, clip, position, volume, pitch, loop);
    return channel;
}

AudioChannelPtr TovikSoundManager::PlaySoundAt(Engine::AudioClip* clip, const Engine::Vector3& position, float volume,
                                               float pitch, bool loop, float delay) {
    if (delay <= 0) return PlaySoundAt(clip, position, volume, pitch, loop);
    // The channel leaves the free list now but joins the used list only when the delay is over.
    // Were it listed earlier, RecycleFinishedChannels would see a source that is not playing and
    // hand it back before its sound began. Until then the calls that walk the used list, such as
    // pausing, do not reach it.
    AudioChannelPtr channel = GetFreeChannel();
    if (channel) StartCoroutine(DelayedStart(channel, clip, position, volume, pitch, loop, delay), "DelayedStart");
    return channel;
}

// The parameters are taken by value because the coroutine outlives the call that started it;
// references to the caller's position or channel could dangle after the wait.
Engine::Enumerator TovikSoundManager::DelayedStart(AudioChannelPtr channel, Engine::Ref<Engine::AudioClip> clip,
                                                   Engine::Vector3 position, float volume, float pitch, bool loop,
                                                   float delay) {
    co_yield Engine::WaitForSeconds(delay);
    PlaySoundAt(channel, clip.get(), position, volume, pitch, loop);
}

// Expects a channel fresh from GetFreeChannel. It is appended to the used list without a check, so
// one that is already listed would be given back to the pool twice.
void TovikSoundManager::PlaySoundAt(const AudioChannelPtr& channel, Engine::AudioClip* clip,
                                    const Engine::Vector3& position, float volume, float pitch, bool loop) {
    if (!channel) return;
    Engine::AudioSource* source = channel->m_source.get();
    if (source) {
        source->sceneObject()->SetActive(true);
        source->transform()->position(position);
        source->loop = loop;
        // With a level of 0.5 and a volume of 0.8 the source plays at 0.4, while the channel keeps
        // 0.8 for later level changes.
        source->volume(SoundLevel() * volume);
        source->pitch(pitch);
        source->clip = clip;
        source->Play();
    }
    channel->m_volume = volume;
    m_usedChannels.push_back(channel);
}

void TovikSoundManager::PlayRandomAt(SoundBank& bank, const Engine::Vector3& position, float volume) {
    // The clip is taken before a channel is sought, so the bank moves on to its next clip even
    // when the pool is empty and nothing plays.
    PlaySoundAt(bank.GetRandomClip(), position, volume, 1, false);
}

void TovikSoundManager::PlayAt(SoundBank& bank, int index, const Engine::Vector3& position, float volume) {
    PlaySoundAt(bank.GetClip(index), position, volume, 1, false);
}

AudioChannelPtr TovikSoundManager::PlayMusic(Engine::AudioClip* clip, float startVolume, float endVolume,
                                             float fadeTime, bool loop) {
    AudioChannelPtr channel = GetFreeChannel();
    if (!channel) return nullptr;
    // Music stays out of the used list, so the calls that stop, pause or mute effects pass it by.
    m_musicChannels.push_back(channel);
    Engine::AudioSource* source = channel->m_source.get();
    if (source) {
        source->sceneObject()->SetActive(true);
        source->loop = loop;
        source->volume(MusicLevel() * startVolume);
        source->clip = clip;
        source->pitch(1);
        source->Play();
    }
    // Holds the end volume from the start, although the source begins at startVolume.
    // SetNewMusicLevel therefore has to skip sources that are still fading.
    channel->m_volume = endVolume;
    auto fade = std::make_shared<FadeInfo>();
    fade->m_source = channel->m_source;
    fade->m_channel = channel;
    fade->m_targetVolume = endVolume;
    // The fade time is for a full change of 1 in output volume, and smaller changes finish sooner.
    // With a level of 0.5, a start of 0, an end of 1 and 2 s, the speed is 0.5 per second and the
    // target 0.5, reached after 1 s. A negative time counts as its absolute value.
    fade->m_fadeSpeed = FadeSpeed(fadeTime);
    fade->m_isMusic = true;
    m_fadingChannels.push_back(fade);
    return channel;
}

TovikSoundManager::FadeInfoPtr TovikSoundManager::FadeChannel(const AudioChannelPtr& channel, float endVolume,
                                                              float fadeTime) {
    if (!channel) return nullptr;
    const float speed = FadeSpeed(fadeTime);
    // A source has its running fade redirected instead of getting a second one, since two fades
    // would pull its volume toward different targets. The redirected fade goes on from the current
    // volume and keeps its music flag.
    for (const FadeInfoPtr& fade : m_fadingChannels)
        if (fade->m_source == channel->m_source) {
            fade->m_targetVolume = endVolume;
            fade->m_fadeSpeed = speed;
            return fade;
        }
    auto fade = std::make_shared<FadeInfo>();
    fade->m_source = channel->m_source;
    fade->m_channel = channel;
    fade->m_targetVolume = endVolume;
    fade->m_fadeSpeed = speed;
    m_fadingChannels.push_back(fade);
    return fade;
}

void TovikSoundManager::FadeSource(Engine::AudioSource* source, float endVolume, float fadeTime) {
    if (!source) return;
    const float speed = FadeSpeed(fadeTime);
    for (const FadeInfoPtr& fade : m_fadingChannels)
        if (fade->m_source.get() == source) {
            fade->m_targetVolume = endVolume;
            fade->m_fadeSpeed = speed;
            return;
        }
    auto fade = std::make_shared<FadeInfo>();
    fade->m_source = source;
    // Null when the source is on no used channel, as with an external source; StepFades checks for
    // that before it writes to the channel.
    fade->m_channel = FindChannelFromSource(m_usedChannels, source);
    fade->m_targetVolume = endVolume;
    fade->m_fadeSpeed = speed;
    m_fadingChannels.push_back(fade);
}

void TovikSoundManager::FadeMusic(const AudioChannelPtr& channel, float endVolume, float fadeTime,
                                  bool keepChanelAlive) {
    if (!channel) return;
    FadeInfoPtr fade = FadeChannel(channel, endVolume, fadeTime);
    // The limit is the smallest positive float, so in practice only a fade to zero gives the
    // channel back, and only when the caller does not want to keep it.
    fade->m_freeOnCompletion = !keepChanelAlive && endVolume <= std::numeric_limits<float>::denorm_min();
    // Makes StepFades scale by the music level and store the final volume in the channel.
    // FadeChannel leaves this flag unset on a fade it creates.
    fade->m_isMusic = true;
}

void TovikSoundManager::StopChannel(const AudioChannelPtr& channel) {
    if (!channel) return;
    if (Engine::AudioSource* source = channel->m_source.get()) source->Stop();
    // A paused channel does not count as finished. Clearing the flag lets the next Update return a
    // stopped effect to the pool; nothing is returned here.
    channel->m_paused = false;
}

// Music channels are in neither list and play on.
void TovikSoundManager::StopAllSounds(bool stopExternal) {
    for (const AudioChannelPtr& channel : m_usedChannels)
        if (Engine::AudioSource* source = channel->m_source.get()) source->Stop();
    if (!stopExternal) return;
    for (const AudioChannelPtr& channel : m_externalSources)
        if (Engine::AudioSource* source = channel->m_source.get()) source->Stop();
}

void TovikSoundManager::MuteAllSounds() {
    // Four seconds gives a speed of 0.25 per second, so an output of 0.5 is silent after 2 s.
    for (const AudioChannelPtr& channel : std::vector(m_usedChannels)) FadeChannel(channel, 0, 4);
    // Dividing by the level recovers the volume before it: an output of 0.4 at level 0.5 gives
    // 0.8. At level 0 there is nothing to divide by, and the stored volume is kept.
    const float level = SoundLevel();
    for (const AudioChannelPtr& channel : std::vector(m_externalSources)) {
        // Keep the volume before the level, so unmuting brings the source back to where it was.
        if (const Engine::AudioSource* source = channel->m_source.get(); source && level > 0)
            channel->m_volume = source->volume() / level;
        FadeChannel(channel, 0, 4);
    }
}

void TovikSoundManager::UnmuteAllSounds() {
    // The stored volume is the one before the level, and StepFades multiplies the level in again:
    // 0.8 at level 0.5 fades up to 0.4.
    for (const AudioChannelPtr& channel : std::vector(m_externalSources)) FadeChannel(channel, channel->m_volume, 4);
}

void TovikSoundManager::PauseAllEffects() {
    for (const AudioChannelPtr& channel : m_usedChannels)
        if (Engine::AudioSource* source = channel->m_source.get()) {
            source->Pause();
            // Tells a paused effect from an ended one. Without the flag, RecycleFinishedChannels
            // would take the silent source for finished and give its channel away before
            // ResumeAllEffects.
            channel->m_paused = true;
        }
}

void TovikSoundManager::ResumeAllEffects() {
    for (const AudioChannelPtr& channel : m_usedChannels)
        if (Engine::AudioSource* source = channel->m_source.get(); source && channel->m_paused) {
            source->UnPause();
            channel->m_paused = false;
        }
}

void TovikSoundManager::CancelPausedEffects() {
    for (const AudioChannelPtr& channel : m_usedChannels)
        if (Engine::AudioSource* source = channel->m_source.get(); source && channel->m_paused) {
            source->Stop();
            // With the flag gone the stopped channel counts as finished, and the next Update
            // recycles it.
            channel->m_paused = false;
        }
}

void TovikSoundManager::PlayButtonClickSound() {
    PlaySoundAt(m_buttonClickSound.get(), Engine::Vector3(0, 0, 0), 1, 1, false);
}

void TovikSoundManager::RegisterExternalSource(Engine::AudioSource* source) {
    if (!source) return;
    auto channel = std::make_shared<AudioChannel>();
    channel->m_source = source;
    // The volume found on the source is taken as the one before the level. Register a source once
    // only: at level 0.5, a volume of 0.8 becomes 0.4, and a second call would take 0.4 as its own
    // volume and make it 0.2.
    channel->m_volume = source->volume();
    source->volume(channel->m_volume * SoundLevel());
    m_externalSources.push_back(channel);
}

void TovikSoundManager::DeregisterExternalSource(Engine::AudioSource* source) {
    for (auto it = m_externalSources.rbegin(); it != m_externalSources.rend(); ++it)
        if ((*it)->m_source.get() == source) {
            // A reverse iterator's base points one element further on, so it is advanced once to
            // make erase hit the element just matched.
            m_externalSources.erase(std::next(it).base());
            break;
        }
    // Its fade has to go too, or StepFades would keep changing the volume of a source the manager
    // no longer looks after.
    for (auto it = m_fadingChannels.rbegin(); it != m_fadingChannels.rend(); ++it)
        if ((*it)->m_source.get() == source) {
            m_fadingChannels.erase(std::next(it).base());
            break;
        }
}

bool TovikSoundManager::IsSourceFading(const Engine::AudioSource* source) const {
    return std::any_of(m_fadingChannels.begin(), m_fadingChannels.end(),
                       [source](const FadeInfoPtr& fade) { return fade->m_source.get() == source; });
}

AudioChannelPtr TovikSoundManager::GetFreeChannel() {
    if (m_freeChannels.empty()) return nullptr;
    AudioChannelPtr channel = m_freeChannels.front();
    // Channels are taken from the front and returned at the back, so the one that has been free
    // longest is used next.
    m_freeChannels.erase(m_freeChannels.begin());
    channel->m_paused = false;
    // Marks a new use of the channel. SoundEvent keeps a generation beside each channel, which
    // lets an old id notice that its channel now plays another sound.
    ++channel->m_generation;
    // A range set for an earlier sound (a split-screen one-shot) does not stay with the channel.
    if (Engine::AudioSource* source = channel->m_source.get()) {
        source->maxDistance = _defaultMaxDistance;
        source->spatialBlend = _defaultSpatialBlend;
        source->panStereo = _defaultPanStereo;
    }
    return channel;
}

AudioChannelPtr TovikSoundManager::FindChannelFromSource(const std::vector<AudioChannelPtr>& channels,
                                                         const Engine::AudioSource* source) {
    for (auto it = channels.rbegin(); it != channels.rend(); ++it)
        if ((*it)->m_source.get() == source) return *it;
    return nullptr;
}

void TovikSoundManager::SetNewMusicLevel(float level) {
    const float musicLevel = MusicLevel();
    for (const AudioChannelPtr& channel : m_musicChannels) {
        Engine::AudioSource* source = channel->m_source.get();
        // A fading source is left to StepFades, which reads the level anew on each step and heads
        // for the new target. Setting it here would jump straight to the end volume.
        if (source && !IsSourceFading(source)) source->volume(channel->m_volume * musicLevel);
    }
    onMusicLevelChanged.Invoke(level);
}

void TovikSoundManager::SetNewSoundLevel(float level) {
    const float soundLevel = SoundLevel();
    for (const AudioChannelPtr& channel : m_usedChannels)
        if (Engine::AudioSource* source = channel->m_source.get()) source->volume(channel->m_volume * soundLevel);
    for (const AudioChannelPtr& channel : m_externalSources)
        if (Engine::AudioSource* source = channel->m_source.get()) source->volume(channel->m_volume * soundLevel);
    onSoundLevelChanged.Invoke(level);
}

void TovikSoundManager::Update() {
    RecycleFinishedChannels();
    StepFades();
}

namespace {

// A channel whose source is gone counts as finished too, so it does not stay in its list for good.
bool IsFinished(const AudioChannelPtr& channel) {
    const Engine::AudioSource* source = channel->m_source.get();
    return !channel->m_paused && (!source || !source->isPlaying());
}

// Only adds to the free list. The caller has to take the channel out of its old list, or it could
// be handed out while still listed there.
void ReturnToPool(const AudioChannelPtr& channel, std::vector<AudioChannelPtr>& freeChannels) {
    freeChannels.push_back(channel);
    if (Engine::AudioSource* source = channel->m_source.get()) source->sceneObject()->SetActive(false);
}

}  // namespace

void TovikSoundManager::RecycleFinishedChannels() {
    m_channelsToFree.clear();
    // Finished channels are collected first and removed afterwards, because erasing from the list
    // inside this loop would invalidate its iterators.
    for (const AudioChannelPtr& channel : m_usedChannels)
        if (IsFinished(channel)) m_channelsToFree.push_back(channel);
    for (const AudioChannelPtr& channel : m_channelsToFree) {
        std::erase(m_usedChannels, channel);
        ReturnToPool(channel, m_freeChannels);
    }
    // A music clip that has ended (not looping) is given back too, unless a fade still holds it: nothing else
    // would ever return it, since its sound id is dropped once the clip has ended.
    m_channelsToFree.clear();
    for (const AudioChannelPtr& channel : m_musicChannels)
        if (IsFinished(channel) && !IsSourceFading(channel->m_source.get())) m_channelsToFree.push_back(channel);
    for (const AudioChannelPtr& channel : m_channelsToFree) {
        std::erase(m_musicChannels, channel);
        ReturnToPool(channel, m_freeChannels);
    }
}

void TovikSoundManager::FreeChannelOf(std::vector<AudioChannelPtr>& list, const Engine::AudioSource* source) {
    // Held as a copy, so the channel stays alive and valid while its entry is erased from the
    // list. A source that is not in the list changes nothing, which lets StepFades try two lists
    // in turn.
    AudioChannelPtr channel = FindChannelFromSource(list, source);
    if (!channel) return;
    std::erase(list, channel);
    channel->m_volume = 0;
    if (Engine::AudioSource* s = channel->m_source.get()) s->volume(0);
    ReturnToPool(channel, m_freeChannels);
}

void TovikSoundManager::StepFades() {
    m_fadingChannelsToFree.clear();
    const float delta = NonStopTime::deltaTime();
    // Read on each step, so a fade under way adjusts when the player changes a level.
    const float musicLevel = MusicLevel();
    const float soundLevel = SoundLevel();
    for (const FadeInfoPtr& fade : m_fadingChannels) {
        Engine::AudioSource* source = fade->m_source.get();
        if (!source) {
            m_fadingChannelsToFree.push_back(fade);  // its source is gone: nothing left to fade
            continue;
        }
        const float level = fade->m_isMusic ? musicLevel : soundLevel;
        // The clamp keeps the target reachable as an output volume: a level of 1 with a target
        // volume of 1.5 ends at 1.
        const float target = std::clamp(level * fade->m_targetVolume, 0.0f, 1.0f);
        const float current = source->volume();
        if (current == target) {
            m_fadingChannelsToFree.push_back(fade);
            continue;
        }
        float step = delta * fade->m_fadeSpeed;
        if (target - current < 0) step = -step;
        const float next = current + step;
        source->volume(next);
        // Catches the step that reaches or passes the target and puts the volume exactly on it.
        // From 0.48 toward 0.5, a speed of 0.5 and a delta of 0.1 s give 0.53, which is set back
        // to 0.5. With a delta of 0 neither test holds and the fade simply waits.
        if ((step > 0 && next >= target) || (step < 0 && next <= target)) {
            source->volume(target);
            m_fadingChannelsToFree.push_back(fade);
        }
    }
    // Completed fades are removed only now, since the loop above is still walking m_fadingChannels
    // when it finds them.
    for (const FadeInfoPtr& fade : m_fadingChannelsToFree) {
        // The music's own volume follows the fade, so a later level change keeps the faded volume.
        if (fade->m_isMusic && fade->m_channel) fade->m_channel->m_volume = fade->m_targetVolume;
        if (fade->m_freeOnCompletion) {
            if (Engine::AudioSource* source = fade->m_source.get()) source->volume(0);
            // The source may be on an effect or a music channel, so both lists are tried.
            FreeChannelOf(m_usedChannels, fade->m_source.get());
            FreeChannelOf(m_musicChannels, fade->m_source.get());
        }
        std::erase(m_fadingChannels, fade);
    }
}
