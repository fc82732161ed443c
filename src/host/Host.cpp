/*
 * Holds one replaceable implementation for each service the program needs from its surroundings
 * and forwards calls to it. Each sits in a global Seam, which builds the headless default at first
 * use or when nullptr is installed. Functions such as MsgBox and Now take a shared_ptr for the
 * length of the call, so a replacement cannot destroy the object in use. The functions ending in
 * Service return a plain reference instead, which the caller must not keep across a new
 * installation.
 */
#include "host/Host.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <mutex>

#include "vb/Format.h"
#include "vb/Variant.h"

namespace tavo::host {
namespace {

// The headless defaults: nobody is at a screen, so a box takes its default
// button, nothing yields and nothing opens.

class HeadlessMessageBox : public IMessageBox {
  public:
    MsgBoxResult Show(const std::string& prompt, int style, const std::string& title) override {
        MsgBoxResult answer = DefaultButtonOf(style);
        // The answer is logged as its number, so a default of vbNo ends the line with "-> 7".
        std::cerr << "[" << title << "] " << prompt << " -> " << static_cast<int>(answer)
                  << std::endl;
        return answer;
    }
};

class HeadlessYield : public IYield {
  public:
    void Yield() override {}
};

class SystemClock : public IClock {
  public:
    // The steady clock does not jump when the system time is set, but its starting point is
    // arbitrary: only the difference of two readings has a meaning.
    double Milliseconds() override {
        auto since = std::chrono::steady_clock::now().time_since_epoch();
        return std::chrono::duration<double, std::milli>(since).count();
    }

    vb::Date Now() override {
        auto now = std::chrono::system_clock::now();
        std::time_t seconds = std::chrono::system_clock::to_time_t(now);
        // time_t holds whole seconds, so the milliseconds are worked out separately and added to
        // the date below.
        auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                          now - std::chrono::system_clock::from_time_t(seconds))
                          .count();
        std::tm local{};
        // localtime_r fills the caller's own struct, where localtime would share one static buffer
        // between threads.
        localtime_r(&seconds, &local);
        vb::Date d = vb::MakeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                  local.tm_hour, local.tm_min, local.tm_sec);
        // A serial counts days, so milliseconds are divided by the 86,400,000 in a day: 500 ms
        // adds about 0.0000058.
        d.serial += static_cast<double>(millis) / 86'400'000.0;
        return d;
    }
};

class HeadlessClipboard : public IClipboard {
  public:
    void SetText(const std::string& t) override {
        std::lock_guard lock(mutex_);
        text_ = t;
    }
    // Returns a copy made under the lock, so a later SetText on another thread cannot change the
    // caller's text.
    std::string GetText() override {
        std::lock_guard lock(mutex_);
        return text_;
    }
    void Clear() override {
        std::lock_guard lock(mutex_);
        text_.clear();
    }

  private:
    std::mutex mutex_;
    std::string text_;
};

class HeadlessShell : public IShell {
  public:
    int Open(const std::string& target) override {
        std::cerr << "[" << AppTitle << "] no desktop to open " << target << std::endl;
        // 31 is not above 32, so callers that follow the IShell rule take this as a failure.
        return ShellNoAssociation;
    }
};

class HeadlessHelp : public IHelp {
  public:
    int Show(const std::string& baseUrl, const std::string& context,
             const std::string& topic) override {
        std::cerr << "[" << AppTitle << "] no help viewer for " << baseUrl << " " << context << " "
                  << topic << std::endl;
        return HelpUnavailable;
    }
    void Close() override {}
};

class UsLocale : public ILocale {
  public:
    vb::RegionalSettings Settings() override { return vb::RegionalSettings{}; }
};

class HeadlessKeyboard : public IKeyboard {
  public:
    // The environment variable takes the place of the key and is read at each call. Only the exact
    // value "1" counts as held; unset, "true" or "01" do not.
    bool LeftShiftDown() override {
        const char* skip = std::getenv("TAVO_SKIP_STARTUP");
        return skip != nullptr && std::string(skip) == "1";
    }
};

class NoAdvice : public IFailureAdvice {
  public:
    std::string AdviceFor(const std::string&) override { return {}; }
};

/// One installed seam with its headless default.
template <class I, class Default>
class Seam {
  public:
    // installed_ is set before impl is moved from, as the pointer is empty afterwards. Passing
    // nullptr builds a fresh default, so a headless clipboard starts empty again. The old
    // implementation may be destroyed here with the lock held, so its destructor must not call the
    // same seam.
    void Set(std::shared_ptr<I> impl) {
        std::lock_guard lock(mutex_);
        installed_ = impl != nullptr;
        impl_ = impl ? std::move(impl) : std::make_shared<Default>();
    }
    bool Installed() {
        std::lock_guard lock(mutex_);
        return installed_;
    }
    // Creating the default under the lock gives threads that arrive together the same object. The
    // returned copy keeps that object alive even if Set replaces it meanwhile.
    std::shared_ptr<I> Get() {
        std::lock_guard lock(mutex_);
        if (!impl_) impl_ = std::make_shared<Default>();
        return impl_;
    }

  private:
    std::mutex mutex_;
    std::shared_ptr<I> impl_;
    bool installed_ = false;
};

Seam<IMessageBox, HeadlessMessageBox> g_msgBox;
Seam<IYield, HeadlessYield> g_yield;
Seam<IClock, SystemClock> g_clock;
Seam<IClipboard, HeadlessClipboard> g_clipboard;
Seam<IShell, HeadlessShell> g_shell;
Seam<IHelp, HeadlessHelp> g_help;
Seam<ILocale, UsLocale> g_locale;
Seam<IKeyboard, HeadlessKeyboard> g_keyboard;
Seam<IFailureAdvice, NoAdvice> g_advice;

/// The buttons of each button set (the low bits of a style), in order.
struct ButtonSet {
    // How many of the three slots are in use; the rest are zero, which is no MsgBoxResult, so an
    // index must be checked against this.
    int count;
    MsgBoxResult buttons[3];
};
// Indexed by the button-set value itself, so the rows must stay in the order of the constants 0 to
// 5.
constexpr ButtonSet ButtonSets[] = {
    {1, {vbOK}},                        // vbOKOnly
    {2, {vbOK, vbCancel}},              // vbOKCancel
    {3, {vbAbort, vbRetry, vbIgnore}},  // vbAbortRetryIgnore
    {3, {vbYes, vbNo, vbCancel}},       // vbYesNoCancel
    {2, {vbYes, vbNo}},                 // vbYesNo
    {2, {vbRetry, vbCancel}},           // vbRetryCancel
};

}  // namespace

// For vbYesNo + vbDefaultButton2, 260, the low bits give 4 and the default bits give index 1, so
// the answer is vbNo. With vbDefaultButton3, 516, index 2 lies beyond the two buttons and the
// answer is vbYes.
MsgBoxResult DefaultButtonOf(int style) {
    int buttons = style & 0x7;
    // The mask lets 6 and 7 through, which have no row in the table.
    if (buttons > vbRetryCancel) return vbOK;
    const ButtonSet& set = ButtonSets[buttons];
    int index = (style & 0x300) >> 8;
    // A default button beyond the set falls back to the first, as the system does.
    return set.buttons[index < set.count ? index : 0];
}

void SetMessageBox(std::shared_ptr<IMessageBox> impl) {
    g_msgBox.Set(std::move(impl));
}
void SetYield(std::shared_ptr<IYield> impl) {
    g_yield.Set(std::move(impl));
}
void SetClock(std::shared_ptr<IClock> impl) {
    g_clock.Set(std::move(impl));
}
void SetClipboard(std::shared_ptr<IClipboard> impl) {
    g_clipboard.Set(std::move(impl));
}
void SetShell(std::shared_ptr<IShell> impl) {
    g_shell.Set(std::move(impl));
}
void SetHelp(std::shared_ptr<IHelp> impl) {
    g_help.Set(std::move(impl));
}
void SetKeyboard(std::shared_ptr<IKeyboard> impl) {
    g_keyboard.Set(std::move(impl));
}
void SetFailureAdvice(std::shared_ptr<IFailureAdvice> impl) {
    g_advice.Set(std::move(impl));
}

// Reads the settings back through the seam, so nullptr passes on the default's. They are a
// snapshot: a locale whose settings change later must be installed again to reach vb.
void SetLocale(std::shared_ptr<ILocale> impl) {
    g_locale.Set(std::move(impl));
    vb::SetRegional(g_locale.Get()->Settings());
}

// The temporary shared_ptr ends with this statement; from then on the seam's own pointer keeps the
// object alive. The other Service functions work the same way.
IMessageBox& MessageBoxService() {
    return *g_msgBox.Get();
}
IYield& YieldService() {
    return *g_yield.Get();
}
IClock& ClockService() {
    return *g_clock.Get();
}
bool ClipboardInstalled() {
    return g_clipboard.Installed();
}

IClipboard& ClipboardService() {
    return *g_clipboard.Get();
}
IShell& ShellService() {
    return *g_shell.Get();
}
IHelp& HelpService() {
    return *g_help.Get();
}
ILocale& LocaleService() {
    return *g_locale.Get();
}
IKeyboard& KeyboardService() {
    return *g_keyboard.Get();
}
IFailureAdvice& FailureAdviceService() {
    return *g_advice.Get();
}

MsgBoxResult MsgBox(const std::string& prompt, int style, const std::string& title) {
    // Hold the seam for the call, so a box that installs another seam while it
    // is shown does not pull the running one away.
    auto box = g_msgBox.Get();
    // The advice is looked up by the bare prompt. "Load failed." with the advice "Try again." is
    // shown as both texts with an empty line between; a prompt that already contains the advice is
    // not given it twice.
    const std::string advice = g_advice.Get()->AdviceFor(prompt);
    const std::string shown = advice.empty() || prompt.find(advice) != std::string::npos
                                  ? prompt
                                  : prompt + "\n\n" + advice;
    return box->Show(shown, style, title.empty() ? std::string(AppTitle) : title);
}

void Yield() {
    g_yield.Get()->Yield();
}

double Milliseconds() {
    return g_clock.Get()->Milliseconds();
}

vb::Date Now() {
    return g_clock.Get()->Now();
}

// Goes through Now, so an installed clock decides the day too.
vb::Date Today() {
    return vb::DateValueOf(Now());
}

std::string FormatDateForDisplay(vb::Date d) {
    return vb::Format(vb::Variant(d), g_locale.Get()->Settings().shortDateFormat);
}

std::string FormatDateTimeForDisplay(vb::Date d) {
    // Read once, so the date and the time follow the same locale even if another is installed in
    // between.
    vb::RegionalSettings s = g_locale.Get()->Settings();
    return vb::Format(vb::Variant(d), s.shortDateFormat) + " " +
           vb::Format(vb::Variant(d), s.timeFormat);
}

}  // namespace tavo::host
