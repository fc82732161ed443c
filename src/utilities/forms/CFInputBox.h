#pragma once

#include <string>

#include "utilities/forms/CFormWrapper.h"
#include "utilities/forms/FInputBox.h"

namespace tavo {

/// Wrapper of the input box. Callers set Title, Prompt, MaxValueLength,
/// HelpTopic and optionally Value, call ShowForm(1), then read UserCancel and
/// Value (acting only when UserCancel is false and Value is not "").
class CFInputBox : public CFormWrapper<FInputBox> {
  public:
    /// Topic that F1 opens; "" until set.
    void HelpTopic(const std::string& topic);
    /// True when the box was left with Cancel or the close box.
    using CFormWrapper<FInputBox>::UserCancel;
    /// Maximum number of characters; 0 or less leaves it unchanged (255).
    void MaxValueLength(long length);
    void Prompt(const std::string& prompt);
    void Title(const std::string& title);
    /// The text in the box; "" after UnloadForm.
    std::string Value();
    void Value(const std::string& value);
    /// The box takes a whole number named `caption` in its refusal.
    void WholeNumber(const std::string& caption);

    /// Asks one value in a fresh box shown modally without an owner; false
    /// when it was left with Cancel or empty, else the value as typed.
    static bool Ask(const std::string& title, const std::string& prompt, long maxLength,
                    const std::string& helpTopic, const std::string& initial, std::string& value);
};

}  // namespace tavo
