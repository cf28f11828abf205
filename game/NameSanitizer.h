// NameSanitizer: makes a name that came from a peer or a player safe to show and to log.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class NameSanitizer {
public:
    static constexpr std::size_t MaxLength = 32;  // bytes, never cutting a character in two

    // Replaces each byte that is not part of well-formed UTF-8 with U+FFFD, removes the shown texts' markup (colour
    // tags "RGBA(...)", "[br]", "[ICON]", placeholders such as "<PLAYER>", a leading "#!") and control characters,
    // then caps the length. Markup that removing other markup brings together is removed as well.
    static std::string Sanitize(std::string_view name);
    // True when every byte belongs to a well-formed UTF-8 sequence.
    static bool IsValidUtf8(std::string_view text);
};
