// Localised pictures: which kinds of target follow a language switch, what a target of another kind or none logs,
// and a picture with no version in the language staying as it is, on a small in-memory resource tree; and the
// intro's title card, whose shared material takes each language's picture and gives the first one back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/gui/GuiSprite.h"
#include "engine/gui/GuiText.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/Texture.h"
#include "engine/testing/EngineTest.h"
#include "hud/Language.h"
#include "hud/LocalizedAsset.h"
#include "tests/game/GameFlowTest.h"

namespace {

using Engine::LogLevel;
using Engine::Material;
using Engine::Resources;

class LocalizedAssetTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Language::Reset();
        for (const char* code : {"EN", "FR"}) {
            // A language can be switched to only if it has a sheet. An empty one is enough here,
            // since these tests look at pictures and not at texts.
            Resources::AddText(std::string("Languages/") + code + "_0", "<entries></entries>");
            // The two materials share the name Flag and differ only in the language folder. That
            // shared name is what leads from the picture shown now to its counterpart in another
            // language.
            Resources::Add(std::string("Languages/Assets/") + code + "/Flag", std::make_unique<Material>("Flag"));
        }
        // Resources takes ownership in the next line and the raw pointer is kept for comparing.
        // This material has no version under Languages/Assets, so no switch should ever replace
        // it.
        plain = new Material("Plain");
        Resources::Add("Materials/Plain", std::unique_ptr<Material>(plain));
        // The first question to Language also picks and loads the start language. It comes after
        // the sheets are added, so that each picture made later wakes with English already on.
        ASSERT_EQ(Language::CurrentLanguage(), LanguageCode::EN);
    }
    void TearDown() override {
        Language::Reset();
        EngineTest::TearDown();
    }

    static Material* Flag(const char* code) {
        return Resources::Load<Material>(std::string("Languages/Assets/") + code + "/Flag");
    }

    // An object with a renderer of the kind showing the material, and a localised picture pointed at `target` (the
    // renderer, the object's sprite or its text), woken once it is set, as a scene's objects are.
    template <class RendererKind>
    RendererKind* Picture(const std::string& name, Material* material, const std::string& target) {
        Engine::SceneObject* object = Engine::SceneObject::Create(name);
        // An active object would wake its LocalizedAsset as soon as it is added, before
        // localizeTarget is set, and each picture would then log a null target.
        object->SetActive(false);
        auto* renderer = object->AddComponent<RendererKind>();
        renderer->sharedMaterial(material);
        Engine::Behaviour* pointed = renderer;
        if (target == "sprite") pointed = object->AddComponent<Engine::GuiSprite>();
        if (target == "text") pointed = object->AddComponent<Engine::GuiText>();
        object->AddComponent<LocalizedAsset>()->localizeTarget = target == "none" ? nullptr : pointed;
        object->SetActive(true);
        // The renderer is returned whatever the target is, because the material is read from it in
        // every case, also when the picture is localised through the sprite beside it.
        return renderer;
    }

    Material* plain = nullptr;
};

TEST_F(LocalizedAssetTest, SpritesAndMeshRenderersFollowEverySwitchAndOtherKindsAreLogged) {
    auto* sprite = Picture<Engine::MeshRenderer>("Sprite", Flag("EN"), "sprite");
    auto* mesh = Picture<Engine::MeshRenderer>("Mesh", Flag("EN"), "renderer");
    auto* skinned = Picture<Engine::SkinnedMeshRenderer>("Skinned", Flag("EN"), "renderer");
    auto* text = Picture<Engine::MeshRenderer>("Text", Flag("EN"), "text");
    auto* none = Picture<Engine::MeshRenderer>("None", Flag("EN"), "none");
    auto* unlocalised = Picture<Engine::MeshRenderer>("Unlocalised", plain, "renderer");
    EXPECT_TRUE(log().Contains("Could not localize this object type: SkinnedMeshRenderer", LogLevel::Error));
    EXPECT_TRUE(log().Contains("Could not localize this object type: GuiText", LogLevel::Error));
    EXPECT_TRUE(log().Contains("LocalizedAsset target is null", LogLevel::Error));
    // Waking runs the localisation once, so the skinned renderer, the text and the missing target
    // have each logged one error by now. The picture with no version in the language logs none.
    // The count is kept as the base for the total at the end.
    const int errorsWhenWoken = log().Count(LogLevel::Error);
    EXPECT_EQ(errorsWhenWoken, 3);

    // The second round starts from pictures that have already been swapped there and back, so it
    // fails if a picture can be found only from the material it had when placed.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(Language::SwitchLanguage(LanguageCode::FR));
        EXPECT_EQ(sprite->sharedMaterial(), Flag("FR"));
        EXPECT_EQ(mesh->sharedMaterial(), Flag("FR"));
        EXPECT_EQ(skinned->sharedMaterial(), Flag("EN")) << "a kind derived from the mesh renderer is not localised";
        EXPECT_EQ(text->sharedMaterial(), Flag("EN"));
        EXPECT_EQ(none->sharedMaterial(), Flag("EN"));
        EXPECT_EQ(unlocalised->sharedMaterial(), plain) << "no French version: the picture stays";
        ASSERT_TRUE(Language::SwitchLanguage(LanguageCode::EN));
        EXPECT_EQ(sprite->sharedMaterial(), Flag("EN")) << "the French picture found its English counterpart";
        EXPECT_EQ(mesh->sharedMaterial(), Flag("EN"));
    }
    // Two rounds of two switches make 4 loads, and each logs the same three errors: 12 on top of
    // the first 3, or 15 in all.
    EXPECT_EQ(log().Count(LogLevel::Error), errorsWhenWoken + 4 * 3) << "each load logs the three again";
}

class TitleCardTest : public GameFlowTest {
protected:
    void TearDown() override {
        Language::Reset();
        GameFlowTest::TearDown();
    }
    static Engine::SceneObject* MakeCard() {
        Engine::SceneObject* card = Engine::Instantiate(Engine::SceneFile::LoadTemplate("Cutscenes/Intro_TitleCard"));
        return card;
    }
};

TEST_F(TitleCardTest, TheTitleCardsSharedMaterialTakesEachLanguagesPictureAndGivesTheFirstOneBack) {
    ASSERT_EQ(Language::CurrentLanguage(), LanguageCode::EN);
    // This is the material all cards share, and the localisation changes its texture in place. The
    // first picture is therefore noted before a card exists, while the material still holds it.
    auto* material = Resources::Load<Material>("Cutscenes/TitleCard");
    ASSERT_NE(material, nullptr);
    Engine::Texture* drawn = material->mainTexture();
    auto* french = Resources::Load<Engine::Texture>("Languages/Assets/FR/TitleCardPicture");
    // If both pictures were the same texture, the checks after each switch would pass even if
    // nothing was swapped.
    ASSERT_TRUE(drawn && french && drawn != french);
    ASSERT_FALSE(Resources::Exists("Languages/Assets/EN/TitleCardPicture")) << "the picture as drawn is the English";

    Engine::SceneObject* card = MakeCard();
    ASSERT_NE(card, nullptr);
    Engine::Transform* logo = card->transform()->Find("Logo");
    ASSERT_NE(logo, nullptr);
    // The logo must show the shared material itself and not a copy, or the texture changes checked
    // below would never reach the card on screen.
    EXPECT_EQ(logo->GetComponent<Engine::MeshRenderer>()->sharedMaterial(), material);
    EXPECT_EQ(material->mainTexture(), drawn);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(Language::SwitchLanguage(LanguageCode::FR));
        EXPECT_EQ(material->mainTexture(), french);
        ASSERT_TRUE(Language::SwitchLanguage(LanguageCode::EN));
        EXPECT_EQ(material->mainTexture(), drawn) << "English has no picture of its own: the first one comes back";
    }

    // A card made while French is on wakes French and still finds the first picture again.
    ASSERT_TRUE(Language::SwitchLanguage(LanguageCode::FR));
    // The old card is gone at once and not at the end of the frame, so the switch back to English
    // can be answered by the new card alone.
    Engine::Object::DestroyImmediate(card);
    ASSERT_NE(MakeCard(), nullptr);
    EXPECT_EQ(material->mainTexture(), french);
    ASSERT_TRUE(Language::SwitchLanguage(LanguageCode::EN));
    EXPECT_EQ(material->mainTexture(), drawn);
    EXPECT_EQ(log().Count(LogLevel::Error), 0);
}

}  // namespace
