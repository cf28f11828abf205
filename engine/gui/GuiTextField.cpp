// The text field's edits, validation, change listeners and focus.
#include "engine/gui/GuiTextField.h"

#include <algorithm>

#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiFont.h"
#include "engine/gui/UIManager.h"

namespace Engine {

namespace {

// Byte offsets of each character start, and the end.
std::vector<std::size_t> CharacterStarts(std::string_view text) {
    // The last entry is the end of the text, so the character count is the size minus one. Three
    // one-byte characters give 0, 1, 2, 3, and an empty text gives the single entry 0.
    std::vector<std::size_t> starts;
    std::size_t position = 0;
    char32_t c = 0;
    starts.push_back(0);
    while (GuiFont::NextCharacter(text, position, c))
        starts.push_back(position);
    return starts;
}

}  // namespace

void GuiTextField::Text(std::string_view value) {
    Apply(std::string(value), static_cast<int>(CharacterStarts(value).size()) - 1);
}

// Works on a copy of the text and leaves the storing to Apply, so validation sees the whole new
// text and not just the typed part.
void GuiTextField::InsertText(std::string_view typed) {
    if (!editable || typed.empty()) return;
    const auto starts = CharacterStarts(_text);
    const int at = std::clamp(_insertionPoint, 0, static_cast<int>(starts.size()) - 1);
    std::string candidate = _text;
    candidate.insert(starts[at], typed);
    // The insertion point lands after what was typed: two characters put in at 3 ask for 5.
    Apply(std::move(candidate), at + static_cast<int>(CharacterStarts(typed).size()) - 1);
}

void GuiTextField::Backspace() {
    if (!editable) return;
    const auto starts = CharacterStarts(_text);
    const int at = std::clamp(_insertionPoint, 0, static_cast<int>(starts.size()) - 1);
    if (at == 0) return;
    std::string candidate = _text;
    // Erases from one character start to the next, so a character of several bytes goes as a
    // whole.
    candidate.erase(starts[at - 1], starts[at] - starts[at - 1]);
    Apply(std::move(candidate), at - 1);
}

// Text, InsertText and Backspace all end here. The delegate gets the insertion point by reference
// and may move it. The length limit comes after the delegate, so its answer is cut too.
void GuiTextField::Apply(std::string candidate, int insertionPoint) {
    if (_validate) candidate = _validate(this, std::move(candidate), insertionPoint);
    auto starts = CharacterStarts(candidate);
    if (maxLength > 0 && static_cast<int>(starts.size()) - 1 > maxLength) {
        // With maxLength 3 and five characters, starts[3] is the byte where the fourth begins.
        // Keeping four entries leaves the offsets matching the cut text for the clamp below.
        candidate.resize(starts[maxLength]);
        starts.resize(maxLength + 1);
    }
    // Whatever the delegate answered, the insertion point stays inside the text.
    _insertionPoint = std::clamp(insertionPoint, 0, static_cast<int>(starts.size()) - 1);
    // The insertion point has already moved by now, even when the text stays the same and no
    // listener is called.
    if (candidate == _text) return;
    _text = std::move(candidate);
    _changeListeners.Invoke(this);
}

bool GuiTextField::hasFocus() const {
    const UIManager* manager = UIManager::instance();
    return manager && manager->FocusObject() == this;
}

void GuiTextField::HandleInput(const PointerEvent& event) {
    if (event.kind != PointerEventKind::Tap || !editable) return;
    if (UIManager* manager = UIManager::instance()) manager->FocusObject(this);
}

const TypeInfo& GuiTextField::Type() {
    static const auto info = TypeInfo::Define<GuiTextField, GuiControl>("GuiTextField")
                                 .Field("_text", &GuiTextField::_text)
                                 .Field("editable", &GuiTextField::editable)
                                 .Field("maxLength", &GuiTextField::maxLength);
    return info;
}

}  // namespace Engine
