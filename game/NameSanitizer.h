// NameSanitizer: makes a name that came from a peer or a player safe to show and to log.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class NameSanitizer {
public:
    static constexpr std::size_t MaxLength = 32;  // bytes, never cutting a character in two

    // Removes the shown texts' markup (colour tags "RGBA(...)", "[br]", "[ICON]", placeholders such as
    // "<PLAYER>", a leading "#!") and control characters, then caps the length. Markup that removing other markup
    // brings together is removed as well.
    static std::string Sanitize(std::string_view name);
};
