// Texture animation: shared copies counted by references, mismatched requests, the scroll's wrap and the frame
// cadence; and the scene-wide swap, which holds one reference however many scenes load.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "rendering/UVAnimationEffect.h"
#include "rendering/UVAnimationManager.h"
#include "tests/rendering/RenderingFixture.h"

namespace {

using Engine::Material;
using Type = UVAnimationManager::AnimationType;

// The fixture owns both source materials and hands the manager raw pointers to them. They stay
// alive until gtest destroys the fixture, which happens after the test body and TearDown.
class UVAnimationTest : public RenderingTest {
protected:
    // The base set-up runs first, so the materials are created only once the rendering fixture is
    // ready.
    void SetUp() override {
        RenderingTest::SetUp();
        shaft = std::make_unique<Material>("Shaft");
        arc = std::make_unique<Material>("Arc");
    }
    static UVAnimationManager& Manager() { return *UVAnimationManager::instance(); }

    std::unique_ptr<Material> shaft, arc;
};

TEST_F(UVAnimationTest, UsersShareOneCopyUntilTheLastLetsGo) {
    // Two Adds of the same source return the same pointer and leave a count of 2. That pointer is
    // a separate material, so the source itself is never animated.
    Material* first = Manager().Add(arc.get(), Type::RandomHorizontal);
    Material* second = Manager().Add(arc.get(), Type::RandomHorizontal);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, arc.get());
    EXPECT_EQ(first, second);
    ASSERT_NE(Manager().GetAnimatedMaterial(arc.get()), nullptr);
    EXPECT_EQ(Manager().GetAnimatedMaterial(arc.get())->refCount, 2);
    EXPECT_EQ(Manager().GetAnimatedMaterial(first), Manager().GetAnimatedMaterial(arc.get()))
        << "the copy finds its record too";

    // Remove takes the copy and returns the source it was made from, so a user can put the
    // original back. The first call brings the count from 2 to 1 and the record stays; the second
    // drops the record.
    EXPECT_EQ(Manager().Remove(first), arc.get());
    EXPECT_NE(Manager().GetAnimatedMaterial(arc.get()), nullptr);
    EXPECT_EQ(Manager().Remove(second), arc.get());
    EXPECT_EQ(Manager().GetAnimatedMaterial(arc.get()), nullptr);
}

TEST_F(UVAnimationTest, AMismatchedRequestIsLoggedAndTheRecordKeepsItsSettings) {
    Manager().Add(shaft.get(), Type::Scroll, {0, 0.5f}, 0);
    // The request differs in type, so it is logged, yet it still returns the copy that is already
    // running and takes a reference.
    Material* copy = Manager().Add(shaft.get(), Type::Frame);
    EXPECT_TRUE(log().Contains("Shaft already animated with a different animation type. Requested Frame and has Scroll"));
    // The type matches this time, so the offset of 1 against the recorded 0.5 is what brings up
    // the second message. All three Adds are counted, hence the refCount of 3 below, and each of
    // them would need its own Remove.
    Manager().Add(shaft.get(), Type::Scroll, {0, 1}, 0);
    EXPECT_TRUE(log().Contains("Shaft already animated with a different animation offset / duration"));
    const auto* record = Manager().GetAnimatedMaterial(shaft.get());
    EXPECT_EQ(record->animationType, Type::Scroll);
    EXPECT_EQ(record->frameOffset, Engine::Vector2(0, 0.5f));
    EXPECT_EQ(record->refCount, 3);
    EXPECT_EQ(record->material(), copy);
}

TEST_F(UVAnimationTest, RemovingAMaterialThatIsNotAnimatedGivesItBack) {
    // Remove hands back its argument when it finds no record, so a caller can use the result
    // without asking first whether the material was animated.
    EXPECT_EQ(Manager().Remove(arc.get()), arc.get());
    EXPECT_TRUE(log().Contains("Material Arc is not animated"));
}

TEST_F(UVAnimationTest, AScrollWrapsIntoTheUnitRange) {
    Material* copy = Manager().Add(shaft.get(), Type::Scroll, {0, 0.5f}, 0);
    Step(180);  // three seconds: 1.5 wrapped
    // 0.5 a second for three seconds makes 1.5, and the wrap leaves 0.5. The tolerance allows for
    // float rounding over the 180 frames.
    EXPECT_NEAR(copy->GetTextureOffset("_MainTex").y, 0.5f, 1e-3f);
    // A missing property also reads as an offset of (0, 0), so HasProperty is what tells it from
    // one that exists and has not moved.
    EXPECT_FALSE(copy->HasProperty("_Illum"));
    EXPECT_EQ(copy->GetTextureOffset("_Illum"), Engine::Vector2(0, 0)) << "a copy without _Illum only moves _MainTex";
}

TEST_F(UVAnimationTest, FramesStepWhenTheirTimeHasRunOutAndCarryTheRemainder) {
    arc->SetTextureOffset("_Illum", {0, 0});  // declares _Illum on the source, so the copy has it
    Material* copy = Manager().Add(arc.get(), Type::Frame, {0.25f, 0}, 0.1f);
    auto* record = Manager().GetAnimatedMaterial(copy);
    // 0.05 s a frame: drive the record by hand at that step.
    std::vector<int> steps;
    float last = 0;
    for (int frame = 1; frame <= 9; ++frame) {
        // A step is noticed as a change in x against the frame before. Because last starts at 0, a
        // copy that began at any other offset would put frame 1 into the list.
        StepSeconds(0.05f);
        const float now = copy->GetTextureOffset("_MainTex").x;
        if (now != last) steps.push_back(frame);
        last = now;
    }
    // The manager's own update ran once per step; the record's first step comes on the second frame.
    EXPECT_EQ(steps, (std::vector<int>{2, 5, 8}));
    // When the copy has _Illum, both textures must carry the same offset, or the glow would drift
    // away from the main picture.
    EXPECT_EQ(copy->GetTextureOffset("_Illum"), copy->GetTextureOffset("_MainTex"));
    (void)record;
}

TEST_F(UVAnimationTest, TheElectricJitterLeavesTheSharedRandomSequenceAlone) {
    Engine::Random::InitState(9);
    // The state is taken after seeding and compared after the Add and five frames. A single draw
    // from the shared generator in between would change it, so the jitter has to get its numbers
    // elsewhere.
    const auto before = Engine::Random::state();
    Material* copy = Manager().Add(arc.get(), Type::RandomHorizontal);
    Step(5);
    const float x = copy->GetTextureOffset("_MainTex").x;
    EXPECT_GE(x, 0);
    EXPECT_LE(x, 1);
    EXPECT_EQ(copy->GetTextureOffset("_MainTex").y, 0);
    EXPECT_TRUE(Engine::Random::state() == before);
}

TEST_F(UVAnimationTest, TheSceneSwapHoldsOneReferenceAcrossSceneLoads) {
    auto* wall = Engine::SceneObject::Create("Stripes")->AddComponent<Engine::MeshRenderer>();
    // The source fills slots 0 and 2 with another material between them, which shows that each
    // matching slot is swapped and the others are left alone.
    wall->sharedMaterials = {shaft.get(), arc.get(), shaft.get()};
    auto* effect = Engine::SceneObject::Create("Animator")->AddComponent<UVAnimationEffect>();
    // The fields are filled in before the first Step, since the swap has already been made with
    // them by the time that Step returns.
    effect->_targetMaterial = shaft.get();
    effect->_animationType = Type::Scroll;
    effect->_frameOffset = {0.25f, 0};
    Step();
    Material* copy = effect->replacementMaterial();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(wall->sharedMaterials[0].get(), copy);
    EXPECT_EQ(wall->sharedMaterials[1].get(), arc.get());
    EXPECT_EQ(wall->sharedMaterials[2].get(), copy);

    for (int load = 0; load < 3; ++load) effect->ReplaceSceneMaterials();  // as each scene load runs it
    // The reference belongs to the effect, not to a slot or a load: two swapped slots and three
    // more runs still leave a count of 1.
    EXPECT_EQ(Manager().GetAnimatedMaterial(shaft.get())->refCount, 1);
    // The Step after Destroy lets the removal take place before the record is looked up.
    Engine::Object::Destroy(effect->sceneObject());
    Step();
    EXPECT_EQ(Manager().GetAnimatedMaterial(shaft.get()), nullptr) << "its one reference went with it";
}

}  // namespace
