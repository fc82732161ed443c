#pragma once

#include <string>
#include <vector>

namespace tavo::vb {

/// How texts compare: Binary (bytes, case-sensitive) or Text (without regard to case).
enum class CompareMethod { Binary = 0, Text = 1 };

// The string functions of the VB run time on UTF-8 text. Positions and lengths
// count characters (code points), 1-based as in VB.

/// Trim, LTrim and RTrim remove spaces only (not tabs or line breaks).
std::string Trim(const std::string& s);
std::string LTrim(const std::string& s);
std::string RTrim(const std::string& s);
/// Upper and lower case of ASCII and of the Latin letters of Windows-1252.
std::string UCase(const std::string& s);
std::string LCase(const std::string& s);

/// Number of characters.
long Len(const std::string& s);
/// The first / last `n` characters (the whole text when it is shorter); raises 5 for n < 0.
std::string Left(const std::string& s, long n);
std::string Right(const std::string& s, long n);
/// `length` characters from position `start` (1-based); length < 0 means to the end.
/// Raises 5 for start < 1.
std::string Mid(const std::string& s, long start, long length = -1);
/// Position (1-based) of `find` in `s` from `start`; 0 when not found. An empty
/// `find` gives `start` (when start <= Len + 1). Raises 5 for start < 1.
long InStr(long start, const std::string& s, const std::string& find,
           CompareMethod compare = CompareMethod::Binary);
long InStr(const std::string& s, const std::string& find,
           CompareMethod compare = CompareMethod::Binary);
/// Position of the last `find` that ends at or before `start` (-1: the end); 0 when none.
long InStrRev(const std::string& s, const std::string& find, long start = -1,
              CompareMethod compare = CompareMethod::Binary);
/// VB Replace: the text from position `start` with up to `count` (-1: all)
/// occurrences of `find` replaced; like VB, the characters before `start` are dropped.
std::string Replace(const std::string& s, const std::string& find, const std::string& with,
                    long start = 1, long count = -1, CompareMethod compare = CompareMethod::Binary);
/// VB Split: "" gives no elements; `limit` (-1: no limit) caps the number of parts.
std::vector<std::string> Split(const std::string& s, const std::string& delimiter = " ",
                               long limit = -1, CompareMethod compare = CompareMethod::Binary);
std::string Join(const std::vector<std::string>& parts, const std::string& delimiter = " ");
/// -1, 0 or 1 as a sorts before, equal to or after b.
int StrComp(const std::string& a, const std::string& b,
            CompareMethod compare = CompareMethod::Binary);
std::string Space(long n);
/// `n` times the first character of `ch` (raises 5 for an empty `ch` or n < 0).
std::string String(long n, const std::string& ch);
std::string String(long n, char ch);

/// VB `Like` with Option Compare Binary (case-sensitive): "?" one character, "*"
/// any characters, "#" one digit, "[abc]", "[a-z]" and "[!a-z]" character lists.
/// Raises 93 for a pattern with an unclosed "[".
bool Like(const std::string& text, const std::string& pattern);

}  // namespace tavo::vb
