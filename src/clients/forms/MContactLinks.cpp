/*
 * Turns a contact's address into a map URL and opens web links through the shell. MapTemplate
 * picks the template, BuildMapUrl splits the city line with AddressWords and fills the
 * placeholders with values from PercentEncode, and OpenWebLink passes only http and https
 * addresses to the shell. Nothing is kept between calls.
 */
#include "clients/forms/MContactLinks.h"

#include <cstdio>

#include "host/Host.h"
#include "utilities/forms/MShellExecute.h"
#include "vb/Strings.h"

namespace tavo::MContactLinks {

const char* const BuiltInMapTemplate =
    "https://www.mapquest.com/pub/agent.dll?qscr=mcst&strt1=[street]&city1=[city]"
    "&stnm1=[state]&zipc1=[zip]&cnty1=[country]";

const char* const AddressFormatText =
    "Unable to locate City, State, and Zip Code information.\r\n"
    "\r\n"
    "Address must be in the format:\r\n"
    "AddressLine1 => Street Address\r\n"
    "AddressLine3 => City, State, Zip Code\r\n"
    "AddressLine4 => Country\r\n";

std::string MapTemplate(const std::string& setting) {
    return MShellExecute::IsWebAddress(setting) ? setting : BuiltInMapTemplate;
}

std::vector<std::string> AddressWords(const std::string& line) {
    // An empty line has no words, so BuildMapUrl returns False for it.
    if (line.empty()) return {};
    return vb::Split(line, " ");
}

std::string PercentEncode(const std::string& text) {
    std::string encoded;
    // Unsigned, so that a byte above 127 prints as two hex digits instead of a sign-extended
    // negative number.
    for (const unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            encoded += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            encoded += hex;
        }
    }
    return encoded;
}

bool BuildMapUrl(const std::string& mapTemplate, const std::string& street,
                 const std::string& cityLine, const std::string& country, std::string& url) {
    const std::vector<std::string> words = AddressWords(cityLine);
    if (words.size() < 2) return false;
    // "Austin, TX 78701" gives city "Austin", state "TX" and zip "78701".
    std::string city = words[0];
    if (!city.empty() && city.back() == ',') city.pop_back();
    // Encoded values hold no square brackets, so text put in by one replacement cannot be taken
    // for a later placeholder.
    std::string built = mapTemplate;
    built = vb::Replace(built, "[street]", PercentEncode(street));
    built = vb::Replace(built, "[city]", PercentEncode(city));
    built = vb::Replace(built, "[state]", PercentEncode(words[1]));
    if (words.size() >= 3) built = vb::Replace(built, "[zip]", PercentEncode(words[2]));
    built = vb::Replace(built, "[country]", PercentEncode(country));
    url = built;
    return true;
}

bool HasWebPage(const std::string& text) {
    return !vb::Trim(text).empty() && vb::LCase(text) != "http://";
}

bool OpenWebLink(const std::string& url) {
    if (!MShellExecute::IsWebAddress(url)) {
        host::MsgBox("Only web addresses beginning with http:// or https:// can be opened; '" +
                         url + "' was not opened.",
                     host::vbInformation);
        return false;
    }
    MShellExecute::ShellOpen(url);
    return true;
}

}  // namespace tavo::MContactLinks
