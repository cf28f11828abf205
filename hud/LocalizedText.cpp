// The localised text's layout rules and shown text.
#include "hud/LocalizedText.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiFont.h"
#include "engine/gui/GuiText.h"
#include "hud/StringExtensions.h"

// Shows a key's text in the current language, with that language's layout rules and font, on the
// GuiText of the same object. Waking, a new flag or key, a refresh and the first mesh build all
// lead to UpdateLocalizedText, which wraps the GuiText in a GuiTextElement and runs the header's
// templates: layout first, then font, then text. The rules change a GuiTextLayout copy that is
// written back afterwards, and originalParameters keeps the layout from before them. UpperCaseText
// changes bytes in place, so the length stays the same.
std::string UpperCaseText(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c >= 'a' && c <= 'z') {
            out[i] = static_cast<char>(c - 'a' + 'A');
        } else if (c == 0xC3 && i + 1 < out.size()) {
            // U+00E0 to U+00FE, but for the division sign, upper-case 0x20 lower.
            const auto next = static_cast<unsigned char>(out[i + 1]);
            // "é" is C3 A9 and becomes C3 89, "É". BF, "ÿ", is left out because its capital lies
            // outside this two-byte block.
            if (next >= 0xA0 && next <= 0xBE && next != 0xB7) out[i + 1] = static_cast<char>(next - 0x20);
            // Steps over the second byte, which has been dealt with.
            ++i;
        }
    }
    return out;
}

const Engine::TypeInfo& LocalizedText::Type() {
    static const auto info = Engine::TypeInfo::Define<LocalizedText, Engine::Behaviour>("LocalizedText")
                                 .Field("_localized", &LocalizedText::_localized)
                                 .Field("_localizedTag", &LocalizedText::_localizedTag)
                                 .Field("_sheetContainingTag", &LocalizedText::_sheetContainingTag)
                                 .Field("_capitalize", &LocalizedText::_capitalize)
                                 .Field("_notMeantToBeLocalized", &LocalizedText::_notMeantToBeLocalized)
                                 .Field("_textSetFromCode", &LocalizedText::_textSetFromCode)
                                 .Field("_customPostTag", &LocalizedText::_customPostTag)
                                 .Field("overrideParametersList", &LocalizedText::overrideParametersList)
                                 .Message("OnGuiTextMeshBuild", &LocalizedText::OnGuiTextMeshBuild);
    return info;
}

std::optional<std::string> LocalizedText::LocalizedString() const {
    if (!_localized) return std::nullopt;
    // Line breaks go in before the upper-casing, which would turn "[br]" into "[BR]" and hide it
    // from the search.
    std::string text = StringExtensions::ReplaceAll(Language::Get(_sheetContainingTag, _localizedTag), "[br]", "\n");
    if (_capitalize) text = UpperCaseText(text);
    return text;
}

// Clearing the flag makes a second call do nothing, so later changes to the layout are not
// overwritten by an old snapshot.
void LocalizedText::ResetToOldParameters(GuiTextLayout& layout) {
    if (originalParameters && usingOverridenParameters) {
        originalParameters->SetGuiText(layout);
        usingOverridenParameters = false;
    }
}

void LocalizedText::UpdateLayout(GuiTextLayout& layout, const LocalizedFontSettings* settings) {
    // Must come before the capture: with a size factor of 0.5, a text of size 1 would otherwise
    // shrink to 0.5, then 0.25 on the next run.
    ResetToOldParameters(layout);
    // Captured anew on each run, so changes made to the element while no rule was in force become
    // its new base.
    originalParameters = GuiTextParameters(layout);
    const LanguageCode target = Language::CurrentLanguage();
    const auto own = std::ranges::find(overrideParametersList, target, &GuiTextOverrideParameters::targetLanguage);
    const bool hasOwn = own != overrideParametersList.end();
    using Type = GuiTextOverrideParameters::OverrideType;
    // An element without a rule of its own follows the global one; only Override shuts it out.
    if (!hasOwn || own->overrideType != Type::Override) {
        if (const GuiTextParameters* global = settings ? settings->GetGlobalModifier(target) : nullptr) {
            global->ModifyGuiText(layout);
            usingOverridenParameters = true;
        }
    }
    // Runs after the global rule, so under Compose factors multiply (0.5 and 0.5 give 0.25), while
    // the element's own character spacing replaces the global one.
    if (hasOwn && own->overrideType != Type::DoNotOverride) {
        own->guiTextParameters.ModifyGuiText(layout);
        usingOverridenParameters = true;
    }
}

// Returns a copy; changes to it reach the text only through the setter below.
GuiTextLayout GuiTextElement::layout() const {
    GuiTextLayout out;
    out.maxWidth = _text.maxWidth;
    out.characterSize = _text.characterSize;
    out.lineSpacing = _text.lineSpacing;
    out.characterSpacing = _text.characterSpacing;
    out.localPosition = _text.transform()->localPosition();
    out.alignment = static_cast<int>(_text.alignment);
    return out;
}

void GuiTextElement::layout(const GuiTextLayout& value) {
    _text.maxWidth = value.maxWidth;
    _text.characterSize = value.characterSize;
    _text.lineSpacing = value.lineSpacing;
    _text.characterSpacing = value.characterSpacing;
    _text.transform()->localPosition(value.localPosition);
    // Alignments outside the toolkit's three (a bad record) leave the text's own.
    if (value.alignment >= 0 && value.alignment <= 2)
        _text.alignment = static_cast<Engine::TextAlignment>(value.alignment);
}

std::string GuiTextElement::fontName() const {
    const Engine::GuiFont* font = _text.font.get();
    return font ? font->name() : std::string();
}

void GuiTextElement::SetFont(const FontData& data) {
    auto* font = dynamic_cast<Engine::GuiFont*>(data.font.get());
    if (!font) {
        Engine::Debug::LogError("LocalizedText: " + data.path + " is no font; the text keeps " + fontName());
        return;
    }
    _text.SetFont(font);
}

void GuiTextElement::Text(std::string text) {
    _text.Text(text);
}

Engine::GuiText* LocalizedText::guiText() const {
    return GetComponent<Engine::GuiText>();
}

void LocalizedText::UpdateLocalizedText() {
    // Made in code, the localisation may come before its text: the text's first build localises it then.
    Engine::GuiText* text = guiText();
    // _localizedDirty is not touched here, so the first mesh build still gets its turn.
    if (!text) return;
    GuiTextElement element(*text);
    UpdateLocalizedText(element);
}

void LocalizedText::Awake() {
    UpdateLocalizedText();
}

void LocalizedText::OnGuiTextMeshBuild() {
    if (!_localizedDirty) return;
    // Cleared before the update, so a build set off by the update itself would return at the check
    // above.
    _localizedDirty = false;
    UpdateLocalizedText();
}

// Turning the flag off still updates layout and font, but the words shown stay, as LocalizedString
// then gives none.
void LocalizedText::localized(bool value) {
    _localized = value;
    UpdateLocalizedText();
}

void LocalizedText::LocalizedTag(std::string value) {
    _localizedTag = std::move(value);
    UpdateLocalizedText();
}

void LocalizedText::RefreshLocalizedTag() {
    UpdateLocalizedText();
}

// Passes over localised components whose object has no GuiText and goes on to the next.
Engine::GuiText* LocalizedText::FirstLocalizedGuiText() {
    for (LocalizedText* text : Engine::FindObjectsOfType<LocalizedText>())
        if (text->_localized)
            if (Engine::GuiText* shown = text->guiText()) return shown;
    return nullptr;
}
