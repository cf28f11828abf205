// The HUD's widgets and messages on a copy of the game's HUD template: the damage edges by direction, the blinking
// frag texts, the typing text's frames and pauses, the top-left queue (tags, icons, expiry on real time), the
// multi-kill priority window, the frag texts; and the screen anchor and aspect stretch on cameras and screens of
// known sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/gui/GuiPanel.h"
#include "engine/gui/GuiSprite.h"
#include "engine/gui/GuiText.h"
#include "engine/gui/PointerEvent.h"
#include "engine/rendering/Camera.h"
#include "game/GameSession.h"
#include "engine/animation/Animation.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/Texture.h"
#include "hud/AnimatedAlpha.h"
#include "hud/AnimationBlend.h"
#include "hud/BlinkText.h"
#include "hud/BlinkingCursor.h"
#include "hud/LoadingIndicator.h"
#include "hud/DamageIndicator.h"
#include "hud/HUD.h"
#include "hud/HUDFace.h"
#include "hud/Language.h"
#include "hud/PulseText.h"
#include "hud/ScaleToAspect.h"
#include "hud/ScreenAnchor.h"
#include "hud/TypingText.h"
#include "hud/WeaponSwitcher.h"
#include "input/TouchScreenInput.h"
#include "engine/audio/AudioSource.h"
#include "tests/game/CampaignRoadFixture.h"

namespace {

using Engine::Vector3;

class HudWidgetsTest : public CampaignRoadTest {
protected:
    void SetUp() override {
        CampaignRoadTest::SetUp();
        const Engine::SceneObject* hudTemplate = Engine::SceneFile::LoadTemplate("HUD/HUD");
        ASSERT_NE(hudTemplate, nullptr) << "the game's HUD template";
        Engine::SceneObject* copy = Engine::Instantiate(hudTemplate);
        hud = copy->GetComponent<HUD>();
        ASSERT_NE(hud, nullptr);
        Step(2);  // awake and started
    }

    // Which edges are lit, as "TBLR" letters, and the alpha of each lit one.
    std::string Lit() const {
        const DamageIndicator* indicator = hud->damageIndicator.get();
        std::string lit;
        const std::pair<char, Engine::GuiSprite*> edges[] = {{'T', indicator->_topIndicator.get()},
                                                              {'B', indicator->_bottomIndicator.get()},
                                                              {'L', indicator->_leftIndicator.get()},
                                                              {'R', indicator->_rightIndicator.get()}};
        for (const auto& [letter, sprite] : edges)
            if (!sprite->IsHidden() && sprite->color().a > 0) lit += letter;
        return lit;
    }

    // The object at a path of child names below the HUD, or null.
    Engine::SceneObject* Below(std::initializer_list<std::string_view> path) const {
        Engine::Transform* at = hud->transform();
        for (std::string_view name : path) at = at ? at->Find(name) : nullptr;
        return at ? at->sceneObject() : nullptr;
    }

    HUD* hud = nullptr;
};

// The player looks along +z; a hit vector points from the eye to the source.
TEST_F(HudWidgetsTest, AHitLightsTheEdgesFacingItsSourceAndBothNeighboursOnA45DegreeBoundary) {
    struct Case {
        const char* label;
        Vector3 hit;
        const char* lit;
    };
    const float d = std::sqrt(0.5f);
    const Case cases[] = {
        {"ahead", {0, 0, 1}, "TBLR"},         // a hit from the front lights the whole frame
        {"right", {1, 0, 0}, "R"},
        {"left", {-1, 0, 0}, "L"},
        {"behind", {0, 0, -1}, "B"},
        {"front right at 45", {d, 0, d}, "TBLR"},   // the front test lights all, the right one too
        {"back right at 45", {d, 0, -d}, "BR"},
        {"back left at 45", {-d, 0, -d}, "BL"},
        {"right, a little behind", {1, 0, -0.2f}, "R"},
        {"from straight above", {0, 1, 0}, ""},  // no side on the ground plane: nothing, and no NaN alpha
        {"from straight below", {0, -1, 0}, ""},
    };
    DamageIndicator* indicator = hud->damageIndicator.get();
    ASSERT_NE(indicator, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        indicator->Reset();
        indicator->Hit({0, 0, 1}, c.hit, 10);
        EXPECT_EQ(Lit(), c.lit);
        for (Engine::GuiSprite* sprite : {indicator->_topIndicator.get(), indicator->_bottomIndicator.get(),
                                          indicator->_leftIndicator.get(), indicator->_rightIndicator.get()})
            EXPECT_FALSE(std::isnan(sprite->color().a));
    }
}

TEST_F(HudWidgetsTest, TheStepGrowsWithDamageUpToTheEdgesMostAlphaAndFadesOnGameTime) {
    DamageIndicator* indicator = hud->damageIndicator.get();
    Engine::GuiSprite* bottom = indicator->_bottomIndicator.get();
    const std::pair<float, float> steps[] = {{0, 0.25f}, {25, 0.375f}, {50, 0.5f}, {500, 0.5f}};
    for (const auto& [damage, alpha] : steps) {
        indicator->Reset();
        indicator->Hit({0, 0, 1}, {0, 0, -1}, damage);
        EXPECT_FLOAT_EQ(bottom->color().a, alpha) << damage << " damage";
    }
    indicator->Hit({0, 0, 1}, {0, 0, -1}, 50);
    EXPECT_FLOAT_EQ(bottom->color().a, 0.5f) << "never above the most";
    Step(60);  // 0.5 per second
    EXPECT_NEAR(bottom->color().a, 0, 0.01f);
    Step(2);
    EXPECT_TRUE(bottom->IsHidden());
    indicator->EnableAll();
    EXPECT_EQ(Lit(), "TBLR");
    EXPECT_FLOAT_EQ(bottom->color().a, 1);
}

TEST_F(HudWidgetsTest, FragTextsBlinkThreeTimesForHalfASecondAndTakeTheSingularBelowTwo) {
    Language::Set(0, "UI_MULTIPLAYER_FRAG_LEFT", "frag left");
    Language::Set(0, "UI_MULTIPLAYER_FRAGS_LEFT", "frags left");
    Language::Set(0, "UI_MULTIPLAYER_FIRST_TO_X_WINS", "First to {0} wins! {1} {0}");
    for (const auto& [left, text] :
         std::vector<std::pair<int, std::string>>{{0, "0 frag left"}, {1, "1 frag left"}, {2, "2 frags left"}}) {
        hud->DisplayFragsLeftText(left);
        EXPECT_EQ(hud->_fragsLeftMessage->text(), text);
    }
    hud->DisplayFragsToWinText(15);
    EXPECT_EQ(hud->_fragsToWinMessage->text(), "First to 15 wins! {1} 15") << "only the literal {0} is filled";

    BlinkText* blink = hud->_fragsLeftMessage.get();
    std::vector<bool> shown;  // at 0.25 s, then every half second, between the blink's edges
    Step(15);
    shown.push_back(blink->isShown());
    for (int half = 0; half < 6; ++half) {
        Step(30);
        shown.push_back(blink->isShown());
    }
    // Shown for the first half of each second, three times, then gone and switched off.
    const std::vector<bool> expected = {true, false, true, false, true, false, false};
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(blink->enabled());
}

TEST_F(HudWidgetsTest, UntaggedLinesShowInYellowAndTaggedOnesKeepTheirColours) {
    hud->ShowGenericMessage("plain", {});
    hud->ShowGenericMessage("red RGBA(1.000, 0.000, 0.000, 1.000)here", {});
    ASSERT_EQ(hud->genericMessages().size(), 2u);
    EXPECT_EQ(hud->genericMessages()[0].message, "RGBA(1.000, 0.922, 0.016, 1.000)plain");
    EXPECT_EQ(hud->genericMessages()[1].message, "red RGBA(1.000, 0.000, 0.000, 1.000)here");
    EXPECT_EQ(hud->_topLeftMessages->text(), hud->topLeftText());
    EXPECT_EQ(Engine::StripGuiTextTags(hud->topLeftText()), "plain\nred here\n");
}

TEST_F(HudWidgetsTest, RemovingColourTagsTakesWholeTagsOnlyAndNeverReadsPastTheText) {
    const std::pair<std::string, std::string> cases[] = {
        {"RGBA(1.000, 0.922, 0.016, 1.000)kill", "kill"},
        {"a RGBA(1.000, 0.000, 0.000, 1.000)b RGBA(0.000, 1.000, 0.000, 1.000)c", "a b c"},
        {"RGBA(1,1,1,0.25)typed", "typed"},  // the typing text's form, of another length
        {"name RGBA(", "name RGBA("},         // a tag at the tail: kept, nothing read beyond
        {"RGBA(1.0, 0.5", "RGBA(1.0, 0.5"},
        {"RGBA(RGBA(1.000, 0.000, 0.000, 1.000)x", "RGBA(x"},
        {"RGBA(a, b, c, d)", "RGBA(a, b, c, d)"},  // not numbers: the element shows it as written
        {"", ""},
        {"no tags", "no tags"},
    };
    for (const auto& [text, plain] : cases) EXPECT_EQ(HUD::RemoveColourTags(text), plain) << text;
}

TEST_F(HudWidgetsTest, IconsTakeTheMarkersInOrderAndALeftoverMarkerStaysVisible) {
    Engine::SceneObject* icon = Engine::SceneFile::LoadTemplate("HUD/Icons/RifleIcon");
    ASSERT_NE(icon, nullptr);
    // Two markers and one icon: the icon takes the first; with no icon after, the second stays.
    hud->ShowGenericMessage("RGBA(1.000, 0.000, 0.000, 1.000)A [ICON] B [ICON]", {Engine::Ref(icon)});
    const std::string shown = Engine::StripGuiTextTags(hud->topLeftText());
    EXPECT_EQ(shown.find("[ICON]"), shown.rfind("[ICON]")) << shown;
    EXPECT_NE(shown.find("B [ICON]"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("A [ICON]"), std::string::npos) << shown;
    ASSERT_EQ(hud->genericMessages()[0].icons.size(), 1u);
    const Engine::SceneObject* made = hud->genericMessages()[0].icons[0].get();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->transform()->parent(), hud->_topLeftMessages->transform());
    // It stands where the room of blanks begins, after "A " in the laid-out line.
    const Vector3 expected = hud->_topLeftMessages->GetInsertionPointWorldPosition(2);
    EXPECT_NEAR(made->transform()->position().x, expected.x, 1e-3f);

    // The next line's icon takes the first line's leftover marker: markers go to icons in order, first to first,
    // and the new line's own marker is the one left over.
    hud->ShowGenericMessage("C [ICON]", {Engine::Ref(icon)});
    const std::string both = Engine::StripGuiTextTags(hud->topLeftText());
    EXPECT_EQ(both.find("[ICON]"), both.rfind("[ICON]")) << both;
    EXPECT_NE(both.find("C [ICON]"), std::string::npos) << both;
    EXPECT_EQ(both.find("B [ICON]"), std::string::npos) << both;
}

TEST_F(HudWidgetsTest, OneLineExpiresAFrameOnRealTimeAlsoWhilePaused) {
    for (int i = 0; i < 5; ++i) hud->ShowGenericMessage("line " + std::to_string(i), {});
    ASSERT_EQ(hud->genericMessages().size(), 5u);
    Step();
    EXPECT_EQ(hud->genericMessages().size(), 4u) << "a fifth line pushes the oldest out";
    Step();
    EXPECT_EQ(hud->genericMessages().size(), 4u) << "four that have not expired stay";
    EXPECT_EQ(Engine::StripGuiTextTags(hud->genericMessages().front().message), "line 1");

    Engine::Time::timeScale(0);
    Step(static_cast<int>(HUD::GenericMessageSeconds * 60) + 2);
    Engine::Time::timeScale(1);
    // The game clock stood still, the real one did not: all four expired, one a frame.
    EXPECT_TRUE(hud->genericMessages().empty());
    EXPECT_EQ(hud->topLeftText(), "");
}

TEST_F(HudWidgetsTest, APriorityMultiKillTextHoldsOffOthersForItsDisplayTime) {
    Language::Set(0, "HUD_DOUBLE_DAMAGE", "Double damage");
    Language::Set(0, "HUD_DOUBLE_KILL", "Double kill");
    Language::Set(0, "HUD_TRIPLE_KILL", "Triple kill");
    hud->DisplayMultiKillText("HUD_DOUBLE_DAMAGE", 0.5f, true);
    Step(30);
    hud->DisplayMultiKillText("HUD_DOUBLE_KILL", 0.4f, false);
    EXPECT_EQ(hud->multiKillKey(), "HUD_DOUBLE_DAMAGE") << "dropped 0.5 s after a priority text";
    EXPECT_EQ(hud->_multikillText->shownText(), "Double damage");
    Step(60);
    hud->DisplayMultiKillText("HUD_TRIPLE_KILL", 0.4f, false);
    EXPECT_EQ(hud->multiKillKey(), "HUD_TRIPLE_KILL") << "shown 1.5 s after";
    EXPECT_EQ(hud->_multikillText->shownText(), "Triple kill");
    hud->DisplayMultiKillText("HUD_DOUBLE_DAMAGE", 0.5f, true);
    EXPECT_EQ(hud->multiKillKey(), "HUD_DOUBLE_DAMAGE") << "a priority text always shows";
}

TEST_F(HudWidgetsTest, FaceStatesPickTheLargestMinimumNotAboveTheHealth) {
    HUDFace* face = hud->_hudFace.get();
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(face->_faceStates.size(), 4u) << "0, 25, 50 and 75 on the template";
    const std::pair<float, int> cases[] = {{60, 2}, {100, 3}, {75, 3}, {74.9f, 2}, {0, 0}, {-20, 0}, {25, 1}};
    for (const auto& [health, state] : cases) EXPECT_EQ(face->ChooseState(health), state) << health;
    face->_faceStates = {{75, {}}, {0, {}}, {50, {}}};
    EXPECT_EQ(face->ChooseState(10), 0) << "a list starting with 75 never picks a lower state";
    EXPECT_EQ(face->ChooseState(80), 0);
}

// The face shows the texture of the chosen state, and only a change of state writes the material.
TEST_F(HudWidgetsTest, TheFaceShowsTheTexturesOfTheTemplatesStatesByHealth) {
    HUDFace* face = hud->_hudFace.get();
    ASSERT_NE(face, nullptr);
    Engine::Renderer* renderer = face->_faceMesh.get();
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer->material(), nullptr) << "the face's renderer has its material";
    const std::pair<float, const char*> cases[] = {
        {100, "HUD/Faces/Face 75"}, {60, "HUD/Faces/Face 50"}, {25, "HUD/Faces/Face 25"},
        {24.9f, "HUD/Faces/Face 0"}, {-10, "HUD/Faces/Face 0"}, {80, "HUD/Faces/Face 75"}};
    for (const auto& [health, texture] : cases) {
        SCOPED_TRACE(health);
        face->UpdateHealth(health, false);
        const Engine::Texture* expected = Engine::Resources::Load<Engine::Texture>(texture);
        ASSERT_NE(expected, nullptr) << texture;
        EXPECT_EQ(renderer->material()->mainTexture(), expected);
    }
    // A texture put there by anything else stays until the state changes.
    renderer->material()->mainTexture(nullptr);
    face->UpdateHealth(90, false);
    EXPECT_EQ(renderer->material()->mainTexture(), nullptr) << "75 and up is the state already shown";
    face->UpdateHealth(10, false);
    EXPECT_EQ(renderer->material()->mainTexture(), Engine::Resources::Load<Engine::Texture>("HUD/Faces/Face 0"));
}

// The dialog box's caret blinks on game time, one second shown in every two, and sits past the end of its text
// halfway up the text's box, a little in front of it.
TEST_F(HudWidgetsTest, TheCaretBlinksOnGameTimeAndFollowsTheEndOfItsText) {
    Engine::SceneObject* caretObject = Below({"DialogSystem", "Caret"});
    ASSERT_NE(caretObject, nullptr);
    ASSERT_NE(caretObject, nullptr);
    const BlinkingCursor* caret = caretObject->GetComponent<BlinkingCursor>();
    ASSERT_NE(caret, nullptr);
    Engine::GuiText* text = caret->text.get();
    ASSERT_NE(text, nullptr) << "the template points the caret at the dialog's text";
    const Engine::GuiSprite* sprite = caretObject->GetComponent<Engine::GuiSprite>();
    ASSERT_NE(sprite, nullptr);

    int shownFrames = 0, flips = 0;
    bool last = !sprite->IsHidden();
    const int frames = 240;  // four seconds
    for (int frame = 0; frame < frames; ++frame) {
        Step();
        const bool shown = !sprite->IsHidden();
        EXPECT_EQ(shown, std::fmod(Engine::Time::time(), 2.0f) > 1) << Engine::Time::time();
        shownFrames += shown ? 1 : 0;
        flips += shown != last ? 1 : 0;
        last = shown;
    }
    EXPECT_NEAR(shownFrames, frames / 2, 2) << "half the time";
    EXPECT_NEAR(flips, 4, 1) << "on and off once every two seconds";

    text->Text("Short");
    Step();
    const Engine::Rect box = text->bounds();
    const Vector3 at = caretObject->transform()->localPosition();
    EXPECT_NEAR(at.x, box.x + box.width + 5, 1e-3f);
    EXPECT_NEAR(at.y, box.y + box.height * 0.5f, 1e-3f);
    EXPECT_NEAR(at.z, -8, 1e-3f);
    text->Text("A much longer line of the dialog");
    Step();
    EXPECT_GT(caretObject->transform()->localPosition().x, at.x) << "the caret moves on with the text";
}

// The spinner turns 30 degrees a step, a step once more than a tenth of a second of real time has passed, also
// while the game is paused; hidden, it stands still.
TEST_F(HudWidgetsTest, TheSpinnerStepsOnRealTimeWhilePausedAndStandsStillHidden) {
    Engine::SceneObject* spinner = Below({"HUD Root", "Loading Indicator"});
    ASSERT_NE(spinner, nullptr);
    ASSERT_NE(spinner->GetComponent<LoadingIndicator>(), nullptr);
    Engine::Renderer* renderer = spinner->GetComponent<Engine::Renderer>();
    ASSERT_NE(renderer, nullptr);

    // Turns counted from the z angle frame by frame, each 30 degrees.
    auto turnsOver = [&](int frames) {
        int turns = 0;
        for (int frame = 0; frame < frames; ++frame) {
            const float before = spinner->transform()->localEulerAngles().z;
            Step();
            const float moved = Engine::DeltaAngle(before, spinner->transform()->localEulerAngles().z);
            if (std::fabs(moved) > 1e-3f) {
                EXPECT_NEAR(moved, 30, 1e-2f);
                ++turns;
            }
        }
        return turns;
    };
    struct Case {
        const char* name;
        float timeScale;
        bool shown;
    };
    const Case cases[] = {{"playing", 1, true}, {"paused", 0, true}, {"hidden", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Time::timeScale(c.timeScale);
        renderer->enabled(c.shown);
        Step(8);  // past the last step
        // 70 frames of a sixtieth: a step once a tenth of a second has passed, every sixth or seventh frame.
        const int turns = turnsOver(70);
        if (c.shown) {
            EXPECT_GE(turns, 10);
            EXPECT_LE(turns, 12);
        } else {
            EXPECT_EQ(turns, 0);
        }
    }
    Engine::Time::timeScale(1);
}

// The damage edges carry the sprite colour through to what is drawn, every frame, as a clip or the fade leaves it.
TEST_F(HudWidgetsTest, TheEdgesDrawTheAlphaTheirColourHoldsEachFrame) {
    DamageIndicator* indicator = hud->damageIndicator.get();
    Engine::GuiSprite* edges[] = {indicator->_topIndicator.get(), indicator->_bottomIndicator.get(),
                                  indicator->_leftIndicator.get(), indicator->_rightIndicator.get()};
    indicator->Hit({0, 0, 1}, {0, 0, 1}, 50);  // all four at 0.5
    Step();
    for (Engine::GuiSprite* edge : edges) {
        const AnimatedAlpha* alpha = edge->sceneObject()->GetComponent<AnimatedAlpha>();
        ASSERT_NE(alpha, nullptr) << edge->sceneObject()->name();
        EXPECT_FLOAT_EQ(alpha->appliedColor().a, edge->color().a);
        EXPECT_GT(alpha->appliedColor().a, 0.4f);
    }
    Step(30);
    for (Engine::GuiSprite* edge : edges) {
        const AnimatedAlpha* alpha = edge->sceneObject()->GetComponent<AnimatedAlpha>();
        EXPECT_NEAR(alpha->appliedColor().a, 0.5f - indicator->_fadeSpeed * 31 / 60.0f, 0.01f) << "the fade reached what is drawn";
    }
    edges[0]->SetColor({1, 0, 0, 0.8f});  // as an animated colour would
    Step();
    EXPECT_FLOAT_EQ(edges[0]->sceneObject()->GetComponent<AnimatedAlpha>()->appliedColor().r, 1);
}

// The face's clips: the first plays as its base, every later one is blended in on top, additively.
TEST_F(HudWidgetsTest, TheFacesFirstClipPlaysAndTheOthersBlendInAdditively) {
    Engine::SceneObject* faceObject = hud->_hudFace->sceneObject();
    ASSERT_NE(faceObject->GetComponent<AnimationBlend>(), nullptr);
    Engine::Animation* clips = faceObject->GetComponent<Engine::Animation>();
    ASSERT_NE(clips, nullptr);
    ASSERT_GE(clips->GetClipCount(), 2) << "the template gives the face a base clip and one to blend in";
    int index = 0;
    for (const Engine::AnimationState& state : clips->states()) {
        SCOPED_TRACE(state.name);
        EXPECT_TRUE(state.enabled);
        EXPECT_EQ(state.blendMode,
                  index == 0 ? Engine::AnimationBlendMode::Blend : Engine::AnimationBlendMode::Additive);
        ++index;
    }
    // Both move the helmet: the blend of the two differs from the base alone.
    Engine::Transform* helmet = hud->_hudFace->_helmetMesh->transform();
    Step(90);
    const Vector3 blended = helmet->localPosition();
    EXPECT_GT(std::fabs(blended.x), 0.1f) << "the glance moved it sideways on top of the idle's nod";
    EXPECT_GT(std::fabs(blended.y), 0.1f);
}

// The switcher's swipe: more than 10 screen units either way; in a tablet split along the height, the second
// player's the other way round.
TEST_F(HudWidgetsTest, ASwipeAcrossTheSwitcherStepsTheWeaponPastTenUnits) {
    WeaponSwitcher* switcher = hud->GetComponentInChildren<WeaponSwitcher>(true);
    ASSERT_NE(switcher, nullptr) << "on the template's switcher";
    TouchScreenInput* touch = hud->touchScreenInput.get();
    GameSession* session = GameSession::instance();
    ASSERT_NE(session, nullptr);
    struct Case {
        int localPlayers;
        int player;
        Engine::Vector2 move;
        int step;
    };
    const Case cases[] = {
        {1, 0, {11, 0}, 1},  {1, 0, {10, 0}, 0},  {1, 0, {-11, 0}, -1}, {1, 0, {0, 30}, 0},
        {2, 0, {0, 11}, 1},  {2, 0, {30, 0}, 0},  {2, 1, {0, 11}, -1},  {2, 1, {0, -11}, 1},
    };
    using Kind = Engine::PointerEventKind;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.localPlayers) + " players, player " + std::to_string(c.player) + ", move " +
                     std::to_string(c.move.x) + ", " + std::to_string(c.move.y));
        session->numLocalPlayers = c.localPlayers;
        hud->playerIndex = c.player;
        touch->weaponSelectionDelta(0);
        Engine::PointerEvent event;
        event.kind = Kind::Press;
        event.screenPosition = {200, 200};
        switcher->InputDelegate(event);
        event.kind = Kind::Drag;
        event.screenPosition += c.move;
        switcher->InputDelegate(event);
        EXPECT_EQ(touch->weaponSelectionDelta(), c.step);
        // One swipe, one step: moving on does not step again.
        touch->weaponSelectionDelta(0);
        event.screenPosition += c.move;
        switcher->InputDelegate(event);
        if (c.step != 0) {
            EXPECT_EQ(touch->weaponSelectionDelta(), 0);
        }
        event.kind = Kind::Release;
        switcher->InputDelegate(event);
    }
    session->numLocalPlayers = 1;
}

// ---- the typing text ----

class TypingTextTest : public HudWidgetsTest {
protected:
    void SetUp() override {
        HudWidgetsTest::SetUp();
        typing = hud->GetComponentInChildren<TypingText>(true);
        ASSERT_NE(typing, nullptr) << "the dialog box's line types";
        element = typing->GetComponent<Engine::GuiText>();
    }
    TypingText* typing = nullptr;
    Engine::GuiText* element = nullptr;
};

TEST_F(TypingTextTest, PausesFollowThePunctuationAndThreeDotsBeatOne) {
    struct Case {
        std::string text;
        std::vector<std::pair<int, float>> plan;
    };
    const Case cases[] = {
        {"Hello, you.", {{6, 0.25f}, {11, 0}}},
        {"Wait... now", {{7, 1}, {11, 0}}},
        {"Who? Me!", {{4, 0.5f}, {8, 0}}},
        {"a:b;c", {{2, 0.25f}, {4, 0.5f}, {5, 0}}},
        {"plain", {{5, 0}}},
        {"", {{0, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, float>> plan;
        for (const auto& segment : typing->CalcDialogSegments(c.text))
            plan.emplace_back(segment.targetCharIndex, segment.pauseLength);
        EXPECT_EQ(plan, c.plan) << c.text;
    }
}

// At 20 characters a second and 60 frames a second a character shows every third frame; the two frames between
// fade it in. The comma holds the typing for a quarter second, the final full stop holds nothing.
TEST_F(TypingTextTest, TypesAtTwentyCharactersASecondWithItsPausesAndFadesTheNewestIn) {
    typing->Type("Hi, yo.");
    std::vector<std::string> visible;  // the characters shown before the transparent tag, each frame
    int frames = 0;
    while (typing->isTyping() && frames < 200) {
        Step();
        ++frames;
        const std::string shown = element->text();
        // The layout never changes: the whole text is always in the element.
        EXPECT_EQ(Engine::StripGuiTextTags(shown), "Hi, yo.") << "frame " << frames;
        const std::size_t hidden = shown.find(TypingText::ColourTag({0, 0, 0, 0}));
        visible.push_back(Engine::StripGuiTextTags(shown.substr(0, hidden == std::string::npos ? shown.size() : hidden)));
    }
    EXPECT_FALSE(typing->isTyping());
    EXPECT_EQ(element->text(), "Hi, yo.") << "done: the text without tags";
    ASSERT_GE(visible.size(), 12u);
    // Two frames of three show no new character: the caret stands at 1/3 and 2/3.
    EXPECT_EQ(visible[0], "");
    EXPECT_EQ(visible[1], "");
    EXPECT_EQ(visible[4], "H");
    EXPECT_EQ(visible[7], "Hi");
    EXPECT_EQ(visible[10], "Hi,");
    // The pause: "Hi," stays for 15 frames (a quarter second) and more.
    int commaFrames = 0;
    for (const std::string& v : visible) commaFrames += v == "Hi," ? 1 : 0;
    EXPECT_GE(commaFrames, 18);
    EXPECT_LE(commaFrames, 21);
    // Seven characters at three frames each plus the quarter-second pause, and no pause at the end.
    EXPECT_NEAR(frames, 21 + 15, 3);
    // The frames between two characters fade the newest in: the white tag before it carries alpha 1/3, 2/3.
    typing->Type("ab");
    Step(5);  // caret 5/3: "a" shown, fading in at 2/3
    EXPECT_NE(element->text().find("RGBA(1,1,1,0.6"), std::string::npos) << element->text();
}

TEST_F(TypingTextTest, ColourTagsAndLineBreaksAreNeverSplitAndHiddenColoursStayHidden) {
    const std::string line = "RGBA(1,0,0,1)Red[br]and RGBA(0,1,0,1)green";
    typing->Type(line);
    const std::string plain = Engine::StripGuiTextTags(line);
    for (int frame = 0; frame < 120 && typing->isTyping(); ++frame) {
        Step();
        const std::string shown = element->text();
        EXPECT_EQ(Engine::StripGuiTextTags(shown), plain) << "frame " << frame << ": " << shown;
        // Behind the transparent tag no other colour tag shows a hidden character early.
        const std::size_t hidden = shown.find(TypingText::ColourTag({0, 0, 0, 0}));
        if (hidden != std::string::npos) {
            EXPECT_EQ(shown.find("RGBA(", hidden + 1), std::string::npos) << "frame " << frame << ": " << shown;
        }
    }
    EXPECT_FALSE(typing->isTyping());
    EXPECT_EQ(element->text(), line);
}

TEST_F(TypingTextTest, EmptyTextsSkipsAndBlanks) {
    typing->Type("");
    Step();
    EXPECT_FALSE(typing->isTyping()) << "an empty text ends on the first frame";
    typing->Text("set at once");
    EXPECT_EQ(element->text(), "set at once");
    typing->Skip();
    EXPECT_EQ(element->text(), "set at once") << "skip while not typing changes nothing";
    typing->Type("a long line to skip");
    Step(3);
    typing->Skip();
    EXPECT_FALSE(typing->isTyping());
    EXPECT_EQ(element->text(), "a long line to skip");

    // A revealed blank alone plays no letter sound.
    Engine::AudioSource* sound = typing->sceneObject()->AddComponent<Engine::AudioSource>();
    typing->_letterAppearingSound = sound;
    typing->Type("a b");
    while (typing->isTyping()) Step();
    EXPECT_EQ(typing->lettersSounded(), 1) << "'a' sounds, the blank does not; 'b' ends the typing";
}

// ---- anchors and aspect ----

class ScreenPlacementTest : public GameFlowTest {};

TEST_F(ScreenPlacementTest, AnAnchorSitsAtItsCornerOffsetInPixelsAndDepthAndFollowsAMirroredProjection) {
    Engine::Screen::SetResolution(1280, 720);
    Engine::SceneObject* cameraObject = Engine::SceneObject::Create("Camera");
    auto* camera = cameraObject->AddComponent<Engine::Camera>();
    cameraObject->transform()->position({3, 2, -5});
    Engine::SceneObject* placed = Engine::SceneObject::Create("Placed");
    auto* anchor = placed->AddComponent<ScreenAnchor>();
    anchor->targetCamera = camera;
    anchor->adjustForSafeArea = false;
    anchor->screenAlignment = {1, 1};
    anchor->offset = {-50, -50, 10};
    anchor->PositionAnchor();
    const Vector3 screen = camera->WorldToScreenPoint(placed->transform()->position());
    EXPECT_NEAR(screen.x, 1280 - 50, 0.05f);
    EXPECT_NEAR(screen.y, 720 - 50, 0.05f);
    EXPECT_NEAR(screen.z, 10, 1e-3f);

    // A projection mirrored left to right puts the same alignment at the top-left corner.
    Engine::Matrix4x4 mirrored = camera->projectionMatrix();
    mirrored[0] = -mirrored[0];
    camera->projectionMatrix(mirrored);
    anchor->offset = {0, 0, 10};
    anchor->PositionAnchor();
    const Vector3 corner = camera->WorldToScreenPoint(placed->transform()->position());
    EXPECT_NEAR(corner.x, 0, 0.05f) << "seen through the mirrored projection, at the left";
    EXPECT_NEAR(corner.y, 720, 0.05f);
    camera->ResetProjectionMatrix();
    EXPECT_NEAR(camera->WorldToScreenPoint(placed->transform()->position()).x, 1280, 0.05f)
        << "which is the right in the world";
}

// The pixel offset turns with the picture as the alignment does: an anchor in the top right corner, 50 pixels in,
// stays 50 pixels inside whichever corner a mirrored or quarter-turned projection (a tablet's halves) shows it at.
TEST_F(ScreenPlacementTest, AnAnchorsOffsetTurnsWithItsCamerasPicture) {
    Engine::Screen::SetResolution(1280, 720);
    Engine::SceneObject* cameraObject = Engine::SceneObject::Create("Camera");
    auto* camera = cameraObject->AddComponent<Engine::Camera>();
    Engine::SceneObject* placed = Engine::SceneObject::Create("Placed");
    auto* anchor = placed->AddComponent<ScreenAnchor>();
    anchor->targetCamera = camera;
    anchor->adjustForSafeArea = false;
    anchor->screenAlignment = {1, 1};
    anchor->offset = {-50, -50, 10};
    Engine::Matrix4x4 mirror{1};
    mirror[0][0] = -1;
    Engine::Matrix4x4 quarter{1};  // clip x becomes the old y, clip y minus the old x
    quarter[0] = {0, -1, 0, 0};
    quarter[1] = {1, 0, 0, 0};
    struct Case {
        const char* name;
        Engine::Matrix4x4 turn;
        float x, y;  // the screen point
    };
    const Case cases[] = {
        {"upright", Engine::Matrix4x4{1}, 1230, 670},
        {"mirrored", mirror, 50, 670},
        {"turned", quarter, 1230, 50},
        {"turned back", glm::inverse(quarter), 50, 670},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera->ResetProjectionMatrix();
        camera->projectionMatrix(c.turn * camera->projectionMatrix());
        anchor->PositionAnchor();
        const Vector3 screen = camera->WorldToScreenPoint(placed->transform()->position());
        EXPECT_NEAR(screen.x, c.x, 0.05f);
        EXPECT_NEAR(screen.y, c.y, 0.05f);
        EXPECT_NEAR(screen.z, 10, 1e-3f);
    }
}

TEST_F(ScreenPlacementTest, PiecesStretchToTheScreensAspect) {
    struct Case {
        int width, height;
        float x, xyScale;
    };
    const Case cases[] = {{1024, 768, 0.75f, 1}, {1920, 1080, 1, 1}, {2160, 1080, 1.125f, 1.125f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Engine::Screen::SetResolution(c.width, c.height);
        Engine::SceneObject* root = Engine::SceneObject::Create("Stretched");
        root->SetActive(false);
        Engine::SceneObject* wide = Engine::SceneObject::Create("Wide");
        Engine::SceneObject* both = Engine::SceneObject::Create("Both");
        wide->transform()->localScale({2, 3, 4});
        both->transform()->localScale({2, 3, 4});
        auto* stretch = root->AddComponent<ScaleToAspect>();
        stretch->transforms = {wide->transform()};
        stretch->XYtransforms = {both->transform()};
        root->SetActive(true);
        Step();
        EXPECT_FLOAT_EQ(wide->transform()->localScale().x, c.x) << "set, not multiplied";
        EXPECT_FLOAT_EQ(wide->transform()->localScale().y, 3);
        EXPECT_FLOAT_EQ(both->transform()->localScale().x, 2 * c.xyScale);
        EXPECT_FLOAT_EQ(both->transform()->localScale().y, 3 * c.xyScale);
        EXPECT_FLOAT_EQ(both->transform()->localScale().z, 4);
    }
}

}  // namespace
