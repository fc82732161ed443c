/*
 * Supplies the scripted message box, the hand-driven clock and the scope object that installs the
 * test seams. ScopedScriptedHost shares each object with its seam, so a test queues answers and
 * reads records through the same objects the tested code calls.
 */
#include "host/Scripted.h"

namespace tavo::host {

// A queued answer is not checked against the style: vbYes is returned even for an OK-only box.
MsgBoxResult ScriptedMessageBox::Show(const std::string& prompt, int style,
                                      const std::string& title) {
    MsgBoxResult answer = DefaultButtonOf(style);
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    shown.push_back({prompt, style, title, answer});
    return answer;
}

std::vector<std::string> ScriptedMessageBox::Prompts() const {
    std::vector<std::string> prompts;
    prompts.reserve(shown.size());
    for (const Shown& box : shown) prompts.push_back(box.prompt);
    return prompts;
}

void ManualClock::Advance(double milliseconds) {
    ms_ += milliseconds;
    now_.serial += milliseconds / 86'400'000.0;
}

ScopedScriptedHost::ScopedScriptedHost()
    : msgBox(std::make_shared<ScriptedMessageBox>()),
      clock(std::make_shared<ManualClock>()),
      yield(std::make_shared<CountingYield>()),
      clipboard(std::make_shared<MemoryClipboard>()),
      shell(std::make_shared<RecordingShell>()),
      help(std::make_shared<RecordingHelp>()),
      keyboard(std::make_shared<FixedKeyboard>()) {
    SetMessageBox(msgBox);
    SetClock(clock);
    SetYield(yield);
    SetClipboard(clipboard);
    SetShell(shell);
    SetHelp(help);
    SetKeyboard(keyboard);
}

// Restores the headless defaults, not what was installed before, so these scopes must not be
// nested.
ScopedScriptedHost::~ScopedScriptedHost() {
    SetMessageBox(nullptr);
    SetClock(nullptr);
    SetYield(nullptr);
    SetClipboard(nullptr);
    SetShell(nullptr);
    SetHelp(nullptr);
    SetKeyboard(nullptr);
    // A test may have installed a locale of its own; leave the US default behind.
    SetLocale(nullptr);
}

}  // namespace tavo::host
