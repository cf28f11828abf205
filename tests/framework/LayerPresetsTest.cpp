// Layer presets: each layer's number and one-bit mask, an unknown layer's bit 31, one read per engine run.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>

#include "engine/core/Layers.h"
#include "engine/testing/EngineTest.h"
#include "framework/FrameworkTypes.h"
#include "framework/LayerPresets.h"

namespace {

// Compares the layer presets with the engine's table of layer names. The presets are read from
// that table once in an engine run, so a test that changes a name needs Restart before the presets
// follow. The table itself outlasts a restart, which is why the fixture repairs it after each
// test.
class LayerPresetsTest : public Engine::Testing::EngineTest {
protected:
    // Slot 16 is emptied and the names are filled in again, so a test that removed or moved
    // "Sound" does not affect the next one.
    void TearDown() override {
        Engine::Layers::SetLayerName(16, "");
        Framework::FillLayerNames();
        EngineTest::TearDown();
    }
};

TEST_F(LayerPresetsTest, EachPresetIsItsLayersNumberAndOneBit) {
    const struct {
        const char* name;
        int number;
        int mask;
    } presets[] = {
        {"World", LayerPresets::World(), LayerPresets::WorldMask()},
        {"Player", LayerPresets::Player(), LayerPresets::PlayerMask()},
        {"Corpse", LayerPresets::Corpse(), LayerPresets::CorpseMask()},
        {"Monster", LayerPresets::Monster(), LayerPresets::MonsterMask()},
        {"Prop", LayerPresets::Prop(), LayerPresets::PropMask()},
        {"Door", LayerPresets::Door(), LayerPresets::DoorMask()},
        {"Distortion", LayerPresets::Distortion(), LayerPresets::DistortionMask()},
        {"FrontUI", LayerPresets::UI(), LayerPresets::UIMask()},
        {"Sound", LayerPresets::Sound(), LayerPresets::SoundMask()},
        {"NetworkPrediction", LayerPresets::NetworkPrediction(), LayerPresets::NetworkPredictionMask()},
    };
    // A set drops duplicates, so its size at the end shows whether two presets share a number.
    std::set<int> numbers;
    for (const auto& p : presets) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.number, Engine::Layers::NameToLayer(p.name));
        // Has to stop the test here, because shifting by a negative number below would be
        // undefined.
        ASSERT_GE(p.number, 0) << "the registration names every preset's layer";
        // Compared as unsigned bit patterns, since the masks are signed ints.
        EXPECT_EQ(static_cast<std::uint32_t>(p.mask), 1u << p.number);
        EXPECT_EQ(static_cast<std::uint32_t>(p.mask), Engine::Layers::GetMask({p.name}));
        numbers.insert(p.number);
    }
    EXPECT_EQ(numbers.size(), 10u) << "no two presets share a layer";
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 0);
}

TEST_F(LayerPresetsTest, AnUnknownLayerIsMinusOneWithOnlyBit31) {
    Engine::Layers::SetLayerName(16, "");  // a layer list without "Sound"
    // Makes the presets be read again, now from the changed table.
    Restart();
    EXPECT_EQ(LayerPresets::Sound(), -1);
    // The smallest 32-bit signed value is the one with bit 31 set and the rest clear.
    EXPECT_EQ(LayerPresets::SoundMask(), std::numeric_limits<std::int32_t>::min());
    // One missing name must not disturb the other presets.
    EXPECT_EQ(LayerPresets::WorldMask(), 1 << Engine::Layers::NameToLayer("World"));
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 1) << "reported once, when the table is read";
    EXPECT_TRUE(log().Contains("no layer is named \"Sound\"", Engine::LogLevel::Error));
}

TEST_F(LayerPresetsTest, TheTableIsReadOncePerEngineRun) {
    // This first use fixes the presets for the run, before the name is removed.
    const int sound = LayerPresets::Sound();
    Engine::Layers::SetLayerName(16, "");
    EXPECT_EQ(LayerPresets::Sound(), sound) << "fixed for the rest of the run";
    // The names are restored first, then "Sound" is moved from slot 16 to slot 20.
    Framework::FillLayerNames();
    Engine::Layers::SetLayerName(16, "");
    Engine::Layers::SetLayerName(20, "Sound");
    Restart();
    EXPECT_EQ(LayerPresets::Sound(), 20) << "a new engine run reads the table again";
    EXPECT_EQ(static_cast<std::uint32_t>(LayerPresets::SoundMask()), 1u << 20);
    // TearDown empties slot 16 but not slot 20, so that is done here.
    Engine::Layers::SetLayerName(20, "");
}

}  // namespace
