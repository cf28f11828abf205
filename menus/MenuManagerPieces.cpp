// Transitions and labels of the menus' pieces.
#include "menus/MenuManagerPieces.h"

#include <memory>
#include <utility>

#include "engine/core/SceneObject.h"
#include "engine/gui/GuiPanel.h"
#include "engine/gui/GuiText.h"
#include "hud/LocalizedText.h"

namespace MenuPieces {

namespace {

// A null piece and a piece without a panel give the same null, so the callers need one test for
// both.
Engine::GuiPanel* PanelOf(const Engine::SceneObject* piece) {
    return piece ? piece->GetComponent<Engine::GuiPanel>() : nullptr;
}

// The common path of BringIn and Dismiss. Without a panel there is nothing to wait for, so
// onFinish runs before this returns: a caller must have its own state ready before it calls.
void Play(Engine::SceneObject* piece, Engine::GuiTransitionKind kind, Action onFinish) {
    Engine::GuiPanel* panel = PanelOf(piece);
    if (!panel) {
        if (onFinish) onFinish();
        return;
    }
    // The panel fires each listener once; the shared flag keeps it so if a listener were ever kept twice.
    auto fired = std::make_shared<bool>(false);
    // Added before the transition starts, so one that ends within StartTransition still finds its
    // listener. The action is moved into the lambda because the parameter is gone by the time a
    // later callback runs.
    panel->AddTempTransitionDelegate([fired, onFinish = std::move(onFinish)](Engine::GuiPanel*) {
        if (*fired) return;
        *fired = true;
        if (onFinish) onFinish();
    });
    panel->StartTransition(kind);
}

}  // namespace

void BringIn(Engine::SceneObject* piece, Action onFinish) {
    Play(piece, Engine::GuiTransitionKind::BringInForward, std::move(onFinish));
}

void Dismiss(Engine::SceneObject* piece, Action onFinish) {
    Play(piece, Engine::GuiTransitionKind::DismissForward, std::move(onFinish));
}

void EndTransition(Engine::SceneObject* piece) {
    if (Engine::GuiPanel* panel = PanelOf(piece)) panel->EndTransition();
}

bool IsTransitioning(const Engine::SceneObject* piece) {
    const Engine::GuiPanel* panel = PanelOf(piece);
    return panel && panel->IsTransitioning();
}

bool SetFirstAnimationDuration(Engine::SceneObject* piece, bool bringIn, float seconds) {
    Engine::GuiPanel* panel = PanelOf(piece);
    if (!panel) return false;
    return panel->SetAnimationDuration(
        bringIn ? Engine::GuiTransitionKind::BringInForward : Engine::GuiTransitionKind::DismissForward, 0, seconds);
}

void WriteLabel(Engine::SceneObject* label, const std::string& text) {
    if (!label) return;
    LocalizedText* localized = label->GetComponentInChildren<LocalizedText>(true);
    // A LocalizedText that is not localised is passed over, and the text goes to the plain GuiText
    // instead.
    if (localized && localized->localized()) {
        localized->LocalizedTag(text);
        return;
    }
    if (Engine::GuiText* plain = label->GetComponentInChildren<Engine::GuiText>(true)) plain->Text(text);
}

std::string ReadLabel(const Engine::SceneObject* label) {
    if (!label) return {};
    // This test must stay the same as WriteLabel's: otherwise a label written as a key could be
    // read back as plain text.
    if (const LocalizedText* localized = label->GetComponentInChildren<LocalizedText>(true);
        localized && localized->localized())
        return localized->LocalizedTag();
    const Engine::GuiText* plain = label->GetComponentInChildren<Engine::GuiText>(true);
    return plain ? plain->text() : std::string();
}

}  // namespace MenuPieces
