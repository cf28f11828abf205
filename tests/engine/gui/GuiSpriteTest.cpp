// The toolkit's sprites as data: size, hiding through the renderer, tint and alpha, texture rectangle, material;
// the flat world sprite; the anchor names.
#include <gtest/gtest.h>

#include "engine/core/EnumInfo.h"
#include "engine/core/SceneObject.h"
#include "engine/gui/FlatSprite.h"
#include "engine/gui/GuiSprite.h"
#include "engine/gui/PackedSprite.h"
#include "engine/gui/ScreenAnchor.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "engine/testing/EngineTest.h"

namespace {

using GuiSpriteTest = Engine::Testing::EngineTest;

// Sets each property of a sprite and reads it back, then does the same without a renderer. Hiding
// and the material pass through to the renderer on the same object, while size, colour and texture
// rectangle are read from the sprite alone.
TEST_F(GuiSpriteTest, ASpriteKeepsItsStateAndHidesThroughItsRenderer) {
    Engine::SceneObject* object = Engine::SceneObject::Create("Avatar");
    auto* renderer = object->AddComponent<Engine::MeshRenderer>();
    auto* sprite = object->AddComponent<Engine::PackedSprite>();
    // A negative side is held at 0 and the other side is kept, so (64, -3) reads back as 64 by 0.
    sprite->SetSize(64, -3);
    EXPECT_EQ(sprite->width(), 64);
    EXPECT_EQ(sprite->height(), 0);
    sprite->SetColor(Engine::Color{1, 0, 0, 1});
    // Only the fourth channel changes: the red set just before stays, giving {1, 0, 0, 0.25}.
    sprite->SetAlpha(0.25f);
    EXPECT_EQ(sprite->color(), (Engine::Color{1, 0, 0, 0.25f}));
    sprite->SetUVs(Engine::Rect{0, 0.5f, 0.5f, 0.5f});
    EXPECT_EQ(sprite->uvRect(), (Engine::Rect{0, 0.5f, 0.5f, 0.5f}));

    sprite->Hide(true);
    EXPECT_TRUE(sprite->IsHidden());
    EXPECT_FALSE(renderer->enabled());
    sprite->Hide(false);
    EXPECT_TRUE(renderer->enabled());

    Engine::Material material("Avatar");
    sprite->SetMaterial(&material);
    EXPECT_EQ(sprite->material(), &material);
    EXPECT_EQ(renderer->sharedMaterial(), &material);

    // Without a renderer nothing breaks and the state still holds.
    auto* bare = Engine::SceneObject::Create("Bare")->AddComponent<Engine::GuiSprite>();
    // The hidden flag is the sprite's own, so it holds here; the material is not kept and reads
    // back as null.
    bare->Hide(true);
    bare->SetMaterial(&material);
    EXPECT_TRUE(bare->IsHidden());
    EXPECT_EQ(bare->material(), nullptr);

    auto* flat = Engine::SceneObject::Create("Shadow")->AddComponent<Engine::FlatSprite>();
    flat->SetSize(2, -1);
    EXPECT_EQ(flat->width, 2);
    EXPECT_EQ(flat->height, 0);
}

TEST(ScreenAnchorTest, TheAnchorsHaveTheToolkitsValues) {
    const Engine::EnumInfo anchors = Engine::DescribeEnum(Engine::ScreenAnchor{});
    // Fixed numbers catch a reordering that names alone would not: a member inserted before
    // MiddleCenter would make it 5.
    EXPECT_EQ(anchors.ValueOf("UpperLeft"), 0);
    EXPECT_EQ(anchors.ValueOf("MiddleCenter"), 4);
    EXPECT_EQ(anchors.ValueOf("BottomRight"), 8);
    EXPECT_EQ(anchors.ValueOf("TextureOffset"), 9);
    EXPECT_EQ(anchors.members().size(), 10u);
}

}  // namespace
