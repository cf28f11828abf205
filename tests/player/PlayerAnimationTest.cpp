// The player's body animation: the speed variables walking backwards, the legs turning back to the facing, the weapon
// change request until its clip event (at once when unseen or dead), overlapping muzzle flashes, the death direction,
// the scale easing, which players get footsteps, and the holder's shot reaching the body.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "animation/AT_ControlVariables.h"
#include "animation/AT_State.h"
#include "animation/AnimationTree.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/LineRenderer.h"
#include "engine/testing/EngineTest.h"
#include "framework/GameTime.h"
#include "game/GameSession.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/DamageInfo.h"
#include "player/Player.h"
#include "player/PlayerAnimation.h"
#include "player/PlayerInfo.h"
#include "player/PlayerInventory.h"
#include "player/PlayerMovement.h"
#include "player/PlayerTypes.h"
#include "player/ResurrectionInfo.h"
#include "player/PlayerWeapon.h"
#include "player/Weapon.h"

using Engine::SceneObject;
using Engine::Vector3;

namespace {

// The graph's root as the body sees it: it keeps every request it is sent.
class RequestRecorder : public AT_State {
public:
    // Kept in order of arrival and with repeats, so a request that is sent every frame shows up
    // once per frame.
    std::vector<std::string> requests;
    // Nothing is passed on to AT_State, so a request starts no clip here. Events that a clip would
    // raise have to be sent by the test itself.
    void SendRequest(AnimationRequest request, bool, bool) override { requests.push_back(request.name()); }
    int Count(const std::string& request) const {
        int count = 0;
        for (const std::string& r : requests)
            if (r == request) ++count;
        return count;
    }
    static const Engine::TypeInfo& Type() {
        // Naming AT_State as the base lets the recorder stand as the tree's root. The description
        // is built once, on the first call.
        static const auto info = Engine::TypeInfo::Define<RequestRecorder, AT_State>("RequestRecorder");
        return info;
    }
};

// Assembles a player's body by hand and reads back what the animation did to it: the graph's
// variables, the recorded requests, the renderers switched on or off and the turned transforms. A
// test has to call MakeBody before anything else, since the pointers below are null until then.
class PlayerAnimationTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterPlayerTypes();
        // The recorder exists only in this test, so RegisterPlayerTypes does not cover it.
        Engine::RegisterType<RequestRecorder>();
        GameTime::deltaTime();
    }

    // A player with an inventory of three weapons (the first held), a body with one renderer per weapon and one
    // flash per weapon, a graph whose root records requests, and the four variables the body sets.
    void MakeBody(bool local = true) {
        object = SceneObject::Create("Player");
        // The object stays inactive while its parts are added and wired together. It is activated
        // at the end of MakeBody, so the body starts up with its references in place.
        object->SetActive(false);
        player = object->AddComponent<Player>();
        player->actorHealth = object->AddComponent<ActorHealth>();
        object->AddComponent<Actor>();
        player->inventory = object->AddComponent<PlayerInventory>();
        for (const char* name : {"Pistol", "Shotgun", "Rifle"}) {
            Weapon* weapon = SceneObject::CreateTemplate(name)->AddComponent<Weapon>();
            player->inventory->selectableWeapons.emplace_back(weapon);
        }
        movement = object->AddComponent<PlayerMovement>();
        movement->enabled(false);  // the test sets its velocity
        // Done before the activation, so the body starts with weapon 0 as the one it shows and has
        // no change to request.
        Hold(0);

        SceneObject* graph = SceneObject::Create("Graph");
        tree = graph->AddComponent<AnimationTree>();
        root = SceneObject::Create("Root")->AddComponent<RequestRecorder>();
        tree->m_root = root;
        variables = SceneObject::Create("Variables")->AddComponent<AT_ControlVariables>();
        tree->m_controlVarsNode = variables;
        // Value finds the variables by these names, so a test can read only one of the four.
        for (const char* name : {"currentWeapon", "forward", "runSpeed", "deathDirection"}) {
            ControlVariable* variable = variables->AddVariable();
            variables->RenameVariable(variable, name);
            // The range has to hold the negative speeds of walking backwards, such as the -10 that
            // one test expects in forward.
            variable->MinValue(-100);
            variable->MaxValue(100);
        }

        body = object->AddComponent<PlayerAnimation>();
        body->_animationTree = tree;
        SceneObject* model = Child("Model");
        body->_modelTransform = model->transform();
        body->_rootTransform = Child("Hips")->transform();
        // The spine hangs under the hips, so a turn of the legs carries the upper body along and
        // the animation has to turn it back.
        body->_spineTransform = Child("Spine", body->_rootTransform.get())->transform();
        SceneObject* eye = Child("Eye");
        body->_eyePosition = eye->transform();
        body->_eyeRootTransform = eye->transform();
        bodyRenderer = Child("Body")->AddComponent<Engine::LineRenderer>();
        body->_characterRenderer = bodyRenderer;
        // Renderer, flash and inventory weapon share one index. Gun2 and Flash2 belong to the
        // weapon that Hold(2) puts in the player's hands.
        for (int i = 0; i < 3; ++i) {
            weaponRenderers.push_back(Child("Gun" + std::to_string(i))->AddComponent<Engine::LineRenderer>());
            body->_weaponRenderers.emplace_back(weaponRenderers.back());
            flashes.push_back(Child("Flash" + std::to_string(i))->AddComponent<Engine::LineRenderer>());
            body->_weaponMuzzleFlashRenderers.emplace_back(flashes.back());
        }
        auto record = std::make_shared<PlayerInfo>();
        // Set before the activation because the body's choice to animate always depends on whether
        // its player is local.
        record->isLocal = local;
        record->player = player;
        player->playerInfo = record;
        // The tree starts with a renderer whose visibility it can follow. A body that animates
        // always leaves this empty, which the split-screen and remote cases check.
        tree->_renderer = bodyRenderer;
        // A camera 5 m in front of the body, looking at it: a body nobody sees holds its tree still.
        SceneObject::Create("Watcher")->AddComponent<Engine::Camera>()->transform()->position({0, 0, -5});
        object->SetActive(true);
        Step();  // the set-up
    }

    // Frames in which the spine starts from its sampled pose (in line with the hips), as the graph's sample leaves it.
    void StepPosed(int frames) {
        for (int i = 0; i < frames; ++i) {
            // Without the reset, the turn given to the spine in one frame would be the starting
            // pose of the next and would add up over the frames.
            body->_spineTransform->localRotation(Engine::QuaternionIdentity);
            Step();
        }
    }

    SceneObject* Child(const std::string& name, Engine::Transform* parent = nullptr) {
        SceneObject* child = SceneObject::Create(name);
        child->transform()->SetParent(parent ? parent : object->transform(), false);
        return child;
    }

    // The player holds a copy of inventory weapon `index`, named as it.
    void Hold(int index) {
        const Weapon* entry = player->inventory->GetWeaponFromIndex(index);
        SceneObject* copy = Engine::Instantiate(entry->sceneObject());
        copy->name(entry->sceneObject()->name());
        player->currentWeapon = copy->GetComponent<Weapon>();
    }

    float Value(const char* name) const { return variables->GetVariable(name)->Value(); }
    // Measured about the up axis from the player's facing to the hips, with a turn to the right
    // positive: legs that lead a strafe to the right read 90.
    float LegYawFromFacing() const {
        return Engine::SignedAngle(object->transform()->forward(), body->_rootTransform->forward(), Engine::Vector3Up);
    }

    SceneObject* object = nullptr;
    Player* player = nullptr;
    PlayerMovement* movement = nullptr;
    PlayerAnimation* body = nullptr;
    AnimationTree* tree = nullptr;
    RequestRecorder* root = nullptr;
    AT_ControlVariables* variables = nullptr;
    Engine::LineRenderer* bodyRenderer = nullptr;
    // MakeBody appends to both lists. A test that builds several bodies clears them in between, or
    // index 0 would still be the first body's renderer.
    std::vector<Engine::LineRenderer*> weaponRenderers;
    std::vector<Engine::LineRenderer*> flashes;
};

TEST_F(PlayerAnimationTest, WalkingStraightBackwardsSetsNegativeSpeedAndTheLegsKeepFacingForwards) {
    MakeBody();
    movement->velocity = {0, 0, -10};
    Step(30);
    EXPECT_FALSE(body->movingForwards());
    // The player faces along +z, so travel along -z gives forward its sign. runSpeed stays
    // positive.
    EXPECT_NEAR(Value("forward"), -10, 1e-4f);
    EXPECT_NEAR(Value("runSpeed"), 5, 1e-4f);
    EXPECT_NEAR(LegYawFromFacing(), 0, 0.5f) << "the legs step back instead of turning round";
    EXPECT_LT(body->stepPercentage(), 0) << "the walk phase runs backwards";

    movement->velocity = {10, 0, 0};  // strafing right: the legs lead toward the travel
    // The posed steps are needed here because the hips turn by 90 degrees and the spine must be
    // turned back from a fresh pose in each frame. Sixty frames let the turn settle to within a
    // degree.
    StepPosed(60);
    EXPECT_NEAR(LegYawFromFacing(), 90, 1.0f);
    EXPECT_NEAR(Engine::Angle(body->_spineTransform->forward(), object->transform()->forward()), 0, 0.5f)
        << "the spine keeps facing where the player faces";
}

TEST_F(PlayerAnimationTest, StandingStillTheLegsCloseTheirAngleToTheFacingByFrameTimeTimesFive) {
    MakeBody();
    // The velocity is still zero, so the legs have no travel to lead toward and can only return to
    // the facing.
    body->_rootTransform->rotation(Engine::AngleAxis(90, Engine::Vector3Up));
    Step();
    // Each frame at 60 a second removes 5/60 of the angle that is left, not a fixed amount: 90
    // becomes 82.5 and then 75.625.
    const float expected = 90 * (1 - 5.0f / 60);
    EXPECT_NEAR(LegYawFromFacing(), expected, 0.05f);
    Step();
    EXPECT_NEAR(LegYawFromFacing(), expected * (1 - 5.0f / 60), 0.05f);
}

TEST_F(PlayerAnimationTest, AWeaponChangeIsRequestedEveryFrameUntilTheClipEventSwapsTheModel) {
    MakeBody();
    ASSERT_EQ(body->lastWeaponEquipped(), 0);
    EXPECT_TRUE(weaponRenderers[0]->enabled());
    EXPECT_FALSE(weaponRenderers[2]->enabled());
    Hold(2);
    Step(3);
    // One request per frame: asking once would not be enough if the graph could not take the
    // request in that frame.
    EXPECT_EQ(root->Count("SwitchWeapon"), 3);
    EXPECT_EQ(body->lastWeaponEquipped(), 0) << "the old model stays until the event";
    // Stands in for the event that the reload clip raises at the moment the hands change weapons.
    object->SendMessage("OnReloadAnimation", std::string("reload"));
    EXPECT_EQ(body->lastWeaponEquipped(), 2);
    EXPECT_FLOAT_EQ(Value("currentWeapon"), 2);
    EXPECT_TRUE(weaponRenderers[2]->enabled());
    EXPECT_FALSE(weaponRenderers[0]->enabled());
    // The model now matches the held weapon, so the requests stop and the count stays at 3.
    Step(2);
    EXPECT_EQ(root->Count("SwitchWeapon"), 3);
}

TEST_F(PlayerAnimationTest, UnseenOrDeadTheModelSwapsAtOnceWithoutTheRequest) {
    struct Case {
        const char* what;
        bool visible, dead;
    };
    // Each case meets one condition only, alive but unseen or seen but dead, so either must be
    // enough by itself.
    for (const Case& c : {Case{"out of sight", false, false}, Case{"dead", true, true}}) {
        SCOPED_TRACE(c.what);
        MakeBody();
        // Set after the frame in MakeBody, so the body has been set up normally before its
        // visibility changes.
        bodyRenderer->isVisible(c.visible);
        player->actorHealth->isDead = c.dead;
        Hold(1);
        Step();
        EXPECT_EQ(body->lastWeaponEquipped(), 1);
        EXPECT_TRUE(weaponRenderers[1]->enabled());
        EXPECT_EQ(root->Count("SwitchWeapon"), 0);
        Hold(2);
        // No frame is stepped between this message and the check, so the swap must happen in the
        // message itself and not in the next update.
        object->SendMessage("OnResurrection", ResurrectionInfo(Vector3{0, 0, 0}, Engine::QuaternionIdentity));
        EXPECT_EQ(body->lastWeaponEquipped(), 2) << "a resurrection shows the held weapon at once";
        weaponRenderers.clear();
        flashes.clear();
        Engine::Object::Destroy(object);
        // Destroy takes effect with the frame, so the step clears the old body away before the
        // next case builds its own.
        Step();
    }
}

TEST_F(PlayerAnimationTest, EachShotStartsItsOwnFlashAndTheFirstOnesEndSwitchesItOffEarly) {
    MakeBody();
    EXPECT_FALSE(flashes[0]->enabled()) << "switched off at the set-up";
    body->OnWeaponFire();
    EXPECT_EQ(root->Count("WeaponFire"), 1);
    EXPECT_TRUE(flashes[0]->enabled());
    Step(6);  // 0.1 s
    body->OnWeaponFire();
    Step(4);  // 0.167 s after the first shot, 0.067 s after the second
    // The flash is dark although the second shot is only 0.067 s old, because the timer of the
    // first shot ran out and switched the shared renderer off. Had the second shot restarted that
    // timer, the flash would still be lit.
    EXPECT_FALSE(flashes[0]->enabled());
    EXPECT_FALSE(flashes[1]->enabled()) << "only the held weapon's flash";
}

TEST_F(PlayerAnimationTest, TheDeathDirectionFollowsTheLastHitAndBeingDownedSetsIt) {
    MakeBody();
    auto hit = [&](Vector3 attack) {
        auto info = std::make_shared<DamageInfo>(nullptr, nullptr, 5.0f, Vector3{0, 0, 0}, Vector3{0, 0, 0}, attack,
                                                 false, false, 0);
        object->SendMessage("OnDamageInflicted", info);
    };
    hit({0, 0, -1});  // coming at the player's face
    // The attack vector is the direction in which the hit travels. Along -z it runs against the
    // player's facing and gives 1, along +z it comes from behind and gives 0.
    EXPECT_FLOAT_EQ(Value("deathDirection"), 1);
    hit({0, 0, 1});  // from behind
    EXPECT_FLOAT_EQ(Value("deathDirection"), 0);
    // The hit from behind left the variable at 0, so the 1 read next can only come from being
    // downed.
    object->SendMessage("OnDowned");
    EXPECT_FLOAT_EQ(Value("deathDirection"), 1);
    EXPECT_EQ(root->Count("ToDowned"), 1);
    object->SendMessage("OnRevived");
    EXPECT_EQ(root->Count("Resurrect"), 1);
}

TEST_F(PlayerAnimationTest, TheModelGrowsSmoothlyToItsTargetScaleAndThenStaysUntouched) {
    MakeBody();
    body->SetTargetModelScale(1.2f);
    Step();
    // After one frame the scale has left 1.0 but has covered less than half of the way to 1.2, so
    // it eases instead of jumping.
    const float first = body->_modelTransform->localScale().x;
    EXPECT_GT(first, 1.0f);
    EXPECT_LT(first, 1.1f);
    Step(120);
    const float settled = body->_modelTransform->localScale().x;
    // The easing may stop about 0.01 short of the target, hence the tolerance. The exact
    // comparison further down then shows that it has really stopped and is not just creeping
    // closer.
    EXPECT_NEAR(settled, 1.2f, 0.0101f);
    Step(30);
    EXPECT_EQ(body->_modelTransform->localScale().x, settled) << "within the margin nothing moves it";
}

TEST_F(PlayerAnimationTest, OnlyASoleLocalHumanOutsideSplitScreenGetsFootstepsAndTheEyeRoll) {
    struct Case {
        const char* what;
        bool session;
        GameSession::GameMode mode;
        int localPlayers;
        bool local;
        bool animatesAlways;
    };
    // A second local player or a player of another peer makes the body animate always. A missing
    // session counts like single player, and a match alone changes nothing for its only local
    // player.
    const Case cases[] = {
        {"no session", false, GameSession::GameMode::SinglePlayer, 1, true, false},
        {"single player", true, GameSession::GameMode::SinglePlayer, 1, true, false},
        {"co-op split screen", true, GameSession::GameMode::Coop, 2, true, true},
        {"a match's only local player", true, GameSession::GameMode::Multiplayer, 1, true, false},
        {"another peer's player", true, GameSession::GameMode::Multiplayer, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* sessionObject = nullptr;
        if (c.session) {
            sessionObject = SceneObject::Create("Session");
            auto* session = sessionObject->AddComponent<GameSession>();
            session->gameMode = c.mode;
            session->numLocalPlayers = c.localPlayers;
        }
        MakeBody(c.local);
        // Without movement the step phase would stay at 0 in every case and could not tell the two
        // kinds of player apart.
        movement->velocity = {0, 0, 3};
        Step(10);
        EXPECT_EQ(body->animatesAlways(), c.animatesAlways);
        EXPECT_EQ(body->stepPercentage() != 0, !c.animatesAlways);
        EXPECT_EQ(!tree->_renderer, c.animatesAlways) << "an always-animating graph updates unseen";
        weaponRenderers.clear();
        flashes.clear();
        Engine::Object::Destroy(object);
        // Removed at once, so the next case does not meet this one's mode and number of local
        // players.
        if (sessionObject) Engine::Object::DestroyImmediate(sessionObject);
        Step();
    }
}

TEST_F(PlayerAnimationTest, TheHoldersShotReachesTheBody) {
    MakeBody();
    auto* holder = object->AddComponent<PlayerWeapon>();
    holder->EquipWeapon(player->inventory->GetWeaponFromIndex(0));
    ASSERT_NE(holder->currentWeapon(), nullptr);
    // Fired on the holder and not on the body as in the flash test, so the recorded request shows
    // that the holder passes its shot on.
    holder->OnWeaponFire();
    EXPECT_EQ(root->Count("WeaponFire"), 1);
    EXPECT_TRUE(flashes[0]->enabled());
}

}  // namespace
