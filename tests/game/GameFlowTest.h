// The fixture of the game flow tests: a fresh engine with the game flow's and its neighbours' types registered, and
// the source tree's assets as the asset root.
#pragma once

#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/testing/EngineTest.h"
#include "game/GameTypes.h"
#include "hud/HudTypes.h"
#include "menus/MenuTypes.h"
#include "player/PlayerTypes.h"
#include "services/ServiceTypes.h"

class GameFlowTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameFlowTypes();
        RegisterPlayerTypes();
        RegisterHudTypes();
        RegisterMenuTypes();
        RegisterServiceTypes();
        Engine::Resources::SetRoot(SourceAssets());
    }

    static std::filesystem::path SourceAssets() {
        return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets";
    }

    int LinesContaining(const std::string& text, Engine::LogLevel level) {
        int count = 0;
        for (const auto& entry : log().entries())
            count += entry.level == level && entry.text.find(text) != std::string::npos;
        return count;
    }
};
