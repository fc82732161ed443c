#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// Reads values of initialization files (input-source definition files):
/// bracketed section names, each followed by "key=value" lines. Private to the
/// input-source folder.
///
/// Rules: section and key names are trimmed and compared without regard to
/// letter case; only the first section of a name and, in it, the first key of
/// a name count; a line whose first non-blank character is ";" is a comment;
/// a line without "=" is skipped; the value is everything after the first
/// "=", trimmed, with one pair of surrounding double or single quotes
/// removed, cut at a NUL and to `bufferLength` - 1 characters, and trimmed
/// again. There are no escapes, continuation lines or comments after a value.
/// The file is UTF-8 when it begins with a UTF-8 byte-order mark, or when
/// without it its bytes are UTF-8 holding characters beyond ASCII; Windows-1252
/// otherwise (vb::FileTextToUtf8). Values come back as UTF-8.
namespace tavo::MIniFile {

/// The value of `key` in `section` of the file `fileName`; `defaultValue`
/// when the file cannot be read or holds no such key.
std::string ReadValue(const std::string& fileName, const std::string& section,
                      const std::string& key, std::size_t bufferLength,
                      const std::string& defaultValue);

/// The same rules on the bytes of a file already read.
std::string ReadValueFromBytes(std::string_view bytes, const std::string& section,
                               const std::string& key, std::size_t bufferLength,
                               const std::string& defaultValue);

}  // namespace tavo::MIniFile
