// ScreenEffects: the chain of image effects on a local player's camera: the co-op and mutant overlays, the
// distortion pass, the extra cameras (the first-person weapon), the colour balance and the screen melt. It also owns
// the camera's draw distance and fog, and the fade into and out of mutant vision. Below quality level 2, or on a
// device without image effects, it switches itself off and ScreenEffectsFallback takes over.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/RenderBehaviour.h"

class CoopDisplayEffect;
class MutantOutlineEffect;

class ScreenEffects : public Engine::RenderBehaviour {
public:
    static constexpr float FogDensityDistance = 1.8616487f;  // sqrt(ln 32): fog reaches 1/32 at the draw distance

    ScreenEffects() : RenderBehaviour(PreRender | RenderImage) {}

    int _distortionBufferSize = 256;                        // side of the frame copy published as "_FrameBuffer"
    Engine::Ref<Engine::Material> _colourBalanceMaterial;  // replaced by a private copy when the chain wakes
    bool _debugForceFallback = false;
    std::vector<Engine::Ref<Engine::Camera>> additionalCameras;  // kept sorted by depth ascending
    float _mutantSaturation = 2;
    float _mutantBrightness = 0.5f;

    static inline bool _insideEffect = false;

    void AddCamera(Engine::Camera* camera);
    void RemoveCamera(Engine::Camera* camera);
    float saturation() const { return _saturation; }
    void saturation(float value);
    void SetMutant(bool mutant);
    void OnBrightnessChanged();
    void UpdateDrawDistance();
    void OnQualitySettingsChanged();
    bool CheckIsSupported() const;
    Engine::Camera* GetEffectCamera(Engine::Camera* input);

    Engine::Enumerator LerpInMutant();
    Engine::Enumerator LerpOutMutant();

    // The stored brightness of the first local player's settings; false without a save manager or record.
    static bool StoredBrightness(float& brightness);

    void OnPreRender() override;
    void OnRenderImage(Engine::RenderTexture* source, Engine::RenderTexture* destination) override;

    // Draws the extra cameras shallower than the own camera, as the chain and its fallback both do before the
    // camera renders.
    void RenderShallowerCameras();

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;
    void OnSceneLoaded(Engine::Scene) override;

private:
    Engine::Enumerator StartRoutine();
    void SetSaturationProperty();

    bool _started = false;
    float _saturation = 1;
    Engine::Ref<CoopDisplayEffect> _coopDisplayEffect;
    Engine::Ref<MutantOutlineEffect> _mutantOutlineEffect;
    std::unique_ptr<Engine::Material> _ownMaterial;
    // The hidden distortion camera made for each rendering camera, by that camera's instance id.
    std::unordered_map<int, Engine::Ref<Engine::Camera>> _effectCameraDictionary;
};
