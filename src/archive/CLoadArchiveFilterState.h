#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vb/OleDate.h"

namespace tavo {

/// The filter of the Load Archive window without its widgets: the date-range
/// entries and the dates they give, the source-location text handed to the
/// managers, the six remembered values in their stored forms, the values of
/// a first use, the entries of the source-location list, and the flag that
/// says when that list must be asked for again.
class CLoadArchiveFilterState {
  public:
    /// Indexes of the date-range entries that are no keyword.
    static constexpr int EntryAllDates = 0;
    static constexpr int EntrySpecificDates = 1;
    /// The load-type boxes: Summary, "TAVOBILL Detail", Ident, "TAVOACCT Detail".
    using LoadTypes = std::array<bool, 4>;

    /// The nine date-range entries in the order of the drop-down list.
    static const std::vector<std::string>& DateEntries();
    /// The keyword of an entry ("**RNDATE" … "**PREMON"); "" for "Use All
    /// Dates", "Use Specific Dates" and an index out of range.
    static std::string KeywordOfEntry(int entry);
    /// The index of the entry with exactly this text; nullopt for none.
    static std::optional<int> EntryOfText(const std::string& text);
    /// Start and end of the selected entry: the pickers' dates for "Use
    /// Specific Dates", a keyword's range through a fresh CTAVODate, else two
    /// empty dates (year 100: no date condition).
    static std::pair<vb::Date, vb::Date> DateRange(int entry, vb::Date pickerStart,
                                                   vb::Date pickerEnd);
    /// The location handed to the managers: "" for "ALL" in any case, else
    /// the text as shown.
    static std::string SourceLocationFilter(const std::string& shown);

    /// The values of a first use: "Use Specific Dates" from the first day of
    /// the month before `today` (1 December of the year before in January) to
    /// `today`.
    static std::pair<vb::Date, vb::Date> FirstUseDates(vb::Date today);

    /// The remembered filter as the window reads and writes it.
    struct Remembered {
        std::string dateEntry;                        ///< "MainDateKeyword"
        std::optional<vb::Date> start;                ///< "MainDateStart"; nullopt: keep the picker
        std::optional<vb::Date> end;                  ///< "MainDateEnd"
        LoadTypes loadTypes{true, true, true, true};  ///< "MainLoadTypes"
        std::string sourceLocation;                   ///< "MainSourceFileLocation"
        bool showArchived = false;                    ///< "MainShowArchivedLoads"
    };
    /// Reads the six values through `value` (a missing value reads as "").
    /// nullopt when "MainDateKeyword" is empty: the first use. A date that is
    /// not eight digits reads as nullopt; an empty "MainLoadTypes" as all four.
    static std::optional<Remembered> Read(
        const std::function<std::string(const std::string&)>& value);
    /// The six values' names and texts, in the order above: dates as yyyymmdd,
    /// the types as the letters S D I R of the checked boxes, "Y" or "N".
    static std::vector<std::pair<std::string, std::string>> Write(const std::string& dateEntry,
                                                                  vb::Date start, vb::Date end,
                                                                  const LoadTypes& loadTypes,
                                                                  const std::string& sourceLocation,
                                                                  bool showArchived);

    /// A location as the drop-down list shows it: up to 50 characters whole,
    /// a longer one as "..." and its last 47 characters.
    static std::string ShownSourceLocation(const std::string& location);
    /// The drop-down list's entries: "All" first, then every location as shown.
    /// `selected` is the first entry equal to `remembered` (exact), else 0.
    struct SourceEntries {
        std::vector<std::string> entries;
        int selected = 0;
    };
    static SourceEntries SourceLocationEntries(const std::vector<std::string>& locations,
                                               const std::string& remembered);

    /// True while the source-location list may be out of date: at creation,
    /// after MarkSourceLocationsStale; TakeSourceLocationsStale answers it and
    /// clears it (the list is about to be filled).
    bool SourceLocationsStale() const { return sourceLocationsStale_; }
    void MarkSourceLocationsStale() { sourceLocationsStale_ = true; }
    bool TakeSourceLocationsStale() { return std::exchange(sourceLocationsStale_, false); }

  private:
    bool sourceLocationsStale_ = true;
};

}  // namespace tavo
