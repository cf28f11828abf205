// MovieManager: a full-screen video player fitted to the safe area, shown through its own orthographic camera; a
// double tap can cancel it. It acts only where a scene places it and something asks it to play.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace Engine {
class Camera;
class RenderTexture;
class Transform;
class TypeInfo;
class VideoClip;
class VideoPlayer;
}  // namespace Engine

class MovieManager : public Engine::Behaviour {
public:
    float movieWidth = 1280;  // the movie's frame size, for its aspect ratio
    float movieHeight = 720;
    float tapTimeDelta = 0.3f;  // seconds within which a second tap counts as a double tap
    bool touching = false;      // a touch was down last frame
    int tapCount = 0;           // taps in the current window
    float tapTimeWindow = 0;    // seconds left in the current window
    bool movieCancelOnInput = false;
    bool playing = false;
    Engine::Ref<Engine::Camera> camera1;
    Engine::Ref<Engine::RenderTexture> texture;
    Engine::Ref<Engine::VideoClip> videoClip;
    Engine::Ref<Engine::VideoPlayer> videoPlayer;
    bool error = false;
    Engine::Ref<Engine::Transform> foreground;  // the surface that shows the movie
    Engine::Ref<Engine::Transform> background;  // the backdrop behind it

    bool Playing() const { return playing; }

    // Starts the movie named by the part of playMovieName before its first "." over the colour; returns whether a
    // movie is playing. A cancellable movie stops at a double tap.
    bool PlayFullScreenMovie(const std::string& playMovieName, const Engine::Color& backgroundColor,
                             bool cancelOnInput);

    static const Engine::TypeInfo& Type();

protected:
    void Update() override;

private:
    void OnVideoError(Engine::VideoPlayer* player, std::string message);
    void FitToSafeArea();
};
