/*
 * Groups event log records into a tree of categories, dates, processes and entries, in two stages.
 * Reset takes the list, Build makes the root and date nodes and fills one collection per date, and
 * Expand later turns one collection into the nodes below its date. Build has to follow each Reset,
 * since until then Expand finds no dates. Entries are carried as positions in the list, and their
 * labels are made from the records on expansion. The static functions work without that state:
 * they parse the process lines, make labels and detail texts, and translate entry keys back to
 * list positions.
 */
#include "tools/CEventTreeBuilder.h"

#include <cstdio>

#include "host/Host.h"
#include "vb/Format.h"
#include "vb/OleDate.h"
#include "vb/Variant.h"

namespace tavo {

namespace {

const std::string CrLf = "\r\n";

// Zero padding to a fixed width lets a reader cut the index out by length: 12 becomes
// "0000000012", which Expand and EntryIndexOfKey take apart again.
std::string TenDigits(long index) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%010ld", index);
    return buffer;
}

/// Moves the candidate on to the next line of the rest; without a further
/// CR LF the candidate becomes the whole rest.
void NextLine(std::string& candidate, std::string& rest) {
    const auto at = rest.find(CrLf);
    // The rest is left as it is here, so another call without a line break gives the same text
    // again.
    if (at == std::string::npos) {
        candidate = rest;
        return;
    }
    candidate = rest.substr(0, at);
    rest = rest.substr(at + 2);
}

}  // namespace

const std::vector<EventCategoryKeys>& CEventTreeBuilder::Categories() {
    // The order matters: Build pairs its three flags with these rows by position. The static table
    // lives until the program ends, so the pointers to its rows kept by the date collections stay
    // valid.
    static const std::vector<EventCategoryKeys> categories{
        {1, "Administration", "KEY_ADMIN_ROOT", "KEY_ADMIN_DATE_", "KEY_ADMIN_PROCESSID_",
         "KEY_ADMIN_ENTRY_"},
        {2, "Processing", "KEY_PROCESS_ROOT", "KEY_PROCESS_DATE_", "KEY_PROCESS_PROCESSID_",
         "KEY_PROCESS_ENTRY_"},
        {3, "Reporting", "KEY_REPORT_ROOT", "KEY_REPORT_DATE_", "KEY_REPORT_PROCESSID_",
         "KEY_REPORT_ENTRY_"},
    };
    return categories;
}

const EventCategoryKeys* CEventTreeBuilder::Category(long category) {
    for (const auto& keys : Categories())
        if (keys.category == category) return &keys;
    return nullptr;
}

std::string CEventTreeBuilder::BuildDisplayLine(const WinEventLogRecord& record,
                                                std::string& processName,
                                                std::string& processId) {
    const char* type = "Unknown";
    if (record.EventType == 4) type = "Information";
    if (record.EventType == 2) type = "Warning";
    if (record.EventType == 1) type = "Error";
    std::string head = std::string(type) + ":";
    // The longest name with its colon is "Information:" at 12 characters, so the padding count
    // cannot go negative; "Error:" at 6 gets 7 blanks, and the times start in the same column.
    head.append(13 - head.size(), ' ');
    head += vb::Format(vb::Variant(record.TimeGenerated), "Long Time");
    const std::string candidate = ProcessLines(record, processName, processId);
    if (record.StringList.empty()) return head;
    return head + ": " + candidate;
}

std::string CEventTreeBuilder::ProcessLines(const WinEventLogRecord& record,
                                            std::string& processName, std::string& processId) {
    processName.clear();
    processId.clear();
    if (record.StringList.empty()) return {};
    const std::string& first = record.StringList.front();
    std::string candidate = first;
    // Without a line break the rest keeps the whole string, so a lone "Process: Load" gives the
    // name Load and still returns the full line as the label's text.
    std::string rest = first;
    if (const auto at = first.find(CrLf); at != std::string::npos) {
        candidate = first.substr(0, at);
        rest = first.substr(at + 2);
    }
    if (candidate.compare(0, 8, "Process:") == 0) {
        processName = candidate.size() > 9 ? candidate.substr(9) : "";
        NextLine(candidate, rest);
    }
    // Tested after a process line was taken off, so the id is recognised only in the first line or
    // right after the process line. The lines "Process: Load", "Process Id: 42" and "Started" give
    // Load, 42 and a returned "Started".
    if (candidate.compare(0, 11, "Process Id:") == 0) {
        processId = candidate.size() > 12 ? candidate.substr(12) : "";
        NextLine(candidate, rest);
    }
    return candidate;
}

int CEventTreeBuilder::TypeImage(int eventType) {
    switch (eventType) {
    case 4: return ImageInformation;
    case 2: return ImageWarning;
    case 1: return ImageError;
    default: return ImageNone;
    }
}

std::string CEventTreeBuilder::DetailTypeName(int eventType, int& iconStyle) {
    iconStyle = host::vbInformation;
    switch (eventType) {
    case 0: return "Success";
    case 1: iconStyle = host::vbCritical; return "Error";
    case 2: iconStyle = host::vbExclamation; return "Warning";
    case 4: return "Information";
    case 8: return "Audit Success";
    case 16: iconStyle = host::vbCritical; return "Audit Failure";
    default: return "Unknown";
    }
}

long CEventTreeBuilder::EntryIndexOfKey(const std::string& key) {
    for (const auto& keys : Categories()) {
        const std::string prefix = keys.entryPrefix;
        if (key.compare(0, prefix.size(), prefix) != 0) continue;
        // The ISO date holds no underscore, so the last one separates the index. In a placeholder
        // key the last underscore belongs to the prefix, which puts sep below the prefix size and
        // gives 0.
        const auto sep = key.rfind('_');
        if (sep == std::string::npos || sep < prefix.size() || key.size() - sep - 1 != 10)
            return 0;
        long index = 0;
        for (std::size_t i = sep + 1; i < key.size(); ++i) {
            if (key[i] < '0' || key[i] > '9') return 0;
            index = index * 10 + (key[i] - '0');
        }
        return index;
    }
    return 0;
}

std::vector<std::string> CEventTreeBuilder::MessageRows(const WinEventLogRecord& record) {
    std::vector<std::string> rows;
    for (const std::string& text : record.StringList) {
        std::size_t from = 0;
        // "A", CR LF, CR LF, "B" gives the rows A, an empty one and B, while a closing CR LF adds
        // no row and an empty string gives none.
        while (from < text.size()) {
            const auto at = text.find(CrLf, from);
            if (at == std::string::npos) {
                rows.push_back(text.substr(from));
                break;
            }
            rows.push_back(text.substr(from, at - from));
            from = at + 2;
        }
    }
    return rows;
}

std::string CEventTreeBuilder::DetailText(const WinEventLogRecord& record) {
    // Null for a category outside the table; the text then shows an empty category name.
    const EventCategoryKeys* keys = Category(record.EventCategory);
    int icon = 0;
    const vb::Variant generated(record.TimeGenerated);
    std::string text = "Category:     " + std::string(keys ? keys->rootText : "") + CrLf + CrLf;
    text += "Event Type:  " + DetailTypeName(record.EventType, icon) + CrLf;
    text += "Event ID:      " + std::to_string(record.EventID) + CrLf + CrLf;
    text += "Generated:   " + vb::Format(generated, "Long Date") + " at " +
            vb::Format(generated, "Long Time") + CrLf + CrLf + CrLf;
    for (const std::string& s : record.StringList) text += s + CrLf;
    return text + CrLf + CrLf;
}

void CEventTreeBuilder::Reset(std::vector<WinEventLogRecord> list) {
    list_ = std::move(list);
    // The collections hold positions in the old list, which would point at other records in the
    // new one.
    dates_.clear();
}

const WinEventLogRecord* CEventTreeBuilder::Record(long index) const {
    if (index < 1 || index > static_cast<long>(list_.size())) return nullptr;
    return &list_[static_cast<std::size_t>(index - 1)];
}

std::vector<CEventTreeBuilder::Node> CEventTreeBuilder::Build(bool showAdministration,
                                                              bool showProcessing,
                                                              bool showReporting) {
    dates_.clear();
    std::vector<Node> nodes;
    if (list_.empty()) {
        nodes.push_back({EmptyRootKey, "", EmptyRootText, ImageLogBook, false, true});
        return nodes;
    }
    const bool shown[] = {showAdministration, showProcessing, showReporting};
    for (std::size_t i = 0; i < Categories().size(); ++i) {
        if (!shown[i]) continue;
        const EventCategoryKeys& keys = Categories()[i];
        nodes.push_back({keys.rootKey, "", keys.rootText, ImageLogBook, false, true});
        BuildCategoryDates(keys, nodes);
    }
    return nodes;
}

// Walks the whole list once and starts a new date whenever the date differs from that of the
// previous record in the category. This needs the category's records of one date to come together:
// a date met again later would empty its collection and add a second node with the same key.
void CEventTreeBuilder::BuildCategoryDates(const EventCategoryKeys& keys,
                                           std::vector<Node>& nodes) {
    bool haveDate = false;
    vb::Date previousDate;
    std::string previousProcessId;
    std::size_t dateNode = 0;
    DateCollection* current = nullptr;
    int group = -1;
    std::string name, id;
    for (std::size_t i = 0; i < list_.size(); ++i) {
        const WinEventLogRecord& record = list_[i];
        if (record.EventCategory != keys.category) continue;
        const vb::Date date = vb::DateValueOf(record.TimeGenerated);
        if (!haveDate || !(date == previousDate)) {
            haveDate = true;
            previousDate = date;
            // A new date starts without a process, so a run that goes on past
            // midnight forms one group under each of its dates.
            previousProcessId.clear();
            group = -1;
            const std::string iso = vb::ToIsoDate(date);
            const std::string dateKey = keys.datePrefix + iso;
            nodes.push_back({dateKey, keys.rootKey, vb::Format(vb::Variant(date), "Short Date"),
                             ImageCalendar, false, false});
            // Kept as an index because nodes grows and may move its elements.
            dateNode = nodes.size() - 1;
            nodes.push_back({keys.entryPrefix + iso + "1", dateKey, PlaceholderText, ImageNone,
                             false, false});
            // References to map elements survive later insertions, so current stays usable while
            // other dates are added.
            current = &dates_[dateKey];
            *current = DateCollection{};
            current->keys = &keys;
            current->isoDate = iso;
        }
        // The entry is kept as its index; its label is made when its date is expanded.
        const std::string entryText = TenDigits(static_cast<long>(i) + 1);
        ProcessLines(record, name, id);
        // The lookup runs only when the id changes. Ids 7, 8, 7 within a date give groups 0, 1 and
        // 0 again but only two items, so interleaved processes keep one node each, placed where
        // their first entry in the list stands. An empty id leaves the group at -1, which makes
        // the entry a loose one.
        if (id != previousProcessId) {
            previousProcessId = id;
            group = -1;
            if (!id.empty()) {
                const std::string processKey = keys.processPrefix + current->isoDate + "_" + id;
                const auto found = current->groupByKey.find(processKey);
                if (found != current->groupByKey.end()) {
                    group = found->second;
                } else {
                    CEvtVwrProcessItem item;
                    item.ProcessId(id);
                    item.Title(name + " Process ID: " + id);
                    current->groups.push_back(std::move(item));
                    group = static_cast<int>(current->groups.size()) - 1;
                    current->groupByKey.emplace(processKey, group);
                    current->items.push_back({group, ""});
                }
            }
        }
        if (group >= 0) {
            current->groups[static_cast<std::size_t>(group)].ItemList().Add(vb::Variant(entryText));
        } else {
            current->items.push_back({-1, entryText});
        }
        // One error anywhere in the date marks its node, so it shows before the date is expanded.
        if (record.EventType == 1) nodes[dateNode].red = true;
    }
}

std::vector<CEventTreeBuilder::Node> CEventTreeBuilder::Expand(const std::string& dateKey) const {
    std::vector<Node> nodes;
    const auto found = dates_.find(dateKey);
    if (found == dates_.end()) return nodes;
    const DateCollection& date = found->second;
    const EventCategoryKeys& keys = *date.keys;
    const auto entryNode = [&](const std::string& entryText, const std::string& parent) {
        // The position counts from 1 over the whole list, not just this category, which is what
        // Record expects.
        const long index = std::stol(entryText.substr(0, 10));
        const WinEventLogRecord* record = Record(index);
        std::string name, id;
        return Node{keys.entryPrefix + date.isoDate + "_" + entryText.substr(0, 10), parent,
                    record ? BuildDisplayLine(*record, name, id) : std::string(),
                    record ? TypeImage(record->EventType) : ImageNone, false, false};
    };
    for (const DateItem& item : date.items) {
        if (item.group < 0) {
            nodes.push_back(entryNode(item.entryText, dateKey));
            continue;
        }
        const CEvtVwrProcessItem& group = date.groups[static_cast<std::size_t>(item.group)];
        const std::string processKey = keys.processPrefix + date.isoDate + "_" + group.ProcessId();
        nodes.push_back({processKey, dateKey, group.Title(), ImageGear, false, false});
        const std::size_t processNode = nodes.size() - 1;
        // The group holds its entries newest first; they are shown oldest first.
        for (long i = group.ItemList().Count(); i >= 1; --i) {
            Node entry = entryNode(vb::CStr(group.ItemList().Item(i)), processKey);
            // The index is read back from the key just made, so the key format and EntryIndexOfKey
            // must agree, or no process node would turn red.
            const WinEventLogRecord* record = Record(EntryIndexOfKey(entry.key));
            if (record && record->EventType == 1) nodes[processNode].red = true;
            nodes.push_back(std::move(entry));
        }
    }
    return nodes;
}

}  // namespace tavo
