// The HUD's frags-to-win message: localised, formatted and blinked for a few seconds.
#include "hud/HUD.h"

#include <string_view>

#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "hud/Language.h"

namespace {

std::string ReplacePlaceholder(std::string text, std::string_view placeholder, const std::string& value) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
    return text;
}

}  // namespace

const Engine::TypeInfo& HUD::Type() {
    static const auto info = Engine::TypeInfo::Define<HUD, Engine::Behaviour>("HUD");
    return info;
}

void HUD::DisplayFragsToWinText(int frags) {
    _fragsToWinText =
        ReplacePlaceholder(Language::Get("UI_MULTIPLAYER_FIRST_TO_X_WINS"), "{0}", std::to_string(frags));
    _fragsToWinTimeLeft = FragsToWinBlinks * FragsToWinBlinkSeconds;
}

void HUD::Update() {
    if (_fragsToWinTimeLeft <= 0) return;
    _fragsToWinTimeLeft -= Engine::Time::deltaTime();
    if (_fragsToWinTimeLeft <= 0) _fragsToWinText.clear();
}
