// LocalizedText: the localisation of the sprite text element (Engine::GuiText) on the same object: whether it shows
// a key, which key and sheet, its per-language layout rules, and the layout it had before the last rule was applied.
// It localises the text when it wakes, again before the text's layout is first built ("OnGuiTextMeshBuild", while it
// has not done so since it was made), and whenever its flag, key or refresh is used. A language switch alone
// refreshes nothing: the screens set their keys again when they show.
//
// The rules work on any element type with `GuiTextLayout layout() const`, `void layout(const GuiTextLayout&)`,
// `std::string fontName() const`, `void SetFont(const FontData&)` and `void Text(std::string)`; the component gives
// them the GuiText through GuiTextElement.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "hud/Language.h"
#include "hud/LocalizedFontSettings.h"

namespace Engine {
class GuiText;
}

// The GuiText as the localisation rules see it: its layout fields, its transform's local position, its font.
class GuiTextElement {
public:
    explicit GuiTextElement(Engine::GuiText& text) : _text(text) {}
    GuiTextLayout layout() const;
    void layout(const GuiTextLayout& value);
    // The font's asset name ("GuiSans EN"), empty without a font.
    std::string fontName() const;
    // Takes the font when it is a GuiFont; anything else is logged and the text keeps its font.
    void SetFont(const FontData& font);
    void Text(std::string text);

private:
    Engine::GuiText& _text;
};

class LocalizedText : public Engine::Behaviour {
public:
    bool _localized = false;
    std::string _localizedTag;
    int _sheetContainingTag = 0;
    bool _capitalize = false;
    // Read by tools only.
    bool _notMeantToBeLocalized = false;
    bool _textSetFromCode = false;
    std::string _customPostTag;
    std::vector<GuiTextOverrideParameters> overrideParametersList;

    bool _localizedDirty = true;
    bool usingOverridenParameters = false;
    std::optional<GuiTextParameters> originalParameters;

    static const Engine::TypeInfo& Type();

    // The flag and the key: setting either localises the text again.
    bool localized() const { return _localized; }
    void localized(bool value);
    const std::string& LocalizedTag() const { return _localizedTag; }
    void LocalizedTag(std::string value);
    // Localises the text again (after a language switch, say).
    void RefreshLocalizedTag();
    // The GuiText on this component's object, or null.
    Engine::GuiText* guiText() const;
    // The first localised text of the loaded scenes, in the order they were made (the title's heading on the
    // title), or null.
    static Engine::GuiText* FirstLocalizedGuiText();

    // The text the element shows for its key in the current language: line breaks for "[br]", upper-cased when
    // asked; none when the element is not localised.
    std::optional<std::string> LocalizedString() const;

    // Restores the captured layout, captures it again and applies the current language's rules (the element's own
    // and the global one), so layouts never pile up across runs or switches.
    void UpdateLayout(GuiTextLayout& layout, const LocalizedFontSettings* settings);
    // Puts back the layout captured before the rules, if a rule changed it.
    void ResetToOldParameters(GuiTextLayout& layout);

    template <class Element>
    void UpdateLocalizedText(Element& element) {
        UpdateFont(element);
        if (auto text = LocalizedString()) element.Text(std::move(*text));
    }

    template <class Element>
    void UpdateFont(Element& element) {
        LocalizedFontSettings* settings = LocalizedFontSettings::instance();
        GuiTextLayout layout = element.layout();
        UpdateLayout(layout, settings);
        element.layout(layout);
        UpdateMaterialAndFontText(element, settings);
    }

    // Switches the element to the current language's version of its font; true when it did.
    template <class Element>
    bool UpdateMaterialAndFontText(Element& element, LocalizedFontSettings* settings) {
        if (!settings) return false;
        const FontData* font = settings->FindLocalizedFontData(element.fontName(), Language::CurrentLanguage());
        if (!font) return false;
        element.SetFont(*font);
        return true;
    }

protected:
    void Awake() override;

private:
    // Localises the GuiText on this object, when it has one.
    void UpdateLocalizedText();
    void OnGuiTextMeshBuild();
};

// Upper-cases ASCII and the Latin-1 letters written in UTF-8 ("é" to "É"); other characters stay.
std::string UpperCaseText(std::string_view text);
