// The movie's start, its fit to the safe area and the taps that cancel it.
#include "services/MovieManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/input/Input.h"
#include "engine/platform/VideoPlayer.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Texture.h"
#include "framework/DebugUtils.h"
#include "services/SafeAreaAdjuster.h"

// Plays a clip from the resources through a video player added to this object, drawing into a
// render texture and sounding through the object's audio source. PlayFullScreenMovie sets
// everything up and raises playing; Update then watches the player, the error flag and the taps,
// and lowers playing when the movie is over. The return value is the playing flag, so an empty
// name or a clip that cannot be loaded leaves it as it was.
bool MovieManager::PlayFullScreenMovie(const std::string& playMovieName, const Engine::Color& backgroundColor,
                                       bool cancelOnInput) {
    movieCancelOnInput = cancelOnInput;
    Engine::VideoPlayer* player = sceneObject()->AddComponent<Engine::VideoPlayer>();
    videoPlayer = player;
    Engine::AudioSource* audio = GetComponent<Engine::AudioSource>();
    if (Engine::Camera* camera = camera1.get()) camera->backgroundColor = backgroundColor;

    if (playMovieName.empty()) return playing;
    // Resource names carry no extension, so the name is cut at its first dot: "intro.mp4" loads
    // "intro". Without a dot, find gives npos and the whole name is kept.
    const std::string clipName = playMovieName.substr(0, playMovieName.find('.'));
    videoClip = Engine::Resources::Load<Engine::VideoClip>(clipName);
    if (!videoClip) return playing;

    FitToSafeArea();
    // Cleared before playback, or an error left from an earlier movie would make Update end this
    // one on its next run.
    error = false;
    player->errorReceived.AddListener({this, &MovieManager::OnVideoError});
    player->clip = videoClip;
    player->renderMode = Engine::VideoRenderMode::RenderTexture;
    player->targetTexture = texture;
    player->audioOutputMode = Engine::VideoAudioOutputMode::AudioSource;
    player->SetTargetAudioSource(0, audio);
    player->EnableAudioTrack(0, true);
    player->Play();
    DebugUtils::Log("Force refresh of audio settings");
    playing = true;
    return true;
}

// The movie keeps its aspect ratio inside the safe area and the backdrop fills the screen. Sizes are in the movie
// camera's units, one pixel being its view height over the screen's height in pixels on both axes.
void MovieManager::FitToSafeArea() {
    const Engine::Camera* camera = camera1.get();
    if (!camera || movieWidth <= 0 || movieHeight <= 0) return;
    // orthographicSize is half the view height, so h is the full height in camera units and h / ih
    // converts pixels to units.
    const float h = 2 * camera->orthographicSize;
    const Engine::Rect s = SafeAreaAdjuster::SafeArea();
    const float sw = s.width;
    const float sh = s.height;
    // The whole screen, not the safe area's size: the safe area is placed on it.
    const SafeAreaAdjuster* adjuster = SafeAreaAdjuster::Instance();
    const Engine::Vector2 screen = adjuster ? adjuster->ScreenSize()
                                            : Engine::Vector2{static_cast<float>(Engine::Screen::width()),
                                                              static_cast<float>(Engine::Screen::height())};
    const float iw = screen.x;
    const float ih = screen.y;
    if (sw <= 0 || sh <= 0 || iw <= 0 || ih <= 0) return;
    const float m = movieWidth / movieHeight;
    if (Engine::Transform* surface = foreground.get()) {
        // Take a 2000x1000 movie, h = 10 and a screen 1000 pixels high. A 2200x1000 safe area (2.2
        // against 2) is wider than the movie, so the height fills it: 20 by 10 units. A 1500x1000
        // one (1.5) is narrower, so the width fills it: 15 by 7.5 units.
        if (sw / sh > m)
            surface->localScale({sh * h / ih * m, sh * h / ih, 0.1f});
        else
            surface->localScale({sw * h / ih, sw * h / ih * movieHeight / movieWidth, 0.1f});
        // Moves the surface from the screen's centre to the safe area's centre. On a 2400x1000
        // screen with h = 10, a 2200 wide area starting at x = 100 is centred and gives 0;
        // starting at x = 200 it gives 100 pixels, or 1 unit.
        surface->localPosition({h * (s.x - (iw - sw) * 0.5f) / ih, h * (s.y - (ih - sh) * 0.5f) / ih, 0.1f});
    }
    if (Engine::Transform* backdrop = background.get()) backdrop->localScale({h * iw / ih, h, 0.1f});
}

// Only records the failure; Update sees the flag and lowers playing.
void MovieManager::OnVideoError(Engine::VideoPlayer*, std::string message) {
    DebugUtils::LogWarning("MovieManager: ", message);
    error = true;
}

void MovieManager::Update() {
    // The window runs from the first tap and is not extended by later ones. If tapTimeDelta is
    // 0.5, a second tap 0.3 seconds after the first makes tapCount 2, while one after 0.7 seconds
    // starts again at 1.
    if (tapTimeWindow > 0)
        tapTimeWindow -= Engine::Time::deltaTime();
    else
        tapCount = 0;
    const bool down = Engine::Input::touchCount() > 0;
    // A tap is counted on the frame the screen goes from untouched to touched, so a held finger,
    // or a second finger added to it, counts once.
    if (down && !touching) {
        if (tapTimeWindow > 0) {
            ++tapCount;
        } else {
            tapCount = 1;
            tapTimeWindow = tapTimeDelta;
        }
    }
    touching = down;

    const Engine::VideoPlayer* player = videoPlayer.get();
    // Taps are counted in any case, but they cancel only when the caller allowed it, and a single
    // tap is not enough.
    const bool cancelled = movieCancelOnInput && tapCount > 1;
    // A player that is not yet prepared is still loading and must not be taken for finished; one
    // that is prepared but not playing has ended.
    if (!player || error || (player->isPrepared() && !player->isPlaying()) || cancelled) {
        // Stop is needed just for a cancelled movie. Lowering playing right after keeps it from
        // being called again on later frames.
        if (playing && cancelled) videoPlayer->Stop();
        playing = false;
    }
}

const Engine::TypeInfo& MovieManager::Type() {
    static const auto info = Engine::TypeInfo::Define<MovieManager, Engine::Behaviour>("MovieManager")
                                 .Field("movieWidth", &MovieManager::movieWidth)
                                 .Field("movieHeight", &MovieManager::movieHeight)
                                 .Field("tapTimeDelta", &MovieManager::tapTimeDelta)
                                 .Field("touching", &MovieManager::touching)
                                 .Field("tapCount", &MovieManager::tapCount)
                                 .Field("tapTimeWindow", &MovieManager::tapTimeWindow)
                                 .Field("movieCancelOnInput", &MovieManager::movieCancelOnInput)
                                 .Field("playing", &MovieManager::playing)
                                 .Field("camera1", &MovieManager::camera1)
                                 .Field("texture", &MovieManager::texture)
                                 .Field("videoClip", &MovieManager::videoClip)
                                 .Field("videoPlayer", &MovieManager::videoPlayer)
                                 .Field("error", &MovieManager::error)
                                 .Field("foreground", &MovieManager::foreground)
                                 .Field("background", &MovieManager::background);
    return info;
}
