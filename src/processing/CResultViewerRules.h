#pragma once

#include <cstdint>
#include <string>

#include "vb/OleDate.h"

namespace tavo {

/// What the definition editor's result viewers say and ask.
namespace CResultViewerRules {

/// The description label of a file that is not there.
std::string NotAvailable(const std::string& description);
/// The description label of a file last changed at `modified`: " from " the
/// date in the user's short date format " at " the time.
std::string Available(const std::string& description, vb::Date modified);
/// A file of more than 1,048,576 bytes is loaded only after the question;
/// True to load.
bool ConfirmLoad(const std::string& path, std::uintmax_t size);
/// Without a selection, a text of more than 102,400 characters is copied
/// only after the question; True to copy.
bool ConfirmCopy(bool hasSelection, std::size_t length);
/// The box after a copy.
void ShowCopied(bool selection);
/// Whether a file may be handed to the desktop's opener: only an existing
/// regular file that cannot be executed (the opener runs some kinds of file).
/// Any other gives the reason "Access denied".
bool MayOpenExternally(const std::string& path);

}  // namespace CResultViewerRules
}  // namespace tavo
