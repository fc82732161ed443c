/*
 * Builds the texts of the result viewers and decides whether a file may be loaded, copied or
 * opened outside. The functions share no state and can be called in any order. The two
 * confirmations return at once for small amounts and otherwise show a message box in which No is
 * the default button, so only a deliberate Yes goes ahead.
 */
#include "processing/CResultViewerRules.h"

#include <sys/stat.h>

#include "host/Host.h"
#include "vb/Format.h"
#include "vb/Variant.h"

namespace tavo::CResultViewerRules {

std::string NotAvailable(const std::string& description) {
    return description + " (not available)";
}

std::string Available(const std::string& description, vb::Date modified) {
    // In this format "nn" stands for two-digit minutes, so 14:05 becomes "2:05" followed by the
    // afternoon marker.
    return description + " from " + host::FormatDateForDisplay(modified) + " at " +
           vb::Format(vb::Variant(modified), "h:nn AMPM");
}

bool ConfirmLoad(const std::string& path, std::uintmax_t size) {
    // The limit itself passes: 1,048,576 bytes load unasked, 1,048,577 bring up the question. The
    // size shown is rounded down, so that file is called about 1024KB.
    if (size <= 1048576) return true;
    return host::MsgBox("The file '" + path + "' is large (about " + std::to_string(size / 1024) +
                            "KB) and may take a while to load.\r\n\r\n"
                            "Do you still want to load the file?",
                        host::vbYesNo | host::vbQuestion | host::vbDefaultButton2,
                        "View Process File") == host::vbYes;
}

bool ConfirmCopy(bool hasSelection, std::size_t length) {
    // A selection passes whatever its size, and the length is then not looked at.
    if (hasSelection || length <= 102400) return true;
    return host::MsgBox("The file contains a large amount of text.\r\n\r\n"
                        "Do you still want to copy it to the clipboard?",
                        host::vbYesNo | host::vbQuestion | host::vbDefaultButton2) == host::vbYes;
}

void ShowCopied(bool selection) {
    host::MsgBox(selection ? "The selected data has been copied to the clipboard."
                           : "The file contents have been copied to the clipboard.",
                 host::vbInformation | host::vbOKOnly);
}

bool MayOpenExternally(const std::string& path) {
    // stat follows links, so a link is judged by its target. One execute bit is enough to refuse,
    // whoever it belongs to: mode 0644 passes, 0744 does not. The mode is read only after stat has
    // succeeded.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0;
}

}  // namespace tavo::CResultViewerRules
