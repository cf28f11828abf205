// The pulsing text: both panels grow in, then fade out.
#include "hud/PulseText.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiPanel.h"
#include "engine/gui/GuiText.h"
#include "hud/LocalizedText.h"

namespace {

// Pulse sets up a main and a shadow panel, writes the same text under both and brings them in; a
// delegate on each panel then dismisses it when the bring-in is over. Awake must have run first,
// since it finds the two text elements that Pulse writes to. A missing panel or text is passed
// over, so either half can work alone.
constexpr int ScaleAnimation = 0;  // of the bring-in
constexpr int FadeAnimation = 1;   // of the dismiss

Engine::GuiText* TextUnder(Engine::GuiPanel* panel) {
    return panel ? panel->sceneObject()->GetComponentInChildren<Engine::GuiText>(true) : nullptr;
}

// The text goes to LocalizedText as a tag only when asKey is set and the element has that
// component; in every other case it is written literally.
void SetText(Engine::GuiText* element, const std::string& text, bool asKey) {
    if (!element) return;
    LocalizedText* localized = asKey ? element->GetComponent<LocalizedText>() : nullptr;
    if (localized) localized->LocalizedTag(text);
    else element->Text(text);
}

}  // namespace

const Engine::TypeInfo& PulseText::Type() {
    static const auto info = Engine::TypeInfo::Define<PulseText, Engine::Behaviour>("PulseText")
                                 .Field("_panel", &PulseText::_panel)
                                 .Field("_shadowPanel", &PulseText::_shadowPanel);
    return info;
}

void PulseText::Awake() {
    _text = TextUnder(_panel.get());
    _shadowText = TextUnder(_shadowPanel.get());
    if (Engine::GuiText* text = _text.get()) text->Text("");
    if (Engine::GuiText* text = _shadowText.get()) text->Text("");
}

void PulseText::DismissWhenIn(Engine::GuiPanel* panel) {
    if (!panel) return;
    const Engine::Ref<Engine::GuiPanel> self(panel);
    // The delegate holds a Ref and asks it again when it runs, so a panel that has gone by then is
    // skipped rather than reached through a raw pointer.
    panel->AddTempTransitionDelegate([self](Engine::GuiPanel*) {
        if (Engine::GuiPanel* live = self.get()) live->Dismiss();
    });
}

void PulseText::Pulse(const std::string& text, float intensity, float fadeTime) {
    Engine::GuiPanel* panels[] = {_panel.get(), _shadowPanel.get()};
    // A pulse still growing or fading ends at once, its listeners with it, so the new one starts clean.
    for (Engine::GuiPanel* panel : panels)
        if (panel && panel->IsTransitioning()) panel->EndTransition();
    // An intensity of 0.5 ends the growth at scale 1, and 1.5 ends it at 3.
    const float scale = 2 * intensity;
    for (Engine::GuiPanel* panel : panels)
        if (panel) panel->SetAnimationEndValue(Engine::GuiTransitionKind::BringInForward, ScaleAnimation,
                                               {scale, scale, scale});
    if (Engine::GuiPanel* main = _panel.get())
        main->SetAnimationDuration(Engine::GuiTransitionKind::DismissForward, FadeAnimation, fadeTime);
    const Engine::GuiText* main = _text.get();
    // The main text alone decides whether the string is a key, and the shadow follows that choice.
    const bool asKey = main && main->GetComponent<LocalizedText>() && main->GetComponent<LocalizedText>()->localized();
    SetText(_text.get(), text, asKey);
    SetText(_shadowText.get(), text, asKey);
    for (Engine::GuiPanel* panel : panels)
        if (panel) {
            // The end scale and the text are in place before the bring-in starts, and the
            // dismissing delegate is added after it, so it waits for this transition.
            panel->BringIn();
            DismissWhenIn(panel);
        }
}

std::string PulseText::shownText() const {
    const Engine::GuiText* text = _text.get();
    return text ? text->text() : std::string();
}
