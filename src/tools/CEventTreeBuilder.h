#pragma once

#include <map>
#include <string>
#include <vector>

#include "utilities/CEvtVwrProcessItem.h"
#include "utilities/CWinEventLog.h"

namespace tavo {

/// The texts and key prefixes of one root of the event viewer's tree.
struct EventCategoryKeys {
    long category;
    const char* rootText;
    const char* rootKey;
    const char* datePrefix;
    const char* processPrefix;
    const char* entryPrefix;
};

/// The event viewer's tree without widgets: the roots by category, one node
/// per date with its placeholder at read time, and the process groups and
/// entries of a date when it is expanded. Each entry's label is computed once,
/// when the list is grouped, and kept as an entry text (the ten-digit list
/// index followed by the label) in its date's collection.
///
/// Keys: a date node is the date prefix + the ISO date; its process nodes are
/// the process prefix + the ISO date + "_" + the process id, its entries the
/// entry prefix + the ISO date + "_" + the ten-digit list index (1-based), so
/// a process that writes on two dates gives one node under each.
class CEventTreeBuilder {
  public:
    static constexpr const char* EmptyRootKey = "KEY_PROCESS_ROOT";
    static constexpr const char* EmptyRootText = "There are no TAVO events to display.";
    static constexpr const char* PlaceholderText = "Entry Placeholder";

    /// Images of the tree's image list (0: none).
    enum Image {
        ImageNone = 0,
        ImageInformation = 1,
        ImageWarning = 2,
        ImageError = 3,
        ImageCalendar = 4,
        ImageLogBook = 5,
        ImageGear = 6,
    };

    /// One node to add: under `parentKey` ("" for a root), in the order given.
    struct Node {
        std::string key;
        std::string parentKey;
        std::string text;
        int image = ImageNone;
        bool red = false;
        bool expanded = false;
    };

    /// The three roots in tree order.
    static const std::vector<EventCategoryKeys>& Categories();
    /// The root of a category; nullptr for categories other than 1, 2 and 3.
    static const EventCategoryKeys* Category(long category);

    /// The label of one entry: the type name padded to 13 characters, the
    /// time ("Long Time"), and ": " + its first message line. Consumes leading
    /// "Process:" and "Process Id:" lines into `processName` and `processId`
    /// (both "" when absent); when no further line follows a consumed line,
    /// the label shows the rest of the string.
    static std::string BuildDisplayLine(const WinEventLogRecord& record, std::string& processName,
                                        std::string& processId);
    /// Takes the "Process:" and "Process Id:" lines off the start of the
    /// entry's first string and returns the line that follows them.
    static std::string ProcessLines(const WinEventLogRecord& record, std::string& processName,
                                    std::string& processId);
    /// The image of an entry by its event type.
    static int TypeImage(int eventType);
    /// The type name of the detail box ("Success" … "Unknown") and its icon style.
    static std::string DetailTypeName(int eventType, int& iconStyle);

    /// The list index of an entry key ("" prefix matched, ten digits after the
    /// date); 0 for any other key (roots, dates, processes, placeholders).
    static long EntryIndexOfKey(const std::string& key);
    /// The rows of the detail grid: each insertion string cut at every CR LF.
    static std::vector<std::string> MessageRows(const WinEventLogRecord& record);
    /// The text of the "Event Log Detail" box.
    static std::string DetailText(const WinEventLogRecord& record);

    /// Takes a new list (newest first) and forgets the previous grouping.
    void Reset(std::vector<WinEventLogRecord> list);
    const std::vector<WinEventLogRecord>& List() const { return list_; }
    /// Forgets the date collections; the list stays.
    void ClearDates() { dates_.clear(); }
    /// The entry of a 1-based list index; nullptr outside the list.
    const WinEventLogRecord* Record(long index) const;

    /// The nodes made at read time: for each shown category in order, its
    /// root and, per date, the date node and its placeholder; the empty-result
    /// root alone when the list is empty. The date collections are rebuilt.
    std::vector<Node> Build(bool showAdministration, bool showProcessing, bool showReporting);
    /// The children of a date node, in the order they are added under it:
    /// process nodes each followed by its entries (oldest first), and loose
    /// entries (newest first). Empty for an unknown key.
    std::vector<Node> Expand(const std::string& dateKey) const;

  private:
    struct DateItem {
        int group = -1;         // index into groups, or -1 for a loose entry
        std::string entryText;  // a loose entry's ten-digit index
    };
    struct DateCollection {
        const EventCategoryKeys* keys = nullptr;
        std::string isoDate;
        std::vector<CEvtVwrProcessItem> groups;
        std::map<std::string, int> groupByKey;
        std::vector<DateItem> items;
    };
    void BuildCategoryDates(const EventCategoryKeys& keys, std::vector<Node>& nodes);

    std::vector<WinEventLogRecord> list_;
    std::map<std::string, DateCollection> dates_;
};

}  // namespace tavo
