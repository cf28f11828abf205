// The animation tree: its tick, where ticks come from, clip speed synchronisation, poses and forced states.
#include "animation/AnimationTree.h"

#include <algorithm>
#include <typeindex>

#include "animation/AT_AnimationState.h"
#include "animation/AT_Blend.h"
#include "animation/AT_ControlVariables.h"
#include "animation/AT_Pose.h"
#include "animation/AT_State.h"
#include "animation/AT_StateMachine.h"
#include "animation/AT_StateTransition.h"
#include "animation/AT_TransitionCondition.h"
#include "animation/AnimationEventController.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "framework/DebugUtils.h"
#include "framework/GameTime.h"
#include "framework/SteppedUpdateManager.h"

// Runs an animation graph from one of two tick sources, the stepped update manager or LateUpdate,
// both of which end in UpdateAnimation. A tick sets the speed and phase of the synced clips,
// updates the root and the registered nodes, samples the player, adds the pose offsets to the
// bones and then calls the listeners. StartTree collects the bones, and pose offsets are not
// applied before it has run. Requests take a separate path: they go to a cached list of request
// conditions that is rebuilt when the graph's edit count or the root changes.
const Engine::TypeInfo& AnimationTree::Type() {
    static const auto info = Engine::TypeInfo::Define<AnimationTree, Engine::Behaviour>("AnimationTree")
                                 .Field("m_root", &AnimationTree::m_root)
                                 .Field("m_subject", &AnimationTree::m_subject)
                                 .Field("_renderer", &AnimationTree::_renderer)
                                 .Field("m_controlVarsNode", &AnimationTree::m_controlVarsNode)
                                 .Field("_numFramesBetweenUpdates", &AnimationTree::_numFramesBetweenUpdates)
                                 .Field("_rootBone", &AnimationTree::_rootBone)
                                 .Field("applyPoseData", &AnimationTree::applyPoseData)
                                 .Field("sampleAnimationData", &AnimationTree::sampleAnimationData)
                                 .Field("timeScaleFactor", &AnimationTree::timeScaleFactor);
    return info;
}

AT_State* AnimationTree::Root() const {
    return m_root.get();
}

void AnimationTree::Root(AT_Node* node) {
    m_root = dynamic_cast<AT_State*>(node);
}

AT_ControlVariables* AnimationTree::ControlVariables() const {
    return m_controlVarsNode.get();
}

std::vector<Engine::Ref<ControlVariable>> AnimationTree::ControlVariablesList() const {
    const AT_ControlVariables* node = m_controlVarsNode.get();
    return node ? node->Variables() : std::vector<Engine::Ref<ControlVariable>>{};
}

void AnimationTree::Subject(Engine::Animation* player) {
    m_subject = player;
    if (AT_State* root = m_root.get()) ApplyNewSubjectToChildAnimationNodes(root);
}

void AnimationTree::ApplyNewSubjectToChildAnimationNodes(AT_Node* node) {
    AT_Node* skip = nullptr;
    // A state's clip node is handled through m_animation first, so it gets the new player even if
    // it is not among the state's children.
    if (auto* state = dynamic_cast<AT_AnimationState*>(node))
        if (AT_Animation* clipNode = state->m_animation.get()) {
            clipNode->m_subject = m_subject;
            clipNode->Init();
            skip = clipNode;  // re-made once, also when it sits in the state's slots
        }
    if (auto* animation = dynamic_cast<AT_AnimationBase*>(node)) {
        animation->m_subject = m_subject;
        animation->Init();
        // Animation nodes end the descent; only other containers are searched further.
        return;
    }
    if (auto* container = dynamic_cast<AT_ContainerNode*>(node)) {
        // Iterates over a copy, so the loop stays valid if an Init further down changes the
        // container's child list.
        const std::vector<Engine::Ref<AT_Node>> children = container->Children();
        for (const auto& child : children)
            if (AT_Node* c = child.get(); c && c != skip) ApplyNewSubjectToChildAnimationNodes(c);
    }
}

void AnimationTree::numFramesBetweenUpdates(int value) {
    _numFramesBetweenUpdates = value;
    // Without a manager only the number is stored; LateUpdate then ticks the tree whatever the
    // spacing.
    if (!Stepped::SteppedUpdateManager::hasInstance()) return;
    // The old registration goes first, so that a changed spacing replaces it instead of adding a
    // second one. StartTree also calls this with the unchanged value to register the tree.
    Unregister();
    if (value != 0) Register();
}

const std::vector<Engine::Ref<Engine::Transform>>& AnimationTree::bones() {
    StartTree();
    return _bones;
}

void AnimationTree::SendRequest(AnimationRequest request) {
    AT_State* root = m_root.get();
    if (!root) return;
    // The cached list holds only for the same root at the same edit count; either one changing
    // forces a new search.
    if (!_receiversKnown || _receiversAt != AT_Node::graphEdits() || _receiversRoot != root) {
        _receivers.clear();
        _receiversWalk = false;
        FindReceivers(root);
        _receiversKnown = true;
        _receiversAt = AT_Node::graphEdits();
        _receiversRoot = root;
    }
    // Checked before the list is used, because a search that met an unlisted container kind may
    // have left the list incomplete.
    if (_receiversWalk) {
        root->SendRequest(request, true, false);
        return;
    }
    for (std::size_t i = 0; i < _receivers.size(); ++i) {
        const AT_StateTransition* transition = _receivers[i].transition.get();
        const AT_State* from = transition ? transition->m_fromState.get() : nullptr;
        // The weight is read at each send and not cached, so one list keeps serving while states
        // blend in and out. Only transitions whose from-state currently has weight hear the
        // request.
        if (!from || !(from->ActualBlendWeight() > 0)) continue;
        if (AT_RequestCondition* condition = _receivers[i].condition.get()) condition->SendRequest(request);
    }
}

// The walk a request takes down the graph (each container's child slots first, then a machine's transitions),
// taking note of the request conditions it meets. A container of a kind other than the graph's own may pass
// requests on in a way of its own: then every request walks the graph.
void AnimationTree::FindReceivers(AT_ContainerNode* node) {
    static const std::type_index plain[] = {
        typeid(AT_ContainerNode), typeid(AT_Blend),          typeid(AT_AdditiveBlend), typeid(AT_OutputNode),
        typeid(AT_State),         typeid(AT_AnimationState), typeid(AT_BlendContainer), typeid(AT_BlendGraph),
        typeid(AT_StateMachine),  typeid(AT_BlendStateMachine)};
    // The exact type is compared, so even a class derived from a listed kind counts as foreign and
    // switches requests to the full walk.
    if (std::find(std::begin(plain), std::end(plain), std::type_index(typeid(*node))) == std::end(plain)) {
        _receiversWalk = true;
        return;
    }
    const auto& children = node->Children();
    for (std::size_t i = 0; i < children.size(); ++i)
        if (auto* child = Engine::ComponentCast<AT_ContainerNode>(children[i].get())) FindReceivers(child);
    const auto* machine = Engine::ComponentCast<AT_StateMachine>(node);
    if (!machine) return;
    for (const auto& ref : machine->m_transitions) {
        AT_StateTransition* transition = ref.get();
        if (!transition) continue;
        for (const auto& condition : transition->m_conditions)
            if (auto* request = Engine::ComponentCast<AT_RequestCondition>(condition.get()))
                _receivers.push_back({transition, request});
    }
}

void AnimationTree::SendExternalRequest(const std::string& request) {
    // Without a delegate the request is dropped silently.
    if (sendRequestDelegate) sendRequestDelegate(request);
}

void AnimationTree::SendExternalRequest(AnimationRequest request) {
    if (sendRequestDelegate) sendRequestDelegate(request.name());
}

void AnimationTree::SetState(AT_State* newState) {
    if (!newState) {
        DebugUtils::LogWarning("AnimationTree.SetState(): Trying to set null state as active");
        return;
    }
    // All states below this object are silenced and their clips rewound before the chosen chain is
    // raised; in the reverse order the new state would be zeroed again.
    for (AT_State* state : GetComponentsInChildren<AT_State>()) {
        state->SetLocalBlendWeight(0);
        if (auto* clipState = dynamic_cast<AT_AnimationState*>(state); clipState && clipState->m_animation)
            clipState->SetTimeProgress(0);
    }
    // Starts at the new state itself and climbs to the top, since a state's ancestors must have
    // weight too for it to show.
    for (AT_Node* node = newState; node; node = node->Parent()) {
        node->SetParentBlendWeight(1);
        node->SetLocalBlendWeight(1);
    }
    // Ticks directly, without the visibility check of the regular tick sources, so the forced
    // state takes effect even on an unseen model. Only the pose offsets still depend on
    // visibility.
    UpdateAnimation(Engine::Epsilon);
}

void AnimationTree::ResetControlVariables() {
    for (const auto& ref : ControlVariablesList())
        if (ControlVariable* cv = ref.get()) cv->Reset();
}

void AnimationTree::RegisterNode(AT_Node* node) {
    // Duplicates are not filtered: a node registered twice is updated twice per tick and has to be
    // deregistered twice, as each call removes one entry.
    _treeNodes.emplace_back(node);
}

void AnimationTree::DeregisterNode(AT_Node* node) {
    auto it = std::find(_treeNodes.begin(), _treeNodes.end(), Engine::Ref<AT_Node>(node));
    if (it != _treeNodes.end()) _treeNodes.erase(it);
}

void AnimationTree::RegisterPose(AT_Pose* pose) {
    _poses.emplace_back(pose);
    _poseDataPresent = true;
}

void AnimationTree::DeregisterPose(AT_Pose* pose) {
    auto it = std::find(_poses.begin(), _poses.end(), Engine::Ref<AT_Pose>(pose));
    if (it != _poses.end()) _poses.erase(it);
    // The flag mirrors whether the list has entries, which lets UpdateAnimation skip the bone loop
    // when no pose is registered.
    if (_poses.empty()) _poseDataPresent = false;
}

void AnimationTree::AddSyncedAnimation(int layer, Engine::AnimationState* state, AT_Animation* animNode) {
    if (!state) {
        DebugUtils::LogDebug("Adding null animation state for syncing");
        return;
    }
    // The entry holds the clip state weakly, so it does not keep it alive; once the state is gone
    // the entry is skipped in the calculations until it is removed. The two factors of 1 are
    // placeholders that the recalculation below overwrites.
    m_syncedAnimations[layer].push_back(AnimationSyncData{state->weak_from_this(), 1, 1, animNode});
    RecalculateSpeedVariablesForLayer(layer);
}

void AnimationTree::RemoveSyncedAnimation(int layer, Engine::AnimationState* state) {
    auto found = m_syncedAnimations.find(layer);
    // Uses find rather than indexing, so that removing from an unknown layer does not create an
    // empty one.
    if (found == m_syncedAnimations.end()) return;
    auto& entries = found->second;
    auto it = std::find_if(entries.begin(), entries.end(),
                           [state](const AnimationSyncData& e) { return e.m_state.lock().get() == state; });
    if (it != entries.end()) entries.erase(it);
    RecalculateSpeedVariablesForLayer(layer);
}

// Must run after each change to a layer's entries, since every factor depends on the mean length.
// Clips of 1 and 3 seconds have a mean of 2: their desired factors are 2 and 0.667, their
// normalised speeds 0.5 and 1.5.
void AnimationTree::RecalculateSpeedVariablesForLayer(int layer) {
    auto& entries = m_syncedAnimations[layer];
    // Clips of no length are left out of the mean and never move, so no division by zero reaches a speed.
    float sum = 0;
    int counted = 0;
    for (const auto& e : entries)
        if (auto s = e.m_state.lock(); s && s->length() > 0) {
            sum += s->length();
            ++counted;
        }
    const float mean = counted > 0 ? sum / counted : 0.0f;
    for (auto& e : entries) {
        auto s = e.m_state.lock();
        const float length = s ? s->length() : 0.0f;
        if (length > 0 && mean > 0) {
            e.m_desiredSpeedFactor = mean / length;
            e.m_normalisedSpeed = length / mean;
        } else {
            e.m_desiredSpeedFactor = 0;
            e.m_normalisedSpeed = 0;
        }
    }
}

// Makes the clips of a layer take equally long per cycle. With the 1 and 3 second clips at weight
// 0.5 each, the weighted sum is 0.5 * 2 + 0.5 * 0.667 = 1.333, giving speeds of 0.667 and 2, so
// both need 1.5 seconds. At weight 1 for one clip and 0 for the other, the weighted clip plays at
// its natural speed of 1.
void AnimationTree::SyncAnimations(float) {
    const float scales = GameTime::timeScale() * timeScaleFactor;
    for (auto& [layer, entries] : m_syncedAnimations) {
        float cyclesPerSecond = 0;
        int enabled = 0;
        float phase = 0;
        for (const auto& e : entries)
            if (auto s = e.m_state.lock()) {
                // Disabled entries still add their weight here; only the phase and the count are
                // limited to enabled ones.
                cyclesPerSecond += s->weight * e.m_desiredSpeedFactor;
                if (s->enabled) {
                    ++enabled;
                    // The last enabled entry in list order sets the phase for the layer.
                    phase = s->normalizedTime();
                }
            }
        // The entry skipped is the one at position (enabled count - 1), as the game's clips were tuned on.
        const int skipped = enabled > 0 ? enabled - 1 : 0;
        for (std::size_t j = 0; j < entries.size(); ++j) {
            auto s = entries[j].m_state.lock();
            if (!s) continue;
            float speed = cyclesPerSecond * entries[j].m_normalisedSpeed * scales;
            // The node's own factor is applied on top of the layer's common speed and affects this
            // entry alone.
            if (const AT_Animation* node = entries[j].node.get(); node && node->animSpeedControlled)
                speed *= node->speedFactor;
            s->speed = speed;
            // When the enabled entries come first in the list, the skipped one is the entry that
            // supplied the phase, so it runs on undisturbed while the others are aligned to it.
            if (static_cast<int>(j) != skipped) s->normalizedTime(phase);
        }
    }
}

void AnimationTree::UpdateAnimation(float timeDelta) {
    Engine::Animation* player = m_subject.get();
    // Set on every tick, so a player assigned later is covered as well.
    if (player) player->automaticPlayback = false;
    UpdateTree(timeDelta);
    // The player is fetched again because the tree update runs node code that may have replaced or
    // destroyed it.
    if (sampleAnimationData && (player = m_subject.get())) {
        player->Sample();
        // Offsets are applied only after a fresh sample, because they are added to the bones'
        // current local values; without the sample they would pile up from tick to tick.
        if (applyPoseData && _poseDataPresent) ApplyPoseData();
    }
    onAnimationUpdated.Invoke();
}

// Clip speeds are set before the nodes update, so they use the weights as they stand at the start
// of the tick. The registered nodes are walked by index, so one added during the walk does not
// break the loop and is still updated in this tick.
void AnimationTree::UpdateTree(float timeDelta) {
    AT_State* root = m_root.get();
    if (root) root->SetParentBlendWeight(1);
    SyncAnimations(timeDelta);
    if (root) root->UpdateAnimation(timeDelta);
    // The root registered like every node, so it is updated a second time here, in its place.
    for (std::size_t i = 0; i < _treeNodes.size(); ++i)
        if (AT_Node* node = _treeNodes[i].get()) node->UpdateAnimation(timeDelta);
}

void AnimationTree::ApplyPoseData() {
    // Before StartTree there is no bone list to apply offsets to.
    if (!_started || !RendererVisible()) return;
    for (std::size_t i = 0; i < _bones.size(); ++i) {
        Engine::Transform* bone = _bones[i].get();
        if (!bone) continue;
        Engine::Quaternion r = Engine::QuaternionIdentity;
        Engine::Vector3 p = Engine::Vector3Zero;
        for (const auto& ref : _poses) {
            const AT_Pose* pose = ref.get();
            if (!pose) continue;
            // A pose without offsets (no clip state) contributes nothing.
            const auto& rotations = pose->DeltaRot();
            const auto& positions = pose->DeltaPos();
            // Offsets are matched to bones by index, so a pose must follow the order of _bones;
            // one with a shorter list leaves the remaining bones alone. Rotations are multiplied
            // in registration order, which matters because quaternion products do not commute.
            if (i < rotations.size()) r = r * rotations[i];
            if (i < positions.size()) p = p + positions[i];
        }
        // Multiplying on the right applies the offset in the bone's own sampled frame rather than
        // in its parent's.
        bone->localRotation(bone->localRotation() * r);
        bone->localPosition(bone->localPosition() + p);
    }
}

void AnimationTree::FillBonesList(Engine::Transform* parent) {
    if (!parent) return;
    // A parent is added before its children, and this order defines the indices that ApplyPoseData
    // uses for the pose offsets.
    _bonesList.emplace_back(parent);
    for (Engine::Transform* child : parent->children()) FillBonesList(child);
}

void AnimationTree::StartTree() {
    if (_started) return;
    // Set before the work below, so a nested call returns at once. Both Start and bones() come
    // here, and whichever is first does the set-up.
    _started = true;
    numFramesBetweenUpdates(_numFramesBetweenUpdates);
    _bonesList.clear();
    FillBonesList(_rootBone.get());
    // A snapshot: transforms attached below the root bone later are not picked up.
    _bones = _bonesList;
    animEventController = GetComponent<AnimationEventController>();
}

bool AnimationTree::RendererVisible() const {
    const Engine::Renderer* renderer = _renderer.get();
    return !renderer || (renderer->isActiveAndEnabled() && renderer->isVisible());
}

void AnimationTree::Register() {
    // A negative spacing counts as not stepped: the late phase ticks the tree.
    if (_numFramesBetweenUpdates <= 0) return;
    if (auto* manager = Stepped::SteppedUpdateManager::instance())
        manager->RegisterSteppedUpdate(std::type_index(typeid(AnimationTree)),
                                       Stepped::SteppedUpdateFunction(this, &AnimationTree::SteppedUpdate),
                                       static_cast<float>(_numFramesBetweenUpdates), true);
}

void AnimationTree::Unregister() {
    // Builds the same type key and object-method pair as Register, which is what identifies the
    // registration to remove.
    if (auto* manager = Stepped::SteppedUpdateManager::instance())
        manager->UnregisterSteppedUpdate(std::type_index(typeid(AnimationTree)),
                                         Stepped::SteppedUpdateFunction(this, &AnimationTree::SteppedUpdate));
}

void AnimationTree::Start() {
    StartTree();
}

void AnimationTree::OnEnable() {
    Register();
}

void AnimationTree::OnDisable() {
    Unregister();
}

void AnimationTree::SteppedUpdate(float timeDelta) {
    if (RendererVisible()) UpdateAnimation(timeDelta);
}

void AnimationTree::LateUpdate() {
    // The counterpart of the test in Register: with a positive spacing and a manager the stepped
    // update does the ticking, and returning here keeps the tree from being ticked twice.
    if (_numFramesBetweenUpdates > 0 && Stepped::SteppedUpdateManager::hasInstance()) return;
    if (RendererVisible()) UpdateAnimation(GameTime::deltaTime() * timeScaleFactor);
}
