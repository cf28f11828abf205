// The start-up scene: the splash's fit and the wait for the expansion content.
#include "services/GooglePlayStarter.h"

#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/TextAsset.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiSprite.h"
#include "engine/gui/GuiText.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Texture.h"
#include "framework/DebugUtils.h"
#include "services/SafeAreaAdjuster.h"
#include "services/Toolbox.h"

// Fits the splash to the screen on waking and again on every frame, while a coroutine begun in
// Start polls for the content marker and then loads the first scene. The two run side by side and
// share no state, so a splash that cannot be fitted does not hold up the loading.
void GooglePlayStarter::Awake() {
    FitSplash();
}

void GooglePlayStarter::Start() {
    StartCoroutine(CheckForContent());
}

void GooglePlayStarter::Update() {
    // Refitting each frame lets the splash follow a change of screen size or camera size.
    FitSplash();
    if (Engine::Input::GetKeyDown(Engine::KeyCode::Escape)) Toolbox::Quit();
}

// The splash covers the whole screen and keeps its aspect ratio; it may overflow in one direction.
void GooglePlayStarter::FitSplash() {
    // Each step passes a null on, so a missing sprite, a missing material or a texture that is not
    // 2D all end as a null texture.
    Engine::GuiSprite* splash = _splashImage.get();
    const Engine::Material* material = splash ? splash->material() : nullptr;
    const auto* texture = material ? dynamic_cast<const Engine::Texture2D*>(material->mainTexture()) : nullptr;
    const Engine::Camera* camera = GetComponent<Engine::Camera>();
    // The start-up scene may come up before the adjuster: the engine's screen stands in for its camera then.
    const SafeAreaAdjuster* adjuster = SafeAreaAdjuster::Instance();
    const Engine::Vector2 screen = adjuster ? adjuster->ScreenSize()
                                            : Engine::Vector2{static_cast<float>(Engine::Screen::width()),
                                                              static_cast<float>(Engine::Screen::height())};
    // A texture that is not null implies a sprite that is not null, so this one test covers the
    // use of splash below. The size checks keep the divisions away from zero.
    if (!texture || texture->width <= 0 || texture->height <= 0 || !camera || screen.x <= 0 || screen.y <= 0) {
        // This runs every frame, so the flag keeps the same warning from filling the log. It is
        // not reset, even if a later fit succeeds.
        if (!_splashReported)
            DebugUtils::LogWarning(
                "GooglePlayStarter on ", sceneObject()->name(),
                ": the splash needs a 2D texture of some size, a camera and a screen; left as it is");
        _splashReported = true;
        return;
    }
    const float a = static_cast<float>(texture->width) / static_cast<float>(texture->height);
    const float s = screen.x / screen.y;
    float width = 0;
    float height = 0;
    // The side that would fall short is matched to the screen. A 1024x768 texture (1.33) on a
    // 1920x1080 screen (1.78) takes width 1920 and height 1440, so 360 pixels overflow vertically.
    // On a 768x1024 screen (0.75) it takes height 1024 and width about 1365.
    if (s > a) {
        width = screen.x;
        height = width / a;
    } else {
        height = screen.y;
        width = a * height;
    }
    // Camera units per pixel: orthographicSize is half the view height. With size 5 and 1080
    // pixels, the 1440 pixel height becomes about 13.3 units in a view 10 units high.
    const float k = 2 * camera->orthographicSize / screen.y;
    splash->SetSize(width * k, height * k);
}

Engine::Enumerator GooglePlayStarter::CheckForContent() {
    co_yield nullptr;
    DebugUtils::Log("Checking for expansion file...");
    // There is no time limit: the start-up scene stays up until the marker can be loaded.
    for (;;) {
        // Probed first so a missing marker is not logged as a failed load every half second.
        const bool found = Engine::Resources::Exists(Engine::ExpansionContent::MarkerPath) &&
                           Engine::Resources::Load<Engine::TextAsset>(Engine::ExpansionContent::MarkerPath);
        // The wait comes before the result is used, so even content found on the first probe
        // leaves the splash up for another PollSeconds.
        co_yield Engine::WaitForSeconds(PollSeconds);
        if (found) break;
    }
    DebugUtils::Log("Expansion file was loaded");
    if (Engine::GuiText* message = _errorMessage.get()) message->Text("");
    // Without a scene name the coroutine ends here and the start-up scene stays, its message
    // already emptied.
    if (_firstSceneToLoad.empty()) {
        DebugUtils::LogError("GooglePlayStarter on ", sceneObject()->name(), " names no first scene to load");
        co_return;
    }
    Engine::SceneManager::LoadScene(_firstSceneToLoad);
}

const Engine::TypeInfo& GooglePlayStarter::Type() {
    static const auto info = Engine::TypeInfo::Define<GooglePlayStarter, Engine::Behaviour>("GooglePlayStarter")
                                 .Field("_splashImage", &GooglePlayStarter::_splashImage)
                                 .Field("_firstSceneToLoad", &GooglePlayStarter::_firstSceneToLoad)
                                 .Field("_errorMessage", &GooglePlayStarter::_errorMessage);
    return info;
}
