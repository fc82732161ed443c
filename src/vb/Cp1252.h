#pragma once

#include <string>
#include <string_view>

namespace tavo::vb {

/// Windows-1252 bytes to UTF-8. Bytes that Windows-1252 leaves undefined
/// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same number.
std::string Cp1252ToUtf8(std::string_view bytes);
/// UTF-8 to Windows-1252 bytes. A character outside Windows-1252, or a broken
/// UTF-8 sequence, becomes "?".
std::string Utf8ToCp1252(std::string_view utf8);
/// The `bad` character TryUtf8ToCp1252 gives for a broken UTF-8 sequence.
inline constexpr char32_t kNotUtf8 = 0x110000;
/// UTF-8 to Windows-1252 bytes when Windows-1252 holds every character: True
/// with `out` set. False, with `out` unchanged and `bad` the first character
/// it cannot hold (kNotUtf8 for a broken UTF-8 sequence), otherwise.
bool TryUtf8ToCp1252(std::string_view utf8, std::string& out, char32_t& bad);
/// "the character 'ā' (U+0101) cannot be written in Windows-1252" (a control
/// character without its glyph; "a byte sequence that is not UTF-8 cannot be
/// written in Windows-1252" for kNotUtf8), for the texts of the writers.
std::string NotInCp1252Text(char32_t bad);
/// True when every byte is below 0x80 (then both forms are the same bytes).
bool IsAscii(std::string_view bytes);
/// The byte-order mark that opens a text file written in UTF-8.
inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
/// Whether the bytes of a file that does not open with the mark are UTF-8:
/// True when they are well-formed UTF-8 holding at least one character beyond
/// ASCII (what editors that write no mark produce; Windows-1252 text beyond
/// ASCII is not well-formed UTF-8 in practice). False otherwise: the bytes are
/// Windows-1252, and ASCII reads the same either way.
bool IsUnmarkedUtf8(std::string_view bytes);
/// The text of a whole file: UTF-8 past the mark when it opens with one,
/// otherwise UTF-8 as it is when IsUnmarkedUtf8, else Windows-1252 decoded.
std::string FileTextToUtf8(std::string_view bytes);
/// The bytes of a whole text file holding `utf8` (well-formed UTF-8) that
/// FileTextToUtf8 reads back as `utf8`: Windows-1252 when it holds every
/// character and those bytes would not read as UTF-8, else UTF-8 behind the
/// mark.
std::string FileBytesOf(std::string_view utf8);

/// The encoding a text file declares to its readers.
enum class DeclaredEncoding { None, Utf8, Windows1252, Other };
/// The encoding the bytes of a file declare, the first of: an XML declaration
/// at its start (encoding="..."), an ASP code-page directive (<%@ ...
/// CodePage=n %>), an HTML meta element naming a charset (<meta charset=...>
/// or its http-equiv Content-Type form); names and keywords without regard to
/// letter case. UTF-8 for "utf-8" and code page 65001; Windows-1252 for
/// "windows-1252", "iso-8859-1", "us-ascii" and their aliases (which browsers
/// read as Windows-1252) and code pages 1252, 28591 and 20127; Other for any
/// other name or code page; None when the file declares nothing.
DeclaredEncoding DeclaredEncodingOf(std::string_view bytes);
/// The text of a whole file that declares its encoding (an XML file, a web
/// page) as its readers take it: UTF-8 past the mark when it opens with one;
/// Windows-1252 decoded when it declares Windows-1252; UTF-8 as it is when it
/// declares UTF-8 and is well-formed UTF-8; otherwise as FileTextToUtf8.
std::string DeclaredFileTextToUtf8(std::string_view bytes);

/// True when the bytes are well-formed UTF-8.
bool IsUtf8(std::string_view bytes);
/// Number of characters (code points) of a UTF-8 text.
std::size_t Utf8Length(std::string_view utf8);

}  // namespace tavo::vb
