// TypingText: types a text element's text out letter by letter, the newest letter fading in, with a letter sound
// and pauses after punctuation. The whole text always stays in the element (the rest behind a transparent colour
// tag), so its layout never moves while it types.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "framework/GameTimer.h"

namespace Engine {
class AudioSource;
class GuiText;
class TypeInfo;
}  // namespace Engine

class TypingText : public Engine::Behaviour {
public:
    struct DialogSegment {
        int targetCharIndex = 0;  // the caret position at which the segment ends
        float pauseLength = 0;    // seconds
    };

    float _typingSpeed = 20;  // characters per second
    float _shortPauseTime = 0.25f;
    float _mediumPauseTime = 0.5f;
    float _longPauseTime = 1;
    std::vector<std::string> _shortPauseArray{",", ":"};
    std::vector<std::string> _mediumPauseArray{"?", "!", ".", ";"};
    std::vector<std::string> _longPauseArray{"..."};
    Engine::Ref<Engine::AudioSource> _letterAppearingSound;

    void Type(const std::string& text);
    // While typing, the whole text at once.
    void Skip();
    // The whole text at once, laid out now; typing ends.
    void Text(const std::string& text);
    const std::string& Text() const { return _text; }
    bool isTyping() const { return _isTyping; }
    // Where the element's insertion point stands at the caret, in world space.
    Engine::Vector3 currentCaretPosition() const;

    const std::vector<DialogSegment>& dialogSegments() const { return _dialogSegments; }
    // The plan of pauses for a text: one segment per separator met, the last ending at the text's end.
    std::vector<DialogSegment> CalcDialogSegments(const std::string& text) const;
    // The colour tag this component writes, "RGBA(1,1,1,0.25)".
    static std::string ColourTag(const Engine::Color& colour);
    // Letter sounds played so far.
    int lettersSounded() const { return _lettersSounded; }

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    // One shown character of the text and the markup (colour tags, line breaks) just before it.
    struct Unit {
        std::size_t begin = 0;      // byte offset of the markup before the character
        std::size_t character = 0;  // byte offset of the character itself
        std::size_t end = 0;        // byte offset after it
    };
    void Split();
    std::string Shown(int n, float fadeAlpha) const;
    void SetElementText(const std::string& text);

    Engine::Ref<Engine::GuiText> _guiText;
    std::string _text;
    std::vector<Unit> _units;
    std::string _plain;  // the text's characters without markup, one byte-run per unit
    std::vector<std::size_t> _plainToUnit;  // byte of `_plain` -> its unit
    float _caretPosition = 0;
    int _lastCaretPosition = 0;
    bool _isTyping = false;
    int _currentSegment = 0;
    Framework::GameTimer _pauseTimer{0};
    std::string _transparentColorStr;
    std::vector<std::string> _shortPauseCharacters, _mediumPauseCharacters, _longPauseCharacters, _separators;
    std::vector<DialogSegment> _dialogSegments;
    int _lettersSounded = 0;
};
