// The language codes' names for data files.
#include "hud/LanguageCode.h"

#include "engine/core/EnumInfo.h"

// Registers every entry of LanguageCodeNames under its array index, so "EN" at index 25 becomes
// LanguageCode::EN.
Engine::EnumInfo DescribeEnum(LanguageCode) {
    auto builder = Engine::EnumInfo::Define<LanguageCode>("LanguageCode");
    for (std::size_t i = 0; i < LanguageCodeNames.size(); ++i)
        builder.Value(std::string(LanguageCodeNames[i]), static_cast<LanguageCode>(i));
    return builder;
}
