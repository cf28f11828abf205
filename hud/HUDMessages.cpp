// The HUD's messages: the centre message, the top-left queue with its inline icons, the combo and multi-kill
// pulses and the frag texts.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/gui/GuiSprite.h"
#include "engine/gui/GuiText.h"
#include "engine/rendering/Renderer.h"
#include "game/ScoreController.h"
#include "hud/BlinkText.h"
#include "hud/HUD.h"
#include "hud/Language.h"
#include "hud/PulseText.h"

namespace {

// Drives the HUD's transient texts, keeping a string copy of each beside the template's element so
// the getters still answer when the element is null. A generic line gets its icons when queued,
// and each arrival or expiry rebuilds the whole top-left text from the queue. The centre message
// runs on its own timer, while combo, multi-kill and frag texts share one countdown scheme.
// Nothing expires by itself: UpdateCenterMessage, ExpireGenericMessages and UpdateTimedTexts have
// to be called regularly.
constexpr std::string_view ColourStart = "RGBA(";
constexpr std::string_view Icon = HUD::IconTag;
constexpr const char* UntaggedColour = "RGBA(1.000, 0.922, 0.016, 1.000)";  // the engine's yellow
constexpr int FragTextBlinks = 3;
constexpr float FragTextBlinkSeconds = 1;
constexpr float IconTurn = 180;          // degrees about the vertical: the HUD camera looks along -z
constexpr float IconRaise = 2.5f;        // the icon sits the character size over this above the baseline
constexpr float IconLineShare = 0.9f;    // of the text's line span

bool ReadNumber(std::string_view part) {
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    // std::from_chars accepts a minus sign but no leading plus, so the plus is dropped here.
    if (!part.empty() && part.front() == '+') part.remove_prefix(1);
    if (part.empty()) return false;
    float value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // The number must use up the whole part: "1.0x" parses as 1 but stops early, so it is refused.
    return error == std::errc{} && end == part.data() + part.size();
}

// The length of the colour tag at the start of `text` as the text element reads one (four numbers separated by
// commas, blanks allowed, closed by ")"), or 0 when there is none: a tag cut short is only characters.
std::size_t ColourTagLength(std::string_view text) {
    if (!text.starts_with(ColourStart)) return 0;
    const std::size_t close = text.find(')', ColourStart.size());
    if (close == std::string_view::npos) return 0;
    std::string_view inside = text.substr(ColourStart.size(), close - ColourStart.size());
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = inside.find(',');
        // The first three numbers must be followed by a comma and the fourth must not.
        // "RGBA(1,0,0)" fails at the third number and "RGBA(1,0,0,1,1)" at the fourth, while
        // "RGBA(1,0,0,1)" passes and gives length 13.
        if ((i < 3) == (comma == std::string_view::npos)) return 0;
        if (!ReadNumber(inside.substr(0, comma))) return 0;
        inside = i < 3 ? inside.substr(comma + 1) : std::string_view{};
    }
    return close + 1;
}

// The shown characters before byte `end` of a tag-free text laid out as the element lays it out, which is the
// element's insertion-point index there.
int ShownIndex(const Engine::GuiText& element, std::string_view text, std::size_t end) {
    // The style repeats the element's own settings, since the index is only valid for the same
    // layout. A layout setting added to the element's use has to be copied here too, or icons
    // drift from their markers.
    Engine::GuiTextStyle style;
    style.characterSize = element.characterSize;
    style.lineSpacing = element.lineSpacing;
    style.characterSpacing = element.characterSpacing;
    style.maxWidth = element.maxWidth;
    style.alignment = element.alignment;
    return static_cast<int>(Engine::LayoutGuiText(element.font.get(), text.substr(0, end), style).characters.size());
}

std::string Blanks(int count) { return std::string(static_cast<std::size_t>(std::max(0, count)), ' '); }

}  // namespace

std::string HUD::RemoveColourTags(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t found = text.find(ColourStart, at);
        if (found == std::string_view::npos) break;
        out.append(text.substr(at, found - at));
        if (const std::size_t tag = ColourTagLength(text.substr(found))) {
            at = found + tag;
        } else {
            // Not a tag the element reads: it shows as written, and so is kept.
            out.append(ColourStart);
            // Steps past the opening characters only, so the loop moves on yet still finds a real
            // tag right behind: "RGBA(RGBA(1,0,0,1)x" becomes "RGBA(x".
            at = found + ColourStart.size();
        }
    }
    out.append(text.substr(std::min(at, text.size())));
    return out;
}

// ---- centre message ----

void HUD::SetCenterText(const std::string& text) {
    _centerText = text;
    if (Engine::GuiText* centre = _centerMessage.get()) centre->Text(text);
}

void HUD::ShowCenterMessage(std::string message, float time, Engine::Color colour) {
    _centerColour = colour;
    if (Engine::GuiText* centre = _centerMessage.get()) centre->SetColor(colour);
    SetCenterText(message);
    // Resetting before the new length is set gives a message that replaces another its full time,
    // not what was left of the old one.
    _centerMessageTimer.Reset();
    _centerMessageTimer.SetTimerLength(time);
    _centerMessageTimer.StartTimer();
}

// Clears the text but leaves the timer running, so centerMessageTimeLeft can still be above zero
// afterwards; when the timer ends it merely sets the empty text again.
void HUD::RemoveCenterMessage() { SetCenterText(""); }

float HUD::centerMessageTimeLeft() const {
    return _centerMessageTimer.running() ? std::max(0.0f, _centerMessageTimer.GetTimeRemaining()) : 0.0f;
}

void HUD::UpdateCenterMessage(float deltaTime) {
    if (!_centerMessageTimer.running()) return;
    if (_centerMessageTimer.Update(deltaTime)) {
        SetCenterText("");
        // Stopping the timer makes the next calls return at the top, so the text is cleared once
        // per message.
        _centerMessageTimer.StopTimer();
    }
}

// ---- top-left queue ----

void HUD::ShowGenericMessage(std::string message, std::vector<Engine::Ref<Engine::SceneObject>> iconTemplates) {
    if (message.find(ColourStart) == std::string::npos) message = UntaggedColour + message;
    GenericMessage line;
    line.message = std::move(message);
    // Real time, unlike the centre message, which advances by the deltaTime it is handed.
    // ExpireGenericMessages must compare against the same clock.
    line.removalTime = Engine::Time::realtimeSinceStartup() + _genericMessageDisplayTime;
    Engine::GuiText* topLeft = _topLeftMessages.get();
    Engine::Transform* parent = topLeft ? topLeft->transform() : transform();
    for (const auto& entry : iconTemplates) {
        const Engine::SceneObject* iconTemplate = entry.get();
        // Null templates, and copies that could not be made, are skipped; the line is still queued
        // with the icons that remain.
        if (!iconTemplate) continue;
        Engine::SceneObject* icon = Engine::Instantiate(iconTemplate, parent, false);
        if (!icon) continue;
        icon->transform()->localRotation(Engine::AngleAxis(IconTurn, Engine::Vector3Up));
        const float size = topLeft ? topLeft->characterSize : 1;
        icon->transform()->localPosition({0, size / IconRaise, 0});
        Engine::GuiSprite* sprite = icon->GetComponent<Engine::GuiSprite>();
        // Turned about, the middle of its right edge at the marker's room: the icon covers the room along the line.
        if (sprite) sprite->SetAnchor(Engine::ScreenAnchor::MiddleRight);
        if (sprite && topLeft) {
            const float span = topLeft->LineSpan();
            if (sprite->height() > 0 && span > 0) {
                // Scales both sides by one factor to keep the proportions. A 60 by 40 sprite on a
                // line span of 20 gets factor 0.45 and becomes 27 by 18. This must happen before
                // the text is rebuilt, which reads the width to size the icon's room.
                const float factor = span / sprite->height() * IconLineShare;
                sprite->SetSize(sprite->width() * factor, sprite->height() * factor);
            }
        }
        line.icons.emplace_back(icon);
    }
    _genericMessages.push_back(std::move(line));
    ++_genericMessagesShown;
    UpdateGenericMessagesText();
}

Engine::SceneObject* HUD::healthIconTemplate() const {
    const Engine::GuiSprite* health = _healthIcon.get();
    return health ? health->sceneObject() : nullptr;
}

void HUD::ShowPickupMessage(const std::string& amount, Engine::SceneObject* iconTemplate) {
    std::vector<Engine::Ref<Engine::SceneObject>> icons;
    if (iconTemplate) icons.emplace_back(iconTemplate);
    ShowGenericMessage(amount.empty() ? std::string(Icon) : std::string(Icon) + " " + amount, std::move(icons));
}

// Builds two versions of the text: one with colour tags, which is displayed, and one without,
// which is used to measure where the icons go. Both get the same blanks in place of the markers,
// so a position found in the plain one holds for the other.
void HUD::UpdateGenericMessagesText() {
    struct Placed {
        Engine::SceneObject* icon;
        std::string room;
    };
    std::vector<Placed> placed;
    std::string shown;
    for (const GenericMessage& line : _genericMessages) {
        shown += line.message;
        shown += '\n';
        if (line.message.find(Icon) == std::string::npos || line.icons.empty()) continue;
        Engine::SceneObject* icon = line.icons.front().get();
        if (!icon) continue;
        const Engine::GuiSprite* sprite = icon->GetComponent<Engine::GuiSprite>();
        const float width = sprite ? sprite->width() : 0;
        // Rounded up so the room is at least as wide as the icon: width 27 with spaces 5 wide
        // gives 5.4, so 6 blanks. The lower bound prevents a division by zero. An icon without a
        // sprite has width 0 and its marker simply disappears.
        const int blanks = static_cast<int>(std::ceil(width / std::max(_singleSpaceWidth, 1e-6f)));
        placed.push_back({icon, Blanks(blanks)});
    }
    std::string plain = RemoveColourTags(shown);
    for (const Placed& p : placed)
        if (const std::size_t at = shown.find(Icon); at != std::string::npos) shown.replace(at, Icon.size(), p.room);
    std::vector<std::size_t> positions;
    for (const Placed& p : placed) {
        const std::size_t at = plain.find(Icon);
        if (at == std::string::npos) break;
        plain.replace(at, Icon.size(), p.room);
        // Each search finds the first marker left, so later replacements happen further along and
        // the positions already stored stay valid. They are byte offsets, which ShownIndex turns
        // into character indices.
        positions.push_back(at);
    }
    _topLeftText = shown;
    Engine::GuiText* topLeft = _topLeftMessages.get();
    if (!topLeft) return;
    // The icons stand where the markers' room begins in the shown layout, which has no tags.
    topLeft->Text(plain);
    for (std::size_t i = 0; i < positions.size(); ++i)
        placed[i].icon->transform()->position(
            topLeft->GetInsertionPointWorldPosition(ShownIndex(*topLeft, plain, positions[i])));
    // The tagged text goes in only after the icons are placed, because the insertion points are
    // read from the element while it holds the plain text.
    topLeft->Text(shown);
    if (Engine::Renderer* renderer = topLeft->GetComponent<Engine::Renderer>())
        renderer->enabled(!_genericMessages.empty());
}

void HUD::ExpireGenericMessages() {
    if (_genericMessages.empty()) return;
    // Lines are appended in order of arrival, so the front one expires first as long as
    // _genericMessageDisplayTime is not changed in between.
    const bool expired = Engine::Time::realtimeSinceStartup() > _genericMessages.front().removalTime;
    if (!expired && static_cast<int>(_genericMessages.size()) <= _maxGenericMessages) return;
    // One line a frame: a fifth line pushes the oldest out on the next frame.
    for (const auto& icon : _genericMessages.front().icons)
        if (Engine::SceneObject* object = icon.get()) Engine::Object::Destroy(object);
    // The icon objects are destroyed before this because the line holds the HUD's references to
    // them. The rebuild then moves the remaining icons to their new places.
    _genericMessages.erase(_genericMessages.begin());
    UpdateGenericMessagesText();
}

// ---- pulses and blinks ----

void HUD::DisplayComboText(std::string text, float intensity) {
    const ScoreController* scores = ScoreController::instance();
    const float fade = scores ? scores->comboKillTime : DefaultComboSeconds;
    // The pulse must get the text before the next statement moves it away.
    if (PulseText* pulse = _comboText.get()) pulse->Pulse(text, intensity, fade);
    _comboTextShown = std::move(text);
    _comboIntensity = intensity;
    _comboTimeLeft = fade;
}

void HUD::DisplayMultiKillText(const std::string& key, float intensity, bool priority) {
    const float now = Engine::Time::time();
    if (priority) {
        _timeSincePriorityDisplay = now;
    } else {
        // An ordinary text is dropped while a priority one is still within its display time,
        // boundary included. With a priority text at 10 s and _displayTime 1, one at 10.5 s is
        // dropped and one at 11.2 s is shown, resetting the mark to -1. A priority text replaces
        // whatever is up.
        if (_timeSincePriorityDisplay != -1 && now <= _timeSincePriorityDisplay + _displayTime) return;
        _timeSincePriorityDisplay = -1;
    }
    const std::string text = Language::Get(key);
    if (PulseText* pulse = _multikillText.get()) pulse->Pulse(text, intensity, _displayTime);
    _multiKillKey = key;
    _multiKillTextShown = text;
    _multiKillIntensity = intensity;
    _multiKillTimeLeft = _displayTime;
}

void HUD::DisplayFragsToWinText(int frags) {
    // Only the literal placeholder is filled: a sheet's other braces are text.
    _fragsToWinText =
        ScoreController::ReplaceAll(Language::Get("UI_MULTIPLAYER_FIRST_TO_X_WINS"), "{0}", std::to_string(frags));
    // Three blinks of one second each, so the stored copy is cleared after 3 seconds of countdown.
    _fragsToWinTimeLeft = FragTextBlinks * FragTextBlinkSeconds;
    if (BlinkText* blink = _fragsToWinMessage.get()) blink->Blink(_fragsToWinText, FragTextBlinks, FragTextBlinkSeconds);
}

void HUD::DisplayFragsLeftText(int left) {
    // Zero takes the singular key as well as one; the plural starts at two.
    _fragsLeftText =
        std::to_string(left) + " " + Language::Get(left < 2 ? "UI_MULTIPLAYER_FRAG_LEFT" : "UI_MULTIPLAYER_FRAGS_LEFT");
    _fragsLeftTimeLeft = FragTextBlinks * FragTextBlinkSeconds;
    if (BlinkText* blink = _fragsLeftMessage.get()) blink->Blink(_fragsLeftText, FragTextBlinks, FragTextBlinkSeconds);
}

void HUD::UpdateTimedTexts(float deltaTime) {
    auto countDown = [deltaTime](float& timeLeft, std::string& text) {
        // A countdown that has run out is skipped, so each text is cleared once, on the call that
        // takes its time to zero or below. Showing a text again sets its time anew and so extends
        // it.
        if (timeLeft <= 0) return;
        timeLeft -= deltaTime;
        if (timeLeft <= 0) text.clear();
    };
    countDown(_fragsToWinTimeLeft, _fragsToWinText);
    countDown(_fragsLeftTimeLeft, _fragsLeftText);
    countDown(_comboTimeLeft, _comboTextShown);
    countDown(_multiKillTimeLeft, _multiKillTextShown);
    // The key has no countdown of its own and follows the text. The combo and multi-kill
    // intensities are not reset and keep their last values.
    if (_multiKillTextShown.empty()) _multiKillKey.clear();
}
