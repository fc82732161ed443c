/*
 * Turns what a caller gives as sort keys or a file name into the texts the load list needs. Sort
 * keys run through one parser, Terms, which looks each key up in a fixed table; when the caller's
 * list yields nothing, the same parser is run on one of the two default lists. The folder name is
 * cut out by applying one separator search twice.
 */
#include "usage/MLoadListQuery.h"

#include <array>
#include <cctype>
#include <sstream>
#include <utility>

namespace tavo {
namespace {

struct SortKey {
    const char* key;
    const char* column;
};

/// Key names (upper case) and the columns they order by.
constexpr std::array<SortKey, 14> kKeys = {{
    {"LOADTRACKINGID", "LoadTrackingUID"},
    {"LOADGROUPID", "LoadGroupUID"},
    {"LOADTYPE", "FileType"},
    {"SOURCELOCATION", "FileName"},
    {"STARTDATE", "StartDate"},
    {"ENDDATE", "EndDate"},
    {"TOTALRECORDS", "TotalRecsLoaded"},
    {"DATELOADED", "DateLoaded"},
    {"DATETIMELOADED", "DateLoaded"},
    {"DATEDELETED", "DateDeleted"},
    {"DATETIMEDELETED", "DateDeleted"},
    {"DATEARCHIVED", "DateArchived"},
    {"DATETIMEARCHIVED", "DateArchived"},
    {"ARCHIVELOCATION", "ArchiveLocation"},
}};

std::string Terms(const std::string& keys) {
    std::string terms;
    std::stringstream pieces(keys);
    for (std::string piece; std::getline(pieces, piece, ',');) {
        // A usable piece needs at least one character of name and the sign, so "" and "+" are
        // passed over.
        if (piece.size() < 2) continue;
        const char sign = piece.back();
        if (sign != '+' && sign != '-') continue;
        std::string name = piece.substr(0, piece.size() - 1);
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (const SortKey& k : kKeys) {
            if (name != k.key) continue;
            if (!terms.empty()) terms += ',';
            // Just the table's column text goes into the result, not the caller's:
            // "startdate-,foo+" gives "StartDate DESC".
            terms += std::string(k.column) + (sign == '+' ? " ASC" : " DESC");
            break;
        }
    }
    return terms;
}

/// The text after the last `\`, or after the last `/` when there is none.
std::string AfterLastSeparator(const std::string& text, bool keepBefore) {
    std::size_t at = text.rfind('\\');
    if (at == std::string::npos) at = text.rfind('/');
    if (at == std::string::npos) return text;
    return keepBefore ? text.substr(0, at) : text.substr(at + 1);
}

}  // namespace

std::string BuildLoadOrderBy(const std::string& SortFieldsSpec, bool ShowDeletedLoads) {
    const std::string terms = Terms(SortFieldsSpec);
    if (!terms.empty()) return terms;
    return Terms(ShowDeletedLoads ? kLoadOrderWithDeleted : kLoadOrderLive);
}

std::string SourceLocationOf(const std::string& FileName) {
    // The first cut drops the file name, the second keeps what follows the last separator left:
    // "C:\feeds\may\a.txt" becomes "C:\feeds\may", then "may".
    return AfterLastSeparator(AfterLastSeparator(FileName, true), false);
}

}  // namespace tavo
