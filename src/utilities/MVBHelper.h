#pragma once

#include <string>

#include "vb/Currency.h"

/// Small shared routines: GUID text, the millisecond clock of the short caches,
/// the development-environment test and the clipboard.
namespace tavo::MVBHelper {

/// A new random GUID as 32 upper-case hexadecimal digits without braces or
/// dashes (the fields in their usual text order); "" when none can be made.
std::string NewGuidString();

/// The host's monotonic clock in milliseconds, to four decimals. Only the
/// difference of two readings has a meaning.
vb::Currency HighResMilliseconds();

/// Whether the code runs inside its development environment instead of as the
/// built library; the built library always answers False.
bool IsRunningInIDE();

/// Empties the clipboard and puts `text` on it as plain text.
void CopyToClipboard(const std::string& text);

}  // namespace tavo::MVBHelper
