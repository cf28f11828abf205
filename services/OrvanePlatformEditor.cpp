// The kit's desktop simulation: log lines, volumes in fields, the advert as an on-screen button.
#include "services/OrvanePlatformEditor.h"

#include <stdexcept>

#include "engine/core/EnumInfo.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Screen.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GUI.h"

// Simulates the kit on the desktop: most operations write a log line, volumes are kept in fields,
// and an advert is a button covering nearly the whole screen. ShowAd stores the completion and
// lowers the volume; the drawer registered in Awake then shows the button until a click runs the
// completion and raises the volume again. Volume changes go through setVolume, which informs the
// OnSetVolume handler.
const Engine::TypeInfo& Orvane::PlatformEditor::Type() {
    static const auto info =
        Engine::TypeInfo::Define<Orvane::PlatformEditor, Orvane::Platform>("Orvane.PlatformEditor")
            .Field("orvaneTag", &Orvane::PlatformEditor::orvaneTag)
            .Field("_masterVolume", &Orvane::PlatformEditor::_masterVolume)
            .Field("_musicVolume", &Orvane::PlatformEditor::_musicVolume)
            .Field("_soundFxVolume", &Orvane::PlatformEditor::_soundFxVolume);
    return info;
}

void Orvane::PlatformEditor::Awake() {
    Engine::GUI::AddDrawer(this, [this] { OnGUI(); });
}

// Orvane::instance() sets OnSetVolume only after adding the component, so the stored level is
// first reported here and not in Awake.
void Orvane::PlatformEditor::Start() { setVolume(_masterVolume); }

// The drawer's lambda holds a bare this, so it must be removed before the component is gone.
void Orvane::PlatformEditor::OnDestroy() { Engine::GUI::RemoveDrawer(this); }

void Orvane::PlatformEditor::LogEvent(const std::string& type, int int1, int int2, int int3,
                                      const std::string& string1, const std::string& string2,
                                      const std::string& string3) {
    Engine::Debug::Log("Orvane: LogEvent(" + type + "," + std::to_string(int1) + "," + std::to_string(int2) + "," +
                       std::to_string(int3) + "," + string1 + "," + string2 + "," + string3 + ")");
}

void Orvane::PlatformEditor::LogDebug(const std::string& message) { Engine::Debug::Log(message); }
void Orvane::PlatformEditor::LogInfo(const std::string& message) { Engine::Debug::Log(message); }

void Orvane::PlatformEditor::LogError(const std::string& message, const std::exception* exception) {
    WriteErrorLine(message, exception);
}

void Orvane::PlatformEditor::Event(const std::string& tag, const std::vector<std::string>& values) {
    std::string line = tag + "(";
    for (std::size_t i = 0; i < values.size(); ++i) line += (i ? "," : "") + values[i];
    Engine::Debug::Log(line + ")");
}

void Orvane::PlatformEditor::ShowAd(const std::string& tag, Completion callback) {
    orvaneTag = tag;
    // A stored completion is what marks an advert as showing; this test keeps it from being
    // overwritten.
    if (adCallback) throw std::logic_error("You can only show one ad at a time");
    adCallback = std::move(callback);
    setVolume(0.2f);
}

void Orvane::PlatformEditor::SetIconSize(IconSize size) {
    Engine::Debug::Log(std::string("Orvane: SetIconSize(") + (size == IconSize::Small ? "Small" : "Large") +
                       ") (when on iOS)");
}

// Only the exact text "true" turns it on; a missing preference, "True" or "1" leaves it off.
bool Orvane::PlatformEditor::CheatMode() { return Engine::PlayerPrefs::GetString("ov.editor.cheatmode", "false") == "true"; }

bool Orvane::PlatformEditor::ScreenshotMode() {
    return Engine::PlayerPrefs::GetString("ov.editor.screenshotmode", "false") == "true";
}

void Orvane::PlatformEditor::GameMusicVolume(float value) {
    // Stored before setVolume, because the default handler reads the game volumes back to compute
    // the mixer levels; the master level is sent again unchanged just to trigger it. Setting 0.5
    // gives the music -40 dB.
    _musicVolume = value;
    setVolume(_masterVolume);
}

void Orvane::PlatformEditor::GameSoundFxVolume(float value) {
    _soundFxVolume = value;
    setVolume(_masterVolume);
}

void Orvane::PlatformEditor::RequestReview() {
    Engine::Debug::Log("Orvane: RequestReview() (when on mobile platform)");
}

bool Orvane::PlatformEditor::RequestReviewIfRelevant() {
    Engine::Debug::Log("Orvane: RequestReviewIfRelevant() (when on mobile platform)");
    return true;
}

void Orvane::PlatformEditor::OpenMoreGames() {
    Engine::Debug::Log("Orvane: OpenMoreGames() (when on mobile platform)");
}

void Orvane::PlatformEditor::Share(const std::string& caption, const std::string& text, const std::string& imagePath) {
    Engine::Debug::Log("Orvane: Share(\"" + caption + "\",\"" + text + "\",\"" + imagePath +
                       "\") (when on mobile platform)");
}

void Orvane::PlatformEditor::setVolume(float volume) {
    _masterVolume = volume;
    // A handler must not set the music or effect volume on this platform, since both setters call
    // this method again.
    if (OnSetVolume) OnSetVolume(volume);
}

void Orvane::PlatformEditor::adComplete() {
    Engine::Debug::Log(std::string("AdComplete received, calling callback ") + (adCallback ? "(completion)" : "null") +
                       " and resetting!");
    if (!adCallback) return;
    // Cleared before it runs, so a completion that asks for the next advert can show it.
    Completion completion = std::move(adCallback);
    // Null also hides the button, since OnGUI draws only while a completion is stored.
    adCallback = nullptr;
    completion();
}

void Orvane::PlatformEditor::OnGUI() {
    if (!adCallback) return;
    // A margin of 10 on every side: a 1280 x 720 screen gives a 1260 x 700 button at 10, 10.
    const Engine::Rect area{10, 10, static_cast<float>(Engine::Screen::width() - 20),
                            static_cast<float>(Engine::Screen::height() - 20)};
    if (Engine::GUI::Button(area, "Orvane Ad: " + orvaneTag + "\n\n(click to complete)")) {
        adComplete();
        setVolume(1);
    }
}
