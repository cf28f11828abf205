// The blurred capture: render the cameras into a reduced texture, ping-pong blur it and read it back.
#include "rendering/CaptureBlurredShot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiSprite.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Graphics.h"
#include "engine/rendering/GraphicsSettings.h"
#include "game/GameSession.h"
#include "player/CameraController.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "player/PlayerWeapon.h"

// Renders a set of cameras into a small off-screen texture, blurs it and returns the result as a
// texture of its own. Capture picks the size through CaptureSize, draws the cameras in depth order
// into one of two temporary textures, passes the image back and forth between them through the
// blur material and reads the last one back. Each camera gets its own settings back after its
// render. Update uses the same path for a debug preview of the first local player's view.
void CaptureBlurredShot::CaptureSize(int screenWidth, int screenHeight, int numLocalPlayers, bool tabletSplitScreen,
                                     const Engine::Camera* firstCamera, int sizeReductionFactor, int& width,
                                     int& height) {
    double w = screenWidth, h = screenHeight;
    if (numLocalPlayers >= 2 && firstCamera) {
        // Here width and height swap roles: a 1024 x 768 screen gives 768 x 512, which a factor of
        // 4 reduces to 192 x 128.
        if (tabletSplitScreen) {
            w = screenHeight;
            h = std::floor(screenWidth / 2.0);
        } else {
            // The view rectangle is a fraction of the screen, so a half-height view on 1920 x 1080
            // gives 1920 x 540.
            const Engine::Rect view = firstCamera->rect();
            w *= view.width;
            h *= view.height;
        }
    }
    const int factor = std::max(sizeReductionFactor, 1);  // a factor of 0 in a scene must not divide by zero
    // The lower bound of 1 keeps a large factor from asking for an empty texture.
    width = std::max(static_cast<int>(std::nearbyint(w / factor)), 1);
    height = std::max(static_cast<int>(std::nearbyint(h / factor)), 1);
}

std::shared_ptr<Engine::Texture> CaptureBlurredShot::Capture(const std::vector<Engine::Camera*>& cameras) {
    // The returned pointer has an empty owner: it refers to the fallback texture without keeping
    // it alive, and releasing it deletes nothing.
    if (!Engine::SystemInfo::supportsRenderTextures())
        return std::shared_ptr<Engine::Texture>(std::shared_ptr<Engine::Texture>(), _fallbackTexture.get());
    capturingShot = true;

    std::vector<Engine::Camera*> list;
    // Callers may pass null entries, as Update does when a camera is absent; they are dropped
    // before the sort reads their depth.
    for (Engine::Camera* camera : cameras)
        if (Engine::Ref<Engine::Camera>(camera)) list.push_back(camera);
    // Lower depths draw first, so later cameras land on top. The stable sort keeps the caller's
    // order for equal depths, and the front camera also decides the capture size.
    std::stable_sort(list.begin(), list.end(),
                     [](const Engine::Camera* a, const Engine::Camera* b) { return a->depth < b->depth; });

    const GameSession* session = GameSession::instance();
    const int localPlayers = session ? session->numLocalPlayers : 1;
    const bool tablet = session && session->isTabletSplitScreen();
    int w = 0, h = 0;
    CaptureSize(Engine::Screen::width(), Engine::Screen::height(), localPlayers, tablet,
                list.empty() ? nullptr : list.front(), _sizeReductionFactor, w, h);

    // Only this texture has a depth buffer, because the cameras render into it; the other one just
    // receives full-image copies.
    Engine::RenderTexture* a = Engine::RenderTexture::GetTemporary(w, h, 16, Engine::RenderTextureFormat::ARGB32);
    Engine::RenderTexture* b = Engine::RenderTexture::GetTemporary(w, h, 0, Engine::RenderTextureFormat::ARGB32);

    for (Engine::Camera* camera : list) {
        // Everything changed below is saved first, and the custom flags are read before the resets
        // that would clear them.
        Engine::Ref<Engine::RenderTexture> target = camera->targetTexture;
        const Engine::Rect viewport = camera->rect();
        // An automatic projection stays automatic: setting it back explicitly would freeze it against later changes
        // of field of view or viewport.
        const bool customProjection = camera->hasCustomProjection();
        const Engine::Matrix4x4 projection = camera->projectionMatrix();
        const bool customAspect = camera->hasCustomAspect();
        const float aspect = camera->aspect();
        camera->ResetAspect();
        camera->ResetProjectionMatrix();
        // The texture already has the proportions of the player's view, so the camera must fill
        // all of it; its split-screen rectangle would shrink the image a second time.
        camera->rect({0, 0, 1, 1});
        // All cameras share this texture, so a later one needs what the earlier ones drew to be
        // kept.
        a->MarkRestoreExpected();
        camera->targetTexture = a;
        camera->Render();
        if (customAspect) camera->aspect(aspect);
        camera->rect(viewport);
        camera->targetTexture = target;
        if (customProjection) camera->projectionMatrix(projection);
    }

    Engine::Material* blur = _postProcessMaterial.get();
    bool intoB = true;
    // Each round reads the texture written last and writes the other. Three rounds go A to B, B to
    // A, A to B and leave intoB false, so the image is in B and the final step draws into A.
    for (int i = 0; i < _numIterations; ++i) {
        if (intoB) {
            // The copy overwrites the whole target, so its old contents need not be preserved.
            b->DiscardContents();
            Engine::Graphics::Blit(a, b, blur, 0);
        } else {
            a->DiscardContents();
            Engine::Graphics::Blit(b, a, blur, 0);
        }
        intoB = !intoB;
    }
    // After an even count (0 included) the image lies in A, else in B; the final step draws it into the other.
    Engine::RenderTexture* written = intoB ? a : b;
    Engine::RenderTexture* other = intoB ? b : a;
    other->DiscardContents();
    // The closing step uses pass 1 of the material, where the rounds above use pass 0. It runs
    // even with no iterations.
    Engine::Graphics::Blit(written, other, blur, 1);
    Engine::RenderTexture* result = other;

    // The shot needs its own storage, since the temporary textures are given back before this
    // method returns.
    auto shot = std::make_shared<Engine::Texture2D>(result->width, result->height, Engine::TextureFormat::ARGB32, false);
    // ReadPixels takes its pixels from the active render texture, so the result is made active for
    // the read and the earlier one is put back afterwards.
    Engine::RenderTexture* active = Engine::RenderTexture::active();
    Engine::RenderTexture::active(result);
    shot->ReadPixels({0, 0, static_cast<float>(result->width), static_cast<float>(result->height)}, 0, 0);
    shot->Apply();
    Engine::RenderTexture::active(active);

    // Release comes only after the read-back: a released temporary may be handed out again and
    // overwritten.
    Engine::RenderTexture::ReleaseTemporary(a);
    Engine::RenderTexture::ReleaseTemporary(b);
    capturingShot = false;
    return shot;
}

// Does nothing unless a debug renderer is assigned; with one, it makes a complete capture,
// read-back included, on every update.
void CaptureBlurredShot::Update() {
    Engine::Renderer* renderer = _debugTargetRenderer.get();
    if (!renderer) return;
    PlayerManager* players = PlayerManager::instance();
    Player* player = players ? players->GetLocalPlayer(0) : nullptr;
    if (!player) return;
    CameraController* cameras = CameraController::instance();
    PlayerWeapon* weapon = player->GetComponent<PlayerWeapon>();
    std::vector<Engine::Camera*> list{cameras ? cameras->GetPlayerCamera(0) : nullptr,
                                      weapon ? weapon->weaponCamera() : nullptr};
    // The previous preview goes when this one replaces it.
    _debugCapture = Capture(list);
    // The material gets a bare pointer, so the _debugCapture member is what holds the shot while
    // it is displayed.
    if (Engine::Material* material = renderer->material()) material->mainTexture(_debugCapture.get());
    // The sprite on the preview shows the whole capture.
    if (Engine::GuiSprite* sprite = renderer->GetComponent<Engine::GuiSprite>()) sprite->SetUVs({0, 0, 1, 1});
}

// The fields listed are the component's settings; capturingShot and _debugCapture are run-time
// state and stay out.
const Engine::TypeInfo& CaptureBlurredShot::Type() {
    static const auto info = Engine::TypeInfo::Define<CaptureBlurredShot, Engine::Behaviour>("CaptureBlurredShot")
                                 .Field("_sizeReductionFactor", &CaptureBlurredShot::_sizeReductionFactor)
                                 .Field("_numIterations", &CaptureBlurredShot::_numIterations)
                                 .Field("_fallbackTexture", &CaptureBlurredShot::_fallbackTexture)
                                 .Field("_debugTargetRenderer", &CaptureBlurredShot::_debugTargetRenderer)
                                 .Field("_postProcessMaterial", &CaptureBlurredShot::_postProcessMaterial);
    return info;
}
