#pragma once

#include <optional>
#include <string>
#include <vector>

#include "CLoadArchiveEntry.h"

namespace tavo {

/// The three lists of the Load Archive window.
enum class ELoadArchiveTab { Archive = 0, Restore = 1, Purge = 2 };

/// The rows of one list of the Load Archive window, built from the entries
/// its manager returned: a separator row before each load that opens a new
/// group (its LoadGroupUID is 0 or differs from the group seen last), never
/// before the first row; each load row keyed "LID#" + its id and tagged with
/// the index of its entry. The Restore list leaves out the loads that are in
/// the database again, and keys its rows by id and index (a key of its own
/// for each entry, whatever its manager returned).
class CLoadArchiveListRows {
  public:
    /// Sort kinds of the columns, as the list's sort reads them.
    static constexpr const char* SortText = "STRING";
    static constexpr const char* SortDate = "DATE";
    static constexpr const char* SortLong = "LONG";

    struct Column {
        std::string header;
        std::string sortKind;
        bool rightAligned = false;
    };
    /// The columns of a tab's list, in order.
    static std::vector<Column> Columns(ELoadArchiveTab tab);

    struct Row {
        std::string key;
        /// The entry's index in the list array as text; "" for a separator.
        std::string tag;
        /// "LID#" + the load id; "" for a separator.
        std::string loadKey;
        /// The cell texts in column order; none for a separator.
        std::vector<std::string> cells;
        /// The date serial of each date cell (none for other cells and the
        /// empty date), by which date columns sort.
        std::vector<std::optional<double>> dates;
        bool IsSeparator() const { return tag.empty(); }
    };
    /// The rows of a tab's list from its entries, in array order.
    static std::vector<Row> Build(ELoadArchiveTab tab,
                                  const std::vector<CLoadArchiveEntry>& entries);

    /// A load type as the lists show it: "TAVOACCT Detail" for "ResUtil",
    /// "TAVOBILL Detail" for "Detail", any other type as stored.
    static std::string ShownLoadType(const std::string& fileType);
    /// A date cell: the user's short date, with the time of day when it is
    /// not midnight; "" for the empty date (year 100).
    static std::string DateCell(vb::Date d);
    /// "[ Matching Loads - " + count + " ]".
    static std::string FrameCaption(long count);
    /// "[ Matching Loads ]": the caption of a list emptied by a change of
    /// the filter, until it is filled again.
    static std::string EmptiedFrameCaption();
    /// The Restore tab's label when no archived load is left to restore.
    static std::string RestoreNoLoadsText();
};

}  // namespace tavo
