/*
 * Writes one load's values as a `Load` XML element and reads them back. Writing turns each value
 * into text, dates through DateText, and escapes it on its way into the element. Reading lets
 * pugixml parse the text, finds the element and converts each attribute with ToInt32 or ToDate
 * before its setter runs. ToDate cuts dates at the character positions DateText writes, so the two
 * must change together. The deletion date and the exists-in-database flag are not part of the XML;
 * of the copying paths here, Clone alone carries them.
 */
#include "CLoadArchiveEntry.h"

#include <pugixml.hpp>

#include <charconv>
#include <cstdio>
#include <exception>

#include "vb/Cp1252.h"

namespace tavo {
namespace {

/// Escapes a value for a double-quoted attribute; tab, CR and LF become
/// character references so that a parser gives them back unchanged.
void AppendEscaped(std::string& out, const std::string& value) {
    for (const char c : value) {
        // Works on the source characters, so the "&" of a reference just written is not escaped
        // again. ">" and "'" may stand as they are inside a double-quoted value.
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '"': out += "&quot;"; break;
            case '\t': out += "&#9;"; break;
            case '\r': out += "&#13;"; break;
            case '\n': out += "&#10;"; break;
            default: out += c;
        }
    }
}

// Zero-padded fields keep each part at a fixed position: 7 March 2024, 9:05 gives "20240307
// 09:05:00", or "20240307" without the time. ToDate depends on those positions.
std::string DateText(vb::Date d, bool withTime) {
    const vb::DateParts p = vb::SplitDate(d);
    char buffer[32];
    if (withTime)
        std::snprintf(buffer, sizeof buffer, "%04d%02d%02d %02d:%02d:%02d", p.year, p.month, p.day,
                      p.hour, p.minute, p.second);
    else
        std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", p.year, p.month, p.day);
    return buffer;
}

/// A whole number as VB's conversion takes it: blanks around, an optional
/// sign, decimal digits; false otherwise or out of the 32-bit range.
bool ToInt32(std::string text, int32_t& out) {
    // Only the space character counts as a blank here; empty or all-blank text ends in the next
    // line with false.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    const auto last = text.find_last_not_of(' ');
    text = text.substr(first, last - first + 1);
    const char* begin = text.data();
    // std::from_chars accepts a leading minus but no plus, so the plus is stepped over by hand.
    if (*begin == '+') ++begin;
    long long value = 0;
    const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
    // The end must be reached, so "12a" is refused instead of being read as 12.
    if (ec != std::errc{} || end != text.data() + text.size() || begin == end) return false;
    // Parsing in 64 bits lets a value such as 2147483648 be seen as too large instead of wrapping.
    // `out` is written only after this check.
    if (value < INT32_MIN || value > INT32_MAX) return false;
    out = static_cast<int32_t>(value);
    return true;
}

/// The piece of `text` at 1-based position `pos`, `len` characters long.
std::string Piece(const std::string& text, std::size_t pos, std::size_t len) {
    // The test keeps substr from throwing when the text is too short; a piece that runs past the
    // end is cut short. Piece("20240307", 5, 2) is "03".
    return pos - 1 < text.size() ? text.substr(pos - 1, len) : std::string();
}

/// A date (and time) taken apart by character position.
bool ToDate(const std::string& text, bool withTime, vb::Date& out) {
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Reads the positions DateText writes: year at 1, month at 5, day at 7, then hour at 10,
    // minute at 13 and second at 16. The separators between the time parts are not looked at.
    if (!ToInt32(Piece(text, 1, 4), year) || !ToInt32(Piece(text, 5, 2), month) ||
        !ToInt32(Piece(text, 7, 2), day))
        return false;
    if (withTime && (!ToInt32(Piece(text, 10, 2), hour) || !ToInt32(Piece(text, 13, 2), minute) ||
                     !ToInt32(Piece(text, 16, 2), second)))
        return false;
    // The date functions may throw for values they cannot represent. `out` is assigned after both
    // calls, so a failure leaves the caller's date as it was.
    try {
        // The date rolls over as DateSerial does; the time of day is added in
        // seconds, so hour 25 is 01:00 of the next day.
        const vb::DateParts p = vb::SplitDate(vb::DateSerial(year, month, day));
        const vb::Date d = vb::MakeDate(p.year, p.month, p.day, hour, minute, second);
        out = d;
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace

// A field added to the class needs a line here as well: the defaulted operator== would compare it,
// and a clone would then differ from its source.
void CLoadArchiveEntry::Clone(CLoadArchiveEntry& target) const {
    target.SetArchiveLocation(archiveLocation_);
    target.SetDateArchived(dateArchived_);
    target.SetDateDeleted(dateDeleted_);
    target.SetDateLoaded(dateLoaded_);
    target.SetEndDate(endDate_);
    target.SetExistsInDatabase(existsInDatabase_);
    target.SetFileName(fileName_);
    target.SetFileType(fileType_);
    target.SetLoadGroupUID(loadGroupUID_);
    target.SetLoadTrackingUID(loadTrackingUID_);
    target.SetSourceFeed(sourceFeed_);
    target.SetSourceSystem(sourceSystem_);
    target.SetStartDate(startDate_);
    target.SetTotalRecsLoaded(totalRecsLoaded_);
}

std::string CLoadArchiveEntry::XMLSerialize() const {
    // The array's order is the order in the written element. XMLDeserialize looks attributes up by
    // name, so reading does not depend on it.
    const std::pair<const char*, std::string> attributes[] = {
        {"LoadTrackingUID", std::to_string(loadTrackingUID_)},
        {"LoadGroupUID", std::to_string(loadGroupUID_)},
        {"FileType", fileType_},
        {"FileName", fileName_},
        {"DateLoaded", DateText(dateLoaded_, true)},
        {"TotalRecsLoaded", std::to_string(totalRecsLoaded_)},
        {"StartDate", DateText(startDate_, false)},
        {"EndDate", DateText(endDate_, false)},
        {"SourceSystem", sourceSystem_},
        {"SourceFeed", sourceFeed_},
        {"DateArchived", DateText(dateArchived_, true)},
        {"ArchiveLocation", archiveLocation_},
    };
    std::string out = "   <Load ";
    bool first = true;
    for (const auto& [name, value] : attributes) {
        if (!first) out += "\r\n         ";
        first = false;
        out += name;
        out += "=\"";
        AppendEscaped(out, value);
        out += '"';
    }
    out += "/>\r\n";
    return out;
}

bool CLoadArchiveEntry::XMLDeserialize(const std::string& xmlString, std::string& error) {
    pugi::xml_document doc;
    // Naming the encoding stops pugixml from guessing it from the first bytes. Its default parsing
    // turns a literal tab or line break in an attribute into a blank, which is why AppendEscaped
    // writes them as references.
    if (!doc.load_buffer(xmlString.data(), xmlString.size(), pugi::parse_default,
                         pugi::encoding_utf8))
        return true;
    // Matches at any depth and ignores a namespace prefix: both "Load" and "x:Load" are found. The
    // comparison is case-sensitive.
    const pugi::xml_node load = doc.find_node([](const pugi::xml_node& n) {
        if (n.type() != pugi::node_element) return false;
        const std::string name = n.name();
        const auto colon = name.rfind(':');
        return (colon == std::string::npos ? name : name.substr(colon + 1)) == "Load";
    });
    if (!load) return true;

    // The helpers below return this false directly, so setting `error` and failing stay one step.
    auto missing = [&](const char* name) {
        error = std::string("The Load element has no attribute ") + name + ".";
        return false;
    };
    auto unreadable = [&](const char* name, const std::string& value) {
        // The wording follows the attribute's name: each date attribute read here contains "Date",
        // and no number attribute does.
        error = std::string("The attribute ") + name + " of the Load element holds '" + value +
                "', which is not a " +
                (std::string(name).find("Date") != std::string::npos ? "date." : "number.");
        return false;
    };
    auto text = [&](const char* name, void (CLoadArchiveEntry::*set)(const std::string&)) {
        const pugi::xml_attribute a = load.attribute(name);
        if (!a) return missing(name);
        // A character reference to no character (beyond U+10FFFF, a surrogate)
        // would be written back as bytes no reader takes for UTF-8.
        if (!vb::IsUtf8(a.value())) {
            error = std::string("The attribute ") + name +
                    " of the Load element refers to a character that does not exist.";
            return false;
        }
        (this->*set)(a.value());
        return true;
    };
    auto date = [&](const char* name, bool withTime, void (CLoadArchiveEntry::*set)(vb::Date)) {
        const pugi::xml_attribute a = load.attribute(name);
        if (!a) return missing(name);
        vb::Date d;
        if (!ToDate(a.value(), withTime, d)) return unreadable(name, a.value());
        (this->*set)(d);
        return true;
    };
    auto number = [&](const char* name, bool required, void (CLoadArchiveEntry::*set)(int32_t)) {
        const pugi::xml_attribute a = load.attribute(name);
        if (!a) {
            // An absent optional number is set to 0 rather than skipped, so an entry that is used
            // again does not keep its former value. An attribute that is present but empty still
            // fails in ToInt32.
            if (required) return missing(name);
            (this->*set)(0);
            return true;
        }
        int32_t v = 0;
        if (!ToInt32(a.value(), v)) return unreadable(name, a.value());
        (this->*set)(v);
        return true;
    };
    // The && chain stops at the first failure, so its order decides which error is reported and
    // which values are already replaced. A bad EndDate leaves the archive location and the first
    // two dates new, and FileName and all after it old.
    return text("ArchiveLocation", &CLoadArchiveEntry::SetArchiveLocation) &&
           date("DateArchived", true, &CLoadArchiveEntry::SetDateArchived) &&
           date("DateLoaded", true, &CLoadArchiveEntry::SetDateLoaded) &&
           date("EndDate", false, &CLoadArchiveEntry::SetEndDate) &&
           text("FileName", &CLoadArchiveEntry::SetFileName) &&
           text("FileType", &CLoadArchiveEntry::SetFileType) &&
           number("LoadGroupUID", false, &CLoadArchiveEntry::SetLoadGroupUID) &&
           number("LoadTrackingUID", true, &CLoadArchiveEntry::SetLoadTrackingUID) &&
           text("SourceFeed", &CLoadArchiveEntry::SetSourceFeed) &&
           text("SourceSystem", &CLoadArchiveEntry::SetSourceSystem) &&
           date("StartDate", false, &CLoadArchiveEntry::SetStartDate) &&
           number("TotalRecsLoaded", true, &CLoadArchiveEntry::SetTotalRecsLoaded);
}

std::string CLoadArchiveEntry::SourceLocationOf(const std::string& fileName) {
    if (fileName.empty()) return {};
    // Two cuts: "in/daily/load.txt" becomes "in/daily", then "daily". A name without a separator,
    // such as "load.txt", passes both and comes back whole.
    std::string rest = fileName;
    const auto cut = rest.find_last_of("/\\");
    if (cut != std::string::npos) rest.erase(cut);
    const auto last = rest.find_last_of("/\\");
    return last == std::string::npos ? rest : rest.substr(last + 1);
}

}  // namespace tavo
