// Leaving the process while the engine runs: the static stores that still hold objects are torn down safely.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TextAsset.h"
#include "engine/testing/EngineTest.h"

namespace {

class ProcessExitTest : public Engine::Testing::EngineTest {};

TEST_F(ProcessExitTest, ExitingWithoutShutdownFreesEveryObjectSafely) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::filesystem::create_directories(dataFolder() / "assets" / "Resources");
    std::ofstream(dataFolder() / "assets" / "Resources" / "note.txt") << "kept";
    Engine::Resources::SetRoot(dataFolder() / "assets");
    EXPECT_EXIT(
        {
            // Objects in the world and in the asset cache, both static stores, when the process exits.
            Engine::SceneObject* root = Engine::SceneObject::Create("root");
            for (int i = 0; i < 10; ++i)
                Engine::SceneObject::Create("child")->transform()->SetParent(root->transform());
            Engine::Ref<Engine::TextAsset> note(Engine::Resources::Load<Engine::TextAsset>("note"));
            Step();
            std::exit(note ? 3 : 4);
        },
        testing::ExitedWithCode(3), "");
}

}  // namespace
