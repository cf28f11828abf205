// The animation tests' fixture: a model with a clip player, a three-bone skeleton, two-key clips, a tree ticked by
// hand, node builders and a message probe.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "animation/AT_Animation.h"
#include "animation/AT_AnimationState.h"
#include "animation/AT_Factory.h"
#include "animation/AnimationTree.h"
#include "engine/animation/Animation.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/EngineTest.h"

namespace AnimationTesting {

// Records the messages it answers, with their text argument.
class MessageProbe : public Engine::Behaviour {
public:
    std::vector<std::string> calls;
    void OnStep(std::string argument) { calls.push_back("OnStep:" + argument); }
    void OnFire(std::string argument) { calls.push_back("OnFire:" + argument); }
    static const Engine::TypeInfo& Type();
};

class AnimationTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override;

    Engine::Transform* Bone(const std::string& name, Engine::Transform* parent);
    // A clip whose bone moves from the first position and rotation (about +Y, degrees) to the second.
    Engine::AnimationClip* Clip(const std::string& name, float length, Engine::WrapMode mode = Engine::WrapMode::Loop);
    void Key(Engine::AnimationClip* clip, const std::string& bone, Engine::Vector3 from, Engine::Vector3 to,
             float fromDegrees = 0, float toDegrees = 0);

    // A node made by the factory and placed in a new last slot of parent (at the top: under the model).
    template <class T>
    T* Make(const std::string& name, AT_ContainerNode* parent) {
        T* node = AT_Factory::CreateNode<T>(name, parent, tree);
        if (parent) parent->AddChild(node, false);
        else node->sceneObject()->transform()->SetParent(model->transform(), false);
        return node;
    }
    // A clip node on the player's clip, unassigned under parent (a clip state holds it by reference).
    AT_Animation* ClipNode(const std::string& clipName, AT_ContainerNode* parent, bool inSlot = true);
    // A clip state in a new slot of parent wrapping a clip node of the clip.
    AT_AnimationState* ClipState(const std::string& clipName, AT_ContainerNode* parent);
    // Starts every node (one frame) and the tree.
    void Begin();
    void Tick(float seconds, int times = 1);
    const Engine::AnimationStateSnapshot* Logged(const std::string& stateName, int back = 0) const;

    Engine::SceneObject* model = nullptr;
    Engine::Animation* player = nullptr;
    AnimationTree* tree = nullptr;
    Engine::Transform* hips = nullptr;
    Engine::Transform* spine = nullptr;
    Engine::Transform* head = nullptr;
    std::deque<std::unique_ptr<Engine::AnimationClip>> clips;
};

}  // namespace AnimationTesting
