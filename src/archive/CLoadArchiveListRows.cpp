/*
 * Turns load entries into the headers, cell texts and sort values of the three lists of the
 * window. Columns and Build each decide by tab where the extra column goes, and nothing but their
 * matching order ties a cell to its header, so they must be changed together. Build works in one
 * pass over the entries and relies on loads of one group standing next to each other.
 */
#include "CLoadArchiveListRows.h"

#include "vb/Variant.h"

namespace tavo {

std::vector<CLoadArchiveListRows::Column> CLoadArchiveListRows::Columns(ELoadArchiveTab tab) {
    std::vector<Column> columns{{"Load ID", SortLong, false},
                                {"Load Type", SortText, false},
                                {"Source", SortText, false},
                                {"Start Date", SortDate, true},
                                {"End Date", SortDate, true},
                                {"Total Records", SortLong, true},
                                {"Date and Time Loaded", SortDate, true},
                                {"Load Group ID", SortLong, true}};
    // Position 5 lies right after "End Date", where Build adds the archive date; position 7 below
    // lies right after "Date and Time Loaded", where it adds the location.
    if (tab == ELoadArchiveTab::Purge)
        columns.insert(columns.begin() + 5, Column{"Archive Date/Time", SortDate, true});
    if (tab == ELoadArchiveTab::Restore)
        columns.insert(columns.begin() + 7, Column{"Archive Location", SortText, false});
    return columns;
}

std::string CLoadArchiveListRows::ShownLoadType(const std::string& fileType) {
    if (fileType == "ResUtil") return "TAVOACCT Detail";
    if (fileType == "Detail") return "TAVOBILL Detail";
    return fileType;
}

std::string CLoadArchiveListRows::DateCell(vb::Date d) {
    if (d.IsNoDate()) return "";
    return vb::CStr(vb::Variant(d));
}

std::string CLoadArchiveListRows::FrameCaption(long count) {
    return "[ Matching Loads - " + std::to_string(count) + " ]";
}

std::string CLoadArchiveListRows::EmptiedFrameCaption() {
    return "[ Matching Loads ]";
}

std::string CLoadArchiveListRows::RestoreNoLoadsText() {
    return "There are no loads to restore matching the specified filter.\r\n\r\n"
           "Make sure at least one load has been archived and purged, \r\n"
           "and then try again.";
}

std::vector<CLoadArchiveListRows::Row> CLoadArchiveListRows::Build(
    ELoadArchiveTab tab, const std::vector<CLoadArchiveEntry>& entries) {
    std::vector<Row> rows;
    int32_t lastGroup = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const CLoadArchiveEntry& e = entries[i];
        // The skip comes before the group test, so a group whose loads are all left out gets no
        // separator. The index still counts skipped entries and so keeps pointing into the
        // caller's array.
        if (tab == ELoadArchiveTab::Restore && e.ExistsInDatabase()) continue;
        const std::string index = std::to_string(i);
        // Groups 5, 5, 0, 0, 7 give separators before the third, fourth and fifth load: group 0
        // means no group, so two such loads never share one.
        if (e.LoadGroupUID() == 0 || e.LoadGroupUID() != lastGroup) {
            lastGroup = e.LoadGroupUID();
            if (!rows.empty()) rows.push_back(Row{"G#" + index, "", "", {}, {}});
        }
        Row row;
        row.loadKey = "LID#" + std::to_string(e.LoadTrackingUID());
        row.key = tab == ELoadArchiveTab::Restore ? row.loadKey + "#" + index : row.loadKey;
        row.tag = index;
        // Adds text and date together, so that cells and dates stay equally long and one column
        // number serves both.
        const auto add = [&row](std::string text, std::optional<double> date = {}) {
            row.cells.push_back(std::move(text));
            row.dates.push_back(date);
        };
        const auto addDate = [&add](vb::Date d) {
            add(DateCell(d), d.IsNoDate() ? std::nullopt : std::optional<double>(d.serial));
        };
        add(std::to_string(e.LoadTrackingUID()));
        add(ShownLoadType(e.FileType()));
        add(e.FileName());
        addDate(e.StartDate());
        addDate(e.EndDate());
        if (tab == ELoadArchiveTab::Purge) addDate(e.DateArchived());
        add(std::to_string(e.TotalRecsLoaded()));
        addDate(e.DateLoaded());
        if (tab == ELoadArchiveTab::Restore) add(e.ArchiveLocation());
        add(std::to_string(e.LoadGroupUID()));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace tavo
