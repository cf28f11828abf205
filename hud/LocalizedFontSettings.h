// The per-language layout and font rules of localised texts: the layout record a rule applies to a text element
// (GuiTextParameters), an element's own per-language rules (GuiTextOverrideParameters), and the game-wide settings
// asset with its global rules and its cache of fonts found per language (LocalizedFontSettings).
//
// A localised font is a data asset "Fonts/" + font name + " " + two-letter code ("Fonts/Title FR"); an element
// whose font is named by that rule counts as using that language's font.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DataAsset.h"
#include "engine/math/Math.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/Ref.h"
#include "framework/DataAssetSingleton.h"
#include "hud/LanguageCode.h"

namespace Engine {
class TypeInfo;
}

// The layout of a text element that the rules read and change. Alignment is the toolkit's: Left 0, Center 1,
// Right 2.
struct GuiTextLayout {
    float maxWidth = 0;
    float characterSize = 1;
    float lineSpacing = 1;
    float characterSpacing = 1;
    Engine::Vector3 localPosition{0.0f, 0.0f, 0.0f};
    int alignment = 0;
};

struct GuiTextParameters {
    enum class OffsetScale { Unit = 0, CharacterSize = 1 };
    enum class ComposeType { Muliplicative = 0, Additive = 1 };
    // The toolkit's alignment plus one; None leaves the alignment as it is.
    enum class AlignmentType { None = 0, Left = 1, Center = 2, Right = 3 };

    float maxWidth = 1;
    float characterSize = 1;
    float lineSpacing = 1;
    float characterSpacing = 1;
    Engine::Vector3 localPosition{0.0f, 0.0f, 0.0f};
    OffsetScale positionOffsetScale = OffsetScale::Unit;
    ComposeType maxWidthComposeType = ComposeType::Muliplicative;
    AlignmentType alignment = AlignmentType::None;

    GuiTextParameters() = default;
    // Captures the element's layout (alignment as the element's plus one).
    explicit GuiTextParameters(const GuiTextLayout& element);

    // Applies this record as a rule: width times or plus maxWidth, size and line spacing multiplied, character
    // spacing replaced, position moved by the offset (scaled by this record's size when asked), alignment set.
    void ModifyGuiText(GuiTextLayout& element) const;
    // Puts a captured layout back.
    void SetGuiText(GuiTextLayout& element) const;

    static const Engine::TypeInfo& Type();
};

Engine::EnumInfo DescribeEnum(GuiTextParameters::OffsetScale);
Engine::EnumInfo DescribeEnum(GuiTextParameters::ComposeType);
Engine::EnumInfo DescribeEnum(GuiTextParameters::AlignmentType);

// One element's rule for one language.
struct GuiTextOverrideParameters {
    // DoNotOverride: the global rule alone; Override: this record alone; Compose: the global rule, then this one.
    enum class OverrideType { DoNotOverride = 0, Override = 1, Compose = 2 };

    LanguageCode targetLanguage = LanguageCode::N;
    OverrideType overrideType = OverrideType::DoNotOverride;
    GuiTextParameters guiTextParameters;

    static const Engine::TypeInfo& Type();
};

Engine::EnumInfo DescribeEnum(GuiTextOverrideParameters::OverrideType);

// A language's font found among the resources: its path and the font asset itself.
struct FontData {
    std::string path;
    Engine::Ref<Engine::DataAsset> font;
};

// Finds a language's version of a font among the resources.
class LanguageFonts {
public:
    static constexpr std::string_view fontDirectory = "Fonts/";
    // The font "Fonts/" + name + " " + code, or none when there is no such asset.
    static std::optional<FontData> LoadFontDataFromResources(std::string_view fontName, LanguageCode code);
};

class LocalizedFontSettings : public DataAssetSingleton<LocalizedFontSettings> {
public:
    struct TargetedGuiTextParameters {
        LanguageCode langCode = LanguageCode::N;
        GuiTextParameters modifier;

        static const Engine::TypeInfo& Type();
    };

    LanguageCode defaultLanguage = LanguageCode::EN;
    // Settings of the editor with no effect when the game runs.
    bool useEditorSystemLanguageInEditor = false;
    std::string editorSystemLanguage;
    // The rule every element follows in a language unless its own rule overrides it.
    std::vector<TargetedGuiTextParameters> globalModifiers;

    // The first global rule for the language, or null.
    const GuiTextParameters* GetGlobalModifier(LanguageCode code) const;
    // The language's version of the font an element uses, or null when the element already uses that language's
    // font or the language has none. Each font and language pair is looked for among the resources once; a miss
    // is remembered too.
    const FontData* FindLocalizedFontData(std::string_view fontAssetName, LanguageCode language);

    // The font's name without its " CC" ending; none for a name too short to have one.
    static std::optional<std::string> ToFontName(std::string_view fontAssetName);
    // The code of the name's last two characters (logged and the current language when it names none).
    static LanguageCode ToFontLanguage(std::string_view fontAssetName);
    // Whether the name ends in a blank and the code of a language that has sheets.
    static bool IsLocalizedFontMaterial(std::string_view fontAssetName);

    static const Engine::TypeInfo& Type();

private:
    std::map<LanguageCode, std::map<std::string, std::optional<FontData>, std::less<>>> _localizedFontDataDictionary;
};
