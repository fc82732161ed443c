#pragma once

#include <string>

/// The one canonical form of a load's file type.
namespace tavo::MLoadTrackingHelper {

/// The stored form of a file type: blanks (only " ") trimmed at both ends,
/// then compared in upper case with CLIENT, RATE, RESUTIL, SUMMARY, DETAIL,
/// IDENT, which give "Client", "Rate", "ResUtil", "Summary", "Detail",
/// "Ident"; "ALL" and "" give "" (no particular type); any other text gives
/// "Unknown".
std::string NormalizeFileType(const std::string& FileType);

}  // namespace tavo::MLoadTrackingHelper
