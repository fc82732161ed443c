#pragma once

#include <memory>
#include <optional>
#include <string>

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
/// with posix_spawn and the target as its one argument, and waits for it.
/// Returns a shell result: 42 on success; 2 for a missing file; 31 when the
/// target is neither a local file nor an http/https URL, when no opener is
/// installed or when no program takes the file; 5, 8 or 27 for other failures.
int OpenWithOpener(const std::string& opener, const std::string& target);

/// The help's browser when the desktop's opener (xdg-open) shows no page: the
/// first browser program (the desktop's "x-www-browser" choice, then known
/// browsers) that can run in the folders of `path` (a PATH value), as its
/// full path; "" when there is none.
std::string WebBrowserOnPath(const char* path);

/// The help page address: the base URL with the context and topic as its
/// fragment ("#context=<context>&topic=<topic>", percent-encoded).
std::string HelpUrl(const std::string& baseUrl, const std::string& context,
                    const std::string& topic);

/// The left Shift rule: TAVO_SKIP_STARTUP=1 counts as held; otherwise the X11
/// key state when there is one, else the Shift modifier.
bool LeftShiftDecision(const char* skipStartup, std::optional<bool> x11LeftShift,
                       bool shiftModifier);

}  // namespace tavo::MQtHost

namespace tavo {
/// The host program's one call: tavo::InstallQtHost() after making its QApplication.
using MQtHost::InstallQtHost;
}  // namespace tavo
