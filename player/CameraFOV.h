// CameraFOV: fits a player camera's vertical field of view to the shape of its viewport, and widens it for the mutant.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

namespace Engine {
class Camera;
class Transform;
class TypeInfo;
}  // namespace Engine

class CameraFOV : public Engine::Behaviour {
public:
    static constexpr float WideningSeconds = 0.5f;   // real time
    static constexpr float NarrowingSeconds = 1.0f;  // real time
    static constexpr float WeaponCameraPush = 0.15f;  // local z of the weapon camera while widened

    float _capturedCameraFOV = 90;  // the camera's own vertical field of view, degrees; taken on first use
    bool _capturedFOV = false;
    float _additionalMutantFOV = 30;  // degrees

    // The captured field of view times the viewport's height over its width (times 1 on a tablet split).
    void Apply();
    // Widens (true) or narrows (false) on real time; a new change stops the one still running.
    void SetMutant(bool mutant);

    Engine::Transform* weaponCameraTrans() const { return _weaponCameraTrans.get(); }
    void weaponCameraTrans(Engine::Transform* value) { _weaponCameraTrans = value; }

    static const Engine::TypeInfo& Type();

protected:
    // The first time the component goes live it applies.
    void OnEnable() override;

private:
    Engine::Enumerator ChangeFOV(bool mutant);
    Engine::Camera* camera() const;
    void PushWeaponCamera(float z);

    Engine::Ref<Engine::Transform> _weaponCameraTrans;
    Engine::Coroutine _change;
    bool _appliedOnce = false;
};
