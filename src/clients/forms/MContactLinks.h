#pragma once

#include <string>
#include <vector>

namespace tavo::MContactLinks {

/// The street map template used when the machine has none (and stored then):
/// "[street]", "[city]", "[state]", "[zip]" and "[country]" are replaced.
extern const char* const BuiltInMapTemplate;

/// The template a map link is built from: `setting` when it is an http or
/// https URL, else the built-in one.
std::string MapTemplate(const std::string& setting);

/// The words of an address line split at every single blank (two blanks in a
/// row give an empty word).
std::vector<std::string> AddressWords(const std::string& line);

/// `text` with every byte other than the unreserved URL characters
/// (letters, digits, "-", ".", "_", "~") written as %XX.
std::string PercentEncode(const std::string& text);

/// The map URL of an address: line 1 is the street, line 3 "City, State Zip"
/// (the city loses one trailing comma; the zip only with a third word), line
/// 4 the country; every value percent-encoded, a placeholder without a value
/// kept. False (url untouched) when line 3 has fewer than two words.
bool BuildMapUrl(const std::string& mapTemplate, const std::string& street,
                 const std::string& cityLine, const std::string& country, std::string& url);

/// The text shown when line 3 cannot be read as "City, State Zip".
extern const char* const AddressFormatText;

/// Whether the web page box holds an address to open: not blank and not just
/// "http://" (in any case).
bool HasWebPage(const std::string& text);

/// Opens `url` through the host's shell when it is an absolute http or https
/// URL; anything else shows a notice and opens nothing. True when it was
/// handed to the shell.
bool OpenWebLink(const std::string& url);

}  // namespace tavo::MContactLinks
