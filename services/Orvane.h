// Orvane: the one static facade through which the game reaches the publisher's service kit. The kit's platform
// component (the Android bridge, the iOS variant or the desktop simulation) lives on the persistent object
// "OrvaneSDK", made by the first call of the run.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "input/OVJoypadEvent.h"
#include "input/OVJoypadState.h"

namespace Engine {
class SceneObject;
}

class Orvane {
public:
    // The size of the kit's overlay icon.
    enum class IconSize { Small = 1, Large = 2 };

    class Platform;
    class PlatformAndroid;
    class PlatformEditor;
    class PlatformIOS;

    using VolumeHandler = Engine::Delegate<void(float)>;
    using Completion = Engine::Delegate<void()>;

    // The platform component, made with "OrvaneSDK" on first use; null only while the engine is not running or is
    // shutting down (every operation below then does nothing and answers its neutral value).
    static Platform* instance();

    static void LogEvent(const std::string& type, int int1, int int2, int int3, const std::string& string1,
                         const std::string& string2, const std::string& string3);
    static void LogDebug(const std::string& message);
    static void LogInfo(const std::string& message);
    static void LogError(const std::string& message, const std::exception* exception = nullptr);
    static void Event(const std::string& tag, const std::vector<std::string>& values);
    // On the desktop simulation a second advert while one shows throws std::logic_error
    // ("You can only show one ad at a time"); the first keeps showing.
    static void ShowAd(const std::string& tag, Completion callback);
    static void SetIconSize(IconSize size);
    static bool CheatMode();
    static bool ScreenshotMode();
    static float GameMusicVolume();
    static void GameMusicVolume(float value);
    static float GameSoundFxVolume();
    static void GameSoundFxVolume(float value);
    static void RequestReview();
    static bool RequestReviewIfRelevant();
    static void OpenMoreGames();
    static void Share(const std::string& caption, const std::string& text, const std::string& imagePath);
    // Makes the handler the platform's OnSetVolume in place of the default one.
    static void SetVolumeCallback(VolumeHandler handler);

    // The joypad manager's pad states; one empty, not connected state when there are none.
    static const std::vector<OVJoypadState>& joypads();
    // A copy of the state of the pad that gave input last, or of the empty state.
    static OVJoypadState joypad();
    static void RegisterJoypadCallback(OVJoypadCallback callback, const std::string& name);
    static void UnregisterJoypadCallback(const std::string& name);

    // The default volume handler: the listener's master volume, then the mixer's attenuations.
    static VolumeHandler DefaultVolumeHandler();
    // The mixer half of the default handler: each attenuation is (1 - the kit's volume) x -80 dB.
    static void ApplyMixerVolumes();
    // Attenuation in decibels of a volume in 0..1: 1 gives 0 dB, 0 gives -80 dB.
    static float VolumeToDecibels(float volume);

private:
    static void DefaultHandler(float volume);

    static inline Engine::Ref<Platform> _platform;
    static inline Engine::Ref<Engine::SceneObject> _callbackReceiver;
};
