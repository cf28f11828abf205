// The typewriter text.
#include "hud/TypingText.h"

#include <algorithm>
#include <charconv>

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiFont.h"
#include "engine/gui/GuiText.h"

namespace {

// Text is split into units, one per visible character with the markup before it, and the pauses
// are planned over the text without markup. Type stores both and hides the whole text; each Update
// then moves a caret counted in units, holds it at segment ends and rewrites the element through
// Shown. Byte offsets and unit indices are both in use, and _plainToUnit converts between them.
// Awake must run before Type to fill the separator lists, and Start to build the transparent tag,
// without which nothing is hidden.
constexpr std::string_view ColourStart = "RGBA(";
constexpr std::string_view LineBreak = "[br]";

// to_chars ignores the locale, so the decimal mark is a point and cannot add a comma to a tag that
// is recognised by having exactly three.
std::string Number(float value) {
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc{} ? std::string(buffer, end) : std::string("0");
}

// The length of well-formed markup at the start of `text` (a colour tag closed by ")" or a line break), else 0.
std::size_t MarkupLength(std::string_view text) {
    if (text.starts_with(LineBreak)) return LineBreak.size();
    if (!text.empty() && (text.front() == '\n' || text.front() == '\r')) return 1;
    if (!text.starts_with(ColourStart)) return 0;
    const std::size_t close = text.find(')', ColourStart.size());
    if (close == std::string_view::npos) return 0;
    // Four numbers the element will read as a colour; anything else shows as characters.
    const std::string_view inside = text.substr(ColourStart.size(), close - ColourStart.size());
    // Three commas mean four values: "RGBA(1,1,1,0.5)" passes and gives a length of 15, while a
    // tag with three values is typed out as plain characters.
    if (std::count(inside.begin(), inside.end(), ',') != 3) return 0;
    // Only the characters are checked, not whether each value parses. The letter e is allowed
    // because very small numbers may be written with an exponent.
    if (inside.find_first_not_of("0123456789.,+- eE") != std::string_view::npos) return 0;
    return close + 1;
}

bool IsColourTag(std::string_view markup) { return markup.starts_with(ColourStart); }

// Line breaks are kept, so the hidden part of the text still breaks where the visible text will.
std::string WithoutColourTags(std::string_view text) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t markup = MarkupLength(text.substr(at));
        if (markup && IsColourTag(text.substr(at, markup))) {
            at += markup;
            continue;
        }
        // Anything that is not markup is copied one byte at a time, which keeps characters of
        // several bytes intact because their bytes stay in order.
        const std::size_t step = markup ? markup : 1;
        out.append(text.substr(at, step));
        at += step;
    }
    return out;
}

}  // namespace

const Engine::TypeInfo& TypingText::Type() {
    static const auto info = Engine::TypeInfo::Define<TypingText, Engine::Behaviour>("TypingText")
                                 .Field("_typingSpeed", &TypingText::_typingSpeed)
                                 .Field("_shortPauseTime", &TypingText::_shortPauseTime)
                                 .Field("_mediumPauseTime", &TypingText::_mediumPauseTime)
                                 .Field("_longPauseTime", &TypingText::_longPauseTime)
                                 .Field("_shortPauseArray", &TypingText::_shortPauseArray)
                                 .Field("_mediumPauseArray", &TypingText::_mediumPauseArray)
                                 .Field("_longPauseArray", &TypingText::_longPauseArray)
                                 .Field("_letterAppearingSound", &TypingText::_letterAppearingSound);
    return info;
}

std::string TypingText::ColourTag(const Engine::Color& colour) {
    return std::string(ColourStart) + Number(colour.r) + "," + Number(colour.g) + "," + Number(colour.b) + "," +
           Number(colour.a) + ")";
}

void TypingText::Awake() {
    _guiText = GetComponent<Engine::GuiText>();
    SetElementText("");
    // The plan works from these copies, so changing the public arrays after Awake has no effect.
    _shortPauseCharacters = _shortPauseArray;
    _mediumPauseCharacters = _mediumPauseArray;
    _longPauseCharacters = _longPauseArray;
    _separators.clear();
    // The order short, medium, long matters: CalcDialogSegments settles a tie in favour of the
    // later entry.
    for (const auto* list : {&_shortPauseCharacters, &_mediumPauseCharacters, &_longPauseCharacters})
        _separators.insert(_separators.end(), list->begin(), list->end());
    _pauseTimer.StopTimer();
}

void TypingText::Start() { _transparentColorStr = ColourTag({0, 0, 0, 0}); }

void TypingText::SetElementText(const std::string& text) {
    if (Engine::GuiText* element = _guiText.get()) element->Text(text);
}

// Markup is never split by the caret: each tag or line break belongs to the character after it.
void TypingText::Split() {
    _units.clear();
    _plain.clear();
    _plainToUnit.clear();
    std::size_t at = 0;
    std::size_t begin = 0;
    while (at < _text.size()) {
        // Only `at` moves past markup while `begin` stays, so several tags in a row all join the
        // next character's unit.
        if (const std::size_t markup = MarkupLength(std::string_view(_text).substr(at))) {
            at += markup;
            continue;
        }
        std::size_t next = at;
        char32_t c = 0;
        Engine::GuiFont::NextCharacter(_text, next, c);
        // Forces a step of at least one byte, so a character that cannot be read does not stall
        // the loop.
        if (next <= at) next = at + 1;
        // For "RGBA(1,0,0,1)A" the unit has begin 0, character 13 and end 14. Markup after the
        // last character belongs to no unit.
        _units.push_back({begin, at, next});
        _plain.append(_text, at, next - at);
        // Each byte of the character gets the same unit index, so a two-byte character at unit 3
        // adds 3 twice.
        _plainToUnit.resize(_plain.size(), _units.size() - 1);
        at = begin = next;
    }
}

// Repeatedly finds the nearest separator from p and ends a segment just after it. With the default
// lists "Hi, you..." gives an end at 3 with a 0.25 pause, then an end at 10 with none. Positions
// here are bytes of the given text.
std::vector<TypingText::DialogSegment> TypingText::CalcDialogSegments(const std::string& text) const {
    std::vector<DialogSegment> segments;
    const std::size_t length = text.size();
    std::size_t p = 0;
    // The body runs at least once, so an empty text still gets one segment, ending at 0.
    do {
        std::size_t best = std::string::npos;
        const std::string* found = nullptr;
        for (const std::string& separator : _separators) {
            // An empty separator would match at p without moving it, and the loop would not end.
            if (separator.empty()) continue;
            const std::size_t at = text.find(separator, p);
            // On a tie the later separator in the list wins, so "..." beats ".".
            if (at != std::string::npos && (best == std::string::npos || at <= best)) {
                best = at;
                found = &separator;
            }
        }
        DialogSegment segment;
        std::size_t end = found ? best + found->size() : length;
        segment.targetCharIndex = static_cast<int>(end);
        // A separator that closes the text earns no pause, as nothing follows it.
        if (end >= length) segment.pauseLength = 0;
        else if (std::find(_longPauseCharacters.begin(), _longPauseCharacters.end(), *found) != _longPauseCharacters.end())
            segment.pauseLength = _longPauseTime;
        else if (std::find(_mediumPauseCharacters.begin(), _mediumPauseCharacters.end(), *found) !=
                 _mediumPauseCharacters.end())
            segment.pauseLength = _mediumPauseTime;
        else segment.pauseLength = _shortPauseTime;
        segments.push_back(segment);
        p = end;
    } while (p < length);
    return segments;
}

void TypingText::Type(const std::string& text) {
    _text = text;
    Split();
    _caretPosition = 0;
    _lastCaretPosition = 0;
    _currentSegment = 0;
    // A pause left over from an earlier text would hold the new one back.
    _pauseTimer.StopTimer();
    SetElementText(_transparentColorStr + WithoutColourTags(_text));
    _isTyping = true;
    // The plan counts in characters: convert the plain text's byte positions to character indices.
    _dialogSegments.clear();
    for (DialogSegment segment : CalcDialogSegments(_plain)) {
        const auto byte = static_cast<std::size_t>(segment.targetCharIndex);
        // The unit at the byte just past a separator equals the number of characters before it. A
        // two-byte character and a comma end at byte 3, which becomes index 2.
        segment.targetCharIndex =
            byte >= _plain.size() ? static_cast<int>(_units.size()) : static_cast<int>(_plainToUnit[byte]);
        _dialogSegments.push_back(segment);
    }
}

void TypingText::Skip() {
    if (!_isTyping) return;
    SetElementText(_text);
    _isTyping = false;
    // The caret goes to the end as well, since currentCaretPosition reads it even when typing is
    // over.
    _caretPosition = static_cast<float>(_units.size());
}

void TypingText::Text(const std::string& text) {
    _text = text;
    Split();
    SetElementText(text);
    if (const Engine::GuiText* element = _guiText.get()) element->layout();
    _isTyping = false;
    _caretPosition = static_cast<float>(_units.size());
}

// Expects n between 0 and the number of units. For "abc" with n 2 and a fade of 0.5 it gives "a",
// RGBA(1,1,1,0.5), "b", the transparent tag, "c".
std::string TypingText::Shown(int n, float fadeAlpha) const {
    // The characters before n keep the text's own colours; the newest fades in from transparent white; the rest
    // hide behind the transparent tag, their own colour tags taken out so none of them shows early.
    const std::size_t cut = n < static_cast<int>(_units.size()) ? _units[static_cast<std::size_t>(n)].character
                                                                : _text.size();
    std::string shown;
    if (n > 0) {
        const Unit& newest = _units[static_cast<std::size_t>(n - 1)];
        // The newest character's own markup goes in first, so the white tag that follows it
        // decides the colour while it fades in.
        shown.append(_text, 0, newest.character);
        shown += ColourTag({1, 1, 1, fadeAlpha});
        shown.append(_text, newest.character, cut - newest.character);
    } else {
        shown.append(_text, 0, cut);
    }
    shown += _transparentColorStr;
    shown += WithoutColourTags(std::string_view(_text).substr(cut));
    return shown;
}

void TypingText::Update() {
    if (!_isTyping) return;
    const float delta = Engine::Time::deltaTime();
    if (_pauseTimer.running()) {
        // The caret stands still during a pause, including the frame in which the timer runs out.
        if (_pauseTimer.Update(delta)) _pauseTimer.StopTimer();
        return;
    }
    // At 20 characters a second and 60 frames a second the caret gains a third of a character per
    // frame.
    _caretPosition += _typingSpeed * delta;
    int n = static_cast<int>(_caretPosition);
    const int length = static_cast<int>(_units.size());
    // Reaching the end restores the plain text with its own colours. An empty text ends here on
    // its first update.
    if (n >= length) {
        SetElementText(_text);
        _isTyping = false;
        return;
    }
    // The pause starts once the caret has passed the segment's end, so the separator is already
    // showing. The last segment ends at the full length, which n cannot exceed here, so it starts
    // no pause.
    if (_currentSegment < static_cast<int>(_dialogSegments.size()) &&
        _dialogSegments[static_cast<std::size_t>(_currentSegment)].targetCharIndex < n) {
        const DialogSegment& segment = _dialogSegments[static_cast<std::size_t>(_currentSegment)];
        // Only n is pulled back; _caretPosition keeps its lead. With an end at 3 and the caret at
        // 4.2, three characters show during the pause and typing goes on from 4.2.
        n = segment.targetCharIndex;
        _pauseTimer = Framework::GameTimer(segment.pauseLength);
        _pauseTimer.StartTimer();
        ++_currentSegment;
    }
    // A new character starts fully transparent in the frame it appears and brightens in the
    // following ones.
    float fade = 0;
    if (n > _lastCaretPosition) {
        const std::size_t from = _units[static_cast<std::size_t>(_lastCaretPosition)].character;
        const std::size_t to = _units[static_cast<std::size_t>(n - 1)].end;
        // A single space is silent, but a space that arrives together with other characters is
        // not. One sound covers however many characters a frame adds.
        const bool loneBlank = n - _lastCaretPosition == 1 && _text.compare(from, to - from, " ") == 0;
        if (Engine::AudioSource* sound = _letterAppearingSound.get(); sound && !loneBlank) {
            sound->PlayOneShot(sound->clip.get());
            ++_lettersSounded;
        }
    } else {
        // The progress toward the next character; after a pause the caret may have run ahead.
        fade = std::clamp(_caretPosition - static_cast<float>(_lastCaretPosition), 0.0f, 1.0f);
    }
    SetElementText(Shown(n, fade));
    _lastCaretPosition = n;
}

// Uses the caret cut down to a whole number, which can be ahead of the characters shown during a
// pause. Without an element it returns the zero vector.
Engine::Vector3 TypingText::currentCaretPosition() const {
    const Engine::GuiText* element = _guiText.get();
    return element ? element->GetInsertionPointWorldPosition(static_cast<int>(_caretPosition)) : Engine::Vector3{};
}
