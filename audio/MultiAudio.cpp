// Split-screen audio: the manager's mapping and one-shots, the listener markers and the sound banks.
#include "audio/MultiAudioManager.h"

#include <algorithm>
#include <limits>

#include "audio/MultiAudioSource.h"
#include "audio/MultiSoundBank.h"
#include "audio/TovikSoundManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Census.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Random.h"
#include "engine/rendering/Camera.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"

const Engine::TypeInfo& MultiAudioManager::Type() {
    static const auto info = Engine::TypeInfo::Define<MultiAudioManager, Engine::Behaviour>("MultiAudioManager")
                                 .Field("_baseMusicVolume", &MultiAudioManager::_baseMusicVolume)
                                 .Field("_gameVolume", &MultiAudioManager::_gameVolume);
    return info;
}

// The base decides which manager is the instance. A second one returns before it sets up anything.
// The cached transform is the frame that ConvertWorldToAudioPosition maps sounds into.
void MultiAudioManager::Awake() {
    SingletonBehaviour::Awake();
    if (instance() != this) return;
    _audioListeners.clear();
    _transform = transform();
}

void MultiAudioManager::Start() {
    if (TovikSoundManager* sounds = TovikSoundManager::instance())
        sounds->onSoundLevelChanged.AddListener({this, &MultiAudioManager::OnSoundLevelChanged});
}

// The pair of object and method has to match the one Start added, or the event would go on calling
// a destroyed manager.
void MultiAudioManager::OnDestroy() {
    if (TovikSoundManager* sounds = TovikSoundManager::instance())
        sounds->onSoundLevelChanged.RemoveListener({this, &MultiAudioManager::OnSoundLevelChanged});
    SingletonBehaviour::OnDestroy();
}

void MultiAudioManager::gameVolume(float value) {
    _gameVolume = value;
    SetAudioSourcesVolume();
}

// Compares squared distances, which order the same as real ones and need no root: 3 m against 4 m
// is 9 against 16. On a tie the listener registered first stays. Null when no listener is active.
MultiAudioListener* MultiAudioManager::NearestListener(const Engine::Vector3& worldPosition) const {
    MultiAudioListener* nearest = nullptr;
    float nearestDistance = std::numeric_limits<float>::infinity();
    for (const auto& ref : _audioListeners) {
        MultiAudioListener* listener = ref.get();
        if (!listener || !listener->isActiveAndEnabled()) continue;
        const Engine::Vector3 offset = listener->transform()->position() - worldPosition;
        const float distance = glm::dot(offset, offset);
        if (!nearest || distance < nearestDistance) {
            nearest = listener;
            nearestDistance = distance;
        }
    }
    return nearest;
}

// Keeps the sound's place relative to its nearest listener and rebuilds it around this manager.
// With no rotation or scale, a listener at (10, 0, 0), a sound at (12, 0, 0) and the manager at
// the origin, the offset (2, 0, 0) is where it plays. Without a listener the position is returned
// unchanged.
Engine::Vector3 MultiAudioManager::ConvertWorldToAudioPosition(const Engine::Vector3& worldPosition) const {
    const MultiAudioListener* listener = NearestListener(worldPosition);
    const Engine::Transform* frame = _transform.get();
    if (!listener || !frame) return worldPosition;
    return frame->TransformPoint(listener->transform()->InverseTransformPoint(worldPosition));
}

float MultiAudioManager::SplitScreenPan(const MultiAudioListener* listener) const {
    if (!listener) return 0;
    int enabled = 0;
    for (const auto& ref : _audioListeners)
        if (const MultiAudioListener* other = ref.get(); other && other->isActiveAndEnabled()) ++enabled;
    const auto* camera = listener->GetComponent<Engine::Camera>();
    // A single listener has the whole output to itself, and without a camera its side of the
    // screen is unknown, so both stay in the middle.
    if (enabled < 2 || !camera) return 0;
    const Engine::Rect viewport = camera->rect();
    // Narrower than the screen, so the viewport's centre picks the side: x 0.5 and width 0.5 give
    // 0.75, the right; x 0 gives 0.25, the left. The 0.99 leaves room for rounding in a full
    // width.
    if (viewport.width < 0.99f) return viewport.x + viewport.width / 2 < 0.5f ? -SplitScreenLean : SplitScreenLean;
    // A full-width view among three or more listeners belongs to neither side.
    if (enabled != 2) return 0;
    // As on the side-by-side split, where the first player has the right half and the second the left.
    return viewport.y >= 0.5f ? SplitScreenLean : -SplitScreenLean;
}

// The count is taken here and in the bank's overload, not in the shared PlayClipAt, so a one-shot
// is counted once: under the clip's name here, under the bank's object there.
void MultiAudioManager::PlayOneShot(Engine::AudioClip* clip, const Engine::Vector3& worldPosition, float volume,
                                    float pitch, float maxDistance, float delay) {
    if (Engine::Census::countingActs() && clip) Engine::Census::CountActOfCaller("sound", clip->name());
    PlayClipAt(clip, worldPosition, volume, pitch, maxDistance, delay);
}

void MultiAudioManager::PlayClipAt(Engine::AudioClip* clip, const Engine::Vector3& worldPosition, float volume,
                                   float pitch, float maxDistance, float delay) {
    TovikSoundManager* sounds = TovikSoundManager::instance();
    if (!sounds) return;
    const Engine::Vector3 heardAt = ConvertWorldToAudioPosition(worldPosition);
    AudioChannelPtr channel = sounds->PlaySoundAt(clip, heardAt, volume, pitch, false, delay);
    // No channel means nothing to adjust. Distance, blend and pan are set afterwards because the
    // call above takes none of them.
    if (!channel) return;
    if (Engine::AudioSource* source = channel->m_source.get()) {
        source->maxDistance = maxDistance;
        // Heard where it was mapped to, on its player's side.
        source->spatialBlend = 1;
        // The listener is sought from the world position; heardAt is already in the manager's
        // frame and could pick another player.
        source->panStereo = SplitScreenPan(NearestListener(worldPosition));
    }
}

void MultiAudioManager::PlayOneShot(const MultiSoundBank& bank, const Engine::Vector3& worldPosition, float maxDistance,
                                    float delay) {
    if (Engine::Census::countingActs()) Engine::Census::CountActOfCaller("sound", bank.sceneObject()->name());
    // The clip is drawn before the pitch, and an empty bank leaves before the pitch is drawn.
    // Changing that order would change which random numbers each of them gets.
    Engine::AudioClip* clip = bank.GetClip();
    if (!clip) return;
    PlayClipAt(clip, worldPosition, bank.volume, bank.GetPitch(), maxDistance, delay);
}

// Duplicates are not looked for: a listener registered twice would count as two in SplitScreenPan.
void MultiAudioManager::RegisterListener(MultiAudioListener* listener) { _audioListeners.push_back(listener); }

void MultiAudioManager::UnregisterListener(MultiAudioListener* listener) {
    auto found = std::find(_audioListeners.begin(), _audioListeners.end(), Engine::Ref<MultiAudioListener>(listener));
    if (found != _audioListeners.end()) _audioListeners.erase(found);
}

void MultiAudioManager::RegisterAudioSource(MultiAudioSource* source) { _audioSources.push_back(source); }

void MultiAudioManager::DeregisterAudioSource(MultiAudioSource* source) {
    auto found = std::find(_audioSources.begin(), _audioSources.end(), Engine::Ref<MultiAudioSource>(source));
    if (found != _audioSources.end()) _audioSources.erase(found);
}

void MultiAudioManager::SetAudioSourcesVolume() {
    // Walks a copy of the list, so a source may register or deregister during the call without
    // upsetting the loop.
    for (const auto& ref : std::vector(_audioSources))
        if (MultiAudioSource* source = ref.get()) source->volumeAdjustment(_gameVolume);
}

// The new level is not used here; the sources are just handed _gameVolume again.
void MultiAudioManager::OnSoundLevelChanged(float) { SetAudioSourcesVolume(); }

// Also works on a copy, so the action may add or remove listeners. Unlike NearestListener, it
// includes disabled ones.
void MultiAudioManager::EachListener(const std::function<void(MultiAudioListener&)>& action) const {
    for (const auto& ref : std::vector(_audioListeners))
        if (MultiAudioListener* listener = ref.get()) action(*listener);
}

// The music has one source on the manager's own object, made at first need and reused, so a new
// clip replaces the old one. A null clip stops the music, though baseVolume is still stored.
void MultiAudioManager::PlayLoopedMusic(Engine::AudioClip* clip, float baseVolume) {
    _baseMusicVolume = baseVolume;
    auto* source = GetComponent<Engine::AudioSource>();
    if (!clip) {
        if (source) source->Stop();
        return;
    }
    if (!source) {
        source = sceneObject()->AddComponent<Engine::AudioSource>();
        source->playOnAwake = false;
    }
    const TovikSoundManager* sounds = TovikSoundManager::instance();
    source->clip = clip;
    source->loop = true;
    // A base of 0.5 at a music level of 0.4 plays at 0.2; with no sound manager the base is used
    // as it is.
    source->volume(baseVolume * (sounds ? sounds->MusicLevel() : 1.0f));
    source->Play();
}

const Engine::TypeInfo& MultiAudioListener::Type() {
    static const auto info = Engine::TypeInfo::Define<MultiAudioListener, Engine::Behaviour>("MultiAudioListener");
    return info;
}

// The suffix is drawn from the game's own random stream, so each listener that wakes moves that
// stream on; dropping the draw would shift the game's later ones.
void MultiAudioListener::Awake() { sceneObject()->name(sceneObject()->name() + std::to_string(Engine::Random::Range(-100, 100))); }

// Registers in Start, not Awake, because the manager's Awake empties the list and would drop a
// listener that had come earlier.
void MultiAudioListener::Start() {
    if (MultiAudioManager* manager = MultiAudioManager::instance()) manager->RegisterListener(this);
}

void MultiAudioListener::OnDestroy() {
    if (MultiAudioManager* manager = MultiAudioManager::instance()) manager->UnregisterListener(this);
}

const Engine::TypeInfo& MultiSoundBank::Type() {
    static const auto info = Engine::TypeInfo::Define<MultiSoundBank, Engine::Behaviour>("MultiSoundBank")
                                 .Field("volume", &MultiSoundBank::volume)
                                 .Field("_minPitch", &MultiSoundBank::_minPitch)
                                 .Field("_maxPitch", &MultiSoundBank::_maxPitch)
                                 .Field("_clips", &MultiSoundBank::_clips)
                                 .Field("_ownRandomStream", &MultiSoundBank::_ownRandomStream);
    return info;
}

namespace {

// The sounds' own stream: the engine's generator run on a state of its own, seeded afresh with every engine.
struct SoundStream {
    // While false, state holds nothing usable, and the next draw seeds the generator instead of
    // loading it.
    bool seeded = false;
    Engine::Random::State state;
};

SoundStream& Stream() {
    static SoundStream stream;
    // Added once, on first use. Clearing seeded makes the next draw begin the sequence anew.
    static const bool resetAdded = (Engine::EngineLoop::AddReset([] { stream = SoundStream{}; }), true);
    (void)resetAdded;
    return stream;
}

constexpr int SoundStreamSeed = 8101;

// The engine has one generator, so it is borrowed: the game's state is put aside, the sounds'
// state loaded or seeded, the draw made, the sounds' state saved and the game's put back. The
// game's later draws come out as if no sound had drawn. The sounds' state must be saved before the
// game's is restored, or the sounds would carry on from the game's numbers.
template <class Draw>
auto DrawFromSoundStream(Draw draw) {
    SoundStream& stream = Stream();
    const Engine::Random::State game = Engine::Random::state();
    if (stream.seeded) {
        Engine::Random::state(stream.state);
    } else {
        Engine::Random::InitState(SoundStreamSeed);
        stream.seeded = true;
    }
    auto result = draw();
    stream.state = Engine::Random::state();
    Engine::Random::state(game);
    return result;
}

}  // namespace

Engine::AudioClip* MultiSoundBank::GetClip() const {
    if (_clips.empty()) return nullptr;
    const int count = static_cast<int>(_clips.size());
    auto pick = [count] { return Engine::Random::Range(0, count); };
    const int index = _ownRandomStream ? DrawFromSoundStream(pick) : pick();
    // The clamp keeps the index inside the list whatever the draw returns: with 3 clips, 0 to 2.
    // Null comes back for an empty bank, and an unset entry gives null too, so callers have to
    // check.
    return _clips[static_cast<std::size_t>(std::clamp(index, 0, count - 1))].get();
}

// A draw of its own, apart from the clip's, so one clip can sound at a different pitch each time.
// It uses the same stream as GetClip, and with _ownRandomStream off both draws move the game's
// stream on.
float MultiSoundBank::GetPitch() const {
    auto pick = [this] { return Engine::Random::Range(_minPitch, _maxPitch); };
    return _ownRandomStream ? DrawFromSoundStream(pick) : pick();
}
