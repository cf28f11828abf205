// The fixture of the rendering tests: a fresh engine reading the source tree's assets, a 1920 x 1080 screen and the
// render log on, with helpers to read the log.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/Screen.h"
#include "engine/rendering/RenderLog.h"
#include "engine/testing/EngineTest.h"

// The log as short lines of the kinds a chain's steps leave: "render <camera>", "blit <material> <pass> <w>x<h>",
// "alloc <w>x<h>", "global <property>", "keyword <name> on|off".
inline std::vector<std::string> RenderSteps(const std::vector<Engine::RenderLogEntry>& entries) {
    std::vector<std::string> lines;
    for (const auto& e : entries) {
        using K = Engine::RenderLogKind;
        const std::string size = std::to_string(e.width) + "x" + std::to_string(e.height);
        switch (e.kind) {
            case K::Render: lines.push_back("render " + e.name); break;
            case K::Blit:
                lines.push_back("blit " + (e.name.empty() ? std::string("copy") : e.name) + " " +
                                std::to_string(e.pass) + " " + size);
                break;
            case K::Allocation: lines.push_back("alloc " + size); break;
            case K::Property:
                if (e.owner == "global") lines.push_back("global " + e.name);
                break;
            case K::Keyword: lines.push_back("keyword " + e.name + (e.on ? " on" : " off")); break;
            default: break;
        }
    }
    return lines;
}

class RenderingTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                                   "assets");
        Engine::Screen::SetResolution(1920, 1080);
        Engine::RenderLog::enabled(true);
    }

    static std::vector<Engine::RenderLogEntry> Entries(Engine::RenderLogKind kind) {
        std::vector<Engine::RenderLogEntry> found;
        for (const auto& entry : Engine::RenderLog::entries())
            if (entry.kind == kind) found.push_back(entry);
        return found;
    }

    static std::vector<std::string> Steps() { return RenderSteps(Engine::RenderLog::entries()); }
};
