// AnimationTree: owns one model's animation graph and runs its tick: clip sync per layer, the root and every
// registered node, one sample of the clip player, the pose offsets, then the listeners. Ticked by the stepped update
// or, without it, once per frame in the late phase.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animation/AnimationRequest.h"
#include "engine/animation/Animation.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/rendering/Renderer.h"

class AT_Animation;
class AT_ContainerNode;
class AT_ControlVariables;
class AT_RequestCondition;
class AT_StateTransition;
class AT_Node;
class AT_Pose;
class AT_State;
class AnimationEventController;
class ControlVariable;

// One clip node of a sync layer.
struct AnimationSyncData {
    std::weak_ptr<Engine::AnimationState> m_state;
    float m_desiredSpeedFactor = 1;
    float m_normalisedSpeed = 1;
    Engine::Ref<AT_Animation> node;
};

class AnimationTree : public Engine::Behaviour {
public:
    using SendRequestDelegate = std::function<void(const std::string& request)>;

    Engine::Ref<AT_State> m_root;
    Engine::Ref<Engine::Animation> m_subject;
    // The model's renderer. While it is set the tree ticks and applies poses only when the model is seen: the
    // renderer is enabled on an active object and a camera sees it (`Renderer::isVisible`); a model nobody sees
    // skips its ticks and their time is lost. Null: the tree always ticks (the player's body animation clears it
    // when other cameras or nobody watch the body).
    Engine::Ref<Engine::Renderer> _renderer;
    Engine::Ref<AT_ControlVariables> m_controlVarsNode;
    Engine::Ref<AnimationEventController> animEventController;
    int _numFramesBetweenUpdates = 1;  // the stepped spacing; 0 or less: ticked in the late phase
    std::map<int, std::vector<AnimationSyncData>> m_syncedAnimations;
    Engine::Ref<Engine::Transform> _rootBone;
    bool applyPoseData = true;
    bool sampleAnimationData = true;
    SendRequestDelegate sendRequestDelegate;
    Engine::Event<> onAnimationUpdated;
    float timeScaleFactor = 1;

    AT_State* Root() const;
    // Accepts a state; any other node stores null.
    void Root(AT_Node* node);
    Engine::Animation* Subject() const { return m_subject.get(); }
    // Hands the player to every clip and pose node reachable from the root and re-initialises them.
    void Subject(Engine::Animation* player);
    AT_ControlVariables* ControlVariables() const;
    std::vector<Engine::Ref<ControlVariable>> ControlVariablesList() const;
    int numFramesBetweenUpdates() const { return _numFramesBetweenUpdates; }
    void numFramesBetweenUpdates(int value);
    bool IsDirty() const { return _isDirty; }
    void IsDirty(bool value) { _isDirty = value; }
    // The bones below and including the root bone, depth first; starts the tree first.
    const std::vector<Engine::Ref<Engine::Transform>>& bones();

    // Down through the graph from the root, never upward: to each request condition of each transition of the
    // machines reachable from the root, whose from-state has weight. What is reachable is found once and again only
    // after an edit of a graph's shape.
    void SendRequest(const std::string& request) { SendRequest(AnimationRequest(request)); }
    void SendRequest(AnimationRequest request);
    void SendExternalRequest(const std::string& request);
    void SendExternalRequest(AnimationRequest request);
    // Forces the state (and its ancestors) active and ticks at once with the smallest positive step.
    void SetState(AT_State* newState);
    void ResetControlVariables();
    void ForceUpdateAnimation(float timeDelta) { UpdateAnimation(timeDelta); }

    void RegisterNode(AT_Node* node);
    void DeregisterNode(AT_Node* node);
    void RegisterPose(AT_Pose* pose);
    void DeregisterPose(AT_Pose* pose);
    void AddSyncedAnimation(int layer, Engine::AnimationState* state, AT_Animation* animNode);
    void RemoveSyncedAnimation(int layer, Engine::AnimationState* state);

    const std::vector<Engine::Ref<AT_Node>>& treeNodes() const { return _treeNodes; }
    const std::vector<Engine::Ref<AT_Pose>>& poses() const { return _poses; }
    bool started() const { return _started; }

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void StartTree();
    bool RendererVisible() const;
    void Register();
    void Unregister();
    void SteppedUpdate(float timeDelta);
    void UpdateAnimation(float timeDelta);
    void UpdateTree(float timeDelta);
    void SyncAnimations(float timeDelta);
    void RecalculateSpeedVariablesForLayer(int layer);
    void ApplyPoseData();
    void FillBonesList(Engine::Transform* parent);
    void ApplyNewSubjectToChildAnimationNodes(AT_Node* node);
    void FindReceivers(AT_ContainerNode* node);

    std::vector<Engine::Ref<AT_Node>> _treeNodes;
    bool _isDirty = false;
    std::vector<Engine::Ref<Engine::Transform>> _bonesList;
    std::vector<Engine::Ref<Engine::Transform>> _bones;
    std::vector<Engine::Ref<AT_Pose>> _poses;
    bool _started = false;
    bool _poseDataPresent = false;

    // The request conditions reachable from the root, in the order a walk down the graph meets them, each with
    // its transition; found at the graph edit count `_receiversAt` from the root `_receiversRoot`.
    struct RequestReceiver {
        Engine::Ref<AT_StateTransition> transition;
        Engine::Ref<AT_RequestCondition> condition;
    };
    std::vector<RequestReceiver> _receivers;
    bool _receiversKnown = false;
    bool _receiversWalk = false;  // a container of another kind is reachable: requests walk the graph
    std::uint64_t _receiversAt = 0;
    AT_State* _receiversRoot = nullptr;
};
