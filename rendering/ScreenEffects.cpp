// The effect chain's steps, its start, the mutant fades and the draw distance.
#include "rendering/ScreenEffects.h"

#include <algorithm>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Graphics.h"
#include "engine/rendering/GraphicsSettings.h"
#include "engine/rendering/Shader.h"
#include "engine/rendering/Texture.h"
#include "framework/DebugUtils.h"
#include "framework/Duration.h"
#include "framework/LayerPresets.h"
#include "framework/SaveGameManager.h"
#include "rendering/CaptureBlurredShot.h"
#include "rendering/CoopDisplayEffect.h"
#include "rendering/MutantOutlineEffect.h"
#include "rendering/QualityController.h"
#include "rendering/ScreenMelt.h"

// Builds a player camera's final image and keeps its look in step with the saved settings. Awake
// takes a private copy of the colour material, and the start routine then sets draw distance,
// brightness and saturation. In a frame, OnPreRender draws the shallower extra cameras;
// OnRenderImage then adds overlays, distortion and the deeper extras into the source and passes it
// through the colour material to the destination. The mutant fades drive that same material over
// several frames. Brightness comes from the first global save record through StoredBrightness,
// which leaves its argument untouched when it returns false.
bool ScreenEffects::StoredBrightness(float& brightness) {
    SaveGameManager* saves = SaveGameManager::instance();
    if (!saves || saves->globalSaveData.empty() || !saves->globalSaveData[0]) return false;
    brightness = saves->globalSaveData[0]->brightness;
    return true;
}

// The copy keeps this chain's brightness, saturation and fade values out of the shared material.
// _ownMaterial keeps it alive, and _colourBalanceMaterial only points at it.
void ScreenEffects::Awake() {
    if (Engine::Material* shared = _colourBalanceMaterial.get()) {
        _ownMaterial = std::make_unique<Engine::Material>(*shared);
        _colourBalanceMaterial = _ownMaterial.get();
    }
    _coopDisplayEffect = GetComponent<CoopDisplayEffect>();
    _mutantOutlineEffect = GetComponent<MutantOutlineEffect>();
    // Shader globals are not tied to this component, so a value left by an earlier fade is cleared
    // here.
    Engine::Shader::SetGlobalFloat("_mutantPreyVision", 0);
}

void ScreenEffects::Start() { StartCoroutine(StartRoutine()); }

// Distance and fog are set before the support check, so they apply even when the chain turns
// itself off. Brightness and saturation follow two yields later.
Engine::Enumerator ScreenEffects::StartRoutine() {
    UpdateDrawDistance();
    if (!CheckIsSupported()) enabled(false);
    _started = true;
    co_yield nullptr;
    co_yield nullptr;
    OnBrightnessChanged();
    SetSaturationProperty();
}

// The first enabling comes before Start, so it is skipped and left to StartRoutine; later ones
// pick up settings changed while the chain was off.
void ScreenEffects::OnEnable() {
    if (!_started) return;
    OnBrightnessChanged();
    UpdateDrawDistance();
    SetSaturationProperty();
}

void ScreenEffects::OnDestroy() {
    // The hidden distortion cameras survive scene loads; they go with the chain that made them.
    for (auto& [id, camera] : _effectCameraDictionary)
        if (Engine::Camera* effect = camera.get()) Engine::Object::Destroy(effect->sceneObject());
    _effectCameraDictionary.clear();
}

void ScreenEffects::OnSceneLoaded(Engine::Scene) { UpdateDrawDistance(); }

void ScreenEffects::SetSaturationProperty() {
    if (Engine::Material* material = _colourBalanceMaterial.get()) material->SetFloat("_Saturation", _saturation);
}

// Before the start the value is only stored; StartRoutine writes it to the material.
void ScreenEffects::saturation(float value) {
    _saturation = value;
    if (_started) SetSaturationProperty();
}

void ScreenEffects::AddCamera(Engine::Camera* camera) {
    if (!camera || camera == GetComponent<Engine::Camera>()) return;
    for (const auto& known : additionalCameras)
        if (known.get() == camera) return;
    additionalCameras.emplace_back(camera);
    // Drawing order depends on this sort. Equal depths keep the order in which they were added,
    // and an empty reference counts as depth 0.
    std::stable_sort(additionalCameras.begin(), additionalCameras.end(),
                     [](const Engine::Ref<Engine::Camera>& a, const Engine::Ref<Engine::Camera>& b) {
                         const float da = a ? a->depth : 0, db = b ? b->depth : 0;
                         return da < db;
                     });
    // From now on the chain draws it; the engine no longer does.
    camera->enabled(false);
}

// Only drops the entry: the camera's enabled flag stays as AddCamera left it.
void ScreenEffects::RemoveCamera(Engine::Camera* camera) {
    std::erase_if(additionalCameras, [camera](const Engine::Ref<Engine::Camera>& c) { return c.get() == camera; });
}

void ScreenEffects::SetMutant(bool mutant) { StartCoroutine(mutant ? LerpInMutant() : LerpOutMutant()); }

void ScreenEffects::OnBrightnessChanged() {
    Engine::Material* material = _colourBalanceMaterial.get();
    float brightness = 0;
    if (material && StoredBrightness(brightness)) material->SetFloat("_Brightness", brightness);
}

// Density is the constant divided by the distance: 1.8616487 / 500 gives about 0.0037, so a longer
// view gets thinner fog that reaches the same strength at its end.
void ScreenEffects::UpdateDrawDistance() {
    QualityController* quality = QualityController::instance();
    if (!quality || !quality->customSettings()) return;
    const QualityController::CustomSettings& settings = *quality->customSettings();
    // A draw distance of 0 or less would make the fog density infinite: leave far plane and fog as they are.
    if (!(settings.drawDistance > 0)) {
        // The negated test also brings NaN here, which a plain <= 0 would let through.
        DebugUtils::LogWarning("ScreenEffects: draw distance ", settings.drawDistance, " ignored");
        return;
    }
    if (Engine::Camera* camera = GetComponent<Engine::Camera>()) camera->farClipPlane = settings.drawDistance;
    Engine::RenderSettings::fogDensity(FogDensityDistance / settings.drawDistance);
    Engine::RenderSettings::fog(settings.enableFog);
}

void ScreenEffects::OnQualitySettingsChanged() { UpdateDrawDistance(); }

bool ScreenEffects::CheckIsSupported() const {
    return Engine::SystemInfo::supportsImageEffects() && !_debugForceFallback &&
           Engine::QualitySettings::GetQualityLevel() > 1;
}

// Returns the hidden camera paired with input, made on first use and then reused, or null for a
// null input. The input's matrices and clip planes are copied on each call, so what it draws lines
// up with the input's image.
Engine::Camera* ScreenEffects::GetEffectCamera(Engine::Camera* input) {
    if (!input) return nullptr;
    // Drops entries whose camera was destroyed, before slot takes a reference into the map.
    std::erase_if(_effectCameraDictionary, [](const auto& entry) { return entry.second == nullptr; });
    Engine::Ref<Engine::Camera>& slot = _effectCameraDictionary[input->GetInstanceID()];
    if (!slot) {
        Engine::SceneObject* object = Engine::SceneObject::Create(" camera id" + std::to_string(GetInstanceID()) +
                                                                  " for " + std::to_string(input->GetInstanceID()));
        Engine::Camera* made = object->AddComponent<Engine::Camera>();
        made->useOcclusionCulling = true;
        // Nothing is cleared because this camera draws over a finished picture.
        made->clearFlags = Engine::CameraClearFlags::Nothing;
        made->enabled(false);  // rendered by hand only
        Engine::Object::DontDestroyOnLoad(object);
        slot = made;
    }
    Engine::Camera* effect = slot.get();
    effect->transform()->position(transform()->position());
    effect->transform()->rotation(transform()->rotation());
    effect->worldToCameraMatrix(input->worldToCameraMatrix());
    effect->projectionMatrix(input->projectionMatrix());
    effect->nearClipPlane = input->nearClipPlane;
    effect->farClipPlane = input->farClipPlane;
    return effect;
}

// Takes only depths below the own camera's; OnRenderImage draws those above it. The size is read
// again on each pass, so the loop stays in range if a render changes the list.
void ScreenEffects::RenderShallowerCameras() {
    const Engine::Camera* own = GetComponent<Engine::Camera>();
    if (!own) return;
    for (std::size_t i = 0; i < additionalCameras.size(); ++i) {
        Engine::Camera* extra = additionalCameras[i].get();
        if (extra && extra->depth < own->depth && extra->sceneObject()->activeInHierarchy()) extra->Render();
    }
}

void ScreenEffects::OnPreRender() { RenderShallowerCameras(); }

void ScreenEffects::OnRenderImage(Engine::RenderTexture* source, Engine::RenderTexture* destination) {
    if (!CheckIsSupported()) {
        enabled(false);
        return;
    }
    // The Render calls below can bring another image pass here. The flag is static, so it stops
    // that pass in this and any other chain.
    if (_insideEffect) return;
    if (CaptureBlurredShot::capturingShot) {
        Engine::Graphics::Blit(source, destination);
        return;
    }
    _insideEffect = true;
    Engine::Camera* own = GetComponent<Engine::Camera>();

    // The overlays come before the copy into frame, so whatever they add to source is seen by the
    // distortion shaders as well.
    if (CoopDisplayEffect* coop = _coopDisplayEffect.get(); coop && coop->enabled()) coop->RenderImageEffect(source);
    if (MutantOutlineEffect* outline = _mutantOutlineEffect.get(); outline && outline->enabled())
        outline->RenderImageEffect(source);

    if (Engine::QualitySettings::GetQualityLevel() > 1 && own) {
        Engine::Camera* effect = GetEffectCamera(Engine::Camera::current() ? Engine::Camera::current() : own);
        const int side = std::max(_distortionBufferSize, 1);
        Engine::RenderTexture* frame = Engine::RenderTexture::GetTemporary(side, side, 0);
        Engine::Graphics::Blit(source, frame);
        Engine::Shader::SetGlobalTexture("_FrameBuffer", frame);
        const auto distortion = static_cast<std::uint32_t>(LayerPresets::DistortionMask());
        // Distortion layers move from the own camera to the effect camera: in binary, an own mask
        // of 1110 with a distortion mask of 0100 becomes 1010. The bits stay cleared after this
        // call.
        own->cullingMask &= ~distortion;
        effect->cullingMask = distortion;
        if (source) source->MarkRestoreExpected();
        effect->targetTexture = source;
        effect->useOcclusionCulling = false;
        effect->Render();
        // Released only after the render, since the distortion shaders sample it through
        // _FrameBuffer.
        Engine::RenderTexture::ReleaseTemporary(frame);
    }

    for (std::size_t i = 0; own && i < additionalCameras.size(); ++i) {
        Engine::Camera* extra = additionalCameras[i].get();
        // Cameras that already have a target of their own are left alone; the rest are drawn in
        // rising depth, so the highest depth ends on top.
        if (!extra || extra->depth <= own->depth || !extra->sceneObject()->activeInHierarchy() || extra->targetTexture)
            continue;
        // The camera fills the whole of source for this one render, then gets its own viewport and
        // empty target back.
        const Engine::Rect viewport = extra->rect();
        if (source) source->MarkRestoreExpected();
        extra->targetTexture = source;
        extra->rect({0, 0, 1, 1});
        extra->Render();
        extra->targetTexture = nullptr;
        extra->rect(viewport);
    }

    if (Engine::Material* material = _colourBalanceMaterial.get()) {
        if (source) source->MarkRestoreExpected();
        if (destination) destination->MarkRestoreExpected();
        Engine::Graphics::Blit(source, destination, material);
    } else {
        Engine::Graphics::Blit(source, destination);
    }

    if (ScreenMelt* melt = GetComponent<ScreenMelt>(); melt && melt->enabled()) melt->RenderImageEffect();
    _insideEffect = false;
}

// Fades from the normal look to the mutant one. Stored brightness is read afresh on each pass, so
// a change made during the fade is followed. With 0.9 stored, a mutant brightness of 0.5 and p =
// 0.25, the material gets 0.9 - 0.4 * 0.25 = 0.8.
Engine::Enumerator ScreenEffects::LerpInMutant() {
    Duration fade(1, true);
    while (true) {
        Engine::Material* material = _colourBalanceMaterial.get();
        float brightness = 0;
        const bool stored = StoredBrightness(brightness);
        // The end values are written outright, so the result does not hang on the last p.
        if (fade.isElapsed()) {
            if (material) {
                material->SetFloat("_Brightness", _mutantBrightness);
                material->SetFloat("_Saturation", _mutantSaturation);
                material->SetFloat("_Mutant", 1);
            }
            Engine::Shader::SetGlobalFloat("_mutantPreyVision", 1);
            co_return;
        }
        const float p = fade.proportionElapsed();
        if (material) {
            if (stored) material->SetFloat("_Brightness", brightness + (_mutantBrightness - brightness) * p);
            material->SetFloat("_Saturation", _saturation + (_mutantSaturation - _saturation) * p);
            material->SetFloat("_Mutant", p);
        }
        Engine::Shader::SetGlobalFloat("_mutantPreyVision", p);
        co_yield nullptr;
    }
}

// Mirror of LerpInMutant, starting from the full mutant values whatever the material holds now. At
// p = 0.25, saturation going from 2 to 1 is 1.75 and _Mutant is 0.75.
Engine::Enumerator ScreenEffects::LerpOutMutant() {
    Duration fade(1, true);
    while (true) {
        Engine::Material* material = _colourBalanceMaterial.get();
        float brightness = 0;
        const bool stored = StoredBrightness(brightness);
        if (fade.isElapsed()) {
            if (material) {
                if (stored) material->SetFloat("_Brightness", brightness);
                material->SetFloat("_Saturation", _saturation);
                material->SetFloat("_Mutant", 0);
            }
            Engine::Shader::SetGlobalFloat("_mutantPreyVision", 0);
            co_return;
        }
        const float p = fade.proportionElapsed();
        if (material) {
            if (stored) material->SetFloat("_Brightness", _mutantBrightness + (brightness - _mutantBrightness) * p);
            material->SetFloat("_Saturation", _mutantSaturation + (_saturation - _mutantSaturation) * p);
            material->SetFloat("_Mutant", 1 - p);
        }
        Engine::Shader::SetGlobalFloat("_mutantPreyVision", 1 - p);
        co_yield nullptr;
    }
}

const Engine::TypeInfo& ScreenEffects::Type() {
    static const auto info = Engine::TypeInfo::Define<ScreenEffects, Engine::RenderBehaviour>("ScreenEffects")
                                 .Field("_distortionBufferSize", &ScreenEffects::_distortionBufferSize)
                                 .Field("_colourBalanceMaterial", &ScreenEffects::_colourBalanceMaterial)
                                 .Field("_debugForceFallback", &ScreenEffects::_debugForceFallback)
                                 .Field("additionalCameras", &ScreenEffects::additionalCameras)
                                 .Field("_mutantSaturation", &ScreenEffects::_mutantSaturation)
                                 .Field("_mutantBrightness", &ScreenEffects::_mutantBrightness)
                                 .Message("OnBrightnessChanged", &ScreenEffects::OnBrightnessChanged)
                                 .Message("OnQualitySettingsChanged", &ScreenEffects::OnQualitySettingsChanged);
    return info;
}
