// The fixture of the game flow tests: a fresh engine with the game flow's and its neighbours' types registered, and
// the source tree's assets as the asset root.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/platform/AndroidJava.h"
#include "engine/platform/PublisherKit.h"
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

    // One event the game logged to the service kit, as the kit's stand-in recorded the call.
    struct KitEvent {
        // The game's events leave the second and third numbers 0 and texts empty, so they come last here.
        KitEvent(std::string type_, int int1_ = 0, std::string string1_ = {}, int int2_ = 0, int int3_ = 0,
                 std::string string2_ = {}, std::string string3_ = {})
            : type(std::move(type_)), int1(int1_), int2(int2_), int3(int3_), string1(std::move(string1_)),
              string2(std::move(string2_)), string3(std::move(string3_)) {}
        std::string type;
        int int1, int2, int3;
        std::string string1, string2, string3;
        bool operator==(const KitEvent&) const = default;
    };

    // The kit events logged so far, oldest first; a call of another shape is kept with the type "(malformed)".
    static std::vector<KitEvent> KitEvents() {
        std::vector<KitEvent> events;
        for (const auto& call : Engine::AndroidJava::CallsOf(Engine::PublisherKit::ClassName, "logEvent")) {
            const auto& a = call.arguments;
            const auto text = [&a](std::size_t i) { return std::get_if<std::string>(&a[i]); };
            const auto number = [&a](std::size_t i) { return std::get_if<int>(&a[i]); };
            if (a.size() != 7 || !text(0) || !number(1) || !number(2) || !number(3) || !text(4) || !text(5) ||
                !text(6)) {
                events.emplace_back("(malformed)");
                continue;
            }
            events.emplace_back(*text(0), *number(1), *text(4), *number(2), *number(3), *text(5), *text(6));
        }
        return events;
    }

    int LinesContaining(const std::string& text, Engine::LogLevel level) {
        int count = 0;
        for (const auto& entry : log().entries())
            count += entry.level == level && entry.text.find(text) != std::string::npos;
        return count;
    }
};
