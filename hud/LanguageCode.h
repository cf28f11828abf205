// LanguageCode: the two-letter language codes, numbered from 0; a code's name is its text form everywhere (resource
// paths, the stored preference, the list of available languages). N means "no language".
#pragma once

#include <array>
#include <string_view>

// clang-format off
enum class LanguageCode {
    // The values are implicit, so a code inserted here shifts the ones after it and needs its name
    // at the same position in LanguageCodeNames.
    N, AA, AB, AF, AM, AR, AS, AY, AZ, BA, BE, BG, BH, BI, BN, BO, BR, CA, CO, CS, CY, DA, DE, DZ, EL, EN, EO, ES, ET,
    EU, FA, FI, FJ, FO, FR, FY, GA, GD, GL, GN, GU, HA, HI, HE, HR, HU, HY, IA, ID, IE, IK, IN, IS, IT, IU, IW, JA, JI,
    JW, KA, KK, KL, KM, KN, KO, KS, KU, KY, LA, LN, LO, LT, LV, MG, MI, MK, ML, MN, MO, MR, MS, MT, MY, NA, NE, NL, NO,
    OC, OM, OR, PA, PL, PS, PT, QU, RM, RN, RO, RU, RW, SA, SD, SG, SH, SI, SK, SL, SM, SN, SO, SQ, SR, SS, ST, SU, SV,
    SW, TA, TE, TG, TH, TI, TK, TL, TN, TO, TR, TS, TT, TW, UG, UK, UR, UZ, VI, VO, WO, XH, YI, YO, ZA, ZH, ZU, IV,
};

// Indexed by the enum's value: N is 0, EN is 25 and IV, the last, is 143, which makes the size
// 144. The views point at string literals, so they stay valid for the whole run.
inline constexpr std::array<std::string_view, 144> LanguageCodeNames = {
    "N", "AA", "AB", "AF", "AM", "AR", "AS", "AY", "AZ", "BA", "BE", "BG", "BH", "BI", "BN", "BO", "BR", "CA", "CO",
    "CS", "CY", "DA", "DE", "DZ", "EL", "EN", "EO", "ES", "ET", "EU", "FA", "FI", "FJ", "FO", "FR", "FY", "GA", "GD",
    "GL", "GN", "GU", "HA", "HI", "HE", "HR", "HU", "HY", "IA", "ID", "IE", "IK", "IN", "IS", "IT", "IU", "IW", "JA",
    "JI", "JW", "KA", "KK", "KL", "KM", "KN", "KO", "KS", "KU", "KY", "LA", "LN", "LO", "LT", "LV", "MG", "MI", "MK",
    "ML", "MN", "MO", "MR", "MS", "MT", "MY", "NA", "NE", "NL", "NO", "OC", "OM", "OR", "PA", "PL", "PS", "PT", "QU",
    "RM", "RN", "RO", "RU", "RW", "SA", "SD", "SG", "SH", "SI", "SK", "SL", "SM", "SN", "SO", "SQ", "SR", "SS", "ST",
    "SU", "SV", "SW", "TA", "TE", "TG", "TH", "TI", "TK", "TL", "TN", "TO", "TR", "TS", "TT", "TW", "UG", "UK", "UR",
    "UZ", "VI", "VO", "WO", "XH", "YI", "YO", "ZA", "ZH", "ZU", "IV",
};
// clang-format on

static_assert(LanguageCodeNames[static_cast<int>(LanguageCode::EN)] == "EN");
// IV comes last, after ZU, so this check ties the end of the enum to the end of the array.
static_assert(LanguageCodeNames[static_cast<int>(LanguageCode::IV)] == "IV");
static_assert(LanguageCodeNames[static_cast<int>(LanguageCode::ZU)] == "ZU");

// Can run at compile time and allocates nothing.
inline constexpr std::string_view ToString(LanguageCode code) {
    // A negative value turns into a huge unsigned index here, so the one upper bound below catches
    // it too.
    const auto index = static_cast<std::size_t>(code);
    // 143 gives "IV", while 144 or more gives "N" instead of reading past the array.
    return index < LanguageCodeNames.size() ? LanguageCodeNames[index] : std::string_view("N");
}

namespace Engine {
// A declaration is enough for a function that returns the type; code that calls DescribeEnum needs
// the full definition.
class EnumInfo;
}
// The codes by name, for data files.
Engine::EnumInfo DescribeEnum(LanguageCode);
