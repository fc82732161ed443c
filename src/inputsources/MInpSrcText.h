#pragma once

#include <string>
#include <vector>

/// Texts shared by the data classes of input sources.
namespace tavo::MInpSrcText {

/// The widest text a name, description or machine column holds, in characters.
inline constexpr std::size_t kColumnWidth = 255;

/// "" when `Text` fits its column; otherwise "The <What> is longer than 255
/// characters." (`What` e.g. "category name").
std::string TooLong(const std::string& Text, const std::string& What);

/// The second header line of the export files: "# Export Date/Time: " + the
/// current date in the long date form + " at " + the time in the long form.
std::string ExportDateLine();

/// The lines of the text file `FileName` as UTF-8 (CR, LF or CR LF end a
/// line): UTF-8 past the byte-order mark when the file opens with one,
/// otherwise UTF-8 when all its bytes are UTF-8 holding characters beyond
/// ASCII, else Windows-1252 (vb::FileTextToUtf8). False with the reader's text
/// in `Error`, or "File '<name>' was not found." when the reader gives none.
bool ReadLines(const std::string& FileName, std::vector<std::string>& Lines, std::string& Error);

}  // namespace tavo::MInpSrcText
