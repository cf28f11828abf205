// The animation tests' fixture.
#include "tests/animation/AnimationFixture.h"

#include "engine/core/TypeInfo.h"

namespace AnimationTesting {

// Builds a small animated model for each test and reads back what the player sampled. SetUp
// creates the model, its player, a chain of three bones and a disabled tree. A test then adds
// clips and keys, builds nodes on them, calls Begin once and alternates Tick with Logged.
const Engine::TypeInfo& MessageProbe::Type() {
    static const auto info = Engine::TypeInfo::Define<MessageProbe, Engine::Behaviour>("AnimationMessageProbe")
                                 .Message("OnStep", &MessageProbe::OnStep)
                                 .Message("OnFire", &MessageProbe::OnFire);
    return info;
}

void AnimationTest::SetUp() {
    EngineTest::SetUp();
    Engine::TypeInfo::Register(MessageProbe::Type());
    model = Engine::SceneObject::Create("Model");
    player = model->AddComponent<Engine::Animation>();
    player->sampleLogLimit = 256;  // the tests read what each sample wrote
    player->automaticPlayback = false;
    hips = Bone("Hips", model->transform());
    spine = Bone("Spine", hips);
    head = Bone("Head", spine);
    tree = model->AddComponent<AnimationTree>();
    tree->enabled(false);  // ticked by hand
    tree->m_subject = player;
    tree->_rootBone = hips;
}

Engine::Transform* AnimationTest::Bone(const std::string& name, Engine::Transform* parent) {
    Engine::SceneObject* bone = Engine::SceneObject::Create(name);
    bone->transform()->SetParent(parent, false);
    return bone->transform();
}

// The fixture owns the clip and the player receives a plain pointer, so the returned pointer is
// good for as long as the fixture keeps its clips.
Engine::AnimationClip* AnimationTest::Clip(const std::string& name, float length, Engine::WrapMode mode) {
    clips.push_back(std::make_unique<Engine::AnimationClip>(name, length, mode));
    Engine::AnimationClip* clip = clips.back().get();
    player->AddClip(clip);
    return clip;
}

// Writes one key at time 0 and one at the clip's end. The length is read now, so changing it
// afterwards does not move the second key.
void AnimationTest::Key(Engine::AnimationClip* clip, const std::string& bone, Engine::Vector3 from, Engine::Vector3 to,
                        float fromDegrees, float toDegrees) {
    clip->SetTrack(bone, {{0, from, Engine::AngleAxis(fromDegrees, Engine::Vector3Up)},
                          {clip->length, to, Engine::AngleAxis(toDegrees, Engine::Vector3Up)}});
}

// With inSlot false the node is created under its parent without taking a slot, which is what
// ClipState needs.
AT_Animation* AnimationTest::ClipNode(const std::string& clipName, AT_ContainerNode* parent, bool inSlot) {
    auto* node = AT_Factory::CreateNode<AT_Animation>(clipName, parent, tree);
    if (parent && inSlot) parent->AddChild(node, false);
    node->m_subject = player;
    node->SetAnimation(clipName);
    return node;
}

// The state takes the slot in parent, and its clip node is reached through m_animation instead of
// a slot of its own.
AT_AnimationState* AnimationTest::ClipState(const std::string& clipName, AT_ContainerNode* parent) {
    auto* state = Make<AT_AnimationState>(clipName, parent);
    state->m_animation = ClipNode(clipName, state, false);
    return state;
}

// Call it once the nodes are built, because one added later misses this frame. The result of
// bones() is dropped; the call is made for its effect on the tree.
void AnimationTest::Begin() {
    Step(1);
    tree->bones();
}

// Tick(0.1f, 3) makes three updates of 0.1 seconds, not a single one of 0.3.
void AnimationTest::Tick(float seconds, int times) {
    for (int i = 0; i < times; ++i) tree->ForceUpdateAnimation(seconds);
}

// Counts back from the newest sample: with five logged, back 0 reads index 4, back 2 reads index 2
// and back 5 gives null. Null also means that the sample holds no state of that name, and back
// must not be negative. The pointer reaches into the player's log, so read it before ticking
// again.
const Engine::AnimationStateSnapshot* AnimationTest::Logged(const std::string& stateName, int back) const {
    const auto& log = player->sampleLog();
    if (static_cast<int>(log.size()) <= back) return nullptr;
    for (const auto& snapshot : log[log.size() - 1 - back])
        if (snapshot.name == stateName) return &snapshot;
    return nullptr;
}

}  // namespace AnimationTesting
