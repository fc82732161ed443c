#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/Host.h"
#include "vb/Regional.h"

class QLocale;
class QMessageBox;

/// The Qt implementations of the host seams (host/Host.h).
namespace tavo::MQtHost {

/// Installs every Qt seam: message boxes, yield, clipboard, shell, help,
/// locale and keyboard. The host program calls it once after making its
/// QApplication.
void InstallQtHost();

/// The message box of a MsgBox call: the buttons, icon and default button of
/// the style, and the title (the application title when empty).
std::unique_ptr<QMessageBox> BuildMessageBox(const std::string& prompt, int style,
                                             const std::string& title);
/// The answer of a closed message box (its escape answer when no button was
/// clicked).
host::MsgBoxResult ResultOf(const QMessageBox& box);

/// The regional settings of a Qt locale, in the notation of vb::RegionalSettings.
vb::RegionalSettings RegionalFrom(const QLocale& locale);

/// Opens a local file or an http/https URL with `opener` (xdg-open), started
/// apart from the window with the target as its one argument, without a shell
/// (win::StartOpenedProgram: nothing waits for it, and it and what it starts
/// are the user's, living on when this program ends).
/// Returns a shell result: 42 once the opener runs; 2 for a missing file; 31
/// when the target is neither a local file nor an http/https URL or when no
/// opener is installed; 5, 8 or 27 when it cannot be started. When the opener
/// ends with a failure later (the file's type has no program, ...), a message
/// box says so.
int OpenWithOpener(const std::string& opener, const std::string& target);

/// How many programs opened by OpenWithOpener or the help (the opener or
/// browser itself, not what it leaves running) still run or have an end not
/// yet told.
int OpenedProgramsRunning();

/// The help's browsers when BROWSER is set: its entries in order (separated
/// by ":", empty ones left out), each as the command that shows `page`: its
/// words (separated by blanks), "%s" replaced by the page, else the page
/// added as the last argument. The help runs them itself, each when the one
/// before could not be started or ended with a failure, and names the last
/// one that failed and how ("Unable to start help: the web browser '<name>'
/// that BROWSER names ended with exit status 1. ..."). Without BROWSER, the
/// help opens the page with xdg-open, then a browser of WebBrowserOnPath.
std::vector<std::vector<std::string>> BrowserCommands(const std::string& variable,
                                                      const std::string& page);

/// The help's browser when the desktop's opener (xdg-open) shows no page: the
/// first browser program (the desktop's "x-www-browser" choice, then known
/// browsers) that can run in the folders of `path` (a PATH value), as its
/// full path; "" when there is none.
std::string WebBrowserOnPath(const char* path);

/// The help page address: the base URL with the context and topic as its
/// fragment ("#context=<context>&topic=<topic>", percent-encoded).
std::string HelpUrl(const std::string& baseUrl, const std::string& context,
                    const std::string& topic);

/// The page the help's opener is given. For a start page that is a local file:
/// a small page of its own in `folder` (made 0700 when missing) that names the
/// topic and leads at once to HelpUrl, as its file URL: openers that show a
/// file URL by its path drop the fragment, and the topic still reaches the
/// start page. For any other start page, and when the page cannot be
/// written: HelpUrl.
std::string HelpStartPage(const std::string& baseUrl, const std::string& context,
                          const std::string& topic, const std::string& folder);

/// The folder of those pages: "tavo/help" in the user's cache folder.
std::string HelpPagesFolder();

/// The left Shift rule: TAVO_SKIP_STARTUP=1 counts as held; otherwise the X11
/// key state when there is one, else the Shift modifier.
bool LeftShiftDecision(const char* skipStartup, std::optional<bool> x11LeftShift,
                       bool shiftModifier);

}  // namespace tavo::MQtHost

namespace tavo {
/// The host program's one call: tavo::InstallQtHost() after making its QApplication.
using MQtHost::InstallQtHost;
}  // namespace tavo
