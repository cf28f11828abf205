// The score screen and the plain score table in a bot match started from the title: the rows in the table's order
// with the player's own highlighted and the rest blank, the mutant's row and avatar only while the match is played,
// one frag-change listener while shown, and the table's coloured columns with names stripped of markup.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/gui/GuiSprite.h"
#include "engine/gui/GuiText.h"
#include "engine/input/Input.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "engine/testing/EngineTest.h"
#include "game/GameController.h"
#include "game/LevelMetadata.h"
#include "game/PlayerScore.h"
#include "game/ScoreController.h"
#include "menus/Menu.h"
#include "menus/MenuElement.h"
#include "menus/ScoreMenuController.h"
#include "menus/ScoreTable.h"
#include "multiplayer/BotInfo.h"
#include "player/PlayerInfo.h"
#include "player/PlayerManager.h"
#include "tests/game/CampaignRoadFixture.h"

namespace {

using State = GameController::State;
using Option = MenuManager::MenuChangeOption;

class ScoreScreenTest : public CampaignRoadTest {
protected:
    // The player and `bots` bots on the first match map, in play.
    void StartMatch(int bots, GameSession::MultiplayerMode mode = GameSession::MultiplayerMode::Deathmatch) {
        const auto map = LevelMetadata::instance()->GetMultiplayerDetails("MP01");
        ASSERT_NE(map, nullptr);
        Starter()->StartNewMultiplayerGame(GameSession::Connectivity::Offline, GameSession::GameMode::Multiplayer,
                                           mode, 1, bots, 30, *map);
        ASSERT_TRUE(StepUntil(State::Playing, "MP01"));
        scores = ScoreController::instance();
        ASSERT_NE(scores, nullptr);
        participants = PlayerManager::instance()->GetAllPlayerInfos();
        ASSERT_EQ(participants.size(), static_cast<std::size_t>(bots + 1));
        manager = Manager(0);
        screen = manager->scoreMenuController.get();
        ASSERT_NE(screen, nullptr) << "the menu manager's template names its score screen";
    }

    // The score menu shown over play, as the HUD shows it to a fragged player. A desktop player's cursor is locked
    // in play, so the HUD's score key (not the touch tab, let go) decides when it closes.
    void ShowScores() {
        Engine::Input::cursorLockState(Engine::CursorLockMode::Locked);
        manager->Show(manager->scoreMenu.get(), {Option::DoNotFadeInBlur});
        for (int i = 0; i < 120 && (manager->isChanging() || manager->currentMenu() != manager->scoreMenu.get()); ++i)
            Step();
        ASSERT_EQ(manager->currentMenu(), manager->scoreMenu.get());
    }
    void HideScores() {
        manager->Hide({});
        for (int i = 0; i < 120 && (manager->isChanging() || manager->isOpen()); ++i) Step();
        ASSERT_FALSE(manager->isOpen());
    }

    void SetScore(std::size_t participant, int frags, int deaths) {
        const auto score = scores->GetScore(participants[participant]);
        ASSERT_NE(score, nullptr);
        score->frags = frags;
        score->deaths = deaths;
    }

    std::string RowName(int row) const { return screen->_playerNames[static_cast<std::size_t>(row)]->text(); }
    std::vector<std::string> RowNames() const {
        std::vector<std::string> names;
        for (int row = 0; row < ScoreMenuController::NumRows; ++row) names.push_back(RowName(row));
        return names;
    }
    const Engine::MeshRenderer* Avatar(int row) const {
        return screen->_playerAvatars[static_cast<std::size_t>(row)].get();
    }
    // The row a participant's name stands on, or -1.
    int RowOf(std::size_t participant) const {
        const std::vector<std::string> names = RowNames();
        const auto found = std::find(names.begin(), names.end(), participants[participant]->name());
        return found == names.end() ? -1 : static_cast<int>(found - names.begin());
    }

    ScoreController* scores = nullptr;
    std::vector<std::shared_ptr<PlayerInfo>> participants;  // the player first, then its bots
    MenuManager* manager = nullptr;
    ScoreMenuController* screen = nullptr;
};

TEST_F(ScoreScreenTest, RowsFollowTheTablesOrderAndTheRestStayBlank) {
    ASSERT_NO_FATAL_FAILURE(StartMatch(3));
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> scores;  // frags and deaths of the player and bots 1 to 3
        std::vector<std::size_t> order;           // participants from the top row down
    };
    // Bots 2 and 3 tie on frags and deaths in the last case: the name decides.
    const bool twoFirst = participants[2]->name() < participants[3]->name();
    const Case cases[] = {
        {"most frags first", {{1, 0}, {4, 9}, {2, 0}, {0, 0}}, {1, 2, 0, 3}},
        {"equal frags: fewer deaths first", {{3, 2}, {3, 1}, {3, 5}, {1, 0}}, {1, 0, 2, 3}},
        {"frags below zero after suicides come last", {{-2, 0}, {0, 3}, {1, 1}, {0, 0}}, {2, 3, 1, 0}},
        {"equal frags and deaths: by name", {{5, 1}, {0, 0}, {2, 2}, {2, 2}}, {0, twoFirst ? 2u : 3u, twoFirst ? 3u : 2u, 1}},
    };
    ASSERT_NO_FATAL_FAILURE(ShowScores());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t i = 0; i < c.scores.size(); ++i) SetScore(i, c.scores[i].first, c.scores[i].second);
        scores->onFragScoreChange.Invoke();
        for (std::size_t row = 0; row < c.order.size(); ++row) {
            const std::size_t who = c.order[row];
            EXPECT_EQ(RowName(static_cast<int>(row)), participants[who]->name()) << "row " << row;
            EXPECT_EQ(screen->_fragsText[row]->text(), std::to_string(c.scores[who].first));
            EXPECT_EQ(screen->_deathsText[row]->text(), std::to_string(c.scores[who].second));
            const Engine::Color expected = who == 0 ? screen->_selectedPlayer : screen->_otherPlayers;
            EXPECT_EQ(screen->_playerNames[row]->color, expected) << "only the player's own row is highlighted";
            EXPECT_TRUE(Avatar(static_cast<int>(row))->enabled());
        }
    }
}

TEST_F(ScoreScreenTest, WithTwoParticipantsTheLastRowsAreBlankAndTheirAvatarsHidden) {
    ASSERT_NO_FATAL_FAILURE(StartMatch(1));
    ASSERT_NO_FATAL_FAILURE(ShowScores());
    EXPECT_EQ(RowNames(), (std::vector<std::string>{participants[0]->name(), participants[1]->name(), "", ""}));
    for (int row = 2; row < ScoreMenuController::NumRows; ++row) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(Avatar(row)->enabled());
        EXPECT_EQ(screen->_fragsText[static_cast<std::size_t>(row)]->text(), "");
    }
    EXPECT_EQ(screen->_mapName->text(), LevelMetadata::instance()->GetMultiplayerDetails("MP01")->displayName());
    // A bot's avatar wears its profile's colours.
    const auto* material = const_cast<Engine::MeshRenderer*>(Avatar(1))->material();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetColor("_Color"), participants[1]->botInfo->colours.primaryColour);
}

TEST_F(ScoreScreenTest, TheMutantsRowWearsTheMutantAvatarOnlyWhileTheMatchIsPlayed) {
    ASSERT_NO_FATAL_FAILURE(StartMatch(2, GameSession::MultiplayerMode::Mutant));
    ASSERT_NO_FATAL_FAILURE(ShowScores());
    GameController* match = GameController::instance();
    // The match controller refreshes the shown screen when the role passes on: nothing else is told here.
    match->SetMutant(participants[2]);
    const int row = RowOf(2);
    ASSERT_GE(row, 0);
    const Engine::GuiSprite* mutant = screen->_mutantAvatar.get();
    EXPECT_FALSE(Avatar(row)->enabled()) << "the mutant's own avatar gives way";
    EXPECT_TRUE(mutant->renderer()->enabled());
    EXPECT_EQ(mutant->transform()->position(), Avatar(row)->transform()->position());
    EXPECT_EQ(screen->_playerNames[static_cast<std::size_t>(row)]->color, screen->_mutantPlayer);
    for (int other = 0; other < 3; ++other) {
        if (other != row) {
            EXPECT_TRUE(Avatar(other)->enabled()) << "row " << other;
        }
    }

    match->stateMachine->state(State::DisplayScores);  // the match is over: the screen shows plain rows again
    screen->UpdateTexts();
    const int after = RowOf(2);
    ASSERT_GE(after, 0);
    EXPECT_TRUE(Avatar(after)->enabled());
    EXPECT_FALSE(mutant->renderer()->enabled());
    EXPECT_NE(screen->_playerNames[static_cast<std::size_t>(after)]->color, screen->_mutantPlayer);
}

TEST_F(ScoreScreenTest, OneListenerWhileShownNoneWhileHiddenAndAHiddenScreenWaitsForItsShowing) {
    ASSERT_NO_FATAL_FAILURE(StartMatch(1));
    ASSERT_NO_FATAL_FAILURE(ShowScores());
    ASSERT_NO_FATAL_FAILURE(HideScores());
    const int hidden = scores->onFragScoreChange.count();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(ShowScores());
        EXPECT_EQ(scores->onFragScoreChange.count(), hidden + 1);
        EXPECT_TRUE(screen->isListening());
        ASSERT_NO_FATAL_FAILURE(HideScores());
        EXPECT_EQ(scores->onFragScoreChange.count(), hidden);
        EXPECT_FALSE(screen->isListening());
    }
    const std::string before = screen->_fragsText[0]->text();
    scores->ScoreKill(participants[0], participants[1], nullptr);
    EXPECT_EQ(screen->_fragsText[0]->text(), before) << "a hidden screen is not refreshed";
    ASSERT_NO_FATAL_FAILURE(ShowScores());
    EXPECT_EQ(RowName(0), participants[0]->name());
    EXPECT_EQ(screen->_fragsText[0]->text(), "1");
    scores->ScoreKill(participants[0], participants[1], nullptr);
    EXPECT_EQ(screen->_fragsText[0]->text(), "2") << "a shown screen follows every change";
}

TEST_F(ScoreScreenTest, TheTableShownFromTheScoreMenuColoursItsColumnsAndStripsNames) {
    ASSERT_NO_FATAL_FAILURE(StartMatch(2));
    participants[2]->botInfo->name = "RGBA(1.000, 0.000, 0.000, 1.000)Red[br]Baron<PLAYER>";
    SetScore(0, 3, 1);
    SetScore(1, 0, 2);
    SetScore(2, 1, 0);
    ASSERT_NO_FATAL_FAILURE(ShowScores());
    Step(2);  // the table starts with the score menu's first frame
    Engine::SceneObject* tableObject = manager->scoreMenu->transform()->Find("Table")->sceneObject();
    const ScoreTable* table = tableObject->GetComponent<ScoreTable>();
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(tableObject->activeSelf()) << "the table starts hidden";
    // Its item on the score menu shows it, as a player's press would.
    MenuElement* item = manager->scoreMenu->transform()->Find("ShowTable")->sceneObject()->GetComponent<MenuElement>();
    ASSERT_NE(item, nullptr);
    item->OnPressedIndirectly();
    ASSERT_TRUE(tableObject->activeSelf());

    const std::string heading = "RGBA(1.000, 0.000, 0.000, 1.000)";
    const std::string own = "RGBA(0.000, 1.000, 1.000, 1.000)";
    const std::string other = "RGBA(1.000, 1.000, 1.000, 1.000)";
    EXPECT_EQ(table->_playerNames->text(), heading + "Name[br]" + own + participants[0]->name() + "[br]" + other +
                                               "RedBaron[br]" + other + participants[1]->name() + "[br]");
    EXPECT_EQ(table->_playerKills->text(), heading + "Kills[br]" + own + "3[br]" + other + "1[br]" + other + "0[br]");
    EXPECT_EQ(table->_playerDeaths->text(), heading + "Deaths[br]" + own + "1[br]" + other + "0[br]" + other + "2[br]");

    scores->ScoreKill(participants[1], participants[0], nullptr);
    EXPECT_EQ(table->_playerKills->text(), heading + "Kills[br]" + own + "3[br]" + other + "1[br]" + other + "1[br]")
        << "a shown table follows the scores";
}

}  // namespace

namespace {

using ScoreTableAlone = Engine::Testing::EngineTest;

// Outside a match there is no score controller: the table shows its headings alone.
TEST_F(ScoreTableAlone, WithNoScoresOnlyTheHeadingsShow) {
    Engine::SceneObject* object = Engine::SceneObject::Create("Table");
    auto* table = object->AddComponent<ScoreTable>();
    table->_playerNames = Engine::SceneObject::Create("Names")->AddComponent<Engine::GuiText>();
    table->_playerKills = Engine::SceneObject::Create("Kills")->AddComponent<Engine::GuiText>();
    table->_playerDeaths = Engine::SceneObject::Create("Deaths")->AddComponent<Engine::GuiText>();
    table->Show();
    EXPECT_EQ(table->_playerNames->text(), "RGBA(1.000, 0.000, 0.000, 1.000)Name[br]");
    EXPECT_EQ(table->_playerDeaths->text(), "RGBA(1.000, 0.000, 0.000, 1.000)Deaths[br]");
    EXPECT_TRUE(object->activeSelf());
    table->Hide();
    EXPECT_FALSE(object->activeSelf());
}

}  // namespace
