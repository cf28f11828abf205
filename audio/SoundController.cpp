// The sound controller: the merged library, loading the event list, firing events by name.
#include "audio/SoundController.h"

#include <functional>

#include "audio/MusicEvent.h"
#include "audio/SFXEvent.h"
#include "engine/core/Census.h"
#include "engine/core/Resources.h"
#include "engine/core/TextAsset.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/XmlDocument.h"
#include "framework/DebugUtils.h"

namespace {

// The event class each element name of the list makes.
std::unique_ptr<SoundEvent> MakeEvent(const std::string& elementName) {
    // Names must match exactly, case included. Any other name gives null, which the loader takes
    // as an element to skip, not as an error.
    if (elementName == "PlaySound") return std::make_unique<PlaySFXEvent>();
    if (elementName == "StartSoundLoop") return std::make_unique<StartSFXLoopEvent>();
    if (elementName == "StopSoundLoop") return std::make_unique<StopSFXLoopEvent>();
    if (elementName == "StartMusic") return std::make_unique<StartMusicEvent>();
    if (elementName == "StopMusic") return std::make_unique<StopMusicEvent>();
    if (elementName == "FadeMusic") return std::make_unique<FadeMusicEvent>();
    return nullptr;
}

}  // namespace

const Engine::TypeInfo& SoundController::Type() {
    static const auto info = Engine::TypeInfo::Define<SoundController, Engine::Behaviour>("SoundController")
                                 .Field("_library", &SoundController::_library)
                                 .Field("_libraryCollection", &SoundController::_libraryCollection);
    return info;
}

// The base class settles which controller is the instance, and a second one stops there. Libraries
// are merged before the events are read, because reading looks up each event's clip in the merged
// library.
void SoundController::Awake() {
    SingletonBehaviour::Awake();
    if (instance() != this) return;
    if (!_libraryCollection.empty()) MergedLibrary()->MergeLibraries(_libraryCollection);
    DeserializeSoundEvents("SoundEvents");
}

// Drops the ids of finished sounds each frame, so the table doesn't grow with every one-shot.
void SoundController::Update() { SoundEvent::CleanUpChannels(); }

// Made on first need and stored in _library, so later calls merge into the same one. A library
// already assigned there is used as it is.
SoundLibrary* SoundController::MergedLibrary() {
    if (SoundLibrary* existing = _library.get()) return existing;
    Engine::SceneObject* holder = Engine::SceneObject::Create("Merged sound library");
    holder->transform()->SetParent(transform(), false);
    SoundLibrary* made = holder->AddComponent<SoundLibrary>();
    _library = made;
    return made;
}

// The ask is counted before any check, so unknown names count too. The id comes back unchanged
// without a controller or a matching event; otherwise the event decides: starting events return a
// new id, or -1 on failure, and stops and fades return -1.
int SoundController::FireEvent(const std::string& eventName, int id) {
    if (Engine::Census::countingActs()) Engine::Census::CountActOfCaller("sound", eventName);
    SoundController* controller = instance();
    if (!controller) return id;
    SoundEvent* event = controller->FindEvent(eventName);
    if (!event) {
        DebugUtils::LogWarning("Warning: Firing sound event that doesn't exist - ", eventName);
        return id;
    }
    return event->FireEvent(id);
}

AudioChannelPtr SoundController::GetAudioChannel(int id) { return SoundEvent::GetAudioChannel(id); }

int SoundController::GetSoundID() { return ++_soundIDCounter; }

// The pointer is borrowed: the dictionary owns the event.
SoundEvent* SoundController::FindEvent(const std::string& eventName) const {
    auto found = _eventsDict.find(eventName);
    return found == _eventsDict.end() ? nullptr : found->second.get();
}

// The list is read again so that events already loaded are bound to clips from the libraries just
// added.
void SoundController::AddLibraries(const std::vector<Engine::Ref<SoundLibrary>>& libraries) {
    MergedLibrary()->MergeLibraries(libraries);
    DeserializeSoundEvents("SoundEvents");
}

// Events are not bound anew here. PlaySFXEvent looks its clip up at each firing; the other
// starting events keep the reference from the last load.
void SoundController::RemoveLibrary(SoundLibrary* removed) {
    if (SoundLibrary* merged = _library.get()) merged->RemoveLibrary(removed);
}

// Can run repeatedly: new names are added and known ones only bound again. A missing or malformed
// list leaves the loaded events as they were.
void SoundController::DeserializeSoundEvents(const std::string& resourceName) {
    const auto* text = Engine::Resources::Load<Engine::TextAsset>(resourceName);
    if (!text) {
        DebugUtils::LogError("Unable to find ", resourceName, ".xml in the Resources folder");
        return;
    }
    Engine::XmlDocument document;
    if (!document.Parse(text->text())) {
        DebugUtils::LogError("Sound events ", resourceName, " are not well-formed XML: ", document.error());
        return;
    }
    const Engine::XmlNode* root = document.documentElement();
    if (!root) return;
    SoundLibrary* lookUp = _library.get();
    for (const Engine::XmlNode* element : root->ChildElements()) {
        std::unique_ptr<SoundEvent> event = MakeEvent(element->name());
        if (!event) continue;
        // One unreadable value ends the load, but the events before it stay usable.
        if (!event->Deserialize(*element)) {
            DebugUtils::LogError("Sound events ", resourceName, ": a value of ", element->name(), " \"", event->name,
                                 "\" does not read; the events after it are not loaded");
            return;
        }
        // An event without a clip is still stored; firing a starting event then logs a warning and
        // returns -1.
        Engine::AudioClip* clip = lookUp ? lookUp->GetSoundFromLibrary(event->soundName) : nullptr;
        // A known event keeps its object and its volume, pitch and fade values. Only the clip and
        // library change, and the newly read event is discarded.
        if (SoundEvent* existing = FindEvent(event->name)) {
            existing->clip = clip;
            existing->library = lookUp;
            continue;
        }
        event->clip = clip;
        event->library = lookUp;
        // The name is copied because the event still needs its own for log messages.
        std::string key = event->name;
        _eventsDict.emplace(std::move(key), std::move(event));
    }
}
