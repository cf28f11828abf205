// The component census: components made on scene objects are counted by their own type, those of templates not.
#include <gtest/gtest.h>

#include "Probe.h"
#include "engine/core/Census.h"
#include "engine/core/TypeInfo.h"
#include "engine/testing/EngineTest.h"

using Engine::SceneObject;
using Testing::LoudProbe;
using Testing::Probe;

namespace {

// Follows the census counters while templates, their copies and live objects gain components. The
// counters are shared by the whole program, so SetUp registers the probe types and then resets the
// counts to give the test a known zero. From there the numbers only build up, to 3 for Probe,
// until the final reset.
class CensusTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Testing::RegisterProbes();
        Engine::Census::Reset();
    }
    static std::uint64_t Made(const Engine::TypeInfo& type) { return Engine::Census::Created(type); }
};

}  // namespace

TEST_F(CensusTest, CountsWhatScenesHoldAndCopiesMakeButNotTemplates) {
    SceneObject* crate = SceneObject::CreateTemplate("Crate");
    crate->AddComponent<Probe>();
    SceneObject* lid = SceneObject::CreateTemplate("Lid");
    // As a child of the crate, the lid is copied along with it by each Instantiate below.
    lid->transform()->SetParent(crate->transform());
    lid->AddComponent<LoudProbe>();
    EXPECT_EQ(Made(Probe::Type()), 0u) << "a template's parts are not in play";
    EXPECT_EQ(Made(LoudProbe::Type()), 0u);

    Engine::Instantiate(crate);
    Engine::Instantiate(crate);
    EXPECT_EQ(Made(Probe::Type()), 2u) << "each copy counts, its children's parts too";
    // If a LoudProbe also counted as its base, Probe would stand at 4 here.
    EXPECT_EQ(Made(LoudProbe::Type()), 2u) << "a subtype counts as itself, not as its base";

    SceneObject* live = SceneObject::Create("live");
    live->SetActive(false);
    live->AddComponent<Probe>();
    EXPECT_EQ(Made(Probe::Type()), 3u) << "an inactive object's part still sits in the scene";

    // Stays false when the type is absent from the list, so both its presence and its count are
    // checked.
    bool counted = false;
    for (const auto& [type, count] : Engine::Census::Counts())
        if (type == &Probe::Type()) counted = count == 3u;
    EXPECT_TRUE(counted);

    Engine::Census::Reset();
    EXPECT_EQ(Made(Probe::Type()), 0u);
}
