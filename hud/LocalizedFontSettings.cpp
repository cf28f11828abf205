// Per-language layout rules and the lookup of each language's fonts.
#include "hud/LocalizedFontSettings.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/TypeInfo.h"
#include "hud/Language.h"

using Engine::EnumInfo;

// Applies layout rules to texts, puts captured layouts back, registers the rule types and finds
// each language's fonts. A GuiTextParameters record has two uses: built from an element it is a
// snapshot that SetGuiText writes back, and as a rule ModifyGuiText combines it with the element's
// present layout. FindLocalizedFontData cuts a font's name down to its base, has LanguageFonts
// look for the wanted language's asset and caches the answer. Alignments are stored one higher
// than the element's, which leaves 0 free for None.
GuiTextParameters::GuiTextParameters(const GuiTextLayout& element)
    : maxWidth(element.maxWidth),
      characterSize(element.characterSize),
      lineSpacing(element.lineSpacing),
      characterSpacing(element.characterSpacing),
      localPosition(element.localPosition),
      alignment(static_cast<AlignmentType>(element.alignment + 1)) {}

// Works on the element's present values, so applying a rule twice compounds it: size 2 under a
// factor of 1.5 becomes 3, then 4.5. Callers restore the unruled layout first, as
// LocalizedText::UpdateLayout does.
void GuiTextParameters::ModifyGuiText(GuiTextLayout& element) const {
    // With a maxWidth of 0.5, a width of 10 becomes 5 when multiplied and 10.5 when added. The
    // default record multiplies by 1 and so keeps the width.
    element.maxWidth = maxWidthComposeType == ComposeType::Muliplicative ? maxWidth * element.maxWidth
                                                                         : maxWidth + element.maxWidth;
    element.characterSize *= characterSize;
    element.lineSpacing *= lineSpacing;
    // Replaced, not scaled: a rule left at the default 1 still sets the element's spacing to 1.
    element.characterSpacing = characterSpacing;
    // The characterSize here is the rule's own factor, not the element's resulting size: an offset
    // of 2 with a factor of 0.5 moves the element by 1 whatever its size.
    const Engine::Vector3 offset =
        positionOffsetScale == OffsetScale::CharacterSize ? localPosition * characterSize : localPosition;
    element.localPosition = element.localPosition + offset;
    // Undoes the shift by one, so Center, 2 here, becomes the element's 1.
    if (alignment != AlignmentType::None) element.alignment = static_cast<int>(alignment) - 1;
}

// Assigns every value outright and ignores the two scaling modes, which matter only to rules. A
// snapshot of an alignment from 0 to 2 holds 1 to 3, so it is never taken for None.
void GuiTextParameters::SetGuiText(GuiTextLayout& element) const {
    element.maxWidth = maxWidth;
    element.characterSize = characterSize;
    element.lineSpacing = lineSpacing;
    element.characterSpacing = characterSpacing;
    element.localPosition = localPosition;
    if (alignment != AlignmentType::None) element.alignment = static_cast<int>(alignment) - 1;
}

// The unnamed parameter only selects the overload by its type; its value is not read.
EnumInfo DescribeEnum(GuiTextParameters::OffsetScale) {
    using E = GuiTextParameters::OffsetScale;
    return EnumInfo::Define<E>("GuiTextParameters::OffsetScale").Value("Unit", E::Unit).Value("CharacterSize",
                                                                                               E::CharacterSize);
}

EnumInfo DescribeEnum(GuiTextParameters::ComposeType) {
    using E = GuiTextParameters::ComposeType;
    // The registered string and the enumerator are separate, so renaming one leaves the other as
    // it was.
    return EnumInfo::Define<E>("GuiTextParameters::ComposeType")
        .Value("Muliplicative", E::Muliplicative)
        .Value("Additive", E::Additive);
}

EnumInfo DescribeEnum(GuiTextParameters::AlignmentType) {
    using E = GuiTextParameters::AlignmentType;
    return EnumInfo::Define<E>("GuiTextParameters::AlignmentType")
        .Value("None", E::None)
        .Value("Left", E::Left)
        .Value("Center", E::Center)
        .Value("Right", E::Right);
}

EnumInfo DescribeEnum(GuiTextOverrideParameters::OverrideType) {
    using E = GuiTextOverrideParameters::OverrideType;
    return EnumInfo::Define<E>("GuiTextOverrideParameters::OverrideType")
        .Value("DoNotOverride", E::DoNotOverride)
        .Value("Override", E::Override)
        .Value("Compose", E::Compose);
}

// The description is built on the first call and the same object is returned from then on.
const Engine::TypeInfo& GuiTextParameters::Type() {
    static const auto info = Engine::TypeInfo::Define<GuiTextParameters>("GuiTextParameters")
                                 .Enum<OffsetScale>()
                                 .Enum<ComposeType>()
                                 .Enum<AlignmentType>()
                                 .Field("maxWidth", &GuiTextParameters::maxWidth)
                                 .Field("characterSize", &GuiTextParameters::characterSize)
                                 .Field("lineSpacing", &GuiTextParameters::lineSpacing)
                                 .Field("characterSpacing", &GuiTextParameters::characterSpacing)
                                 .Field("localPosition", &GuiTextParameters::localPosition)
                                 .Field("positionOffsetScale", &GuiTextParameters::positionOffsetScale)
                                 .Field("maxWidthComposeType", &GuiTextParameters::maxWidthComposeType)
                                 .Field("alignment", &GuiTextParameters::alignment);
    return info;
}

const Engine::TypeInfo& GuiTextOverrideParameters::Type() {
    static const auto info = Engine::TypeInfo::Define<GuiTextOverrideParameters>("GuiTextOverrideParameters")
                                 .Enum<LanguageCode>()
                                 .Enum<OverrideType>()
                                 .Field("targetLanguage", &GuiTextOverrideParameters::targetLanguage)
                                 .Field("overrideType", &GuiTextOverrideParameters::overrideType)
                                 .Field("guiTextParameters", &GuiTextOverrideParameters::guiTextParameters);
    return info;
}

const Engine::TypeInfo& LocalizedFontSettings::TargetedGuiTextParameters::Type() {
    static const auto info =
        Engine::TypeInfo::Define<TargetedGuiTextParameters>("LocalizedFontSettings::TargetedGuiTextParameters")
            .Enum<LanguageCode>()
            .Field("langCode", &TargetedGuiTextParameters::langCode)
            .Field("modifier", &TargetedGuiTextParameters::modifier);
    return info;
}

// The font cache is left out of the registered fields, as it is filled during the run.
const Engine::TypeInfo& LocalizedFontSettings::Type() {
    static const auto info =
        Engine::TypeInfo::Define<LocalizedFontSettings, Engine::DataAsset>("LocalizedFontSettings")
            .Enum<LanguageCode>()
            .Field("defaultLanguage", &LocalizedFontSettings::defaultLanguage)
            .Field("useEditorSystemLanguageInEditor", &LocalizedFontSettings::useEditorSystemLanguageInEditor)
            .Field("editorSystemLanguage", &LocalizedFontSettings::editorSystemLanguage)
            .Field("globalModifiers", &LocalizedFontSettings::globalModifiers);
    return info;
}

// "Title" and FR give the path "Fonts/Title FR". An asset that exists but does not load as a data
// asset also counts as none.
std::optional<FontData> LanguageFonts::LoadFontDataFromResources(std::string_view fontName, LanguageCode code) {
    const std::string path = std::string(fontDirectory) + std::string(fontName) + " " + std::string(ToString(code));
    // The cheap probe first: most fonts have no version in most languages, and a miss need not be logged.
    if (!Engine::Resources::Exists(path)) return std::nullopt;
    auto* font = Engine::Resources::Load<Engine::DataAsset>(path);
    if (!font) return std::nullopt;
    Engine::Resources::Keep(font);  // the cache below holds it for the run
    return FontData{path, font};
}

// The pointer leads into globalModifiers, so it holds only until that list is changed.
const GuiTextParameters* LocalizedFontSettings::GetGlobalModifier(LanguageCode code) const {
    const auto found = std::ranges::find(globalModifiers, code, &TargetedGuiTextParameters::langCode);
    return found == globalModifiers.end() ? nullptr : &found->modifier;
}

// Cuts three characters without looking at them: "Title FR" gives "Title", and a name of exactly
// three gives an empty string. Whether the ending really is a language is for
// IsLocalizedFontMaterial to tell.
std::optional<std::string> LocalizedFontSettings::ToFontName(std::string_view fontAssetName) {
    if (fontAssetName.size() < 3) return std::nullopt;
    return std::string(fontAssetName.substr(0, fontAssetName.size() - 3));
}

LanguageCode LocalizedFontSettings::ToFontLanguage(std::string_view fontAssetName) {
    // A shorter name is passed on whole, since the subtraction below would wrap around and make
    // substr throw.
    if (fontAssetName.size() < 2) return Language::GetLanguageEnum(fontAssetName);
    return Language::GetLanguageEnum(fontAssetName.substr(fontAssetName.size() - 2));
}

bool LocalizedFontSettings::IsLocalizedFontMaterial(std::string_view fontAssetName) {
    // The length is tested first, because the index would wrap around for a shorter name.
    if (fontAssetName.size() < 3 || fontAssetName[fontAssetName.size() - 3] != ' ') return false;
    const std::string code(fontAssetName.substr(fontAssetName.size() - 2));
    const std::vector<std::string> languages = Language::GetLanguages();
    // The match is exact, so a lower-case ending or a code missing from the list makes the name an
    // ordinary one.
    return std::ranges::find(languages, code) != languages.end();
}

const FontData* LocalizedFontSettings::FindLocalizedFontData(std::string_view fontAssetName, LanguageCode language) {
    // The ending is checked before it is turned into a code, so names without a language ending
    // never reach ToFontLanguage.
    if (IsLocalizedFontMaterial(fontAssetName) && ToFontLanguage(fontAssetName) == language) return nullptr;
    const std::optional<std::string> fontName = ToFontName(fontAssetName);
    if (!fontName) return nullptr;
    // Creates the language's empty table on first use.
    auto& fonts = _localizedFontDataDictionary[language];
    auto found = fonts.find(*fontName);
    if (found == fonts.end()) {
        // An empty result is stored as well, which keeps both the resource lookup and the warning
        // below to one per font and language.
        found = fonts.emplace(*fontName, LanguageFonts::LoadFontDataFromResources(*fontName, language)).first;
        // A font named for a language that has no counterpart in this one is a gap in the game's fonts; other names
        // (a font no language has a version of) are looked for and missed quietly. Once each, as the miss is kept.
        if (!found->second && IsLocalizedFontMaterial(fontAssetName))
            Engine::Debug::LogWarning("LocalizedFontSettings: no font " + std::string(LanguageFonts::fontDirectory) +
                                      *fontName + " " + std::string(ToString(language)) + "; the text keeps " +
                                      std::string(fontAssetName));
    }
    // Map entries stay in place when others are added, so the pointer remains good while the entry
    // is in the cache.
    return found->second ? &*found->second : nullptr;
}
