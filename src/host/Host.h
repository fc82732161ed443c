#pragma once

#include <memory>
#include <string>

#include "vb/OleDate.h"
#include "vb/Regional.h"

/// Seams to the environment. Core code never talks to Qt or the terminal for
/// user interaction: it calls these. Each seam has a headless default; the Qt
/// host installs real ones and tests install scripted ones (host/Scripted.h).
namespace tavo::host {

/// The application title of every message box.
inline constexpr const char* AppTitle = "TAVO Administrator";

/// Buttons, icons and default button of a message box: the VB constants.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

/// The answer of a message box: the VB constants.
enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};

/// The button that a style selects by default (its default-button bits).
MsgBoxResult DefaultButtonOf(int style);

class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    virtual MsgBoxResult Show(const std::string& prompt, int style, const std::string& title) = 0;
};

class IYield {
public:
    virtual ~IYield() = default;
    /// Lets the message loop handle pending events (VB DoEvents).
    virtual void Yield() = 0;
};

class IClock {
public:
    virtual ~IClock() = default;
    /// A monotonic millisecond clock with sub-millisecond resolution.
    virtual double Milliseconds() = 0;
    /// Local date and time now.
    virtual vb::Date Now() = 0;
};

class IClipboard {
public:
    virtual ~IClipboard() = default;
    virtual void SetText(const std::string& text) = 0;
    virtual std::string GetText() = 0;
    virtual void Clear() = 0;
};

/// What the headless shell and help return: there is no desktop to open a
/// file or a page (the ShellExecute code "no association"), and no help viewer.
inline constexpr int ShellNoAssociation = 31;
inline constexpr int HelpUnavailable = -1;

class IShell {
public:
    virtual ~IShell() = default;
    /// Opens a local file or an http/https URL in its associated program.
    /// Returns a ShellExecute-style result: above 32 for success, else the
    /// error code (2 file not found, 31 no association, ...).
    virtual int Open(const std::string& target) = 0;
};

class IHelp {
public:
    virtual ~IHelp() = default;
    /// Shows help: the start page `baseUrl` with the context and the topic.
    /// Returns 0 on success.
    virtual int Show(const std::string& baseUrl, const std::string& context,
                     const std::string& topic) = 0;
    virtual void Close() = 0;
};

class ILocale {
public:
    virtual ~ILocale() = default;
    virtual vb::RegionalSettings Settings() = 0;
};

class IKeyboard {
public:
    virtual ~IKeyboard() = default;
    /// True while the left Shift key is held.
    virtual bool LeftShiftDown() = 0;
};

/// What the program adds to the text of a message box that reports a
/// failure: how to go on from it. The headless default adds nothing.
class IFailureAdvice {
  public:
    virtual ~IFailureAdvice() = default;
    /// The advice for a box that shows `prompt`; "" when there is none.
    virtual std::string AdviceFor(const std::string& prompt) = 0;
};

// Installing a seam replaces the previous one; nullptr restores the headless
// default. Installing a locale also sets vb::SetRegional from it.
void SetMessageBox(std::shared_ptr<IMessageBox> impl);
void SetYield(std::shared_ptr<IYield> impl);
void SetClock(std::shared_ptr<IClock> impl);
void SetClipboard(std::shared_ptr<IClipboard> impl);
void SetShell(std::shared_ptr<IShell> impl);
void SetHelp(std::shared_ptr<IHelp> impl);
void SetLocale(std::shared_ptr<ILocale> impl);
void SetKeyboard(std::shared_ptr<IKeyboard> impl);
void SetFailureAdvice(std::shared_ptr<IFailureAdvice> impl);

IMessageBox& MessageBoxService();
IYield& YieldService();
IClock& ClockService();
IClipboard& ClipboardService();
/// True while a clipboard other than the headless default is installed (the
/// headless one keeps its text inside the process, where no person sees it).
bool ClipboardInstalled();
IShell& ShellService();
IHelp& HelpService();
ILocale& LocaleService();
IKeyboard& KeyboardService();
IFailureAdvice& FailureAdviceService();

/// VB MsgBox: shows `prompt` with the style and the title (the application
/// title when empty) and returns the button chosen. The headless default
/// returns the default button and writes the prompt to standard error. The
/// advice of the failure-advice seam for the prompt follows it after an
/// empty line, unless the prompt already holds it.
MsgBoxResult MsgBox(const std::string& prompt, int style = vbOKOnly,
                    const std::string& title = AppTitle);
/// VB DoEvents.
void Yield();
/// Milliseconds of the monotonic clock.
double Milliseconds();
/// Local date and time now, and today's date.
vb::Date Now();
vb::Date Today();

/// Date and number text for display, by the regional settings.
std::string FormatDateForDisplay(vb::Date d);
std::string FormatDateTimeForDisplay(vb::Date d);

}  // namespace tavo::host
