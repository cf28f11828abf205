// The service kit facade: making "OrvaneSDK" with the run's platform component, forwarding, the default volume
// handler.
#include "services/Orvane.h"

#include <cstdio>

#include "engine/audio/AudioListener.h"
#include "engine/core/Application.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/GamepadDevices.h"
#include "input/OVJoypadManager.h"
#include "services/OrvanePlatformAndroid.h"
#include "services/OrvanePlatformEditor.h"
#include "services/OrvanePlatformIOS.h"
#include "services/OrvaneSettings.h"

namespace {

// Forwards the game's static calls to one platform component, which instance() builds on demand
// together with the gamepad and joypad managers. A forwarding call fetches the platform afresh
// and, when there is none, does nothing or answers a neutral value. Volume changes travel the
// other way: the platform calls its OnSetVolume handler, and the default one sets the listener's
// level, then recomputes the mixer's attenuations from volumes it asks the platform for again. The
// receiver object and the platform reference are the state these calls share.
const char* PlatformName(Engine::RuntimePlatform platform) {
    switch (platform) {
        case Engine::RuntimePlatform::Android: return "Android";
        case Engine::RuntimePlatform::IPhonePlayer: return "IPhonePlayer";
        case Engine::RuntimePlatform::LinuxPlayer: return "LinuxPlayer";
        case Engine::RuntimePlatform::WindowsPlayer: return "WindowsPlayer";
        case Engine::RuntimePlatform::OSXPlayer: return "OSXPlayer";
    }
    return "Unknown";
}

std::string VolumeText(float volume) {
    // The shortest text that reads back as the same value, as the rest of the log writes floats.
    char buffer[32];
    // At most six significant digits, with trailing zeros dropped: 1.0f gives 1 and 0.2f gives
    // 0.2.
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(volume));
    return buffer;
}

}  // namespace

Orvane::Platform* Orvane::instance() {
    // Tested before the running check, so a platform already made is still handed out while the
    // application quits.
    if (_callbackReceiver) return _platform.get();
    if (!Engine::EngineLoop::isRunning() || Engine::Application::isQuitting()) return nullptr;

    Engine::SceneObject* receiver = Engine::SceneObject::Create("OrvaneSDK");
    Engine::Object::DontDestroyOnLoad(receiver);
    // Recorded before any component is added: a call that comes back into instance() during the
    // additions returns at the first test instead of making a second receiver. Until _platform is
    // assigned below, such a call gets null.
    _callbackReceiver = receiver;
    const Engine::RuntimePlatform platform = Engine::Application::platform();
    Engine::Debug::Log(std::string("OrvaneSDK initializing for platform ") + PlatformName(platform));

    Platform* made = nullptr;
    if (platform == Engine::RuntimePlatform::IPhonePlayer)
        made = receiver->AddComponent<PlatformIOS>();
    else if (platform == Engine::RuntimePlatform::Android)
        made = receiver->AddComponent<PlatformAndroid>();
    else
        made = receiver->AddComponent<PlatformEditor>();
    _platform = made;

    // The device library's manager first, so each frame its notices come before the joypads' refresh.
    receiver->AddComponent<Engine::GamepadDeviceManager>();
    made->joypadManager = receiver->AddComponent<OVJoypadManager>();

    // Set after the components are added, so a platform that reports a volume while being added
    // has no handler yet.
    made->OnSetVolume = DefaultVolumeHandler();
    return made;
}

void Orvane::LogEvent(const std::string& type, int int1, int int2, int int3, const std::string& string1,
                      const std::string& string2, const std::string& string3) {
    if (Platform* p = instance()) p->LogEvent(type, int1, int2, int3, string1, string2, string3);
}

void Orvane::LogDebug(const std::string& message) {
    if (Platform* p = instance()) p->LogDebug(message);
}

void Orvane::LogInfo(const std::string& message) {
    if (Platform* p = instance()) p->LogInfo(message);
}

void Orvane::LogError(const std::string& message, const std::exception* exception) {
    if (Platform* p = instance()) p->LogError(message, exception);
}

void Orvane::Event(const std::string& tag, const std::vector<std::string>& values) {
    if (Platform* p = instance()) p->Event(tag, values);
}

// Without a platform the callback is dropped and never runs, so a caller must not wait on it in
// that case.
void Orvane::ShowAd(const std::string& tag, Completion callback) {
    if (Platform* p = instance()) p->ShowAd(tag, std::move(callback));
}

void Orvane::SetIconSize(IconSize size) {
    if (Platform* p = instance()) p->SetIconSize(size);
}

bool Orvane::CheatMode() {
    Platform* p = instance();
    return p && p->CheatMode();
}

bool Orvane::ScreenshotMode() {
    Platform* p = instance();
    return p && p->ScreenshotMode();
}

// The neutral answer is 1, full volume, which VolumeToDecibels turns into 0 dB, no attenuation.
float Orvane::GameMusicVolume() {
    Platform* p = instance();
    return p ? p->GameMusicVolume() : 1.0f;
}

void Orvane::GameMusicVolume(float value) {
    if (Platform* p = instance()) p->GameMusicVolume(value);
}

float Orvane::GameSoundFxVolume() {
    Platform* p = instance();
    return p ? p->GameSoundFxVolume() : 1.0f;
}

void Orvane::GameSoundFxVolume(float value) {
    if (Platform* p = instance()) p->GameSoundFxVolume(value);
}

void Orvane::RequestReview() {
    if (Platform* p = instance()) p->RequestReview();
}

bool Orvane::RequestReviewIfRelevant() {
    Platform* p = instance();
    return p && p->RequestReviewIfRelevant();
}

void Orvane::OpenMoreGames() {
    if (Platform* p = instance()) p->OpenMoreGames();
}

void Orvane::Share(const std::string& caption, const std::string& text, const std::string& imagePath) {
    if (Platform* p = instance()) p->Share(caption, text, imagePath);
}

void Orvane::SetVolumeCallback(VolumeHandler handler) {
    if (Platform* p = instance()) p->OnSetVolume = std::move(handler);
}

Orvane::VolumeHandler Orvane::DefaultVolumeHandler() {
    // A free function: every copy compares equal, so the handler is the same one each time it is handed out.
    return VolumeHandler(&Orvane::DefaultHandler);
}

// The listener takes the volume passed in, whereas the mixer step ignores it and reads the music
// and effect volumes from the platform. A call with 0.2 therefore lowers the master level and
// leaves both attenuations as the game volumes dictate.
void Orvane::DefaultHandler(float volume) {
    Engine::AudioListener::volume(volume);
    Engine::Debug::Log("Setting master volume to " + VolumeText(volume));
    ApplyMixerVolumes();
}

// Linear in decibels: 0.75 gives 0.25 x -80 = -20 dB and 0.5 gives -40 dB. Nothing is clamped
// here, so 2 would give +80 dB.
float Orvane::VolumeToDecibels(float volume) { return (1.0f - volume) * -80.0f; }

void Orvane::ApplyMixerVolumes() {
    OrvaneSettings* settings = OrvaneSettings::Get();
    if (!settings) {
        Engine::Debug::LogError("No OrvaneSettings!");
        return;
    }
    Engine::AudioMixer* mixer = settings->mixer.get();
    if (!mixer) {
        Engine::Debug::LogError("No mixer specified in OrvaneSettings!");
        return;
    }
    // A failure for the music parameter is only logged, so the sound effects are still set below.
    if (!mixer->SetFloat(settings->mixerMusicAttn, VolumeToDecibels(GameMusicVolume())))
        Engine::Debug::LogError("Mixer does not expose parameter [" + settings->mixerMusicAttn +
                                "] for music attenuation");
    if (!mixer->SetFloat(settings->mixerSoundFxAttn, VolumeToDecibels(GameSoundFxVolume())))
        Engine::Debug::LogError("Mixer does not expose parameter [" + settings->mixerSoundFxAttn +
                                "] for sound effect attenuation");
}

namespace {

// Null either without a platform or while the platform has no manager yet, since instance() fills
// joypadManager after making the platform; the callers treat both cases alike.
OVJoypadManager* JoypadManager() {
    Orvane::Platform* platform = Orvane::instance();
    return platform ? platform->joypadManager.get() : nullptr;
}

}  // namespace

const std::vector<OVJoypadState>& Orvane::joypads() {
    // Static because joypads() returns a reference, which must outlive the call. Its single
    // element lets a caller read the first pad even when there is no manager.
    static const std::vector<OVJoypadState> none{OVJoypadState{}};
    OVJoypadManager* manager = JoypadManager();
    return manager ? manager->joypads() : none;
}

OVJoypadState Orvane::joypad() {
    OVJoypadManager* manager = JoypadManager();
    return manager ? manager->activeJoypad() : OVJoypadState{};
}

// With no manager the registration is lost, not kept for later.
void Orvane::RegisterJoypadCallback(OVJoypadCallback callback, const std::string& name) {
    if (OVJoypadManager* manager = JoypadManager()) manager->RegisterJoypadCallback(std::move(callback), name);
}

void Orvane::UnregisterJoypadCallback(const std::string& name) {
    if (OVJoypadManager* manager = JoypadManager()) manager->UnregisterJoypadCallback(name);
}
