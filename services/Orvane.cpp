// The service kit facade: making the kit's persistent object and forwarding to its components.
#include "services/Orvane.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/input/GamepadDevices.h"
#include "input/OVJoypadManager.h"

namespace {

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

}  // namespace

const Engine::TypeInfo& Orvane::Platform::Type() {
    static const auto info = Engine::TypeInfo::Define<Platform, Engine::Behaviour>("Orvane::Platform");
    return info;
}

Orvane::Platform* Orvane::instance() {
    Engine::SceneObject* receiver = _callbackReceiver.get();
    if (receiver && !receiver->isDestroyed()) return _platform.get();
    if (!Engine::Application::isPlaying() || Engine::Application::isQuitting()) return nullptr;
    receiver = Engine::SceneObject::Create("OrvaneSDK");
    Engine::Object::DontDestroyOnLoad(receiver);
    _callbackReceiver = receiver;
    Engine::Debug::Log(std::string("OrvaneSDK initializing for platform ") +
                       PlatformName(Engine::Application::platform()));
    Platform* platform = receiver->AddComponent<Platform>();
    _platform = platform;
    // ---- joypads ----
    // The device library's manager first, so each frame its notices come before the joypads' refresh.
    receiver->AddComponent<Engine::GamepadDeviceManager>();
    platform->joypadManager = receiver->AddComponent<OVJoypadManager>();
    // ---- end of joypads ----
    return platform;
}

// ---- joypads ----
namespace {

OVJoypadManager* JoypadManager() {
    Orvane::Platform* platform = Orvane::instance();
    return platform ? platform->joypadManager.get() : nullptr;
}

}  // namespace

const std::vector<OVJoypadState>& Orvane::joypads() {
    static const std::vector<OVJoypadState> none{OVJoypadState{}};
    OVJoypadManager* manager = JoypadManager();
    return manager ? manager->joypads() : none;
}

OVJoypadState Orvane::joypad() {
    OVJoypadManager* manager = JoypadManager();
    return manager ? manager->activeJoypad() : OVJoypadState{};
}

void Orvane::RegisterJoypadCallback(OVJoypadCallback callback, const std::string& name) {
    if (OVJoypadManager* manager = JoypadManager()) manager->RegisterJoypadCallback(std::move(callback), name);
}

void Orvane::UnregisterJoypadCallback(const std::string& name) {
    if (OVJoypadManager* manager = JoypadManager()) manager->UnregisterJoypadCallback(name);
}
// ---- end of joypads ----
