// The positional source: its proxy platform source under the manager, the enable-while-sounding rule and the
// trigger sphere of static loops.
#include "audio/MultiAudioSource.h"

#include <algorithm>

#include "audio/MultiAudioManager.h"
#include "audio/MultiSoundBank.h"
#include "audio/TovikSoundManager.h"
#include "engine/core/Census.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/SphereCollider.h"
#include "framework/LayerPresets.h"

namespace {

// The sound manager's effect level scales the positional sources; with no manager in the scene it
// counts as 1, so volumes pass through unscaled.
float EffectLevel() {
    const TovikSoundManager* sounds = TovikSoundManager::instance();
    return sounds ? sounds->SoundLevel() : 1.0f;
}

}  // namespace

// Registers the settings once, on the first call. State made at run time, such as _audioSource,
// _soundLayer and the list of banks, is left out.
const Engine::TypeInfo& MultiAudioSource::Type() {
    static const auto info = Engine::TypeInfo::Define<MultiAudioSource, Engine::Behaviour>("MultiAudioSource")
                                 .Enum<Engine::AudioRolloffMode>()
                                 .Field("_playOnStart", &MultiAudioSource::_playOnStart)
                                 .Field("_clip", &MultiAudioSource::_clip)
                                 .Field("_loop", &MultiAudioSource::_loop)
                                 .Field("_priority", &MultiAudioSource::_priority)
                                 .Field("_volume", &MultiAudioSource::_volume)
                                 .Field("_pitch", &MultiAudioSource::_pitch)
                                 .Field("_dopplerLevel", &MultiAudioSource::_dopplerLevel)
                                 .Field("_rolloffMode", &MultiAudioSource::_rolloffMode)
                                 .Field("_minDistance", &MultiAudioSource::_minDistance)
                                 .Field("_panLevel", &MultiAudioSource::_panLevel)
                                 .Field("_spread", &MultiAudioSource::_spread)
                                 .Field("_maxDistance", &MultiAudioSource::_maxDistance)
                                 .Field("_timeBeforeDisable", &MultiAudioSource::_timeBeforeDisable)
                                 .Field("_volumeAdjustment", &MultiAudioSource::_volumeAdjustment)
                                 .Field("_static", &MultiAudioSource::_static);
    return info;
}

// Like the other setters, this one stores the value in the field first and passes it on only when
// the proxy source exists. A value set before Start is therefore not lost: SetupAudioParameters
// copies the fields to the proxy.
void MultiAudioSource::clip(Engine::AudioClip* value) {
    _clip = value;
    if (auto* s = _audioSource.get()) s->clip = value;
}

void MultiAudioSource::loop(bool value) {
    _loop = value;
    if (auto* s = _audioSource.get()) s->loop = value;
}

void MultiAudioSource::priority(int value) {
    _priority = value;
    if (auto* s = _audioSource.get()) s->priority = value;
}

// The proxy gets the product of three factors, while the field keeps the bare volume: 0.8 with an
// adjustment of 0.5 and an effect level of 0.5 sounds at 0.2, and volume() still returns 0.8.
void MultiAudioSource::volume(float value) {
    _volume = value;
    if (auto* s = _audioSource.get()) s->volume(_volume * _volumeAdjustment * EffectLevel());
}

void MultiAudioSource::volumeAdjustment(float value) {
    _volumeAdjustment = value;
    if (auto* s = _audioSource.get()) s->volume(_volume * _volumeAdjustment * EffectLevel());
}

void MultiAudioSource::pitch(float value) {
    _pitch = value;
    if (auto* s = _audioSource.get()) s->pitch(value);
}

void MultiAudioSource::dopplerLevel(float value) {
    _dopplerLevel = value;
    if (auto* s = _audioSource.get()) s->dopplerLevel = value;
}

void MultiAudioSource::rolloffMode(Engine::AudioRolloffMode value) {
    _rolloffMode = value;
    if (auto* s = _audioSource.get()) s->rolloffMode = value;
}

void MultiAudioSource::minDistance(float value) {
    _minDistance = value;
    if (auto* s = _audioSource.get()) s->minDistance = value;
}

void MultiAudioSource::maxDistance(float value) {
    _maxDistance = value;
    if (auto* s = _audioSource.get()) s->maxDistance = value;
}

void MultiAudioSource::panLevel(float value) {
    _panLevel = value;
    if (auto* s = _audioSource.get()) s->spatialBlend = value;
}

void MultiAudioSource::spread(float value) {
    _spread = value;
    if (auto* s = _audioSource.get()) s->spread = value;
}

bool MultiAudioSource::isPlaying() const {
    const auto* s = _audioSource.get();
    return s && s->isPlaying();
}

// The proxy must be created before its parameters are set, since SetupAudioParameters returns at
// once without one. _soundLayer stays -1 until here and is what the trigger handlers compare
// against.
void MultiAudioSource::Start() {
    if (MultiAudioManager* manager = MultiAudioManager::instance()) manager->RegisterAudioSource(this);
    CreateAudioSource();
    SetupAudioParameters();
    _soundLayer = LayerPresets::Sound();
    // Only a static loop gets the sphere. Its radius is the audible range, so the source wakes
    // when something comes near enough to hear it, and the layer marks the object as one whose
    // trigger events count.
    if (_static && _loop) {
        auto* sphere = sceneObject()->AddComponent<Engine::SphereCollider>();
        sphere->isTrigger(true);
        sphere->radius(_maxDistance);
        sceneObject()->layer(_soundLayer);
    }
    // A source set to play on start sounds from its first frame (a static loop waits for something in its range);
    // any other sleeps until it is played.
    if (_playOnStart && !_static) {
        Play();
        return;
    }
    // Disabling also switches the proxy object off through OnDisable.
    enabled(false);
}

// The proxy sits on its own object under the manager, not under this one, so its local position
// can be given in the manager's frame. Without a manager no proxy is made, and the methods that
// need one do nothing.
void MultiAudioSource::CreateAudioSource() {
    MultiAudioManager* manager = MultiAudioManager::instance();
    if (!manager) return;
    Engine::SceneObject* holder = Engine::SceneObject::Create(sceneObject()->name() + " - Audio source");
    holder->transform()->SetParent(manager->transform(), false);
    // Parks the proxy out of earshot until a listener is found: with a range of 500 on each axis
    // it lies about 866 units from the manager.
    holder->transform()->localPosition(Engine::Vector3(_maxDistance, _maxDistance, _maxDistance));
    auto* source = holder->AddComponent<Engine::AudioSource>();
    source->playOnAwake = false;
    _audioSource = source;
    UpdatePosition();
}

// Copies every stored setting to the proxy. The volume set here is the bare one; the adjustment
// and the effect level come in when a sound starts, through ApplyPlayingVolume.
void MultiAudioSource::SetupAudioParameters() {
    Engine::AudioSource* source = _audioSource.get();
    if (!source) return;
    source->Stop();
    source->volume(_volume);
    source->loop = _loop;
    source->priority = _priority;
    source->clip = _clip;
    source->pitch(_pitch);
    source->minDistance = _minDistance;
    source->maxDistance = _maxDistance;
    source->spatialBlend = _panLevel;
    source->spread = _spread;
    source->rolloffMode = _rolloffMode;
    source->dopplerLevel = _dopplerLevel;
    // The proxy's object is active exactly when this component is enabled, a state OnEnable and
    // OnDisable keep up afterwards.
    source->sceneObject()->SetActive(enabled());
}

// Places the proxy relative to the manager as the sound lies relative to the nearest listener. For
// an unrotated, unscaled listener at (10, 0, 0) and a sound at (13, 0, 4) the proxy goes to (3, 0,
// 4), 5 units off. With no enabled listener it stays where it was.
void MultiAudioSource::UpdatePosition() {
    const MultiAudioManager* manager = MultiAudioManager::instance();
    Engine::AudioSource* source = _audioSource.get();
    if (!manager || !source) return;
    const Engine::Vector3 position = transform()->position();
    const MultiAudioListener* listener = manager->NearestListener(position);
    if (!listener) return;
    source->transform()->localPosition(listener->transform()->InverseTransformPoint(position));
    source->panStereo = manager->SplitScreenPan(listener);
}

void MultiAudioSource::Update() {
    Engine::AudioSource* source = _audioSource.get();
    if (!MultiAudioManager::instance() || !source) return;
    // The time left is a lower bound on how long the component stays enabled; it switches off only
    // when this has run out and the source is also silent. A loop keeps playing, so it outlasts
    // its clip's length.
    if (_timeBeforeDisable > 0) _timeBeforeDisable -= Engine::Time::deltaTime();
    if (!source->isPlaying() && _timeBeforeDisable <= 0 && enabled()) enabled(false);
    if (source->sceneObject()->activeSelf()) UpdatePosition();
}

// Until Start has made the proxy there is nothing to switch on, so an earlier enabling ends here
// and Start does the first play itself.
void MultiAudioSource::OnEnable() {
    Engine::AudioSource* source = _audioSource.get();
    if (!source) return;
    source->sceneObject()->SetActive(true);
    if (_playOnStart) {
        UpdatePosition();
        Play();
    }
}

void MultiAudioSource::OnDisable() {
    if (Engine::AudioSource* source = _audioSource.get()) source->sceneObject()->SetActive(false);
}

// The proxy's object is not a child of this one, so it has to be destroyed explicitly or it would
// stay behind under the manager.
void MultiAudioSource::OnDestroy() {
    if (MultiAudioManager* manager = MultiAudioManager::instance()) manager->DeregisterAudioSource(this);
    if (Engine::AudioSource* source = _audioSource.get()) Engine::Object::Destroy(source->sceneObject());
}

void MultiAudioSource::ApplyPlayingVolume() {
    if (Engine::AudioSource* source = _audioSource.get()) source->volume(_volume * _volumeAdjustment * EffectLevel());
}

// Enabling comes first, because it activates the proxy's object and an inactive one can't sound.
// The position is set before the start so that the sound is not heard from its old place.
void MultiAudioSource::Play() {
    if (Engine::Census::countingActs() && _clip) Engine::Census::CountActOf("sound", sceneObject(), _clip->name());
    if (!enabled()) enabled(true);
    Engine::AudioSource* source = _audioSource.get();
    UpdatePosition();
    if (!source) return;
    ApplyPlayingVolume();
    source->Play();
    const Engine::AudioClip* played = source->clip.get();
    // Keeps the longer of the two times, so a short clip doesn't cut off a longer one-shot: with
    // 1.5 seconds left and a clip of 0.5, it stays 1.5.
    _timeBeforeDisable = std::max(_timeBeforeDisable, played ? played->length : 0.0f);
}

void MultiAudioSource::Stop() {
    Engine::AudioSource* source = _audioSource.get();
    if (!source) return;
    source->Stop();
    if (enabled()) enabled(false);
}

void MultiAudioSource::Pause() {
    if (Engine::AudioSource* source = _audioSource.get()) source->Pause();
}

void MultiAudioSource::PlayOneShot(Engine::AudioClip* oneShot, float volumeScale) {
    if (Engine::Census::countingActs() && oneShot) Engine::Census::CountActOf("sound", sceneObject(), oneShot->name());
    PlayClipOnce(oneShot, volumeScale);
}

// Shared by both PlayOneShot overloads, which count the act themselves; counting here would count
// it twice. Without a proxy it returns before enabling anything.
void MultiAudioSource::PlayClipOnce(Engine::AudioClip* oneShot, float volumeScale) {
    if (!_audioSource.get()) return;
    if (!enabled()) enabled(true);
    UpdatePosition();
    // The source is fetched again, because enabling runs OnEnable in between.
    Engine::AudioSource* source = _audioSource.get();
    if (!source) return;
    ApplyPlayingVolume();
    source->PlayOneShot(oneShot, volumeScale);
    _timeBeforeDisable = std::max(_timeBeforeDisable, oneShot ? oneShot->length : 0.0f);
}

void MultiAudioSource::PlayOneShot(const MultiSoundBank& bank) {
    if (Engine::Census::countingActs()) Engine::Census::CountActOf("sound", sceneObject(), bank.sceneObject()->name());
    Engine::AudioClip* picked = bank.GetClip();
    if (!picked) return;
    const float pickedPitch = bank.GetPitch();
    // The same bank asked again on this source within one frame (the pellets of one shotgun blast, each a hit) is
    // heard once: more copies of it at one instant add nothing a player hears but loudness, up to the mix's limits.
    // The clip and pitch are drawn all the same, so the game's random sequence runs on as before.
    const int frame = Engine::Time::frameCount();
    // The list is valid for one frame only and is emptied by the first bank asked for in a new
    // one. The banks are only compared by address, so one destroyed since then does no harm here.
    if (frame != _banksFrame) {
        _banksThisFrame.clear();
        _banksFrame = frame;
    }
    if (std::find(_banksThisFrame.begin(), _banksThisFrame.end(), &bank) != _banksThisFrame.end()) return;
    _banksThisFrame.push_back(&bank);
    // Set through the setter, so the drawn pitch replaces _pitch and holds for later plays until
    // another is set.
    pitch(pickedPitch);
    // The source's volume already carries the adjustment and the effect level; the bank adds only its own volume.
    PlayClipOnce(picked, bank.volume);
}

// The layer test limits this to static loops set up in Start. Called on stay as well as on enter,
// it also wakes a source that was disabled while something remained in range; the enabled test
// makes the repeated calls cheap.
void MultiAudioSource::TriggerEntered() {
    if (sceneObject()->layer() != _soundLayer || enabled()) return;
    enabled(true);
    if (_playOnStart) Play();
}

void MultiAudioSource::OnTriggerEnter(Engine::Collider*) { TriggerEntered(); }
void MultiAudioSource::OnTriggerStay(Engine::Collider*) { TriggerEntered(); }

// Disabling switches the proxy off, which silences the loop until something enters again.
void MultiAudioSource::OnTriggerExit(Engine::Collider*) {
    if (sceneObject()->layer() == _soundLayer && enabled()) enabled(false);
}
