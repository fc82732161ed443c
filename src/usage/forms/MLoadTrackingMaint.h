#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vb/OleDate.h"
#include "vb/Variant.h"

/// The rules of the load tracking window that hold without widgets: the rows
/// of its list, the type table of its actions, the enabling of its action
/// buttons, the sort keys of its column clicks, its date options and the
/// texts of its remembered values.
namespace tavo::MLoadTrackingMaint {

// ---- The list -------------------------------------------------------------

/// The eleven column headers of the list, in order.
const std::vector<std::string>& ColumnHeaders();
/// Columns (0-based) of the list that the actions read.
inline constexpr int ColumnLoadType = 1;
inline constexpr int ColumnDateLoaded = 6;
inline constexpr int ColumnDateDeleted = 7;

/// The caption of a listed file type: "ResUtil" is "TAVOACCT Detail",
/// "Detail" is "TAVOBILL Detail", any other type stands as it is.
std::string LoadTypeCaption(const std::string& FileType);

/// One row of the list: a load ("L#" + its id, eleven cells) or a separator
/// ("G#" + the 1-based number of the load after it, no cells).
struct ListRow {
    std::string key;
    std::vector<std::string> cells;
    bool IsLoad() const { return key.rfind("L#", 0) == 0; }
};

/// The rows of a load list as `CTableLoadTracking::GetFilteredLoadList`
/// returns it (13 text columns, rows 1 to `Count`): a separator goes before
/// every load after the first whose group differs (as text) from the load
/// before it or is "0". The deletion time is shown only when deleted loads
/// are shown and it is a date whose year is not 100; the archive time only
/// when the archive location is not empty.
std::vector<ListRow> BuildListRows(const vb::VariantArray& List, long Count, bool ShowDeleted);

/// Appends to `Rows` what `BuildListRows` makes of load number `Index` (from
/// 1) of such a list, whose cell in column c (1 to 13) `Cell(c)` gives:
/// its separator, if any, and its row. `Cell` is asked at most once for each
/// column, so it may hand its text over. `GroupBefore` holds the group of the
/// load before it and receives this load's.
void AppendLoadRows(long Index, const std::function<std::string(long)>& Cell, bool ShowDeleted,
                    std::string& GroupBefore, std::vector<ListRow>& Rows);

/// Whether a cell holds a date that is not the empty date (year 100).
bool IsShownDate(const std::string& Text);

/// The id of a load row's key ("L#42" gives 42); nullopt for any other key.
std::optional<long> LoadIdOfKey(const std::string& Key);

// ---- Actions by load type ---------------------------------------------------

/// The kind of data a load wrote, chosen by its upper-cased type caption.
enum class ELoadKind { Client, Detail, Ident, Rate, ResourceUtil, Summary };

/// The kind of a type caption ("CLIENT", "TAVOBILL DETAIL", "IDENT", "RATE",
/// "TAVOACCT DETAIL", "SUMMARY" in any letter case); nullopt for any other.
std::optional<ELoadKind> LoadKindOfCaption(const std::string& Caption);
/// The registry id (EAdminTables) of the table that a kind of load fills.
long TableIdOfKind(ELoadKind Kind);

/// The state of "Delete Load", "Delete Load Entry" and "View Load".
struct ActionButtons {
    bool removeLoad = false;
    bool removeEntry = false;
    bool view = false;
    bool operator==(const ActionButtons&) const = default;
};

/// The buttons for the selected row: nullopt (leave them) without a selected
/// row or for a separator; a deleted load (its deletion time shown) allows
/// only its entry to be deleted; any other load allows Delete Load and View
/// Load when its caption is one of the action table's.
std::optional<ActionButtons> ButtonsForRow(const ListRow* Selected, bool ShowDeleted);

// ---- Ordering by column ----------------------------------------------------

/// The sort order of a click on column `Column` (0-based) in the
/// given direction, ending with ",LoadGroupId+" unless it orders by the load
/// group itself; nullopt for the columns that cannot be sorted (Source,
/// Total Records, Archive Location).
std::optional<std::string> SortOrderOfColumn(int Column, bool Descending);

// ---- Date options -----------------------------------------------------------

/// The nine entries of the "End Date Range" and "Date Loaded Range" lists.
const std::vector<std::string>& EndDateOptions();
const std::vector<std::string>& DateLoadedOptions();
/// The entry index that takes the two pickers' dates.
inline constexpr int OptionSpecificDates = 1;

/// The start and end dates an option gives: entry 0 the empty date twice,
/// entry 1 the pickers' dates, the others the range of their keyword
/// (today, yesterday to today, this week, this month, yesterday, last week,
/// last month) relative to the host clock's today.
std::pair<vb::Date, vb::Date> DateRangeOfOption(int Option, vb::Date PickerStart,
                                                vb::Date PickerEnd);

/// The previous calendar month of `Today`: its first and its last day.
std::pair<vb::Date, vb::Date> PreviousMonth(vb::Date Today);

// ---- Remembered values ------------------------------------------------------

/// The value name of the remembered copy format.
inline constexpr const char* CopyFormatValueName = "ClipboardCopyFormat";

/// The filters as the window remembers them under "LoadTrackingMaint".
struct RememberedFilters {
    /// Summary, TAVOBILL Detail, Ident, TAVOACCT Detail.
    std::array<bool, 4> loadTypes{true, true, true, true};
    std::string sourceLocation;
    std::string endDateOption;
    vb::Date endDateStart = vb::Date::NoDate(), endDateEnd = vb::Date::NoDate();
    std::string dateLoadedOption;
    vb::Date dateLoadedStart = vb::Date::NoDate(), dateLoadedEnd = vb::Date::NoDate();
    bool showDeleted = false;
    std::string copyFormat;  ///< written only
};

/// The value names and texts written at unload, in their order.
std::vector<std::pair<std::string, std::string>> EncodeRemembered(const RememberedFilters& Filters);

/// The remembered values read back through `Get` (a missing value reads as
/// ""); nullopt when "FilterShowDeletedLoads" is empty or missing (nothing is
/// restored then). A date stays the empty date unless its option is "Use
/// Specific Dates" and its text reads as "yyyymmdd". The copy format is not
/// read here: the window reads CopyFormatValueName when it loads.
std::optional<RememberedFilters> DecodeRemembered(
    const std::function<std::string(const std::string&)>& Get);

/// "S", "D", "I", "R" for the checked boxes in order ("SDIR" for all four).
std::string LoadTypesText(const std::array<bool, 4>& Types);
/// The boxes a remembered text checks: each whose letter occurs in either
/// case; "" checks all four.
std::array<bool, 4> LoadTypesFromText(const std::string& Text);
/// A date as "yyyymmdd"; the text read back as the date of its year, month
/// and day (a month or day beyond its end rolls over; nullopt unless it is 8
/// digits).
std::string DateValueText(vb::Date Date);
std::optional<vb::Date> DateFromValueText(const std::string& Text);

}  // namespace tavo::MLoadTrackingMaint
