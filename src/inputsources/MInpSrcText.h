#pragma once

#include <string>

/// Texts shared by the data classes of input sources.
namespace tavo {
class ITextFileReader;
}

namespace tavo::MInpSrcText {

/// The widest text a name, description or machine column holds, in characters.
inline constexpr std::size_t kColumnWidth = 255;

/// "" when `Text` fits its column; otherwise "The <What> is longer than 255
/// characters." (`What` e.g. "category name").
std::string TooLong(const std::string& Text, const std::string& What);

/// The second header line of the export files: "# Export Date/Time: " + the
/// current date in the long date form + " at " + the time in the long form.
std::string ExportDateLine();

/// Opens `FileName` with `Reader`; False with the reader's text in `Error`,
/// or "File '<name>' was not found." when the reader gives none.
bool OpenReader(ITextFileReader& Reader, const std::string& FileName, std::string& Error);

}  // namespace tavo::MInpSrcText
