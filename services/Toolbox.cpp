// Going to the background through the player activity.
#include "services/Toolbox.h"

#include <memory>

#include "engine/core/Application.h"
#include "engine/platform/AndroidJava.h"
#include "engine/platform/Device.h"
#include "framework/DebugUtils.h"

// Takes the game off the screen, preferring the Android activity's own move to the background over
// ending the process.
void Toolbox::Quit() {
    if (Engine::Application::platform() == Engine::RuntimePlatform::Android) {
        const Engine::AndroidJavaClass player(Engine::PlayerActivity::ClassName);
        const auto activity =
            player.GetStatic<std::shared_ptr<Engine::AndroidJavaObject>>(Engine::PlayerActivity::CurrentActivityField);
        if (activity) {
            // The true allows the move even if the activity is not its task's root. The returned
            // result is ignored, so a refusal does not lead to Quit.
            activity->Call<bool>("moveTaskToBack", true);
            return;
        }
        DebugUtils::LogWarning("Toolbox::Quit: no current activity to move to the back; quitting instead");
    }
    Engine::Application::Quit();
}
