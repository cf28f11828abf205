// The player made from the game's own template: its body's animation graph answering the requests of the player
// and its body (death, resurrection, the attack stance, downing, reviving, the weapon change and its clip event),
// the mutant's growth, sounds and trail, the prey fade of the body's material, the combo tier's sound, and the
// weapon dropped at death with the ammunition its owner had left.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "animation/AT_ControlVariables.h"
#include "animation/AT_StateMachine.h"
#include "animation/AnimationTree.h"
#include "audio/MultiAudioManager.h"
#include "audio/MultiAudioSource.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLog.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/TrailRenderer.h"
#include "enemies/Enemy.h"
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
    void Spawn(GameSession::GameMode mode, const std::vector<Vector3>& positions) {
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
