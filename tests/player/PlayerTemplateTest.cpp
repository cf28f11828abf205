// The player made from the game's own template: its body's animation graph answering the requests of the player
// and its body (death, resurrection, the attack stance, downing, reviving, the weapon change and its clip event),
// each kind of node the graph is made of doing its part in a played sequence,
// the mutant's growth, sounds and trail, the prey fade of the body's material, the combo tier's sound, and the
// weapon dropped at death with the ammunition its owner had left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "animation/AT_Animation.h"
#include "animation/AT_Blend.h"
#include "animation/AT_ControlVariables.h"
#include "animation/AT_Pose.h"
#include "animation/AT_StateMachine.h"
#include "animation/AT_StateTransition.h"
#include "animation/AT_TransitionCondition.h"
#include "animation/AnimationTree.h"
#include "audio/MultiAudioManager.h"
#include "audio/MultiAudioSource.h"
#include "enemies/Enemy.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLog.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/TrailRenderer.h"
#include "game/GameSession.h"
#include "multiplayer/PlayerBot.h"
#include "player/CameraController.h"
#include "player/DamageInfo.h"
#include "player/Pickup.h"
#include "player/PlayerAnimation.h"
#include "player/PlayerInventory.h"
#include "player/PlayerManager.h"
#include "player/PlayerWeapon.h"
#include "player/Weapon.h"
#include "tests/player/PlayerFixture.h"

namespace {

using Engine::Vector2;
using Engine::Vector3;

// Local player 0's pad: the right trigger and Cross as a test holds them.
class TemplatePad : public IGamepadBackend {
public:
    bool trigger = false;
    bool cross = false;
    Gamepad::GamepadType GetGamepadType(int) override { return Gamepad::GamepadType::Unknown; }
    std::string GetGamepadName(int) override { return "Stand-in"; }
    bool IsGamepadAvailable(int playerNumber) override { return playerNumber == 0; }
    Vector2 GetAnalogStick(Gamepad::AnalogStick, int) override { return {0, 0}; }
    bool GetButton(Gamepad::Button button, int playerNumber) override {
        if (playerNumber != 0) return false;
        return (button == Gamepad::Button::RightTrigger && trigger) || (button == Gamepad::Button::Cross && cross);
    }
    bool GetButtonUp(Gamepad::Button, int) override { return false; }
    bool GetButtonDown(Gamepad::Button, int) override { return false; }
};

class PlayerTemplateTest : public Testing::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        MakeTemplateLevel(session, cameras);
        Engine::SceneObject::Create("Split audio")->AddComponent<MultiAudioManager>();  // as a level holds
        pad = std::make_shared<TemplatePad>();
        Gamepad::RegisterBackend(pad);
    }

    // The local players of the session's mode, copies of "Players/Player" spawned for their records as the
    // participant registry does.
    // A lone player's own camera leaves its body out, and a body nobody sees holds its graph still: a camera 4 m
    // ahead of the origin looks back at the spawned bodies, as another player's view would.
    void Spawn(GameSession::GameMode mode, const std::vector<Vector3>& positions) {
        Engine::SceneObject* watcher = Engine::SceneObject::Create("Watcher");
        watcher->AddComponent<Engine::Camera>();
        watcher->transform()->position({0, 1, 4});
        watcher->transform()->rotation(Engine::Euler(0, 180, 0));
        SpawnFromTemplate(*session, mode, positions, manager, players);
    }

    static AT_StateMachine* Graph(const Player* player) {
        const AnimationTree* tree = player->_animationTree.get();
        return tree ? dynamic_cast<AT_StateMachine*>(tree->Root()) : nullptr;
    }
    // The state the graph has fully faded in, by its object's name; empty while it fades between two.
    static std::string CurrentState(const Player* player) {
        const AT_StateMachine* graph = Graph(player);
        if (!graph) return "no graph";
        for (const auto& child : graph->Children())
            if (const auto* state = dynamic_cast<const AT_State*>(child.get()); state && state->Current())
                return state->sceneObject()->name();
        return "";
    }
    // The node at a path below the body (the tree's object), e.g. "Graph/Locomotion".
    template <class T>
    static T* Node(const Player* player, std::string_view path) {
        const Engine::Transform* at = player->_animationTree->transform();
        for (std::size_t begin = 0; at && begin <= path.size();) {
            const std::size_t end = std::min(path.find('/', begin), path.size());
            at = at->Find(path.substr(begin, end - begin));
            begin = end + 1;
        }
        return at ? at->sceneObject()->GetComponent<T>() : nullptr;
    }
    // The state a machine of the graph has fully faded in, by its object's name.
    static std::string CurrentIn(const AT_StateMachine* machine) {
        if (!machine) return "no machine";
        for (const auto& child : machine->Children())
            if (const auto* state = dynamic_cast<const AT_State*>(child.get()); state && state->Current())
                return state->sceneObject()->name();
        return "";
    }
    // Steps frames until the graph's current state is `state`, at most `seconds`; whether it got there.
    bool StepUntil(const Player* player, const std::string& state, float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            if (CurrentState(player) == state) return true;
            Step();
        }
        return CurrentState(player) == state;
    }
    static PlayerAnimation* Body(const Player* player) { return player->GetComponent<PlayerAnimation>(); }
    static float Variable(const Player* player, std::string_view name) {
        const ControlVariable* variable = player->_animationTree->ControlVariables()->GetVariable(name);
        return variable ? variable->Value() : -1;
    }

    std::shared_ptr<DamageInfo> Hit(float amount, Vector3 attack) const {
        return std::make_shared<DamageInfo>(nullptr, nullptr, amount, Vector3(0, 1, 0), Vector3(0, 1, 0), attack,
                                            false, false, 0);
    }

    static bool Played(const std::string& clip, float volume) {
        for (const auto& entry : Engine::AudioLog::entries())
            if (entry.clip == clip && std::abs(entry.volume - volume) < 1e-4f) return true;
        return false;
    }

    GameSession* session = nullptr;
    CameraController* cameras = nullptr;
    PlayerManager* manager = nullptr;
    std::shared_ptr<TemplatePad> pad;
    std::vector<Player*> players;
};

TEST_F(PlayerTemplateTest, TheGraphIsTheBodysAndStartsInItsLocomotion) {
    Spawn(GameSession::GameMode::SinglePlayer, {{0, 0, 0}});
    Player* player = players[0];
    const AnimationTree* tree = player->_animationTree.get();
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(Graph(player), nullptr);
    EXPECT_EQ(tree, Body(player)->_animationTree.get()) << "the player and its body feed one graph";
    EXPECT_EQ(tree->Subject(), Body(player)->_characterAnimation.get());
    // The tree watches the body's renderer, so a sole local player's graph rests while the body is unseen.
    EXPECT_EQ(tree->_renderer.get(), Body(player)->_characterRenderer.get());
    ASSERT_NE(tree->_renderer.get(), nullptr);
    EXPECT_EQ(CurrentState(player), "Locomotion");
    for (const char* name : {"currentWeapon", "forward", "runSpeed", "deathDirection"})
        EXPECT_NE(tree->ControlVariables()->GetVariable(name), nullptr) << name;
    EXPECT_GT(tree->Subject()->sampleCount(), 0) << "the graph ticks";
    EXPECT_FALSE(log().Contains("Unable to find animation clip")) << "every clip of the graph is the body's";
}

// Death sends "ToDeath" (and again every frame while dead), the resurrection "Resurrect"; a hit from in front
// plays the forward fall.
TEST_F(PlayerTemplateTest, DeathAndResurrectionMoveTheGraph) {
    Spawn(GameSession::GameMode::SinglePlayer, {{0, 0, 0}});
    Player* player = players[0];
    ActorHealth* health = player->actorHealth.get();
    health->InflictDamage(Hit(1000, Vector3(0, 0, -1)));
    ASSERT_TRUE(health->isDead);
    StepSeconds(0.5f);
    EXPECT_EQ(CurrentState(player), "Death");
    EXPECT_FLOAT_EQ(Variable(player, "deathDirection"), 1) << "hit from in front";
    health->Resurrect({0, 0, 0}, Engine::QuaternionIdentity, true);
    StepSeconds(0.5f);
    EXPECT_EQ(CurrentState(player), "Locomotion");
}

// The trigger held takes the attack stance; once let go the stance ends with its clip.
TEST_F(PlayerTemplateTest, HoldingTheTriggerTakesTheAttackStance) {
    Spawn(GameSession::GameMode::SinglePlayer, {{0, 0, 0}});
    Player* player = players[0];
    // Shots would leave the stance for the firing motion: nothing is left to fire.
    player->inventory->SetAmmoCount(player->currentWeapon.get(), 0);
    pad->trigger = true;
    StepSeconds(0.5f);
    ASSERT_TRUE(player->GetComponent<PlayerControls>()->isTriggerPulled);
    EXPECT_EQ(CurrentState(player), "Attacking");
    pad->trigger = false;
    StepSeconds(2);
    EXPECT_EQ(CurrentState(player), "Locomotion");
}

// A change of weapon plays the change clip, whose event swaps the body's weapon model.
TEST_F(PlayerTemplateTest, TheWeaponChangeClipSwapsTheBodysWeaponOnItsEvent) {
    Spawn(GameSession::GameMode::SinglePlayer, {{0, 0, 0}});
    Player* player = players[0];
    PlayerAnimation* body = Body(player);
    ASSERT_EQ(body->_weaponRenderers.size(), 4u);
    EXPECT_TRUE(body->_weaponRenderers[0]->enabled());
    EXPECT_FALSE(body->_weaponRenderers[1]->enabled());
    PlayerInventory* inventory = player->inventory.get();
    Weapon* shotgun = inventory->selectableWeapons[1].get();
    inventory->UnlockWeapon(shotgun);
    inventory->GiveAmmo(shotgun, 10);
    player->GetComponent<PlayerWeapon>()->SwitchToWeapon(shotgun);
    bool changing = false;
    for (int frame = 0; frame < 180 && body->lastWeaponEquipped() != 1; ++frame) {
        Step();
        changing = changing || CurrentState(player) == "SwitchWeapon";
    }
    EXPECT_TRUE(changing) << "the change clip played";
    EXPECT_EQ(body->lastWeaponEquipped(), 1) << "the clip's event swapped the model";
    EXPECT_FLOAT_EQ(Variable(player, "currentWeapon"), 1);
    EXPECT_TRUE(body->_weaponRenderers[1]->enabled());
    EXPECT_FALSE(body->_weaponRenderers[0]->enabled());
}

// Downed, the graph falls into the downed pose; the partner who revives kneels, and both stand again after.
TEST_F(PlayerTemplateTest, TheDownedPlayerAndItsReviverTakeTheirPoses) {
    Spawn(GameSession::GameMode::Coop, {{0, 0, 0}, {0, 0, 3}});
    Player* reviver = players[0];
    Player* downed = players[1];
    downed->actorHealth->InflictDamage(Hit(1000, Vector3(0, 0, 1)));
    ASSERT_TRUE(downed->actorHealth->isDowned);
    StepSeconds(0.5f);
    EXPECT_EQ(CurrentState(downed), "Downed");
    EXPECT_EQ(CurrentState(reviver), "Locomotion");

    // A freshly downed bar is nearly full; once it has run down to 0.6 a revival takes some 2 s.
    StepSeconds(4);
    pad->cross = true;
    StepSeconds(0.5f);
    ASSERT_TRUE(downed->actorHealth->isBeingRevived);
    EXPECT_EQ(CurrentState(reviver), "Reviving");
    pad->cross = false;
    StepSeconds(0.5f);
    EXPECT_FALSE(downed->actorHealth->isBeingRevived);
    EXPECT_EQ(CurrentState(reviver), "Locomotion") << "a cancelled revival stands up again";

    pad->cross = true;
    StepSeconds(6);
    ASSERT_FALSE(downed->actorHealth->isDowned);
    ASSERT_FALSE(downed->actorHealth->isDead);
    pad->cross = false;
    StepSeconds(0.5f);
    EXPECT_EQ(CurrentState(downed), "Locomotion");
    EXPECT_EQ(CurrentState(reviver), "Locomotion");
}

// A bot's graph ticks whether or not its body is seen: its body clears the tree's renderer.
TEST_F(PlayerTemplateTest, ABotsGraphDoesNotWaitForItsBodyToBeSeen) {
    session->numBots = 1;
    Spawn(GameSession::GameMode::Multiplayer, {{0, 0, 0}});
    const Engine::SceneObject* original = Engine::SceneFile::LoadTemplate("Players/Player");
    Engine::SceneObject* copy =
        Engine::Instantiate(original, Vector3(4, 0, 0), Engine::QuaternionIdentity, manager->transform());
    // The registry gives a bot's copy its brain.
    copy->AddComponent<PlayerBot>()->enabled(true);
    copy->SendMessage("OnObjectSpawned", manager->GetLocalPlayerInfo(1));
    Step(2);
    Player* bot = copy->GetComponent<Player>();
    ASSERT_TRUE(bot->isBot());
    EXPECT_EQ(bot->_animationTree->_renderer.get(), nullptr);
    EXPECT_NE(players[0]->_animationTree->_renderer.get(), nullptr) << "the screen's own player keeps it";
}

// The mutant grows to 1.2 and back, hears its sounds (the loop on its own source), and only a bot or a copy shows
// the trail.
TEST_F(PlayerTemplateTest, TheMutantGrowsSoundsAndTrailsAsItsTemplateSays) {
    Spawn(GameSession::GameMode::Multiplayer, {{0, 0, 0}});
    Player* player = players[0];
    Engine::Transform* model = Body(player)->_modelTransform.get();
    ASSERT_NE(model, nullptr);
    Engine::TrailRenderer* trail = player->_mutantTrail.get();
    ASSERT_NE(trail, nullptr);
    EXPECT_FALSE(trail->enabled()) << "switched off when the player is made";
    player->SetIsMutant(true, false);
    StepSeconds(2);
    EXPECT_NEAR(model->localScale().x, Player::MutantModelScale, 0.02f);
    EXPECT_NEAR(model->localScale().y, Player::MutantModelScale, 0.02f);
    EXPECT_TRUE(Played("Player_Mutant_Start", 1));
    MultiAudioSource* loop = player->_mutantLoopSource.get();
    ASSERT_NE(loop, nullptr);
    EXPECT_NE(loop, player->GetComponent<MultiAudioSource>()) << "the hum has a source of its own";
    ASSERT_NE(loop->clip(), nullptr);
    EXPECT_EQ(loop->clip()->name(), "Player_Mutant_Loop");
    EXPECT_TRUE(loop->loop());
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_FALSE(trail->enabled()) << "a local human mutant has no trail";
    player->SetIsMutant(false, false);
    StepSeconds(2);
    EXPECT_NEAR(model->localScale().x, 1, 0.02f);
    EXPECT_TRUE(Played("Player_Mutant_End", 1));
    EXPECT_FALSE(loop->isPlaying());

    player->sceneObject()->AddComponent<PlayerBot>()->enabled(true);
    player->SetIsMutant(true, false);
    EXPECT_TRUE(trail->enabled()) << "a bot mutant trails";
}

// The body's material carries the prey value: it rises to 1 after the spawn and falls to 0 at death.
TEST_F(PlayerTemplateTest, TheBodysMaterialFadesThePreyValue) {
    Spawn(GameSession::GameMode::SinglePlayer, {{0, 0, 0}});
    Player* player = players[0];
    Engine::Renderer* body = player->_meshRenderer.get();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->material(), nullptr) << "the body has its material";
    EXPECT_EQ(player->_playerModel.front()->GetComponent<Engine::Renderer>(), body);
    StepSeconds(1.2f);
    EXPECT_FLOAT_EQ(body->material()->GetFloat("_mutantPreyHealth"), 1);
    player->actorHealth->KillImmediate();
    StepSeconds(0.5f);
    const float halfway = body->material()->GetFloat("_mutantPreyHealth");
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 1);
    StepSeconds(1);
    EXPECT_FLOAT_EQ(body->material()->GetFloat("_mutantPreyHealth"), 0);
}

// The tenth enemy kill of a combo reaches double damage and plays its sound through the player's own source.
TEST_F(PlayerTemplateTest, TheComboTiersSoundPlaysFromTheTemplate) {
    Spawn(GameSession::GameMode::SinglePlayer, {{0, 0, 0}});
    Player* player = players[0];
    Engine::SceneObject* grunt = Engine::SceneObject::Create("Grunt");
    grunt->SetActive(false);
    Enemy* enemy = grunt->AddComponent<Enemy>();
    for (int i = 0; i < 10; ++i) player->OnKilledActor(enemy);
    EXPECT_FLOAT_EQ(player->damageMultiplier, 2);
    EXPECT_TRUE(Played("Player_Double_Damage", Player::TierSoundVolume));
}

// A deathmatch death drops the held weapon's pickup; it gives what the owner had left after its shots (the held
// copy's own count is stale), and another player who walks into it takes the weapon with that ammunition.
TEST_F(PlayerTemplateTest, TheDroppedWeaponGivesWhatItsOwnerHadLeft) {
    Spawn(GameSession::GameMode::Multiplayer, {{0, 0, 0}, {8, 0, 0}});
    Player* owner = players[0];
    Player* taker = players[1];
    PlayerInventory* inventory = owner->inventory.get();
    Weapon* launcher = inventory->selectableWeapons[3].get();
    ASSERT_EQ(launcher->sceneObject()->name(), "Launcher");
    ASSERT_NE(launcher->droppedPickupTemplate.get(), nullptr);
    inventory->UnlockWeapon(launcher);
    inventory->SetAmmoCount(launcher, launcher->maxAmmo);
    owner->GetComponent<PlayerWeapon>()->EquipWeapon(launcher);
    // Aimed up, away from everyone, two rockets leave.
    owner->eye()->localRotation(Engine::Euler(-80, 0, 0));
    pad->trigger = true;
    for (int frame = 0; frame < 600 && inventory->GetAmmoCount(launcher) > launcher->maxAmmo - 2; ++frame) {
        Step();
        pad->trigger = (frame / 20) % 2 == 0;  // a single-shot weapon fires on each press
    }
    pad->trigger = false;
    const int left = inventory->GetAmmoCount(launcher);
    ASSERT_EQ(left, launcher->maxAmmo - 2);
    ASSERT_NE(owner->currentWeapon->ammoCount, left) << "the held copy's own count is stale";

    owner->actorHealth->KillImmediate();
    std::vector<Pickup*> dropped;
    for (Pickup* pickup : Engine::FindObjectsOfType<Pickup>())
        if (pickup->sceneObject()->name().find("DroppedLauncher") == 0) dropped.push_back(pickup);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped.front()->rewardedAmmo(), left);
    EXPECT_FLOAT_EQ(dropped.front()->transform()->position().y, 0);

    PlayerInventory* takerInventory = taker->inventory.get();
    ASSERT_FALSE(takerInventory->IsWeaponAvailable(launcher));
    taker->transform()->position(dropped.front()->transform()->position());
    StepSeconds(1);
    EXPECT_TRUE(takerInventory->IsWeaponAvailable(launcher));
    EXPECT_EQ(takerInventory->GetAmmoCount(launcher), left);
    StepSeconds(2);
    ASSERT_NE(taker->currentWeapon.get(), nullptr);
    EXPECT_EQ(taker->currentWeapon->sceneObject()->name(), "Launcher") << "the better weapon is drawn";
    EXPECT_EQ(taker->currentWeapon->maxAmmo, launcher->maxAmmo) << "the player's own launcher, not a stand-in";
}

}  // namespace

// The shipped graph through a played sequence, each kind of node at its job: the locomotion is a blend state machine
// whose math conditions on "runSpeed" move between standing and a blend graph of idle and run; standing a while
// ends, on a timed condition and a coin toss (a probability condition), in the fidget; a shot's firing state is a
// blend graph whose output node carries an additive blend of the recoil over the stance, and the recoil's end leads
// back to the stance.
TEST_F(PlayerTemplateTest, EachKindOfTheShippedGraphDoesItsPartInAPlayedSequence) {
    Spawn(GameSession::GameMode::SinglePlayer, {{0, 0, 0}});
    Player* player = players[0];
    PlayerAnimation* body = Body(player);
    auto* locomotion = Node<AT_BlendStateMachine>(player, "Graph/Locomotion");
    auto* moving = Node<AT_BlendGraph>(player, "Graph/Locomotion/Moving");
    auto* movingOutput = Node<AT_OutputNode>(player, "Graph/Locomotion/Moving/Output");
    auto* run = Node<AT_Animation>(player, "Graph/Locomotion/Moving/Output/Blend/Run");
    auto* firing = Node<AT_BlendGraph>(player, "Graph/Firing");
    auto* firingOutput = Node<AT_OutputNode>(player, "Graph/Firing/Output");
    auto* recoil = Node<AT_AdditiveBlend>(player, "Graph/Firing/Output/Recoil");
    auto* stance = Node<AT_Animation>(player, "Graph/Firing/Output/Recoil/Stance");
    auto* kick = Node<AT_Animation>(player, "Graph/Firing/Output/Recoil/Kick/Shot/Clip");
    auto* toss = Node<AT_ProbabilityCondition>(player, "Graph/Locomotion/Transitions/Standing to Fidget/Condition 2");
    ASSERT_TRUE(locomotion && moving && movingOutput && run && firing && firingOutput && recoil && stance && kick &&
                toss);
    ASSERT_NE(Node<AT_TimedCondition>(player, "Graph/Locomotion/Transitions/Standing to Fidget/Condition 1"), nullptr);
    ASSERT_NE(Node<AT_MathCondition>(player, "Graph/Locomotion/Transitions/Standing to Moving/Condition"), nullptr);
    ASSERT_NE(Node<AT_Pose>(player, "Graph/Downed/Output/Pose"), nullptr);

    StepSeconds(0.5f);
    EXPECT_EQ(CurrentState(player), "Locomotion");
    EXPECT_EQ(CurrentIn(locomotion), "Standing");

    // Running at 6 units a second gives "runSpeed" 3 of its 4: the blend graph, three quarters into the run.
    body->_enableDebugging = true;
    body->debugMovement = Vector3(0, 0, 6);
    StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(Variable(player, "runSpeed"), 3);
    EXPECT_EQ(CurrentIn(locomotion), "Moving");
    EXPECT_FLOAT_EQ(movingOutput->ActualBlendWeight(), moving->ActualBlendWeight()) << "the output carries the graph";
    ASSERT_NE(run->m_animState(), nullptr);
    EXPECT_NEAR(run->m_animState()->weight, 0.75f, 1e-4f);
    body->debugMovement = Vector3(0, 0, 0);
    StepSeconds(0.5f);
    EXPECT_EQ(CurrentIn(locomotion), "Standing") << "stopped: runSpeed 0 is at or below the threshold";

    // Standing, every four seconds a toss for the fidget: a toss never won keeps the player standing.
    const float shipped = toss->m_probability;
    EXPECT_GT(shipped, 0);
    EXPECT_LT(shipped, 1);
    toss->m_probability = 0;
    StepSeconds(8.5f);  // two tosses, at four and eight seconds standing
    EXPECT_EQ(CurrentIn(locomotion), "Standing");
    toss->m_probability = 1;
    StepSeconds(2.5f);
    EXPECT_EQ(CurrentIn(locomotion), "Standing") << "no toss between the four-second marks";
    StepSeconds(1.5f);
    EXPECT_EQ(CurrentIn(locomotion), "Fidget");
    toss->m_probability = shipped;
    StepSeconds(2.5f);
    EXPECT_EQ(CurrentIn(locomotion), "Standing") << "the fidget ends with its clip";

    // A shot, as the weapon holder tells the body: the recoil is added over the stance, each at the firing state's
    // whole weight.
    body->OnWeaponFire();
    ASSERT_TRUE(StepUntil(player, "Firing", 0.5f));
    EXPECT_FLOAT_EQ(firingOutput->ActualBlendWeight(), firing->ActualBlendWeight());
    ASSERT_NE(kick->m_animState(), nullptr);
    ASSERT_NE(stance->m_animState(), nullptr);
    EXPECT_TRUE(kick->m_animState()->enabled);
    EXPECT_EQ(kick->m_animState()->blendMode, Engine::AnimationBlendMode::Additive);
    EXPECT_EQ(stance->m_animState()->blendMode, Engine::AnimationBlendMode::Blend);
    EXPECT_FLOAT_EQ(kick->m_animState()->weight, 1);
    EXPECT_FLOAT_EQ(stance->m_animState()->weight, 1);
    // The recoil's end leaves for the stance; the stance ends with its one-second clip.
    ASSERT_TRUE(StepUntil(player, "Attacking", 1)) << "the kick's end reached the root through the blend graph";
    StepSeconds(0.7f);
    EXPECT_EQ(CurrentState(player), "Attacking");
    StepSeconds(0.8f);
    EXPECT_EQ(CurrentState(player), "Locomotion");
    EXPECT_EQ(CurrentIn(locomotion), "Standing") << "a locomotion out of play starts again standing";
}

// Downed, the fall is held as a pose over the body: the hips lie at the fall's last frame while the state is
// current, and rise again with the pose's weight when the partner revives the player.
TEST_F(PlayerTemplateTest, TheDownedHoldIsAPoseOverTheBody) {
    Spawn(GameSession::GameMode::Coop, {{0, 0, 0}, {0, 0, 3}});
    Player* downed = players[1];
    const AT_Pose* pose = Node<AT_Pose>(downed, "Graph/Downed/Output/Pose");
    const Engine::Transform* hips = downed->_animationTree->_rootBone.get();
    ASSERT_NE(pose, nullptr);
    ASSERT_NE(hips, nullptr);
    StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(pose->currentWeight(), 0);
    EXPECT_NEAR(hips->localPosition().y, 0.9f, 0.06f) << "standing";

    downed->actorHealth->InflictDamage(Hit(1000, Vector3(0, 0, 1)));
    ASSERT_TRUE(downed->actorHealth->isDowned);
    StepSeconds(0.5f);
    ASSERT_EQ(CurrentState(downed), "Downed");
    EXPECT_FLOAT_EQ(pose->currentWeight(), 1);
    EXPECT_NEAR(hips->localPosition().y, 0.3f, 1e-4f) << "the fall's last frame";
    const Engine::Quaternion lying = hips->localRotation();
    EXPECT_NEAR(std::abs(lying.x), 0.5f, 1e-4f);
    EXPECT_NEAR(std::abs(lying.w), 0.866025f, 1e-4f);
    StepSeconds(1);
    EXPECT_NEAR(hips->localPosition().y, 0.3f, 1e-4f) << "held, not added again each tick";

    StepSeconds(4);
    pad->cross = true;
    StepSeconds(6);
    pad->cross = false;
    ASSERT_FALSE(downed->actorHealth->isDowned);
    StepSeconds(0.5f);
    EXPECT_EQ(CurrentState(downed), "Locomotion");
    EXPECT_FLOAT_EQ(pose->currentWeight(), 0);
    EXPECT_NEAR(hips->localPosition().y, 0.9f, 0.06f) << "standing again";
}
