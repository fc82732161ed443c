#pragma once

#include <deque>
#include <string>
#include <vector>

#include "host/Host.h"

/// Scripted seams for tests: they answer from queues and record what the code
/// asked, so a test can assert on the prompts shown and drive the clock.
namespace tavo::host {

/// Answers message boxes from a queue (the default button when it is empty)
/// and records each box shown.
class ScriptedMessageBox : public IMessageBox {
public:
    struct Shown {
        std::string prompt;
        int style = 0;
        std::string title;
        MsgBoxResult answer = vbOK;
    };
    MsgBoxResult Show(const std::string& prompt, int style, const std::string& title) override;
    void Answer(MsgBoxResult r) { answers.push_back(r); }
    /// The prompts of the boxes shown so far, in order.
    std::vector<std::string> Prompts() const;

    std::deque<MsgBoxResult> answers;
    std::vector<Shown> shown;
};

/// A clock that moves only when told.
class ManualClock : public IClock {
public:
    explicit ManualClock(vb::Date now = vb::MakeDate(2026, 1, 15, 10, 30, 0)) : now_(now) {}
    double Milliseconds() override { return ms_; }
    vb::Date Now() override { return now_; }
    /// Moves both the millisecond clock and the date forward.
    void Advance(double milliseconds);
    void SetNow(vb::Date now) { now_ = now; }

private:
    double ms_ = 1000.0;
    vb::Date now_;
};

class CountingYield : public IYield {
public:
    void Yield() override { ++count; }
    long count = 0;
};

class MemoryClipboard : public IClipboard {
public:
    void SetText(const std::string& t) override { text = t; }
    std::string GetText() override { return text; }
    void Clear() override { text.clear(); }
    std::string text;
};

class RecordingShell : public IShell {
public:
    int Open(const std::string& target) override {
        opened.push_back(target);
        return result;
    }
    std::vector<std::string> opened;
    int result = 42;
};

class RecordingHelp : public IHelp {
public:
    struct Call {
        std::string baseUrl, context, topic;
    };
    int Show(const std::string& b, const std::string& c, const std::string& t) override {
        calls.push_back({b, c, t});
        return result;
    }
    void Close() override { ++closed; }
    std::vector<Call> calls;
    int result = 0;
    int closed = 0;
};

class FixedLocale : public ILocale {
public:
    explicit FixedLocale(vb::RegionalSettings s) : s_(std::move(s)) {}
    vb::RegionalSettings Settings() override { return s_; }

private:
    vb::RegionalSettings s_;
};

class FixedKeyboard : public IKeyboard {
public:
    bool LeftShiftDown() override { return shift; }
    bool shift = false;
};

/// Installs scripted seams for the life of a test and restores the defaults
/// afterwards (message box, clock, yield, clipboard, shell, help, keyboard;
/// the locale stays the US default unless a test sets one).
class ScopedScriptedHost {
public:
    ScopedScriptedHost();
    ~ScopedScriptedHost();
    ScopedScriptedHost(const ScopedScriptedHost&) = delete;
    ScopedScriptedHost& operator=(const ScopedScriptedHost&) = delete;

    std::shared_ptr<ScriptedMessageBox> msgBox;
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<CountingYield> yield;
    std::shared_ptr<MemoryClipboard> clipboard;
    std::shared_ptr<RecordingShell> shell;
    std::shared_ptr<RecordingHelp> help;
    std::shared_ptr<FixedKeyboard> keyboard;
};

}  // namespace tavo::host
