// The animation graph's cost: ticking 100 trees of a player-like graph (a state-machine root with fire and death
// transitions, a locomotion blend on "forward", a loop condition back from firing) stepped, unstepped and by hand;
// and 100 copies of the body the player template ships, its graph ticked by hand through a played sequence.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "animation/AT_AnimationState.h"
#include "animation/AT_Blend.h"
#include "animation/AT_ControlVariables.h"
#include "animation/AT_Factory.h"
#include "animation/AT_StateMachine.h"
#include "animation/AT_StateTransition.h"
#include "animation/AT_TransitionCondition.h"
#include "animation/AnimationTree.h"
#include "bench/BenchSetUp.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Transform.h"
#include "framework/SteppedUpdateManager.h"
#include "registration/RegisterGameTypes.h"

namespace {

// The graphs measured here come in two kinds: MakePlayer builds one node by node over the shared
// Clips and Drive feeds it, while CopyShippedBody clones the template's body and
// PlayShippedSequence feeds that. Each benchmark starts an engine, makes its models, runs one
// untimed frame and then times its loop. In the frame benchmarks the engine ticks the trees; the
// others disable them, so that a tick comes only from ForceUpdateAnimation. The last one times the
// sending of a request and ticks nothing in its loop.
constexpr int Trees = 100;

struct PlayerModel {
    AnimationTree* tree = nullptr;
    AT_ControlVariables* variables = nullptr;
};

// Clips shared by every model, each moving the hips between two keys.
struct Clips {
    // Held by pointer so a clip's address stays the same while the vector grows: MakePlayer hands
    // the raw addresses to every model, so this struct must live as long as the models are ticked.
    std::vector<std::unique_ptr<Engine::AnimationClip>> all;
    Clips() {
        const std::pair<const char*, float> made[] = {{"Idle", 1.0f}, {"Run", 0.5f}, {"Fire", 0.35f}, {"Die", 1.0f}};
        for (const auto& [name, length] : made) {
            all.push_back(std::make_unique<Engine::AnimationClip>(name, length, Engine::WrapMode::Loop));
            // The names must match the bone objects MakePlayer creates. All three bones get the
            // same track: one unit along x and a turn of 20 degrees over the clip's length.
            for (const char* bone : {"Hips", "Spine", "Head"})
                all.back()->SetTrack(bone, {{0, Engine::Vector3(0), Engine::QuaternionIdentity},
                                            {length, Engine::Vector3(1, 0, 0), Engine::AngleAxis(20, Engine::Vector3Up)}});
        }
    }
};

// With inSlot false, or without a parent, the node is created but not added to the parent's
// children; the caller then has to place it itself, as ClipState does through m_animation and
// MakePlayer through InsertChild.
template <class T>
T* Node(const std::string& name, AT_ContainerNode* parent, AnimationTree* tree, bool inSlot = true) {
    T* node = AT_Factory::CreateNode<T>(name, parent, tree);
    if (parent && inSlot) parent->AddChild(node, false);
    return node;
}

// Copies the tree's subject into the node at this moment, so tree->m_subject must be set before
// the first clip node is made.
AT_Animation* ClipNode(const std::string& clip, AT_ContainerNode* parent, AnimationTree* tree, bool inSlot) {
    auto* node = Node<AT_Animation>(clip, parent, tree, inSlot);
    node->m_subject = tree->m_subject;
    node->SetAnimation(clip);
    return node;
}

// The state takes a child slot of the machine, but its clip node hangs on m_animation instead,
// hence the false.
AT_AnimationState* ClipState(const std::string& clip, AT_StateMachine* machine, AnimationTree* tree) {
    auto* state = Node<AT_AnimationState>(clip, machine, tree);
    state->m_animation = ClipNode(clip, state, tree, false);
    return state;
}

// Adds a transition guarded by one condition that waits for the named request. The string must
// equal the one later passed to SendRequest, or the transition is not asked for.
void OnRequest(AT_StateMachine* root, AT_State* from, AT_State* to, float time, const std::string& request) {
    AT_StateTransition* t = root->AddTransition(from, to);
    t->m_transitionTime = time;
    auto* condition = Engine::SceneObject::Create("Request")->AddComponent<AT_RequestCondition>();
    condition->m_request = request;
    t->AddCondition(condition);
}

// Builds in the order the parts need each other: skeleton, tree with its subject, variables,
// nodes, then transitions between finished states. The clips are only pointed to, never copied.
PlayerModel MakePlayer(const Clips& clips, int numFramesBetweenUpdates) {
    Engine::SceneObject* model = Engine::SceneObject::Create("Player");
    auto* player = model->AddComponent<Engine::Animation>();
    for (const auto& clip : clips.all) player->AddClip(clip.get());
    Engine::Transform* parent = model->transform();
    Engine::Transform* hips = nullptr;
    // Each bone becomes the parent of the next, giving Hips > Spine > Head under the model; the
    // first one is kept as the tree's root bone.
    for (const char* bone : {"Hips", "Spine", "Head"}) {
        Engine::SceneObject* b = Engine::SceneObject::Create(bone);
        b->transform()->SetParent(parent, false);
        parent = b->transform();
        if (!hips) hips = parent;
    }
    auto* tree = model->AddComponent<AnimationTree>();
    tree->m_subject = player;
    tree->_rootBone = hips;
    tree->numFramesBetweenUpdates(numFramesBetweenUpdates);

    auto* variables = Node<AT_ControlVariables>("Variables", nullptr, tree);
    tree->m_controlVarsNode = variables;
    // The blend keeps the pointer, while Drive finds the variable by name, so both the pointer and
    // the name "forward" must lead to this one.
    ControlVariable* forward = variables->AddVariable();
    variables->RenameVariable(forward, "forward");

    auto* root = Node<AT_StateMachine>("Root", nullptr, tree);
    root->sceneObject()->transform()->SetParent(model->transform(), false);
    tree->Root(root);
    root->m_transitionsParent = Engine::SceneObject::Create("Transitions");
    auto* locomotion = Node<AT_BlendContainer>("Locomotion", root, tree);
    auto* blend = Node<AT_Blend>("Blend", nullptr, tree);
    locomotion->AddChild(blend, false);
    blend->m_controlVariable = forward;
    // Index 0 is standing and index 1 running, in step with Drive's "forward", which runs from 0
    // up to 59/60.
    blend->InsertChild(ClipNode("Idle", blend, tree, false), 0);
    blend->InsertChild(ClipNode("Run", blend, tree, false), 1);
    AT_AnimationState* fire = ClipState("Fire", root, tree);
    AT_AnimationState* death = ClipState("Die", root, tree);
    // The shared clip is made looping; the override sits on this node, so death holds its last
    // pose without changing the clip for other models.
    death->m_animation->m_wrapMode = Engine::WrapMode::ClampForever;
    death->m_animation->Init();
    root->m_startUpState = locomotion;

    OnRequest(root, locomotion, fire, 0.2f, "WeaponFire");
    // The way back waits for no request but for the "Fire" clip to loop, so a shot returns to
    // locomotion by itself. The name given to the condition must be the clip's.
    AT_StateTransition* back = root->AddTransition(fire, locomotion);
    back->m_transitionTime = 0.2f;
    auto* loop = Engine::SceneObject::Create("Loop")->AddComponent<AT_AnimLoopCondition>();
    loop->animationName("Fire");
    back->AddCondition(loop);
    OnRequest(root, locomotion, death, 0.3f, "ToDeath");
    OnRequest(root, fire, death, 0.3f, "ToDeath");
    return {tree, variables};
}

// Moves, fires now and then: the graph keeps changing state as in play.
void Drive(std::vector<PlayerModel>& players, int frame) {
    // Adding the index puts the trees out of phase, so the load is spread: at frame 30, tree 0
    // gets forward 0.5, and tree 15 gets 0.75 and fires, as 30 + 15 = 45. Of 100 trees, two or
    // three fire in each frame.
    for (std::size_t i = 0; i < players.size(); ++i) {
        players[i].variables->SetValue("forward", static_cast<float>((frame + i) % 60) / 60.0f);
        if ((frame + i) % 45 == 0) players[i].tree->SendRequest("WeaponFire");
    }
}

// The two flags make the counter time divided by ticks: an iteration of 200 microseconds with 100
// ticks reports 2 microseconds. The argument must be the true number of ticks in one iteration.
void SetPerTreeTick(benchmark::State& state, int ticksPerIteration) {
    state.counters["per tree tick"] = benchmark::Counter(static_cast<double>(ticksPerIteration),
                                                          benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}

// One frame in which every tree ticks: by the stepped update (spacing 1), or each in its own late phase without it.
// The frame's whole cost over the tree count.
void FrameOfTrees(benchmark::State& state, bool stepped) {
    Bench::GameEngine engine;
    Clips clips;
    if (stepped) Engine::SceneObject::Create("Stepped")->AddComponent<Stepped::SteppedUpdateManager>();
    std::vector<PlayerModel> players;
    for (int i = 0; i < Trees; ++i) players.push_back(MakePlayer(clips, stepped ? 1 : 0));
    // An untimed frame, so that the work of the objects' first frame stays out of the measurement.
    Engine::EngineLoop::RunFrame();
    int frame = 0;
    for (auto _ : state) {
        Drive(players, ++frame);
        Engine::EngineLoop::RunFrame();
    }
    SetPerTreeTick(state, Trees);
}
void FrameOfSteppedTrees(benchmark::State& state) { FrameOfTrees(state, true); }
void FrameOfUnsteppedTrees(benchmark::State& state) { FrameOfTrees(state, false); }
BENCHMARK(FrameOfSteppedTrees)->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameOfUnsteppedTrees)->Unit(benchmark::kMicrosecond);

// The ticks alone, outside a frame: what one tree tick costs.
void TreeTicksByHand(benchmark::State& state) {
    Bench::GameEngine engine;
    Clips clips;
    std::vector<PlayerModel> players;
    for (int i = 0; i < Trees; ++i) {
        players.push_back(MakePlayer(clips, 0));
        // Keeps the frame below from ticking the tree, which leaves the loop's call as the only
        // source of ticks.
        players.back().tree->enabled(false);
    }
    Engine::EngineLoop::RunFrame();
    int frame = 0;
    for (auto _ : state) {
        Drive(players, ++frame);
        for (PlayerModel& p : players) p.tree->ForceUpdateAnimation(1 / 60.0f);
    }
    SetPerTreeTick(state, Trees);
}
BENCHMARK(TreeTicksByHand)->Unit(benchmark::kMicrosecond);

const std::filesystem::path Assets = std::filesystem::path(GAME_ASSETS_FOLDER);

// The player template's body ("Model": clip player, graph, variables, skeleton), copied alone; the graph is ticked
// whether or not the body is seen, as a bot's is.
AnimationTree* CopyShippedBody(const Engine::SceneObject* body) {
    // Returns null when the copy has no graph on its top object, so callers must check the result.
    Engine::SceneObject* copy = Engine::Instantiate(body);
    auto* tree = copy->GetComponent<AnimationTree>();
    if (!tree) return nullptr;
    tree->_renderer = nullptr;
    tree->enabled(false);
    return tree;
}

// A played sequence in turns of five seconds: standing, running, firing in the stance, downed, revived, dying.
void PlayShippedSequence(AnimationTree* tree, int frame) {
    // One cycle is 300 frames, five seconds at the 1/60 step. From 60 to 149 the speeds ramp up,
    // reaching runSpeed 1 and forward 2 at frame 90, and drop straight to 0 at 150. The Resurrect
    // at 290 brings the body back from death before the cycle starts again.
    const int t = frame % 300;
    AT_ControlVariables* variables = tree->ControlVariables();
    variables->SetValue("runSpeed", t < 60 || t >= 150 ? 0.0f : static_cast<float>(t - 60) / 30.0f);
    variables->SetValue("forward", t < 60 || t >= 150 ? 0.0f : static_cast<float>(t - 60) / 15.0f);
    if (t >= 90 && t < 150 && t % 10 == 0) tree->SendRequest("ToAttacking");
    // Comes on frames 108, 120, 132 and 144, all after the first ToAttacking at 90; on 120 both
    // requests are sent, the stance first.
    if (t >= 100 && t < 150 && t % 12 == 0) tree->SendRequest("WeaponFire");
    if (t == 160) tree->SendRequest("ToDowned");
    if (t == 200) tree->SendRequest("Resurrect");
    if (t == 240) tree->SendRequest("ToDeath");
    if (t == 290) tree->SendRequest("Resurrect");
}

void ShippedPlayerGraphTicks(benchmark::State& state) {
    Bench::GameEngine engine;
    Engine::Resources::SetRoot(Assets);
    const Engine::SceneObject* player = Engine::SceneFile::LoadTemplate("Players/Player");
    // A failed load and a missing child both end as null here, so one test covers the two.
    const Engine::Transform* body = player ? player->transform()->Find("Model") : nullptr;
    if (!body) {
        state.SkipWithError("the player template has no body");
        return;
    }
    std::vector<AnimationTree*> trees;
    for (int i = 0; i < Trees; ++i)
        if (AnimationTree* tree = CopyShippedBody(body->sceneObject())) trees.push_back(tree);
    Engine::EngineLoop::RunFrame();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (std::size_t i = 0; i < trees.size(); ++i) {
            // Seven shares no factor with 300, so the 100 trees stand at 100 different points of
            // the cycle and an iteration mixes all its phases.
            PlayShippedSequence(trees[i], frame + static_cast<int>(i) * 7);
            trees[i]->ForceUpdateAnimation(1 / 60.0f);
        }
    }
    // Takes the real number of trees, since a copy without a graph was left out above.
    SetPerTreeTick(state, static_cast<int>(trees.size()));
}
BENCHMARK(ShippedPlayerGraphTicks)->Unit(benchmark::kMicrosecond);

// The request each player's graph hears every frame while it is not reviving, as a standing player's graph takes it.
void ShippedPlayerGraphHearsResurrect(benchmark::State& state) {
    Bench::GameEngine engine;
    Engine::Resources::SetRoot(Assets);
    const Engine::SceneObject* player = Engine::SceneFile::LoadTemplate("Players/Player");
    const Engine::Transform* body = player ? player->transform()->Find("Model") : nullptr;
    AnimationTree* tree = body ? CopyShippedBody(body->sceneObject()) : nullptr;
    if (!tree) {
        state.SkipWithError("the player template has no body with a graph");
        return;
    }
    Engine::EngineLoop::RunFrame();
    // One tick brings the graph into play before the first request arrives.
    tree->ForceUpdateAnimation(1 / 60.0f);
    // Built once outside the loop, so that the time is that of sending and not of making the
    // request from its text.
    const AnimationRequest resurrect("Resurrect");
    for (auto _ : state) tree->SendRequest(resurrect);
}
BENCHMARK(ShippedPlayerGraphHearsResurrect)->Unit(benchmark::kNanosecond);

}  // namespace

// Defines main, so this file has to be linked as a program of its own.
BENCHMARK_MAIN();
