/*
 * Turns the registry's load list into display rows, and translates between the window's choices
 * and the sort orders, date ranges and saved texts they stand for. BuildListRows feeds each load
 * to AppendLoadRows, whose row keys and cells are what LoadIdOfKey, LoadKindOfCaption and
 * ButtonsForRow later read. EncodeRemembered and DecodeRemembered share the value names and the
 * date and type formats, so both must change together. No changing state is kept between calls;
 * the previous load's group travels through GroupBefore.
 */
#include "usage/forms/MLoadTrackingMaint.h"

#include <array>
#include <cctype>
#include <exception>

#include "platform/EAdminTables.h"
#include "utilities/CTAVODate.h"
#include "vb/Information.h"
#include "vb/Strings.h"

namespace tavo::MLoadTrackingMaint {
namespace {

// The position of a letter is the index of its type in the flag arrays, for writing and reading
// alike.
constexpr std::array<char, 4> kTypeLetters = {'S', 'D', 'I', 'R'};

/// The columns of the registry's list (1-based) shown in list columns 3 to 11.
constexpr long kSource = 10, kStart = 7, kEnd = 8, kTotal = 9, kLoaded = 5, kDeleted = 6,
               kArchived = 11, kArchive = 12, kGroup = 13, kId = 1, kType = 2;

// Links a caption, a load kind and its admin table id, so both lookups below read one table.
struct KindEntry {
    const char* caption;
    ELoadKind kind;
    long table;
};

// Captions must be in upper case, because LoadKindOfCaption compares them with upper-cased text.
// They match what LoadTypeCaption shows: "ResUtil" becomes "TAVOACCT Detail" and so finds
// ResourceUtil.
constexpr std::array<KindEntry, 6> kKinds = {{
    {"CLIENT", ELoadKind::Client, EAdminTable_Client},
    {"TAVOBILL DETAIL", ELoadKind::Detail, EAdminTable_Detail},
    {"IDENT", ELoadKind::Ident, EAdminTable_DetailIdent},
    {"RATE", ELoadKind::Rate, EAdminTable_Rate},
    {"TAVOACCT DETAIL", ELoadKind::ResourceUtil, EAdminTable_ResourceUtil},
    {"SUMMARY", ELoadKind::Summary, EAdminTable_Summary},
}};

/// The sort key of each column (0-based); nullptr where none sorts.
constexpr std::array<const char*, 11> kColumnKeys = {
    "LoadTrackingID", "LoadType",     "",        "StartDate", "EndDate",    "",
    "DateLoaded",     "DateDeleted", "DateArchived", "",      "LoadGroupID"};

// Names the filter values are saved under; after a renaming, values saved before are no longer
// found.
constexpr const char* kShowDeleted = "FilterShowDeletedLoads";
constexpr const char* kLoadTypes = "FilterLoadTypes";
constexpr const char* kSourceLocation = "FilterSourceFileLocation";
constexpr const char* kEndOption = "FilterEndDateOption";
constexpr const char* kEndStart = "FilterEndDateStart";
constexpr const char* kEndEnd = "FilterEndDateEnd";
constexpr const char* kLoadedOption = "FilterDateLoadedOption";
constexpr const char* kLoadedStart = "FilterDateLoadedStart";
constexpr const char* kLoadedEnd = "FilterDateLoadedEnd";

std::string Cell(const vb::VariantArray& list, long column, long row) {
    return vb::CStr(list.At(column, row));
}

// Holds for 0 to 99 only: 7 gives "07".
std::string TwoDigits(int value) {
    return std::string(1, static_cast<char>('0' + value / 10)) +
           static_cast<char>('0' + value % 10);
}

}  // namespace

const std::vector<std::string>& ColumnHeaders() {
    static const std::vector<std::string> headers = {
        "Load ID",          "Load Type",     "Source",
        "Start Date",       "End Date",      "Total Records",
        "Date and Time Loaded", "Date and Time Deleted", "Date and Time Archived",
        "Archive Location", "Load Group ID"};
    return headers;
}

std::string LoadTypeCaption(const std::string& FileType) {
    if (FileType == "ResUtil") return "TAVOACCT Detail";
    if (FileType == "Detail") return "TAVOBILL Detail";
    return FileType;
}

// Empty text, text that is no date and dates in the year 100 all count as nothing to show.
bool IsShownDate(const std::string& Text) {
    if (Text.empty()) return false;
    const vb::Variant value(Text);
    return vb::IsDate(value) && vb::Year(vb::CDate(value)) != 100;
}

std::vector<ListRow> BuildListRows(const vb::VariantArray& List, long Count, bool ShowDeleted) {
    std::vector<ListRow> rows;
    // Reserves room for one separator per two loads; more separators only make the vector grow.
    rows.reserve(static_cast<std::size_t>(Count + Count / 2));
    std::string groupBefore;
    for (long i = 1; i <= Count; ++i)
        AppendLoadRows(
            i, [&List, i](long column) { return Cell(List, column, i); }, ShowDeleted, groupBefore,
            rows);
    return rows;
}

void AppendLoadRows(long Index, const std::function<std::string(long)>& Cell, bool ShowDeleted,
                    std::string& GroupBefore, std::vector<ListRow>& Rows) {
    std::string group = Cell(kGroup);
    // Loads of group "0" belong to no common group, so each gets a separator of its own unless it
    // comes first. Groups 5, 5, 0, 0 give separators "G#3" and "G#4".
    if (Index > 1 && (group != GroupBefore || group == "0"))
        Rows.push_back({"G#" + std::to_string(Index), {}});
    GroupBefore = group;
    std::string id = Cell(kId);
    std::string deleted = Cell(kDeleted);
    std::string archive = Cell(kArchive);
    // The key must be built before id is moved into the cells.
    std::string key = "L#" + id;
    // Braced initializers run from left to right, so archive is tested before it is moved. The
    // cell order must match ColumnHeaders. The deletion cell stays empty unless deleted loads are
    // shown.
    Rows.push_back({std::move(key),
                    {std::move(id), LoadTypeCaption(Cell(kType)), Cell(kSource), Cell(kStart),
                     Cell(kEnd), Cell(kTotal), Cell(kLoaded),
                     ShowDeleted && IsShownDate(deleted) ? std::move(deleted) : std::string(),
                     archive.empty() ? std::string() : Cell(kArchived), std::move(archive),
                     std::move(group)}});
}

// Separator keys such as "G#3" and a bare "L#" give no id; "L#42" is read digit by digit as 4,
// then 4 * 10 + 2 = 42.
std::optional<long> LoadIdOfKey(const std::string& Key) {
    if (Key.rfind("L#", 0) != 0 || Key.size() == 2) return std::nullopt;
    long id = 0;
    for (std::size_t i = 2; i < Key.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(Key[i])) || id > 214748364) return std::nullopt;
        id = id * 10 + (Key[i] - '0');
    }
    return id;
}

// Ignores case; a caption outside the table gives no value, which turns off View and the deletion
// of data in ButtonsForRow.
std::optional<ELoadKind> LoadKindOfCaption(const std::string& Caption) {
    const std::string upper = vb::UCase(Caption);
    for (const KindEntry& entry : kKinds)
        if (upper == entry.caption) return entry.kind;
    return std::nullopt;
}

long TableIdOfKind(ELoadKind Kind) {
    for (const KindEntry& entry : kKinds)
        if (entry.kind == Kind) return entry.table;
    return 0;
}

std::optional<ActionButtons> ButtonsForRow(const ListRow* Selected, bool ShowDeleted) {
    // A separator row has no cells, so it is answered like no selection, before any cell is
    // indexed.
    if (Selected == nullptr || Selected->cells.empty()) return std::nullopt;
    ActionButtons buttons;
    const bool deleted = ShowDeleted && !Selected->cells[ColumnDateDeleted].empty();
    buttons.removeEntry = deleted;
    // A load already deleted offers only the removal of its entry, whatever its type.
    if (deleted) return buttons;
    const bool known = LoadKindOfCaption(Selected->cells[ColumnLoadType]).has_value();
    buttons.removeLoad = buttons.view = known;
    return buttons;
}

std::optional<std::string> SortOrderOfColumn(int Column, bool Descending) {
    // Columns 2, 5 and 9 have an empty key and, like an index out of range, give no order.
    if (Column < 0 || Column >= static_cast<int>(kColumnKeys.size())) return std::nullopt;
    const std::string key = kColumnKeys[static_cast<std::size_t>(Column)];
    if (key.empty()) return std::nullopt;
    std::string order = key + (Descending ? "-" : "+");
    // The group is the second key, unless it is the first already: column 3 descending gives
    // "StartDate-,LoadGroupId+", column 10 ascending just "LoadGroupID+".
    if (order.find("LoadGroupID") == std::string::npos) order += ",LoadGroupId+";
    return order;
}

// The position in the list is the option number DateRangeOfOption expects, so entries must not be
// reordered on their own.
const std::vector<std::string>& EndDateOptions() {
    static const std::vector<std::string> options = {
        "Show All Dates", "Use Specific Dates",          "Run Date (Today)",
        "Previous Day to Current Day", "Current Week",   "Current Month",
        "Previous Day",   "Previous Week",               "Previous Month"};
    return options;
}

const std::vector<std::string>& DateLoadedOptions() {
    static const std::vector<std::string> options = {
        "Show All Dates", "Use Specific Dates",          "Run Date (Today)",
        "Previous Day to Current Days", "Current Week",  "Current Month",
        "Previous Day",   "Previous Week",               "Previous Month"};
    return options;
}

std::pair<vb::Date, vb::Date> DateRangeOfOption(int Option, vb::Date PickerStart,
                                                vb::Date PickerEnd) {
    // Keywords start at option 2: option 5, "Current Month", takes index 3, "**CURMON".
    static constexpr std::array<const char*, 7> keywords = {
        "**RNDATE", "**CURDAY", "**CURWEK", "**CURMON", "**PREDAY", "**PREWEK", "**PREMON"};
    if (Option == OptionSpecificDates) return {PickerStart, PickerEnd};
    // Option 0 and numbers outside the list keep NoDate at both ends.
    std::pair<vb::Date, vb::Date> range{vb::Date::NoDate(), vb::Date::NoDate()};
    if (Option < 2 || Option > 8) return range;
    const CTAVODate dates;
    const std::string keyword = keywords[static_cast<std::size_t>(Option - 2)];
    dates.GetDateStartFromTAVOKeyword(keyword, range.first);
    dates.GetDateEndFromTAVOKeyword(keyword, range.second);
    return range;
}

std::pair<vb::Date, vb::Date> PreviousMonth(vb::Date Today) {
    // Both ends are counted from the first of this month: 15 March 2023 gives 1 to 28 February.
    const vb::Date first = vb::DateSerial(vb::Year(Today), vb::Month(Today), 1);
    return {vb::DateAdd("m", -1, first), vb::DateAdd("d", -1, first)};
}

// Flags for the first and third type give "SI"; no flag gives an empty text.
std::string LoadTypesText(const std::array<bool, 4>& Types) {
    std::string text;
    for (std::size_t i = 0; i < Types.size(); ++i)
        if (Types[i]) text += kTypeLetters[i];
    return text;
}

std::array<bool, 4> LoadTypesFromText(const std::string& Text) {
    std::array<bool, 4> types{true, true, true, true};
    // Empty text means all four types; otherwise a type is on when its letter occurs, in any order
    // or case.
    if (Text.empty()) return types;
    const std::string upper = vb::UCase(Text);
    for (std::size_t i = 0; i < types.size(); ++i)
        types[i] = upper.find(kTypeLetters[i]) != std::string::npos;
    return types;
}

std::string DateValueText(vb::Date Date) {
    const vb::DateParts parts = vb::SplitDate(Date);
    std::string year = std::to_string(parts.year);
    // Padding keeps the text at the eight characters DateFromValueText demands: 5 March 2024 is
    // "20240305".
    if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
    return year + TwoDigits(parts.month) + TwoDigits(parts.day);
}

std::optional<vb::Date> DateFromValueText(const std::string& Text) {
    if (Text.size() != 8) return std::nullopt;
    // Checking for digits first keeps signs and blanks, which std::stoi would accept, from
    // passing.
    for (char c : Text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    try {
        return vb::DateSerial(std::stoi(Text.substr(0, 4)), std::stoi(Text.substr(4, 2)),
                              std::stoi(Text.substr(6, 2)));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Dates are written whatever the option is; DecodeRemembered decides whether they count.
std::vector<std::pair<std::string, std::string>> EncodeRemembered(const RememberedFilters& Filters) {
    return {{kLoadTypes, LoadTypesText(Filters.loadTypes)},
            {kSourceLocation, Filters.sourceLocation},
            {kEndOption, Filters.endDateOption},
            {kEndStart, DateValueText(Filters.endDateStart)},
            {kEndEnd, DateValueText(Filters.endDateEnd)},
            {kLoadedOption, Filters.dateLoadedOption},
            {kLoadedStart, DateValueText(Filters.dateLoadedStart)},
            {kLoadedEnd, DateValueText(Filters.dateLoadedEnd)},
            {kShowDeleted, Filters.showDeleted ? "Y" : "N"},
            {CopyFormatValueName, Filters.copyFormat}};
}

std::optional<RememberedFilters> DecodeRemembered(
    const std::function<std::string(const std::string&)>& Get) {
    const std::string showDeleted = Get(kShowDeleted);
    // EncodeRemembered writes "Y" or "N" here, so an empty value means that no filters were saved.
    if (showDeleted.empty()) return std::nullopt;
    RememberedFilters filters;
    filters.loadTypes = LoadTypesFromText(Get(kLoadTypes));
    filters.sourceLocation = Get(kSourceLocation);
    const std::string specific = EndDateOptions()[OptionSpecificDates];
    // Saved dates count only under the specific-dates option; unreadable ones become NoDate. The
    // lambda also serves the loading dates, so both option lists must word that entry alike.
    const auto date = [&Get, &specific](const std::string& option, const char* name) {
        if (option != specific) return vb::Date::NoDate();
        return DateFromValueText(Get(name)).value_or(vb::Date::NoDate());
    };
    filters.endDateOption = Get(kEndOption);
    filters.endDateStart = date(filters.endDateOption, kEndStart);
    filters.endDateEnd = date(filters.endDateOption, kEndEnd);
    filters.dateLoadedOption = Get(kLoadedOption);
    filters.dateLoadedStart = date(filters.dateLoadedOption, kLoadedStart);
    filters.dateLoadedEnd = date(filters.dateLoadedOption, kLoadedEnd);
    filters.showDeleted = showDeleted == "Y";
    return filters;
}

}  // namespace tavo::MLoadTrackingMaint
