// LocalizedText: the localisation a sprite text element carries: whether it shows a key, which key and sheet, its
// per-language layout rules, and the layout it had before the last rule was applied. The element runs
// UpdateLocalizedText when it is initialised, when its mesh is first built, and whenever its flag, key or refresh
// is used; a language switch alone refreshes nothing.
//
// The element is any type with `GuiTextLayout layout() const`, `void layout(const GuiTextLayout&)`,
// `std::string fontName() const`, `void SetFont(const FontData&)` and `void Text(std::string)`.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hud/Language.h"
#include "hud/LocalizedFontSettings.h"

class LocalizedText {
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
};

// Upper-cases ASCII and the Latin-1 letters written in UTF-8 ("é" to "É"); other characters stay.
std::string UpperCaseText(std::string_view text);
