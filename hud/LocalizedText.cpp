// The localised text's layout rules and shown text.
#include "hud/LocalizedText.h"

#include <algorithm>

#include "engine/core/TypeInfo.h"
#include "hud/StringExtensions.h"

std::string UpperCaseText(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c >= 'a' && c <= 'z') {
            out[i] = static_cast<char>(c - 'a' + 'A');
        } else if (c == 0xC3 && i + 1 < out.size()) {
            // U+00E0 to U+00FE, but for the division sign, upper-case 0x20 lower.
            const auto next = static_cast<unsigned char>(out[i + 1]);
            if (next >= 0xA0 && next <= 0xBE && next != 0xB7) out[i + 1] = static_cast<char>(next - 0x20);
            ++i;
        }
    }
    return out;
}

const Engine::TypeInfo& LocalizedText::Type() {
    static const auto info = Engine::TypeInfo::Define<LocalizedText>("LocalizedText")
                                 .Field("_localized", &LocalizedText::_localized)
                                 .Field("_localizedTag", &LocalizedText::_localizedTag)
                                 .Field("_sheetContainingTag", &LocalizedText::_sheetContainingTag)
                                 .Field("_capitalize", &LocalizedText::_capitalize)
                                 .Field("_notMeantToBeLocalized", &LocalizedText::_notMeantToBeLocalized)
                                 .Field("_textSetFromCode", &LocalizedText::_textSetFromCode)
                                 .Field("_customPostTag", &LocalizedText::_customPostTag)
                                 .Field("overrideParametersList", &LocalizedText::overrideParametersList);
    return info;
}

std::optional<std::string> LocalizedText::LocalizedString() const {
    if (!_localized) return std::nullopt;
    std::string text = StringExtensions::ReplaceAll(Language::Get(_sheetContainingTag, _localizedTag), "[br]", "\n");
    if (_capitalize) text = UpperCaseText(text);
    return text;
}

void LocalizedText::ResetToOldParameters(GuiTextLayout& layout) {
    if (originalParameters && usingOverridenParameters) {
        originalParameters->SetGuiText(layout);
        usingOverridenParameters = false;
    }
}

void LocalizedText::UpdateLayout(GuiTextLayout& layout, const LocalizedFontSettings* settings) {
    ResetToOldParameters(layout);
    originalParameters = GuiTextParameters(layout);
    const LanguageCode target = Language::CurrentLanguage();
    const auto own = std::ranges::find(overrideParametersList, target, &GuiTextOverrideParameters::targetLanguage);
    const bool hasOwn = own != overrideParametersList.end();
    using Type = GuiTextOverrideParameters::OverrideType;
    if (!hasOwn || own->overrideType != Type::Override) {
        if (const GuiTextParameters* global = settings ? settings->GetGlobalModifier(target) : nullptr) {
            global->ModifyGuiText(layout);
            usingOverridenParameters = true;
        }
    }
    if (hasOwn && own->overrideType != Type::DoNotOverride) {
        own->guiTextParameters.ModifyGuiText(layout);
        usingOverridenParameters = true;
    }
}
