// Dissolve and mutant looks: the value's timeline and its reversal, shared copies, the twins' different ends; and
// the game's own uses: a trooper of the first level dissolving on death, the player's mutant look.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/Shader.h"
#include "engine/rendering/Texture.h"
#include "rendering/DissolveMaterialEffect.h"
#include "tests/rendering/RenderingFixture.h"

namespace {

using Engine::Material;
using Engine::SceneObject;

// Swaps the materials of renderers for dissolving copies and checks, stage by stage, which
// material each renderer carries and what its _Dissolve value is. Make builds an effect with one
// renderer for each material given; the test then calls DissolveIn, DissolveOut or Reset and moves
// time on with Step. DissolveIn runs the value up to 1 and DissolveOut down to 0, a full run
// taking about sixty frames. The fixture owns the originals, the shader and the noise texture,
// while the effect and the renderers hold them by pointer.
class DissolveTest : public RenderingTest {
protected:
    void SetUp() override {
        RenderingTest::SetUp();
        body = std::make_unique<Material>("Body");
        body->SetColor("_Color", {0.2f, 0.4f, 0.6f, 1});
        visor = std::make_unique<Material>("Visor");
        shader = std::make_unique<Engine::Shader>();
        shader->name("Dissolve");
        noise = std::make_unique<Engine::Texture2D>(8, 8, Engine::TextureFormat::ARGB32, false);
    }

    // Written for both twins, DissolveEffect and MutantEffect. The same material may be listed
    // twice, which gives two renderers sharing it. The targets are filled in after AddComponent,
    // which works because the copies are not made until the first dissolve.
    template <class Effect>
    Effect* Make(const std::vector<Material*>& materials) {
        SceneObject* object = SceneObject::Create("Actor");
        auto* effect = object->AddComponent<Effect>();
        effect->_dissolveEffectShader = shader.get();
        effect->_dissolveTexture = noise.get();
        effect->_dissolveTextureScale = {2, 3};
        for (Material* m : materials) {
            auto* part = SceneObject::Create("Part");
            auto* renderer = part->AddComponent<Engine::MeshRenderer>();
            renderer->sharedMaterial(m);
            renderers.push_back(renderer);
            effect->_targetRenderers.emplace_back(renderer);
        }
        return effect;
    }

    // Reads whatever material the renderer carries now. After an effect has put the original back
    // this is no longer the copy, so tests that look past that moment keep the copy's pointer.
    static float Value(const Engine::Renderer* r) { return r->sharedMaterial()->GetFloat("_Dissolve"); }

    std::unique_ptr<Material> body, visor;
    std::unique_ptr<Engine::Shader> shader;
    std::unique_ptr<Engine::Texture2D> noise;
    // In the order the materials were passed to Make, so an index here matches the index in that
    // list.
    std::vector<Engine::Renderer*> renderers;
};

TEST_F(DissolveTest, DissolvingInRunsFromZeroToOneAndThenGivesTheOriginalsBack) {
    auto* effect = Make<DissolveEffect>({body.get()});
    effect->DissolveIn();
    Material* copy = renderers[0]->sharedMaterial();
    ASSERT_NE(copy, body.get());
    EXPECT_EQ(copy->shaderName, "Dissolve");
    EXPECT_EQ(copy->GetTexture("_DissolveTex"), noise.get());
    EXPECT_EQ(copy->GetTextureScale("_DissolveTex"), Engine::Vector2(2, 3));
    EXPECT_EQ(copy->GetColor("_Color"), body->GetColor("_Color")) << "the copy keeps the original's properties";
    // The start value is in place as soon as DissolveIn returns, before a frame has run.
    EXPECT_EQ(Value(renderers[0]), 0);

    Step(30);
    EXPECT_NEAR(copy->GetFloat("_Dissolve"), 0.5f, 1e-4f);
    Step(31);  // a frame more for the sum of frame times, a hair short of a second
    EXPECT_EQ(copy->GetFloat("_Dissolve"), 1) << "no overshoot";
    EXPECT_EQ(renderers[0]->sharedMaterial(), body.get());
    EXPECT_FALSE(effect->dissolving());
}

// Out runs from 1 to 0.5 in 30 frames; turned round, 15 more frames add 0.25 and give 0.75. Had
// the run in started afresh from 0, it would read 0.25.
TEST_F(DissolveTest, ADissolveTurnedRoundContinuesFromWhereItWas) {
    auto* effect = Make<DissolveEffect>({body.get()});
    effect->DissolveOut();
    Material* copy = renderers[0]->sharedMaterial();
    EXPECT_EQ(copy->GetFloat("_Dissolve"), 1);
    Step(30);
    EXPECT_NEAR(effect->dissolveValue(), 0.5f, 1e-4f);
    effect->DissolveIn();
    EXPECT_NEAR(effect->dissolveValue(), 0.5f, 1e-4f) << "no jump back to 0";
    Step(15);
    EXPECT_NEAR(copy->GetFloat("_Dissolve"), 0.75f, 1e-4f);
}

TEST_F(DissolveTest, ADissolveOutStaysAtZeroUntilReset) {
    auto* effect = Make<DissolveEffect>({body.get()});
    effect->DissolveOut();
    // 90 frames are 1.5 seconds, half a second past the end. Unlike a dissolve in, a finished
    // dissolve out keeps the copy on and still counts as dissolving until Reset.
    Step(90);
    EXPECT_EQ(Value(renderers[0]), 0);
    EXPECT_TRUE(effect->dissolving());
    effect->Reset();
    EXPECT_EQ(renderers[0]->sharedMaterial(), body.get());
    EXPECT_FALSE(effect->dissolving());
}

TEST_F(DissolveTest, RenderersSharingAMaterialShareOneCopy) {
    auto* effect = Make<DissolveEffect>({body.get(), visor.get(), body.get()});
    EXPECT_TRUE(effect->GetMaterials().empty()) << "nothing made before the first dissolve";
    effect->Reset();
    EXPECT_EQ(renderers[0]->sharedMaterial(), body.get()) << "a reset before any dissolve leaves the renderers";

    effect->DissolveOut();
    EXPECT_EQ(renderers[0]->sharedMaterial(), renderers[2]->sharedMaterial());
    EXPECT_NE(renderers[0]->sharedMaterial(), renderers[1]->sharedMaterial());
    const auto all = effect->GetMaterials();
    // The three originals in renderer order, then their three copies in the same order. Entries 3
    // and 5 are the copy of the body shared by the first and last renderers.
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[0], body.get());
    EXPECT_EQ(all[2], body.get());
    EXPECT_EQ(all[3], all[5]);

    // A Reset puts the originals back but keeps the copies, so the next dissolve uses the same
    // ones.
    effect->Reset();
    effect->DissolveIn();
    EXPECT_EQ(effect->GetMaterials()[3], all[3]) << "the copies are made once";
}

// 70 frames cover a full run with ten to spare. Here the copy stays on at value 1 and dissolving
// ends, where DissolveEffect would have given the original back.
TEST_F(DissolveTest, TheMutantLookStaysOnOnceDissolvedIn) {
    auto* mutant = Make<MutantEffect>({body.get()});
    mutant->DissolveIn();
    Material* copy = renderers[0]->sharedMaterial();
    Step(70);
    EXPECT_EQ(renderers[0]->sharedMaterial(), copy);
    EXPECT_EQ(copy->GetFloat("_Dissolve"), 1);
    EXPECT_FALSE(mutant->dissolving());

    mutant->DissolveOut();
    Step(70);
    EXPECT_EQ(copy->GetFloat("_Dissolve"), 0);
    // The original returns but dissolving() remains true, whereas the Reset of DissolveEffect also
    // clears it.
    mutant->Reset();
    EXPECT_EQ(renderers[0]->sharedMaterial(), body.get());
    EXPECT_TRUE(mutant->dissolving()) << "a reset of the mutant look stops nothing";
}

}  // namespace
