// The shipped list of templates that may be made on every peer: what it holds, in the order that is its wire format,
// and look-ups outside it.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/EngineTest.h"
#include "multiplayer/MultiplayerTemplateList.h"
#include "multiplayer/MultiplayerView.h"
#include "player/Player.h"
#include "player/PlayerSync.h"

namespace {

// Checks the numbering by which peers name a template to each other. An index runs first through
// the templates listed directly and then through the file paths, and looking up in either
// direction must agree. One test uses the shipped list and makes a player from it; the other
// builds a small list by hand to probe its edges. Both load from the real assets folder, which
// SetUp points the resources at.
class TemplateListTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Three steps up from this source file: to the multiplayer folder, to tests, then to the
        // project's root. Moving the file to another depth breaks the path.
        Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                                   "assets");
    }
};

TEST_F(TemplateListTest, TheShippedListNumbersThePlayerFirst) {
    const MultiplayerTemplateList* list = MultiplayerTemplateList::instance();
    ASSERT_NE(list, nullptr);
    // Index 0 is part of the wire format, so a template put before the player would change what
    // peers make.
    Engine::SceneObject* player = list->GetTemplateFromIndex(0);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->name(), "Player");
    EXPECT_NE(player->GetComponent<Player>(), nullptr);
    EXPECT_EQ(list->GetTemplateIndex(player), 0);
    // A template travels with its view, and a made player's view carries its sync record.
    Engine::SceneObject* made = Engine::Instantiate(player, {0, 0, 0}, Engine::QuaternionIdentity);
    const auto* view = made->GetComponent<MultiplayerView>();
    ASSERT_NE(view, nullptr);
    // Compared with the made object's own component: a copy whose view still pointed at the
    // template's PlayerSync would send the wrong state.
    EXPECT_EQ(view->observed.get(), made->GetComponent<PlayerSync>());
    EXPECT_EQ(view->stateSynchronization, ViewSyncMode::Unreliable);
}

TEST_F(TemplateListTest, ListedTemplatesComeBeforeTheFilesAndLookUpsOutsideFindNothing) {
    auto list = std::make_unique<MultiplayerTemplateList>();
    Engine::SceneObject* rocket = Engine::SceneObject::CreateTemplate("Rocket");
    Engine::SceneObject* stranger = Engine::SceneObject::CreateTemplate("Stranger");
    list->templates = {rocket};
    // With one listed template in front, the paths take indices 1 and 2.
    list->templatePaths = {"Players/Player", "Players/NoSuchTemplate"};
    EXPECT_EQ(list->GetTemplateIndex(rocket), 0);
    ASSERT_NE(list->GetTemplateFromIndex(1), nullptr);
    EXPECT_EQ(list->GetTemplateFromIndex(1)->name(), "Player");
    EXPECT_EQ(list->GetTemplateIndex(list->GetTemplateFromIndex(1)), 1);
    EXPECT_EQ(list->GetTemplateFromIndex(2), nullptr) << "a file that does not load keeps its place";
    // The list holds entries 0 to 2, so 3 is the first index past the end; the others cover a
    // negative and a very large number from the wire.
    for (int index : {3, -1, 1 << 30}) EXPECT_EQ(list->GetTemplateFromIndex(index), nullptr) << index;
    EXPECT_EQ(list->GetTemplateIndex(stranger), -1);
    EXPECT_EQ(list->GetTemplateIndex(nullptr), -1);
}

}  // namespace
