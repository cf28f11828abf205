// GuiTextField: a control holding an editable text. A tap on an editable field takes the UI manager's input focus;
// typed text goes in at the insertion point. Every new text passes the validation delegate first (which may change
// it and the insertion point), and a change reaches the change listeners.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Delegate.h"
#include "engine/core/Event.h"
#include "engine/gui/GuiControl.h"

namespace Engine {

class TypeInfo;

class GuiTextField : public GuiControl {
public:
    using ValidationDelegate = Delegate<std::string(GuiTextField*, std::string, int&)>;
    using ChangeListener = Delegate<void(GuiTextField*)>;

    bool editable = true;
    int maxLength = 0;  // characters (not bytes); 0 for no limit

    const std::string& text() const { return _text; }
    // Sets the text through the validation delegate, the insertion point at its end.
    void Text(std::string_view value);
    int insertionPoint() const { return _insertionPoint; }
    // Puts typed text in at the insertion point; nothing when the field is not editable.
    void InsertText(std::string_view typed);
    // Takes off the character before the insertion point.
    void Backspace();

    void SetValidationDelegate(ValidationDelegate validate) { _validate = std::move(validate); }
    void AddChangeDelegate(ChangeListener listener) { _changeListeners.AddListener(std::move(listener)); }
    void RemoveChangeDelegate(const ChangeListener& listener) { _changeListeners.RemoveListener(listener); }

    // Whether the field holds the UI manager's input focus.
    bool hasFocus() const;

    static const TypeInfo& Type();

protected:
    void HandleInput(const PointerEvent& event) override;

private:
    void Apply(std::string candidate, int insertionPoint);
    std::string _text;
    int _insertionPoint = 0;  // in characters
    ValidationDelegate _validate;
    Event<GuiTextField*> _changeListeners;
};

}  // namespace Engine
