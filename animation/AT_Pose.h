// AT_Pose: one clip turned into a static offset, the difference between its last and first frames per bone,
// which the tree adds on top of the sampled pose after each tick, scaled by the node's weight.
#pragma once

#include <vector>

#include "animation/AT_AnimationBase.h"
#include "engine/math/Math.h"

class AT_Pose : public AT_AnimationBase {
public:
    AT_Pose() { NodeType = AT_NodeType::kPose; }

    void Init() override;
    // Recomputes the offsets only when actual weight times the multiplier has changed.
    void UpdateAnimation(float timeDelta) override;

    const std::vector<Engine::Quaternion>& DeltaRot() const { return _currentRotDelta; }
    const std::vector<Engine::Vector3>& DeltaPos() const { return _currentPosDelta; }
    float currentWeight() const { return _currentlyUsedWeight; }

    static const Engine::TypeInfo& Type();

protected:
    void OnDestroy() override;

private:
    void SetupPoseData();
    void GetBonesTransformDetails(std::vector<Engine::Vector3>& positions, std::vector<Engine::Quaternion>& rotations);
    void CalculateDeltas();
    void RecalcCurrentDeltas();

    std::vector<Engine::Ref<Engine::Transform>> _bones;
    bool _bonesSet = false;
    std::vector<Engine::Vector3> _bonesStartPos, _bonesEndPos, _bonesPosDelta, _currentPosDelta;
    std::vector<Engine::Quaternion> _bonesStartRot, _bonesEndRot, _bonesRotDelta, _currentRotDelta;
    bool _needsUpdate = true;
    float _currentlyUsedWeight = 0;
};
