// Tests of the bot brain: turning, aim error, threat choice, firing, node scoring, the stuck rule and the mutant rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <memory>

#include "../enemies/NavigationFixture.h"
#include "../player/PlayerFixture.h"
#include "enemies/AINodeMap.h"
#include "enemies/AINodeMapData.h"
#include "enemies/AINodePath.h"
#include "engine/core/Layers.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "game/EndSwitch.h"
#include "game/GameController.h"
#include "game/GameSession.h"
#include "game/LevelExit.h"
#include "game/LevelManager.h"
#include "multiplayer/BotData.h"
#include "multiplayer/BotInfo.h"
#include "player/ResurrectionInfo.h"
#include "player/Weapon.h"

namespace {

using Engine::Vector3;
using NavigationTesting::GridSpec;

// Puts a bot into a small hand-built level and checks what its brain decides: where it looks, whom
// it attacks, which node it heads for and when it pulls the trigger. SetUp makes a multiplayer
// session and a floor; a test then loads a node grid, makes the bot and its targets and steps
// frames, in which the brain changes state. The scoring tests switch the brain off and call its
// methods directly. A bot that has to stand still gets its movement disabled right after MakeBot,
// before another player is made. The sample bot profiles are checked at the end.
class PlayerBotTest : public Testing::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // The session comes before any bot, because a brain depends on the session's settings at
        // the time it is made.
        session = Engine::SceneObject::Create("Session")->AddComponent<GameSession>();
        session->gameMode = GameSession::GameMode::Multiplayer;
        MakeFloor();
    }

    // An open grid of w x l cells 3 m apart from the origin, every node seeing every other.
    AINodeMap* OpenGrid(int width, int length) { return LoadGrid(GridSpec::Open(width, length)); }
    // A node's index is x + z * width and its position is the cell times the spacing: in a grid 8
    // wide with 3 m spacing, node 7 lies at (21, 0, 0). The size and spacing are set on the map
    // before the nodes are read into it. A spec that fails to load fails the test, but the map is
    // returned all the same.
    AINodeMap* LoadGrid(const GridSpec& spec) {
        auto* map = Engine::SceneObject::Create("AINodeMap")->AddComponent<AINodeMap>();
        map->width(spec.width);
        map->length(spec.length);
        map->spacing(spec.spacing);
        EXPECT_TRUE(AINodeMapData::FromJson(spec.ToJson(), *map));
        return map;
    }

    // A bot on the Player layer with a profile of the given skill.
    PlayerBot* MakeBot(const Vector3& position, float skill = 1) {
        // MakePlayer leaves the new player's brain in the fixture's bot, which is what this method
        // returns. The skill is set afterwards through the profile on playerInfo, before the test
        // steps a frame.
        Player* player = MakePlayer(position, false);
        player->sceneObject()->layer(Engine::Layers::NameToLayer("Player"));
        auto profile = std::make_shared<BotInfo>();
        profile->skill = skill;
        player->playerInfo->botInfo = profile;
        return bot;
    }
    // A standing player that does nothing: no brain, no pad.
    Player* MakeTarget(const Vector3& position) {
        // MakePlayer replaces the fixture's bot, so the bot under test is kept and put back. The
        // movement field is not put back, so a test should use it for the bot before it makes a
        // target.
        PlayerBot* keep = bot;
        Player* player = MakePlayer(position, true);
        player->sceneObject()->layer(Engine::Layers::NameToLayer("Player"));
        bot = keep;
        return player;
    }
    // The brain deals in actors while the tests hold players, so comparisons go through this.
    static Actor* ActorOf(Player* player) { return player->GetComponent<Actor>(); }
    // The position is the middle of the box, so a wall 3 m high that stands on the floor needs a
    // centre at 1.5. The World layer makes it count as level geometry for sight as well as for
    // walking.
    static void Wall(const Vector3& centre, const Vector3& size) {
        Engine::SceneObject* wall = Engine::SceneObject::Create("Wall");
        wall->layer(LayerPresets::World());
        wall->transform()->position(centre);
        wall->AddComponent<Engine::BoxCollider>()->size(size);
    }

    GameSession* session = nullptr;
};

// --- Turning ---

TEST_F(PlayerBotTest, LookStepTurnsTowardTheTargetClampedToThreePointSixDegrees) {
    // The brain is called by hand and no frame runs, so the bot keeps facing +z and each case
    // starts from the same view. The deltas are in radians, with right and down positive; the
    // clamp of 3.6 degrees is about 0.063. One degree to the right at 10 m is an offset of about
    // 0.17 m and passes unclamped, while a target 45 degrees up is cut to one step.
    PlayerBot* brain = MakeBot({0, 0, 0});
    const Vector3 eye{0, Player::EyeHeight, 0};
    struct Case {
        Vector3 target;
        float yaw;
        float pitch;
    } cases[] = {
        {eye + Vector3(0, 0, 10), 0, 0},                             // straight ahead
        {eye + Vector3(std::tan(1 * Engine::Deg2Rad) * 10, 0, 10), 1 * Engine::Deg2Rad, 0},  // a degree right
        {eye + Vector3(10, 0, 0), PlayerBot::MaxLookStep, 0},        // far right: clamped
        {eye + Vector3(-10, 0, 0), -PlayerBot::MaxLookStep, 0},      // far left
        {eye + Vector3(0, 10, 10), 0, -PlayerBot::MaxLookStep},      // above: pitch up, clamped
        {eye + Vector3(0, -std::tan(2 * Engine::Deg2Rad) * 10, 10), 0, 2 * Engine::Deg2Rad},  // a little below
    };
    for (const Case& c : cases) {
        // The first call stores the goal and the second turns it into a step, so their order
        // matters.
        brain->LookAtPosition(c.target);
        brain->SetLookDelta();
        EXPECT_NEAR(brain->lookDelta.x, c.yaw, 1e-4f);
        EXPECT_NEAR(brain->lookDelta.y, c.pitch, 1e-4f);
    }
}

// --- Aim error ---

TEST_F(PlayerBotTest, AimErrorReachesItsBoundsBySkillAndWeapon) {
    struct Case {
        float skill;
        bool raycast;
        float r;
        bool coin;
        float degrees;
    } cases[] = {
        {1, false, 1, true, 0},    {1, true, 1, true, 0},     {0, false, 1, true, 15},   {0, true, 1, true, 22.5f},
        {0.5f, false, 1, true, 7.5f}, {0.5f, true, 1, true, 11.25f}, {0, false, 1, false, -15}, {0, false, 0.5f, true, 7.5f},
    };
    // The error is (1 - skill) * 15 degrees, half as much again for a raycast weapon, times r,
    // with the coin giving the sign. Skill 0.5 with a raycast weapon and r = 1 gives 0.5 * 15 *
    // 1.5 = 11.25.
    for (const Case& c : cases)
        EXPECT_NEAR(PlayerBot::AimErrorDegrees(c.skill, c.raycast, c.r, c.coin), c.degrees, 1e-4f)
            << "skill " << c.skill << (c.raycast ? " raycast" : "");
}

TEST_F(PlayerBotTest, AimErrorTurnsAboutTheEyeSoATargetAtTheOriginIsMissedToo) {
    const Vector3 eye{10, 1.6f, 0};
    const Vector3 aim{0, 1, 0};  // a target standing at the world origin
    const Vector3 turned = PlayerBot::TurnAboutEye(eye, aim, 10);
    // The aim point is 10 m from the eye on the ground plane, so a turn of 10 degrees moves it by
    // 2 * 10 * sin(5 degrees), about 1.74 m.
    EXPECT_GT(Engine::Distance(turned, aim), 1.0f);  // about the origin this would not move at all
    EXPECT_NEAR(Engine::Distance(turned, eye), Engine::Distance(aim, eye), 1e-4f);
    EXPECT_NEAR(turned.y, aim.y, 1e-5f);
    // Height is left out of both directions because the turn is about the vertical axis. The dot
    // product is clamped below since rounding can lift it just above 1, where acos gives no
    // number.
    const Vector3 a = Engine::Normalize(Vector3(aim.x - eye.x, 0, aim.z - eye.z));
    const Vector3 b = Engine::Normalize(Vector3(turned.x - eye.x, 0, turned.z - eye.z));
    EXPECT_NEAR(std::acos(std::clamp(Engine::Dot(a, b), -1.0f, 1.0f)) * Engine::Rad2Deg, 10, 1e-2f);
}

TEST_F(PlayerBotTest, ABotWithSkillOneLooksStraightAtItsTargetsAimPoint) {
    OpenGrid(6, 6);
    PlayerBot* sharp = MakeBot({3, 0, 3}, 1);
    movement->enabled(false);  // standing still, so the aim point stays put
    Player* target = MakeTarget({3, 0, 12});
    // A few frames let the brain leave Idle and pick its target before anything is measured.
    Step(3);
    ASSERT_EQ(sharp->state(), PlayerBot::State::Attacking);
    ASSERT_EQ(sharp->currentTarget(), ActorOf(target));
    const Vector3 aim = PlayerBot::AimPoint(*ActorOf(target));
    // Several frames are checked because the error may change from one to the next; at skill 1 its
    // bound is 0, so each of them must hit the aim point.
    for (int i = 0; i < 10; ++i) {
        Step(1);
        EXPECT_NEAR(Engine::Distance(sharp->targetLookPosition(), aim), 0, 1e-4f);
    }
}

TEST_F(PlayerBotTest, ABotWithSkillZeroMissesByAtMostFifteenDegrees) {
    OpenGrid(6, 6);
    PlayerBot* clumsy = MakeBot({9, 0, 3}, 0);
    movement->enabled(false);
    Player* target = MakeTarget({3, 0, 12});
    Step(3);
    ASSERT_EQ(clumsy->currentTarget(), ActorOf(target));
    const Vector3 aim = PlayerBot::AimPoint(*ActorOf(target));
    // Taken once, which is right only because the bot is pinned and the target does nothing.
    const Vector3 eye = clumsy->transform()->position() + Vector3(0, Player::EyeHeight, 0);
    float largest = 0;
    for (int i = 0; i < 120; ++i) {
        Step(1);
        const Vector3 a = Engine::Normalize(Vector3(aim.x - eye.x, 0, aim.z - eye.z));
        const Vector3 look = clumsy->targetLookPosition();
        const Vector3 b = Engine::Normalize(Vector3(look.x - eye.x, 0, look.z - eye.z));
        // Keeps the worst horizontal miss of the 120 frames. The size of the error varies, so a
        // single frame could show a small one and prove nothing about the bound.
        largest = std::max(largest, std::acos(std::clamp(Engine::Dot(a, b), -1.0f, 1.0f)) * Engine::Rad2Deg);
    }
    EXPECT_GT(largest, 7.5f);          // skill 0 misses, often by more than half its bound
    EXPECT_LE(largest, 15.0f + 0.01f);  // and never by more than 15 degrees without a ray weapon
}

// --- Threats and firing ---

TEST_F(PlayerBotTest, ABotAttacksTheNearerOfTwoThreatsAndSwitchesWhenItsLockExpires) {
    OpenGrid(8, 8);
    PlayerBot* brain = MakeBot({3, 0, 3});
    Player* far = MakeTarget({3, 0, 18});
    // Despite its name this one starts farther away: sqrt(9 * 9 + 15 * 15) is about 17.5 m against
    // 15 m. It earns the name when it is moved below.
    Player* near = MakeTarget({12, 0, 18});
    Step(3);
    ASSERT_EQ(brain->state(), PlayerBot::State::Attacking);
    // Both are in sight; the far one at 15 m is nearer than the other at about 17 m.
    EXPECT_EQ(brain->currentTarget(), ActorOf(far));

    near->transform()->position({6, 0, 6});  // now much nearer
    Step(20);
    EXPECT_EQ(brain->currentTarget(), ActorOf(far)) << "the lock holds for a second";
    // This alone is longer than the one-second lock, so the lock has run out however much of it
    // the frames before used up.
    StepSeconds(1.1f);
    EXPECT_EQ(brain->currentTarget(), ActorOf(near));
}

TEST_F(PlayerBotTest, ThreatsBeyondTwentyFiveMetresOrOutOfSightAreIgnored) {
    // Twelve cells of 3 m reach to 33 m, so the target at z = 30 still stands on the grid and only
    // its distance rules it out.
    OpenGrid(12, 12);
    PlayerBot* brain = MakeBot({3, 0, 3});
    MakeTarget({3, 0, 30});  // 27 m away
    Step(3);
    EXPECT_TRUE(brain->GetThreats().empty());
    EXPECT_NE(brain->state(), PlayerBot::State::Attacking);

    Player* hidden = MakeTarget({9, 0, 3});
    // The target is only 6 m away, well in range; the wall halfway, 3 m high and spanning z from 1
    // to 5, is what hides it.
    Wall({6, 1.5f, 3}, {1, 3, 4});
    Step(2);
    EXPECT_TRUE(brain->GetThreats().empty());
    // Now 6 m ahead with nothing between. The first target is still out of range, so the list
    // holds this one alone.
    hidden->transform()->position({3, 0, 9});
    Step(2);
    ASSERT_EQ(brain->GetThreats().size(), 1u);
    EXPECT_EQ(brain->GetThreats().front(), ActorOf(hidden));
}

TEST_F(PlayerBotTest, ABotWithItsTargetInItsEyeRayFiresOnEvenFramesOnly) {
    OpenGrid(6, 6);
    PlayerBot* brain = MakeBot({3, 0, 3});
    movement->enabled(false);  // the eye keeps looking straight ahead
    MakeTarget({3, 0, 12});    // straight ahead of the bot's eye
    Step(3);
    ASSERT_EQ(brain->state(), PlayerBot::State::Attacking);
    // The trigger follows the parity of the global frame count, so 20 frames in a row hold exactly
    // 10 pulls whichever number they start on.
    int pulled = 0;
    for (int i = 0; i < 20; ++i) {
        Step(1);
        EXPECT_EQ(brain->isTriggerPulled, Engine::Time::frameCount() % 2 == 0) << "frame " << Engine::Time::frameCount();
        pulled += brain->isTriggerPulled ? 1 : 0;
    }
    EXPECT_EQ(pulled, 10);
}

TEST_F(PlayerBotTest, ADeadThreatIsNoThreatAndTheBotGoesBackToIdle) {
    OpenGrid(6, 6);
    PlayerBot* brain = MakeBot({3, 0, 3});
    Player* target = MakeTarget({3, 0, 12});
    Step(3);
    ASSERT_EQ(brain->state(), PlayerBot::State::Attacking);
    // Set directly, without any damage: the body stays in the scene and in sight, so the flag
    // alone must end the threat.
    target->actorHealth->isDead = true;
    Step(1);
    EXPECT_EQ(brain->currentTarget(), nullptr);
    EXPECT_EQ(brain->state(), PlayerBot::State::Idle);
    // The way back takes a frame for each state: Attacking to Idle in the first, Idle to Pathing
    // in the second. Pathing is entered even when there is no path to follow.
    Step(1);
    EXPECT_EQ(brain->state(), PlayerBot::State::Pathing);
}

// Who a bot takes for a threat, and whom it then aims at, by who holds the mutant role. The bot stands between a
// hunter 9 m ahead and the mutant's candidate 12 m to its right, so the nearer one wins when both count.
TEST_F(PlayerBotTest, TheMutantRoleDecidesWhomABotHuntsAndAimsAt) {
    OpenGrid(8, 8);
    GameController* controller = Engine::SceneObject::Create("Controller")->AddComponent<GameController>();
    PlayerBot* brain = MakeBot({3, 0, 3});
    movement->enabled(false);  // the bot stays where it stands
    Player* near = MakeTarget({3, 0, 12});
    Player* far = MakeTarget({15, 0, 3});
    // The controller's state machine exists only after it has run, so it is stepped before the
    // machine is taken over.
    Step(2);
    ASSERT_TRUE(controller->stateMachine);
    // Held still so that the controller's own rules cannot move it out of Playing during the
    // cases.
    controller->stateMachine->enabled = false;
    controller->stateMachine->state(GameController::State::Playing);

    // Elsewhere stands for a mutant who is on record but is none of the players in the scene.
    enum class Mutant { Nobody, Bot, Near, Far, Elsewhere };
    struct Case {
        const char* name;
        GameSession::MultiplayerMode mode;
        Mutant mutant;
        std::set<Player*> threats;
        Player* attacked;
    };
    // The deathmatch case names a mutant on purpose: the role must be ignored outside the mutant
    // mode. Where the far player is the mutant, the bot has to pass over the nearer one.
    const Case cases[] = {
        {"deathmatch: everyone", GameSession::MultiplayerMode::Deathmatch, Mutant::Far, {near, far}, near},
        {"nobody is the mutant: everyone", GameSession::MultiplayerMode::Mutant, Mutant::Nobody, {near, far}, near},
        {"the bot is the mutant: everyone", GameSession::MultiplayerMode::Mutant, Mutant::Bot, {near, far}, near},
        {"the far one is the mutant: only it", GameSession::MultiplayerMode::Mutant, Mutant::Far, {far}, far},
        {"the near one is the mutant: only it", GameSession::MultiplayerMode::Mutant, Mutant::Near, {near}, near},
        {"a mutant out of sight: nobody", GameSession::MultiplayerMode::Mutant, Mutant::Elsewhere, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session->multiplayerMode = c.mode;
        // The players are shared by all the cases, so a flag left from the case before would make
        // a second mutant.
        for (Player* player : {brain->GetComponent<Player>(), near, far}) player->SetIsMutant(false, false);
        Player* mutant = c.mutant == Mutant::Bot    ? brain->GetComponent<Player>()
                         : c.mutant == Mutant::Near ? near
                         : c.mutant == Mutant::Far  ? far
                                                    : nullptr;
        // The role as the match controller names it; the player's own flag is left off for the bot, so the
        // controller's record alone must be enough.
        controller->currentMutantInfo = mutant ? mutant->playerInfo
                                        : c.mutant == Mutant::Elsewhere ? std::make_shared<PlayerInfo>()
                                                                        : nullptr;
        if (mutant && c.mutant != Mutant::Bot) mutant->SetIsMutant(true, false);

        // Collected into a set, so the order in which the brain lists its threats does not matter.
        std::set<Player*> seen;
        for (Actor* threat : brain->GetThreats()) seen.insert(threat->GetComponent<Player>());
        EXPECT_EQ(seen, c.threats);

        // Without this the lock on the target of the case before could outlast the three frames
        // that follow.
        brain->sceneObject()->SendMessage("OnResurrection", ResurrectionInfo{});  // a fresh choice from Idle
        Step(3);
        if (!c.attacked) {
            EXPECT_NE(brain->state(), PlayerBot::State::Attacking);
            continue;
        }
        ASSERT_EQ(brain->state(), PlayerBot::State::Attacking);
        // Being a threat is not enough: with two in the list the brain must settle on the nearer,
        // 9 m against 12 m.
        ASSERT_EQ(brain->currentTarget(), ActorOf(c.attacked));
        // Skill 1: the look goes straight to the chosen one's aim point.
        EXPECT_NEAR(Engine::Distance(brain->targetLookPosition(), PlayerBot::AimPoint(*ActorOf(c.attacked))), 0, 1e-4f);
    }
}

// In a mutant match the others hunt only the mutant while there is one.
TEST_F(PlayerBotTest, InAMutantMatchTwoHuntersIgnoreEachOtherWhileThereIsAMutant) {
    session->multiplayerMode = GameSession::MultiplayerMode::Mutant;
    OpenGrid(6, 6);
    GameController* controller = Engine::SceneObject::Create("Controller")->AddComponent<GameController>();
    PlayerBot* brain = MakeBot({3, 0, 3});
    Player* other = MakeTarget({3, 0, 12});
    Step(2);
    controller->currentMutantInfo = nullptr;
    ASSERT_EQ(brain->GetThreats().size(), 1u) << "nobody is the mutant: everyone is fair game";
    EXPECT_EQ(brain->GetThreats().front(), ActorOf(other));
    // A fresh record belongs to no player in the scene, so the other hunter is not the mutant
    // either. The threats are worked out on each call, which is why no frame is needed after the
    // change.
    controller->currentMutantInfo = std::make_shared<PlayerInfo>();  // someone else, elsewhere, is the mutant
    EXPECT_TRUE(brain->GetThreats().empty());
    session->multiplayerMode = GameSession::MultiplayerMode::Deathmatch;
    EXPECT_EQ(brain->GetThreats().size(), 1u) << "the rule holds in mutant matches only";
}

// --- Node scoring ---

// A centre node with neighbours ahead-left, ahead-right and behind, none of which sees anything.
GridSpec Crossroads() {
    // The indexes are x + z * 3: the centre is 4 at (3, 0, 3), with 6 at (0, 0, 6), 8 at (6, 0, 6)
    // and 1 at (3, 0, 0) as its neighbours. Their order in the list matters, because the first of
    // equal scores is chosen.
    GridSpec spec;
    spec.width = 3;
    spec.length = 3;
    auto& centre = spec.Add(1, 1);
    centre.neighbours = {0 + 2 * 3, 2 + 2 * 3, 1 + 0 * 3};
    spec.Add(0, 2);
    spec.Add(2, 2);
    spec.Add(1, 0);
    return spec;
}

TEST_F(PlayerBotTest, AWanderNodeChosenLatelyScoresLessUntilFortyFiveSecondsHavePassed) {
    AINodeMap* map = LoadGrid(Crossroads());
    PlayerBot* brain = MakeBot({3, 0, 3});
    // Switched off so that the brain does not choose nodes of its own while the clock runs, which
    // would mark them as used.
    brain->enabled(false);  // scored by hand
    const auto centre = map->GetNode(4);
    const auto left = map->GetNode(6);
    const auto right = map->GetNode(8);
    const auto behind = map->GetNode(1);
    EXPECT_FLOAT_EQ(brain->WanderNodeScore(*left), 100);
    EXPECT_FLOAT_EQ(brain->WanderNodeScore(*right), 100);
    // Behind is measured from the bot, which stands on the centre node facing +z.
    EXPECT_FLOAT_EQ(brain->WanderNodeScore(*behind), 85);  // straight behind loses 15

    // Choosing is not a pure query: it also records when the node was chosen, and that starts the
    // penalty measured below.
    ASSERT_EQ(brain->GetWanderNode(centre), left);  // the first of equals
    struct Case {
        // Seconds since the choice, not since the case before. The penalty of 50 fades evenly over
        // 45 s, so at 22.5 s half of it is left: 100 - 25 = 75. After that the score stays at 100.
        float after;
        float score;
    } cases[] = {{0, 50}, {22.5f, 75}, {45, 100}, {60, 100}};
    float elapsed = 0;
    for (const Case& c : cases) {
        // Steps only the difference: 0, 22.5, 22.5 and 15 s.
        StepSeconds(c.after - elapsed);
        elapsed = c.after;
        // The score recovers by about 1.1 points a second, so the tolerance allows for nearly half
        // a second of frame rounding.
        EXPECT_NEAR(brain->WanderNodeScore(*left), c.score, 0.5f) << c.after << " s after";
        EXPECT_FLOAT_EQ(brain->WanderNodeScore(*right), 100);
    }
}

TEST_F(PlayerBotTest, WanderScoringPrefersNodesThatShowPlacesNotSeenLately) {
    GridSpec spec = Crossroads();
    spec.Find(6)->visible = {1};
    spec.Find(8)->visible = {1, 6};
    AINodeMap* map = LoadGrid(spec);
    PlayerBot* brain = MakeBot({3, 0, 3});
    brain->enabled(false);
    // Each visible node not seen lately adds 5 to the base of 100: one for node 6, two for node 8.
    EXPECT_FLOAT_EQ(brain->WanderNodeScore(*map->GetNode(6)), 105);
    EXPECT_FLOAT_EQ(brain->WanderNodeScore(*map->GetNode(8)), 110);
    // The choice also marks what the chosen node shows as seen, which changes the scores of its
    // rivals.
    ASSERT_EQ(brain->GetWanderNode(map->GetNode(4)), map->GetNode(8));
    // Node 8 showed 1 and 6: they count for nothing now.
    EXPECT_FLOAT_EQ(brain->WanderNodeScore(*map->GetNode(6)), 100);
}

TEST_F(PlayerBotTest, CombatScoringRewardsSightOfTheTargetAndPenalisesTheWayBackAndCrowds) {
    GridSpec spec = Crossroads();
    spec.Find(8)->visible = {1};  // ahead-right sees the target's node
    AINodeMap* map = LoadGrid(spec);
    PlayerBot* brain = MakeBot({3, 0, 3});
    brain->enabled(false);
    const auto targetNode = map->GetNode(1);  // at (3, 0, 0)
    const auto left = map->GetNode(6);        // at (0, 0, 6), 6.7 m from the target node
    const auto right = map->GetNode(8);       // at (6, 0, 6)
    // The bonus is highest, 5, at 12 m from the target's node and falls off on both sides. Both
    // nodes ahead are sqrt(45), about 6.71 m, from it: (1 - 5.29 / 25) * 5 is about 3.94.
    const float distanceBonus = (1 - std::abs(std::sqrt(45.0f) - 12) / 25) * 5;
    EXPECT_NEAR(brain->CombatNodeScore(*left, targetNode.get(), {}), distanceBonus, 1e-4f);
    // Seeing the target's node is worth 100, far more than the distance bonus can make up for.
    EXPECT_NEAR(brain->CombatNodeScore(*right, targetNode.get(), {}), 100 + distanceBonus, 1e-4f);

    Player* threat = MakeTarget({0, 0, 10});  // 4 m from the left node
    // The crowding penalty is 11 for a single threat at 4 m, enough to push the score below zero.
    EXPECT_NEAR(brain->CombatNodeScore(*left, targetNode.get(), {ActorOf(threat)}), distanceBonus - 11, 1e-3f);

    // Set twice because the setter remembers the node it replaces: after the second call the left
    // node is the one the bot came from. That costs 50, so the score is about -46.
    brain->currentNode(left);
    brain->currentNode(map->GetNode(4));  // the bot came from the left node
    EXPECT_NEAR(brain->CombatNodeScore(*left, targetNode.get(), {}), distanceBonus - 50, 1e-4f);
}

TEST_F(PlayerBotTest, ACombatNodeIsNeverAClosedNeighbour) {
    GridSpec spec = Crossroads();
    spec.Find(6)->closed = true;
    spec.Find(8)->closed = true;
    spec.Find(1)->closed = true;
    AINodeMap* map = LoadGrid(spec);
    PlayerBot* brain = MakeBot({3, 0, 3});
    brain->enabled(false);
    // With all the neighbours closed there is no fallback to the least bad one, so a caller has to
    // handle null.
    EXPECT_EQ(brain->FindCombatNode(map->GetNode(4)), nullptr);
    // The flag is read at each search, so a node opened during play counts at once. It is the node
    // behind, and it wins as the only one open.
    map->GetNode(1)->closed = false;
    EXPECT_EQ(brain->FindCombatNode(map->GetNode(4)), map->GetNode(1));
    EXPECT_EQ(brain->FindCombatNode(nullptr), nullptr);
}

// --- States ---

TEST_F(PlayerBotTest, ABotStuckOnItsPathWandersForMoreThanThreeSeconds) {
    AINodeMap* map = OpenGrid(8, 3);
    // The lookup captures the shared pointer by value, so the path lives as long as the lookup
    // does and the raw pointer it returns stays valid.
    auto path = std::make_shared<AINodePath>(map->GetNode(7), false);  // toward (21, 0, 0)
    PlayerBot::SetCurrentPathLookup([path] { return path.get(); });
    PlayerBot* brain = MakeBot({3, 0, 0});
    // The wall fills x from 4.4 to 4.8 and z from -10 to 10, so the bot walks into it after little
    // more than a metre.
    Wall({4.6f, 2, 0}, {0.4f, 4, 20});  // blocks the way toward +x
    Step(3);
    EXPECT_EQ(brain->state(), PlayerBot::State::Pathing);
    StepSeconds(1.2f);
    EXPECT_EQ(brain->state(), PlayerBot::State::Wandering);
    // The switch to wandering fell somewhere in the last 1.2 s. Here the bot has therefore
    // wandered for 2.5 to 3.7 s, and a second later for 3.5 to 4.7 s, by which time it must be
    // back on its path.
    StepSeconds(2.5f);
    EXPECT_EQ(brain->state(), PlayerBot::State::Wandering);
    StepSeconds(1);
    EXPECT_EQ(brain->state(), PlayerBot::State::Pathing);
}

// The level manager's current path: to the end switch while the level is played, to the exit after the alarm,
// none outside play. The switch has no collider, so the bot only walks to it and never shoots it.
TEST_F(PlayerBotTest, InAPlayedLevelABotWalksTheSwitchPathThenTheExitPathAfterTheAlarm) {
    OpenGrid(8, 8);  // nodes from (0, 0, 0) to (21, 0, 21)
    GameController* controller = Engine::SceneObject::Create("Controller")->AddComponent<GameController>();
    LevelManager* level = Engine::SceneObject::Create("LevelCommon")->AddComponent<LevelManager>();
    Engine::SceneObject* switchObject = Engine::SceneObject::Create("EndSwitch");
    switchObject->transform()->position({21, 0, 3});
    switchObject->AddComponent<EndSwitch>();
    Engine::SceneObject* exitObject = Engine::SceneObject::Create("LevelExit");
    exitObject->transform()->position({3, 0, 21});
    exitObject->AddComponent<LevelExit>();
    PlayerBot* brain = MakeBot({3, 0, 3});
    Step(1);
    ASSERT_TRUE(controller->stateMachine);
    // Stopped so that the test alone decides the state; the controller would otherwise move
    // through its states by itself.
    controller->stateMachine->enabled = false;
    controller->stateMachine->state(GameController::State::Starting);
    // The grid, the switch and the exit are all in place before this, since both paths are
    // expected to exist right after it.
    level->Reset();
    ASSERT_NE(level->pathToEndSwitch(), nullptr);
    ASSERT_NE(level->pathToLevelExit(), nullptr);
    // Both paths exist already, so it is the game state that holds them back.
    EXPECT_EQ(PlayerBot::GetCurrentPath(), nullptr) << "no path before play";
    Step(10);
    EXPECT_NE(brain->state(), PlayerBot::State::Pathing);

    controller->stateMachine->state(GameController::State::Playing);
    EXPECT_EQ(PlayerBot::GetCurrentPath(), level->pathToEndSwitch());
    // Height is left out, so only the distance on the floor counts.
    auto distanceTo = [brain](const Engine::SceneObject* goal) {
        Vector3 d = goal->transform()->position() - brain->transform()->position();
        d.y = 0;
        return Engine::Magnitude(d);
    };
    StepSeconds(7);  // up to 3 s of wandering first, then 18 m of path
    EXPECT_LT(distanceTo(switchObject), 3.0f);

    level->TriggerAlarm();
    // The path is chosen when it is asked for, so the alarm shows at once, without a frame in
    // between.
    EXPECT_EQ(PlayerBot::GetCurrentPath(), level->pathToLevelExit());
    // The bot starts near the switch at (21, 0, 3); the exit at (3, 0, 21) is about 25 m away in a
    // straight line.
    StepSeconds(8);
    EXPECT_LT(distanceTo(exitObject), 3.0f);

    controller->stateMachine->state(GameController::State::Finishing);
    EXPECT_EQ(PlayerBot::GetCurrentPath(), nullptr);
    Step(3);
    EXPECT_NE(brain->state(), PlayerBot::State::Pathing) << "without a path the bot wanders";
}

TEST_F(PlayerBotTest, APathingBotShootsTheEndSwitchInSightUntilItIsPressed) {
    AINodeMap* map = OpenGrid(6, 6);
    // The path leads to node 35 at (15, 0, 15), not to the switch, so the bot shoots because the
    // switch is in sight and not because it is the goal.
    auto path = std::make_shared<AINodePath>(map->GetNode(5 + 5 * 6), false);
    PlayerBot::SetCurrentPathLookup([path] { return path.get(); });
    PlayerBot* brain = MakeBot({3, 0, 3});
    movement->enabled(false);  // the eye keeps looking straight ahead, at the switch
    Engine::SceneObject* object = Engine::SceneObject::Create("EndSwitch");
    object->layer(LayerPresets::World());
    object->transform()->position({3, 0, 12});
    // The collider is what the eye ray hits. Centred on the floor, it reaches up to 2 m.
    object->AddComponent<Engine::BoxCollider>()->size({2, 4, 1});
    EndSwitch* endSwitch = object->AddComponent<EndSwitch>();
    Step(3);
    int pulled = 0;
    for (int i = 0; i < 20; ++i) {
        Step(1);
        ASSERT_EQ(brain->state(), PlayerBot::State::Pathing);
        // The look point is 1 m above the switch's own position, at (3, 0, 12).
        EXPECT_EQ(brain->targetLookPosition(), Vector3(3, 1, 12));
        EXPECT_EQ(brain->isTriggerPulled, Engine::Time::frameCount() % 2 == 0);
        pulled += brain->isTriggerPulled ? 1 : 0;
    }
    // Ten even frames in twenty, the same rhythm as against a player.
    EXPECT_EQ(pulled, 10);
    endSwitch->Press();
    // The brain has to run again to let go of the trigger, as it writes its outputs in its own
    // frame.
    Step(2);
    EXPECT_FALSE(brain->isTriggerPulled) << "a pressed switch is left alone";
}

TEST_F(PlayerBotTest, WithoutAPathABotWandersFromNodeToNode) {
    OpenGrid(6, 6);
    // The start is midway between four nodes, about 2.1 m from each, so the bot has to walk to
    // reach any of them.
    PlayerBot* brain = MakeBot({7.5f, 0, 7.5f});
    const Vector3 start = brain->transform()->position();
    // Enough frames to go from Idle through Pathing, which finds no path, to Wandering.
    Step(3);
    EXPECT_EQ(brain->state(), PlayerBot::State::Wandering);
    StepSeconds(6);
    EXPECT_GT(Engine::Distance(brain->transform()->position(), start), 2.0f);
    ASSERT_NE(brain->currentNode(), nullptr);
}

TEST_F(PlayerBotTest, OutsidePlayAWanderingBotTurnsTowardItsNodeButStandsStill) {
    OpenGrid(6, 6);
    GameController* controller = Engine::SceneObject::Create("Controller")->AddComponent<GameController>();
    // One frame makes the state machine, which is then held before the bot exists, so the bot
    // never sees play.
    Step(1);
    ASSERT_TRUE(controller->stateMachine);
    controller->stateMachine->enabled = false;  // held in one state
    controller->stateMachine->state(GameController::State::WaitingForPlayers);
    PlayerBot* brain = MakeBot({7.5f, 0, 7.5f});
    Step(5);
    ASSERT_EQ(brain->state(), PlayerBot::State::Wandering);
    ASSERT_NE(brain->currentNode(), nullptr);
    const Vector3 start = brain->transform()->position();
    StepSeconds(2);
    // Both the output and the position are checked: the brain must ask for no movement, and the
    // body must not drift either.
    EXPECT_EQ(brain->movement, Engine::Vector2(0, 0));
    EXPECT_LT(Engine::Distance(brain->transform()->position(), start), 0.05f);
    const Vector3 look = brain->targetLookPosition();
    // Only x and z are compared, because the look need not be at the node's own height.
    EXPECT_FLOAT_EQ(look.x, brain->currentNode()->position.x);
    EXPECT_FLOAT_EQ(look.z, brain->currentNode()->position.z);
}

TEST_F(PlayerBotTest, ResurrectionSendsTheBrainBackToIdleWithItsNodeCleared) {
    OpenGrid(6, 6);
    PlayerBot* brain = MakeBot({7.5f, 0, 7.5f});
    Step(5);
    ASSERT_EQ(brain->state(), PlayerBot::State::Wandering);
    ASSERT_NE(brain->currentNode(), nullptr);
    // The message is handled within the call. No frame runs before the checks, so the brain has no
    // chance to pick a new node first.
    brain->sceneObject()->SendMessage("OnResurrection", ResurrectionInfo{});
    EXPECT_EQ(brain->state(), PlayerBot::State::Idle);
    EXPECT_EQ(brain->currentNode(), nullptr);
}

TEST_F(PlayerBotTest, WithoutANavigationGridTheBrainLeavesItsOutputsAsTheyAre) {
    PlayerBot* brain = MakeBot({3, 0, 3});
    MakeTarget({3, 0, 9});
    // The outputs get values other than their resting ones, so that a brain that reset them to
    // zero would be caught as well as one that wrote new values.
    brain->isTriggerPulled = true;
    brain->movement = {1, 0};
    brain->lookDelta = {0.01f, 0};
    Step(10);
    EXPECT_EQ(brain->state(), PlayerBot::State::Idle);
    EXPECT_TRUE(brain->isTriggerPulled);
    EXPECT_EQ(brain->movement, Engine::Vector2(1, 0));
    EXPECT_EQ(brain->lookDelta, Engine::Vector2(0.01f, 0));
}

TEST_F(PlayerBotTest, ABrainMadeWhileBotAIIsOffNeverThinks) {
    OpenGrid(6, 6);
    // Switched off before the bot is made, since the setting has to be in place when the brain is
    // created. With a grid and a target 6.5 m ahead, nothing else keeps it idle.
    session->enableBotAI = false;
    PlayerBot* brain = MakeBot({7.5f, 0, 7.5f});
    MakeTarget({7.5f, 0, 14});
    Step(30);
    EXPECT_EQ(brain->state(), PlayerBot::State::Idle);
    EXPECT_FALSE(brain->isTriggerPulled);
}

}  // namespace

namespace {

class BotDataTest : public Engine::Testing::EngineTest {};

TEST_F(BotDataTest, TheSampleProfilesLoadWholeWithTheirOwnColours) {
    // Three steps up from this source file lead from tests/multiplayer to the top folder that
    // holds assets. The root is set before the first use of BotData::instance(), which reads from
    // it.
    Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets");
    const BotData* data = BotData::instance();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(log().Count(Engine::LogLevel::Warning), 0) << "every field of the sample file must read";
    ASSERT_EQ(data->bots.size(), 4u);
    // A set drops duplicates, so four names at the end mean that no two profiles share one.
    std::set<std::string> names;
    for (const auto& bot : data->bots) {
        ASSERT_NE(bot, nullptr);
        names.insert(bot->name);
        EXPECT_GE(bot->skill, 0.0f);
        EXPECT_LE(bot->skill, 1.0f);
        // Equal to a default PlayerColours would mean that the profile's colours were missing or
        // not read.
        EXPECT_NE(bot->colours, PlayerColours{}) << bot->name << " is drawn in its own colours";
    }
    EXPECT_EQ(names.size(), 4u);
}

}  // namespace
