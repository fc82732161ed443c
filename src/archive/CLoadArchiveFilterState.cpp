/*
 * Converts the load filter between its stored texts, the choices of the window, and the dates and
 * location used for a search. Read and Write are a pair that share the setting names and the type
 * letters, so a change to a stored form has to be made in both. DateRange goes from list index to
 * keyword to dates, while EntryOfText goes from a text back to its index. Nothing here touches the
 * storage itself: Read asks through the function it is given, and Write hands back pairs of name
 * and text.
 */
#include "CLoadArchiveFilterState.h"

#include <algorithm>
#include <cctype>

#include "utilities/CTAVODate.h"
#include "vb/Strings.h"

namespace tavo {
namespace {

constexpr const char* kDateEntry = "MainDateKeyword";
constexpr const char* kDateStart = "MainDateStart";
constexpr const char* kDateEnd = "MainDateEnd";
constexpr const char* kLoadTypes = "MainLoadTypes";
constexpr const char* kSourceLocation = "MainSourceFileLocation";
constexpr const char* kShowArchived = "MainShowArchivedLoads";
// Position i stands for box i of LoadTypes, so the order has to follow that array. With boxes 0
// and 2 checked, Write stores "SI" and Read finds the same two again.
constexpr std::array<char, 4> kTypeLetters{'S', 'D', 'I', 'R'};
constexpr long kShownLocationLength = 50;

struct DateEntry {
    const char* text;
    const char* keyword;
};

// A position in this table is the entry index the methods take and return, so the first two rows
// must stay at EntryAllDates (0) and EntrySpecificDates (1).
constexpr std::array<DateEntry, 9> kDateEntries{{
    {"Use All Dates", ""},
    {"Use Specific Dates", ""},
    {"Run Date (Today)", "**RNDATE"},
    {"Previous Day to Current Day", "**CURDAY"},
    {"Current Week", "**CURWEK"},
    {"Current Month", "**CURMON"},
    {"Previous Day", "**PREDAY"},
    {"Previous Week", "**PREWEK"},
    {"Previous Month", "**PREMON"},
}};

/// yyyymmdd of eight digits; nullopt for any other text.
std::optional<vb::Date> DateOfDigits(const std::string& text) {
    // The digit test comes before the conversions because std::stoi throws on text that holds no
    // number.
    if (text.size() != 8 || !std::all_of(text.begin(), text.end(),
                                         [](unsigned char c) { return std::isdigit(c) != 0; }))
        return std::nullopt;
    return vb::DateSerial(std::stoi(text.substr(0, 4)), std::stoi(text.substr(4, 2)),
                          std::stoi(text.substr(6, 2)));
}

// Zero padding keeps the text at the eight digits DateOfDigits insists on: 5 March 2024 becomes
// 20240305.
std::string DigitsOfDate(vb::Date d) {
    char out[16];
    std::snprintf(out, sizeof out, "%04d%02d%02d", vb::Year(d), vb::Month(d), vb::Day(d));
    return out;
}

}  // namespace

const std::vector<std::string>& CLoadArchiveFilterState::DateEntries() {
    static const std::vector<std::string> entries = [] {
        std::vector<std::string> texts;
        for (const DateEntry& entry : kDateEntries) texts.emplace_back(entry.text);
        return texts;
    }();
    return entries;
}

std::string CLoadArchiveFilterState::KeywordOfEntry(int entry) {
    if (entry < 0 || entry >= static_cast<int>(kDateEntries.size())) return "";
    return kDateEntries[static_cast<std::size_t>(entry)].keyword;
}

std::optional<int> CLoadArchiveFilterState::EntryOfText(const std::string& text) {
    for (std::size_t i = 0; i < kDateEntries.size(); ++i)
        if (text == kDateEntries[i].text) return static_cast<int>(i);
    return std::nullopt;
}

std::pair<vb::Date, vb::Date> CLoadArchiveFilterState::DateRange(int entry, vb::Date pickerStart,
                                                                 vb::Date pickerEnd) {
    if (entry == EntrySpecificDates) return {pickerStart, pickerEnd};
    std::pair<vb::Date, vb::Date> range{vb::Date::NoDate(), vb::Date::NoDate()};
    const std::string keyword = KeywordOfEntry(entry);
    if (keyword.empty()) return range;
    const CTAVODate dates;
    dates.GetDateStartFromTAVOKeyword(keyword, range.first);
    dates.GetDateEndFromTAVOKeyword(keyword, range.second);
    return range;
}

std::string CLoadArchiveFilterState::SourceLocationFilter(const std::string& shown) {
    return vb::UCase(shown) == "ALL" ? std::string() : shown;
}

// Month minus one is 0 in January, which DateSerial rolls back to December: 15 January 2024 gives
// 1 December 2023 to 15 January 2024. The time of day is dropped first.
std::pair<vb::Date, vb::Date> CLoadArchiveFilterState::FirstUseDates(vb::Date today) {
    const vb::Date day = vb::DateValueOf(today);
    return {vb::DateSerial(vb::Year(day), vb::Month(day) - 1, 1), day};
}

std::optional<CLoadArchiveFilterState::Remembered> CLoadArchiveFilterState::Read(
    const std::function<std::string(const std::string&)>& value) {
    Remembered filter;
    filter.dateEntry = value(kDateEntry);
    if (filter.dateEntry.empty()) return std::nullopt;
    filter.start = DateOfDigits(value(kDateStart));
    filter.end = DateOfDigits(value(kDateEnd));
    std::string letters = vb::UCase(value(kLoadTypes));
    // An empty text counts as all four letters, so a filter written with no box checked reads back
    // with all of them checked.
    if (letters.empty()) letters = "SDIR";
    for (std::size_t i = 0; i < kTypeLetters.size(); ++i)
        filter.loadTypes[i] = letters.find(kTypeLetters[i]) != std::string::npos;
    filter.sourceLocation = value(kSourceLocation);
    filter.showArchived = value(kShowArchived) == "Y";
    return filter;
}

std::vector<std::pair<std::string, std::string>> CLoadArchiveFilterState::Write(
    const std::string& dateEntry, vb::Date start, vb::Date end, const LoadTypes& loadTypes,
    const std::string& sourceLocation, bool showArchived) {
    std::string letters;
    for (std::size_t i = 0; i < kTypeLetters.size(); ++i)
        if (loadTypes[i]) letters += kTypeLetters[i];
    return {{kDateEntry, dateEntry},           {kDateStart, DigitsOfDate(start)},
            {kDateEnd, DigitsOfDate(end)},     {kLoadTypes, letters},
            {kSourceLocation, sourceLocation}, {kShowArchived, showArchived ? "Y" : "N"}};
}

std::string CLoadArchiveFilterState::ShownSourceLocation(const std::string& location) {
    if (vb::Len(location) <= kShownLocationLength) return location;
    // Three places go to the dots, so a location of 60 characters keeps its last 47 and shows as
    // 50.
    return "..." + vb::Right(location, kShownLocationLength - 3);
}

CLoadArchiveFilterState::SourceEntries CLoadArchiveFilterState::SourceLocationEntries(
    const std::vector<std::string>& locations, const std::string& remembered) {
    SourceEntries list;
    list.entries.emplace_back("All");
    for (const std::string& location : locations)
        list.entries.push_back(ShownSourceLocation(location));
    if (remembered.empty()) return list;
    // The search runs over the shown texts, so a long location is found by its shortened form.
    // Without a match the selection stays at 0, "All".
    const auto found = std::find(list.entries.begin(), list.entries.end(), remembered);
    if (found != list.entries.end()) list.selected = static_cast<int>(found - list.entries.begin());
    return list;
}

}  // namespace tavo
