/*
 * Passes an input box's settings and text between callers and the wrapped window, doing nothing or
 * giving "" when there is no window. Ask runs the whole sequence: fill a box, show it, then read
 * the result.
 */
#include "utilities/forms/CFInputBox.h"

namespace tavo {

void CFInputBox::HelpTopic(const std::string& topic) {
    if (auto* form = Window()) form->HelpTopic(topic);
}

void CFInputBox::MaxValueLength(long length) {
    if (auto* form = Loaded()) form->MaxValueLength(length);
}

void CFInputBox::Prompt(const std::string& prompt) {
    if (auto* form = Loaded()) form->Prompt(prompt);
}

void CFInputBox::Title(const std::string& title) {
    if (auto* form = Loaded()) form->Title(title);
}

std::string CFInputBox::Value() {
    auto* form = Loaded();
    return form != nullptr ? form->Value() : std::string();
}

void CFInputBox::Value(const std::string& value) {
    if (auto* form = Loaded()) form->Value(value);
}

void CFInputBox::WholeNumber(const std::string& caption) {
    if (auto* form = Loaded()) form->WholeNumber(caption);
}

bool CFInputBox::Ask(const std::string& title, const std::string& prompt, long maxLength,
                     const std::string& helpTopic, const std::string& initial, std::string& value) {
    CFInputBox box;
    box.Title(title);
    box.Prompt(prompt);
    box.MaxValueLength(maxLength);
    box.HelpTopic(helpTopic);
    box.Value(initial);
    box.ShowForm(1);
    // Tested before the text is read, so Cancel leaves the caller's `value` untouched, while an
    // empty entry overwrites it with "" and also returns false.
    if (box.UserCancel()) return false;
    value = box.Value();
    return !value.empty();
}

}  // namespace tavo
