// Pose nodes: sampling the clip's first and last frames, the per-bone deltas and the offsets for a weight.
#include "animation/AT_Pose.h"

#include <algorithm>

#include "animation/AnimationTree.h"
#include "engine/core/TypeInfo.h"

// Turns one clip into per-bone offsets. Init samples the clip's first and last frames through the
// animation player, stores the difference for each bone and scales it by the weight; after that
// UpdateAnimation just rescales the stored differences, without sampling again. The per-bone
// vectors share the index order of _bones, copied from the tree during setup. Init registers the
// pose with its tree and OnDestroy takes it out again.
const Engine::TypeInfo& AT_Pose::Type() {
    static const auto info = Engine::TypeInfo::Define<AT_Pose, AT_AnimationBase>("AT_Pose");
    return info;
}

void AT_Pose::Init() {
    ChangeActiveAnimation(m_animationName);
    if (m_animState()) {
        // Setup sets the current deltas back to none, and UpdateAnimation skips an unchanged
        // weight, so a repeated Init has to rebuild them here.
        SetupPoseData();
        RecalcCurrentDeltas();
    }
    // Once in the list, also when initialised again, so a pose never counts twice.
    if (AnimationTree* tree = m_ParentTree.get()) {
        const auto& poses = tree->poses();
        if (std::find(poses.begin(), poses.end(), Engine::Ref<AT_Pose>(this)) == poses.end()) tree->RegisterPose(this);
    }
}

void AT_Pose::SetupPoseData() {
    AnimationTree* tree = m_ParentTree.get();
    Engine::AnimationState* state = m_animState();
    Engine::Animation* player = _animStateOwner.get();
    if (!state || !player) return;
    _bones = tree ? tree->bones() : std::vector<Engine::Ref<Engine::Transform>>{};
    _bonesSet = true;

    // The first and last frames come from this pose's clip alone: the other states are switched off meanwhile.
    std::vector<Engine::AnimationState*> others;
    for (const Engine::AnimationState& s : player->states())
        if (&s != state && s.enabled) others.push_back(player->GetState(s.name));
    for (Engine::AnimationState* s : others) s->enabled = false;

    state->enabled = true;
    state->layer = m_animationLayer + m_animationLayerOffset;
    // Holds the last frame at normalised time 1, where a looping mode could wrap to the first
    // frame and leave no difference.
    state->wrapMode = Engine::WrapMode::ClampForever;
    state->normalizedTime(0);
    state->weight = 1;
    // Sampling poses the shared bone transforms, so the start values must be read out before the
    // second sample overwrites them.
    player->Sample();
    GetBonesTransformDetails(_bonesStartPos, _bonesStartRot);
    state->normalizedTime(1);
    player->Sample();
    GetBonesTransformDetails(_bonesEndPos, _bonesEndRot);
    CalculateDeltas();
    state->enabled = false;

    for (Engine::AnimationState* s : others) s->enabled = true;
}

void AT_Pose::GetBonesTransformDetails(std::vector<Engine::Vector3>& positions,
                                       std::vector<Engine::Quaternion>& rotations) {
    // A missing bone keeps zero and identity at its index, which keeps the vectors aligned and
    // gives it no offset.
    positions.assign(_bones.size(), Engine::Vector3Zero);
    rotations.assign(_bones.size(), Engine::QuaternionIdentity);
    for (std::size_t i = 0; i < _bones.size(); ++i)
        if (const Engine::Transform* bone = _bones[i].get()) {
            positions[i] = bone->localPosition();
            rotations[i] = bone->localRotation();
        }
}

void AT_Pose::CalculateDeltas() {
    const std::size_t n = _bones.size();
    _bonesPosDelta.assign(n, Engine::Vector3Zero);
    _bonesRotDelta.assign(n, Engine::QuaternionIdentity);
    _currentPosDelta.assign(n, Engine::Vector3Zero);
    _currentRotDelta.assign(n, Engine::QuaternionIdentity);
    for (std::size_t i = 0; i < n; ++i) {
        _bonesPosDelta[i] = _bonesEndPos[i] - _bonesStartPos[i];
        // Relative to the start rotation: start * delta = end. From 30 to 90 degrees about one
        // axis, the delta is 60.
        _bonesRotDelta[i] = Engine::Inverse(_bonesStartRot[i]) * _bonesEndRot[i];
    }
}

void AT_Pose::RecalcCurrentDeltas() {
    if (!_bonesSet) return;
    // Clamped for scaling only; _currentlyUsedWeight keeps the raw product. At 0.25 a 60 degree
    // delta becomes 15, and at 1.5 it stays 60.
    const float w = Engine::Clamp01(_currentlyUsedWeight);
    for (std::size_t i = 0; i < _bonesPosDelta.size() && i < _currentPosDelta.size(); ++i) {
        _currentPosDelta[i] = _bonesPosDelta[i] * w;
        _currentRotDelta[i] = Engine::Slerp(Engine::QuaternionIdentity, _bonesRotDelta[i], w);
    }
    _needsUpdate = false;
}

void AT_Pose::UpdateAnimation(float) {
    const float w = m_actualBlendWeight * m_weightMultiplier;
    // _needsUpdate stays true until a recalculation has really run, so a pose without bone data
    // tries again on each update.
    if (!_needsUpdate && w == _currentlyUsedWeight) return;
    _currentlyUsedWeight = w;
    RecalcCurrentDeltas();
}

void AT_Pose::OnDestroy() {
    if (AnimationTree* tree = m_ParentTree.get()) tree->DeregisterPose(this);
    AT_AnimationBase::OnDestroy();
}
