/*
 * Holds what the process definition editor shows and applies its rules without any window code:
 * which entries a list offers, how boxes affect each other, how grid rows move and which input is
 * refused. Load methods turn stored text into list entries and remember values the lists cannot
 * show; the matching text and ToStore methods turn the state back, some returning false to say
 * that the stored value must stay. Check methods return a message for the first problem and set
 * the position to go to, or return "" and leave the position alone. Row numbers passed in or out
 * count from 1, while list entries and cells count from 0.
 */
#include "processing/CDefinitionEditorState.h"

#include <cstdio>
#include <string>

#include "vb/Strings.h"

namespace tavo {

// The result ends in "/", so a name can be appended directly. The empty test comes first because
// back() may not be called on an empty string; an empty path becomes "/".
void CDefinitionEditorState::SetDefinitionPath(const std::string& path) {
    definitionPath_ = path.empty() || path.back() != '/' ? path + "/" : path;
}

// Name "May" with description "Test" gives "Edit Process Definition 'May': Test". Without a name
// the description is left out too.
std::string CDefinitionEditorState::Caption() const {
    if (definitionName_.empty()) return "Edit Process Definition";
    std::string caption = "Edit Process Definition '" + definitionName_ + "'";
    if (!description_.empty()) caption += ": " + description_;
    return caption;
}

// Removing old output goes with running both programs: clearing either run box clears it, and
// checking the second one sets it. Checking one box while the other is clear leaves removeOutput_
// as it was.
void CDefinitionEditorState::RunBoxChanged(bool checked, const EditorCheck& other) {
    if (!checked) {
        removeOutput_ = {false, false};
    } else if (other.checked) {
        removeOutput_ = {true, true};
    }
}

void CDefinitionEditorState::SetRunAcct(bool checked) {
    // Setting the value it already has must not reach RunBoxChanged, which would overwrite
    // removeOutput_.
    if (runAcct_.checked == checked) return;
    runAcct_.checked = checked;
    RunBoxChanged(checked, runBill_);
}

void CDefinitionEditorState::SetRunBill(bool checked) {
    if (runBill_.checked == checked) return;
    runBill_.checked = checked;
    RunBoxChanged(checked, runAcct_);
}

// Returns early when nothing changes, so after new stored or administrator values are supplied,
// ApplyConnectionSwitch has to be called directly to show them.
void CDefinitionEditorState::SetUseAdminConnection(bool checked) {
    if (useAdmin_ == checked) return;
    useAdmin_ = checked;
    ApplyConnectionSwitch();
}

// Fills the three visible fields from the switch. Text typed into them is not remembered:
// switching on clears it, and switching off brings back the stored or administrator values.
void CDefinitionEditorState::ApplyConnectionSwitch() {
    if (useAdmin_) {
        dsn.clear();
        dsnUserId.clear();
        dsnPassword.clear();
    } else if (storedDsn_.empty()) {
        dsn = adminDsn_;
        dsnUserId = adminUser_;
        dsnPassword = adminPassword_;
    } else {
        dsn = storedDsn_;
        dsnUserId = storedUser_;
        dsnPassword = storedPassword_;
    }
}

// Only records the values; the visible fields change when ApplyConnectionSwitch next runs.
void CDefinitionEditorState::SetStoredDataSource(const std::string& dsnText,
                                                 const std::string& user,
                                                 const std::string& password) {
    storedDsn_ = dsnText;
    storedUser_ = user;
    storedPassword_ = password;
}

void CDefinitionEditorState::SetAdminDataSource(const std::string& dsnText,
                                                const std::string& user,
                                                const std::string& password) {
    adminDsn_ = dsnText;
    adminUser_ = user;
    adminPassword_ = password;
}

// Maps the open tabs to a help topic: main tab 1 with inner tab 3 gives
// "tavo_account_options_shifts". A tab number outside the known ones falls back to "tavo_admin".
std::string CDefinitionEditorState::HelpTopic(int mainTab, int innerTab) {
    static const char* const process[] = {"process_options", "process_options_processing",
                                          "process_options_database"};
    static const char* const account[] = {"tavo_account_options", "tavo_account_options_files",
                                          "tavo_account_options_accounts",
                                          "tavo_account_options_shifts",
                                          "tavo_account_options_trace"};
    static const char* const bill[] = {"tavo_bill_options",         "tavo_bill_options_files",
                                       "tavo_bill_options_define",  "tavo_bill_options_include",
                                       "tavo_bill_options_proration", "tavo_bill_options_client",
                                       "tavo_bill_options_trace"};
    // The count passed in must equal the length of the topic array, since it is the only bound on
    // the index.
    auto pick = [innerTab](const char* const* topics, int count) -> std::string {
        return innerTab >= 0 && innerTab < count ? topics[innerTab] : "tavo_admin";
    };
    switch (mainTab) {
        case 0:
            return pick(process, 3);
        case 1:
            return pick(account, 5);
        case 2:
            return pick(bill, 7);
        case 3:
            return innerTab == 2 ? "process_results_viewer" : "process_results_acctbill";
        case 4:
            return "versions";
        default:
            return "tavo_admin";
    }
}

}  // namespace tavo

namespace tavo {

// The position in this list is the entry number used elsewhere. The list is built on the first
// call and lives until the program ends, so the returned reference stays valid.
const std::vector<std::string>& CDefinitionEditorState::AcctProcessTypes() {
    static const std::vector<std::string> entries{
        "TAVO Server Resource Records", "External Trans Records",
        "TAVO Maintenance Records from TAVOACCT", "TAVO Summary Records"};
    return entries;
}

// The order must match the values in DateSelectionValue, entry by entry; a selection added here
// needs its value there and new limits in that method and in EditorDateSelection::Load.
const std::vector<std::string>& CDefinitionEditorState::DateSelections() {
    static const std::vector<std::string> entries{
        "No Date Selection", "Use Specific Dates", "Run Date (Today)",
        "Previous Day to Current Day", "Current Week", "Current Month", "Previous Day",
        "Previous Week", "Previous Month", "Current Period from Calendar",
        "Previous Period from Calendar"};
    return entries;
}

// Entries 0 and 1 have no keyword: the first means no dates and the second stores actual dates.
// Entry 5, "Current Month", gives "**CURMON"; a number outside 0 to 10 gives "".
std::string CDefinitionEditorState::DateSelectionValue(int entry) {
    static const char* const values[] = {"",          "",          "**RNDATE", "**CURDAY",
                                         "**CURWEK",  "**CURMON",  "**PREDAY", "**PREWEK",
                                         "**PREMON",  "CURRENT",   "PREVIOUS"};
    return entry >= 0 && entry < 11 ? values[entry] : "";
}

const std::vector<std::string>& CDefinitionEditorState::AcctTraceFlags() {
    static const std::vector<std::string> entries{
        "Tracing Disabled", "Y - Trace General Processing", "A - Trace Account Code Conversion"};
    return entries;
}

namespace {

/// The listed entries, then a stored one of its own.
std::vector<std::string> EntriesWith(const std::vector<std::string>& listed,
                                     const std::string& own) {
    // The extra entry goes last, so its index equals the size of the listed entries; both process
    // type loaders count on that.
    std::vector<std::string> entries = listed;
    if (!own.empty()) entries.push_back(own);
    return entries;
}

/// The entry a stored process type selects: the last listed one whose first
/// characters, as many as the stored text has, equal it in any letter case;
/// -1 when none does.
int MatchingEntry(const std::vector<std::string>& listed, const std::string& stored) {
    // The stored text may be shortened: "tavo s" fits both "TAVO Server Resource Records" and
    // "TAVO Summary Records", and the later one, entry 3, wins. An empty text would fit every
    // entry, which is why the callers deal with it first.
    int match = -1;
    for (std::size_t i = 0; i < listed.size(); ++i)
        if (vb::UCase(listed[i].substr(0, stored.size())) == vb::UCase(stored))
            match = static_cast<int>(i);
    return match;
}

// Any index outside the list, -1 included, gives "", so callers need no range check.
std::string EntryText(const std::vector<std::string>& entries, int entry) {
    return entry >= 0 && entry < static_cast<int>(entries.size())
               ? entries[static_cast<std::size_t>(entry)]
               : std::string();
}

}  // namespace

std::vector<std::string> CDefinitionEditorState::AcctProcessTypeEntries() const {
    return EntriesWith(AcctProcessTypes(), acctOwnType_);
}

// Empty text selects entry 0. Text that fits no listed entry is kept as an entry of its own at
// index 4, so an unfamiliar stored type stays visible and selected.
void CDefinitionEditorState::LoadAcctProcessType(const std::string& stored) {
    acctOwnType_.clear();
    int entry = 0;
    if (!stored.empty()) {
        entry = MatchingEntry(AcctProcessTypes(), stored);
        if (entry < 0) {
            acctOwnType_ = stored;
            entry = static_cast<int>(AcctProcessTypes().size());
        }
    }
    // Comes last because the setter reads the entry list, which must already contain acctOwnType_.
    SetAcctProcessType(entry);
}

std::string CDefinitionEditorState::AcctProcessTypeText() const {
    return EntryText(AcctProcessTypeEntries(), acctProcessType_);
}

// Also works out summaryType_ from the first 12 characters of the entry's text, in any letter
// case, so a stored type of its own such as "tavo summary old" counts as a summary type as well.
void CDefinitionEditorState::SetAcctProcessType(int entry) {
    acctProcessType_ = entry;
    summaryType_ =
        vb::UCase(EntryText(AcctProcessTypeEntries(), entry).substr(0, 12)) == "TAVO SUMMARY";
}

std::vector<std::string> CDefinitionEditorState::BillProcessTypeEntries() const {
    return EntriesWith(BillProcessTypes(), billOwnType_);
}

// Follows the same steps as the account version, but sets the entry directly because no flag
// depends on it. "tavo" selects entry 1; an unlisted text becomes entry 2.
void CDefinitionEditorState::LoadBillProcessType(const std::string& stored) {
    billOwnType_.clear();
    billProcessType = 0;
    if (stored.empty()) return;
    billProcessType = MatchingEntry(BillProcessTypes(), stored);
    if (billProcessType < 0) {
        billOwnType_ = stored;
        billProcessType = static_cast<int>(BillProcessTypes().size());
    }
}

std::string CDefinitionEditorState::BillProcessTypeText() const {
    return EntryText(BillProcessTypeEntries(), billProcessType);
}

// Choosing an entry ends the protection of a stored end date, so ToStore will write from then on;
// the two date setters do the same.
void EditorDateSelection::SetEntry(int entry) {
    entry_ = entry;
    keepStored_ = false;
}

void EditorDateSelection::SetStart(vb::Date date) {
    start_ = date;
    keepStored_ = false;
}

void EditorDateSelection::SetEnd(vb::Date date) {
    end_ = date;
    keepStored_ = false;
}

vb::Date CDefinitionEditorState::FirstDayOfMonth(vb::Date day) {
    return vb::DateSerial(vb::Year(day), vb::Month(day), 1);
}

// Relies on DateSerial carrying over as in VB: for a day in December 2024 it is asked for month
// 13, day 0, which is 31 December 2024.
vb::Date CDefinitionEditorState::LastDayOfMonth(vb::Date day) {
    // The day before the first of the next month.
    return vb::DateSerial(vb::Year(day), vb::Month(day) + 1, 0);
}

namespace {

/// A MM/DD/YYYY text as a date; false when it is none.
bool ReadDate(const std::string& text, vb::Date& date) {
    int month = 0, day = 0, year = 0;
    char a = 0, b = 0;
    if (text.size() != 10 || std::sscanf(text.c_str(), "%2d%c%2d%c%4d", &month, &a, &day, &b,
                                         &year) != 5 || a != '/' || b != '/')
        return false;
    date = vb::DateSerial(year, month, day);
    // DateSerial carries an impossible date over, so 02/30/2024 would become 1 March; comparing
    // the parts with the input refuses it. The date argument has been overwritten by then and is
    // to be used only on true.
    return vb::Year(date) == year && vb::Month(date) == month && vb::Day(date) == day;
}

// Gives YYYYMMDD with leading zeros, so 5 March 2024 becomes "20240305". Load expects MM/DD/YYYY,
// so this text cannot be passed straight back to it.
std::string Digits(vb::Date date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", vb::Year(date), vb::Month(date),
                  vb::Day(date));
    return text;
}

}  // namespace

void EditorDateSelection::Load(const std::string& start, const std::string& end,
                               vb::Date today) {
    // Both dates begin as the current month's limits, so the date fields hold usable values even
    // when no specific dates are stored.
    start_ = CDefinitionEditorState::FirstDayOfMonth(today);
    end_ = CDefinitionEditorState::LastDayOfMonth(today);
    keepStored_ = false;
    vb::Date from{}, to{};
    if (start.empty()) {
        entry_ = 0;
    } else if (ReadDate(start, from)) {
        // A readable start date selects "Use Specific Dates", whatever the end text holds.
        entry_ = 1;
        start_ = from;
        if (ReadDate(end, to)) {
            end_ = to;
        } else {
            // Shown on the start date; the stored end goes back as it was.
            end_ = from;
            keepStored_ = true;
        }
    } else {
        entry_ = 0;
        // Starts at 2 because the values of entries 0 and 1 are empty. Text equal to none of the
        // values leaves entry 0 selected.
        for (int entry = 2; entry < 11; ++entry)
            if (CDefinitionEditorState::DateSelectionValue(entry) == start) entry_ = entry;
    }
}

// False means the caller must leave the stored pair alone; start and end are then not touched.
// Otherwise entry 0 empties both, entry 1 gives two dates in digits, and a later entry puts its
// keyword in start and leaves end empty.
bool EditorDateSelection::ToStore(std::string& start, std::string& end) const {
    if (keepStored_) return false;
    start.clear();
    end.clear();
    if (entry_ == 1) {
        start = Digits(start_);
        end = Digits(end_);
    } else if (entry_ >= 2) {
        start = CDefinitionEditorState::DateSelectionValue(entry_);
    }
    return true;
}

const std::vector<std::string>& CDefinitionEditorState::BillProcessTypes() {
    static const std::vector<std::string> entries{"Detail Records", "TAVO Summary Records"};
    return entries;
}

const std::vector<std::string>& CDefinitionEditorState::ReportDateSelections() {
    static const std::vector<std::string> entries = [] {
        // A copy is changed, so DateSelections keeps its own first text, while the positions still
        // fit DateSelectionValue.
        std::vector<std::string> list = DateSelections();
        list[0] = "Auto";
        return list;
    }();
    return entries;
}

const std::vector<std::string>& CDefinitionEditorState::BillTraceFlags() {
    static const std::vector<std::string> entries{
        "Tracing Disabled", "D - Trace Date Processing", "R - Trace Rate Processing",
        "Y - Trace General Processing", "Z - Trace Client Processing"};
    return entries;
}

// Cell 0 holds the label and the cells after it hold the input, so SlotRows(2, 3) gives three rows
// of three cells, labelled "Field 0" to "Field 2".
CDefinitionEditorState::GridRows CDefinitionEditorState::SlotRows(int cells, int rows) {
    GridRows list;
    for (int r = 0; r < rows; ++r) {
        std::vector<std::string> row(static_cast<std::size_t>(cells) + 1);
        row[0] = "Field " + std::to_string(r);
        list.push_back(std::move(row));
    }
    return list;
}

CDefinitionEditorState::GridRows CDefinitionEditorState::ShiftRows() {
    static const char* const days[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                       "Thursday", "Friday", "Saturday"};
    GridRows rows;
    for (const char* day : days) {
        // One label and 18 input cells, which CheckShifts treats as nine pairs with the shift
        // number first.
        std::vector<std::string> row(19);
        row[0] = day;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string CDefinitionEditorState::CheckShifts(int& row, int& column) const {
    for (std::size_t r = 0; r < acctShifts.size(); ++r) {
        // Steps over cells 1, 3, 5 and so on, the shift numbers; the second cell of each pair is
        // not checked here. Blank numbers are allowed, while "1.5" or "-1" is refused.
        for (std::size_t c = 1; c < acctShifts[r].size(); c += 2) {
            const std::string text = vb::Trim(acctShifts[r][c]);
            if (text.empty()) continue;
            bool whole = true;
            for (char ch : text) whole = whole && ch >= '0' && ch <= '9';
            if (whole) continue;
            row = static_cast<int>(r) + 1;
            column = static_cast<int>(c);
            return "Shifts row " + std::to_string(row) + ": the Shift # must be a whole number.";
        }
    }
    return {};
}

// Rebuilds acctDefine empty, with fields 0 to 9 or 1 to 9, so its earlier input is lost. In
// acctMove only the labels change, and it must already have a row for each field.
void CDefinitionEditorState::NumberDefineFields(bool zeroRelative) {
    const int first = zeroRelative ? 0 : 1;
    acctDefine.assign(zeroRelative ? 10 : 9, std::vector<std::string>(3));
    for (int n = first; n <= 9; ++n) {
        const std::string label = "Field " + std::to_string(n);
        acctDefine[static_cast<std::size_t>(n - first)][0] = label;
        acctMove[static_cast<std::size_t>(n - first)][0] = label;
    }
}

// Opens an empty row at currentRow by moving the later ones down; the labels in cell 0 stay put.
// The grid counts as full when cell 1 of its last row has text. A position outside the grid, or on
// the last row, changes nothing and gives no message.
std::string CDefinitionEditorState::InsertSlot(GridRows& rows, int currentRow) {
    if (rows.empty()) return {};
    if (rows.back().size() > 1 && !rows.back()[1].empty())
        return "A new row cannot be inserted because the grid is full.";
    const int last = static_cast<int>(rows.size());
    if (currentRow < 1 || currentRow >= last) return {};
    // Runs from the bottom up so that each row is copied before it is overwritten: with four rows
    // and currentRow 2, row 3 goes to 4, then row 2 to 3.
    for (int r = last; r > currentRow; --r) {
        auto& to = rows[static_cast<std::size_t>(r - 1)];
        const auto& from = rows[static_cast<std::size_t>(r - 2)];
        for (std::size_t c = 1; c < to.size(); ++c) to[c] = from[c];
    }
    auto& current = rows[static_cast<std::size_t>(currentRow - 1)];
    for (std::size_t c = 1; c < current.size(); ++c) current[c].clear();
    return {};
}

void CDefinitionEditorState::RemoveSlot(GridRows& rows, int currentRow) {
    const int last = static_cast<int>(rows.size());
    // Also covers an empty grid, where last is 0, so rows.back() below always has a row.
    if (currentRow < 1 || currentRow > last) return;
    // Runs from the top down, the reverse of InsertSlot, because here each row takes the contents
    // of the one below it; the last row is then cleared.
    for (int r = currentRow; r < last; ++r) {
        auto& to = rows[static_cast<std::size_t>(r - 1)];
        const auto& from = rows[static_cast<std::size_t>(r)];
        for (std::size_t c = 1; c < to.size(); ++c) to[c] = from[c];
    }
    auto& end = rows.back();
    for (std::size_t c = 1; c < end.size(); ++c) end[c].clear();
}

// Joins the first cells of billFields, so rows "AA" and "BB" give "AA|BB". With nothing to list
// the result is "NA".
std::string CDefinitionEditorState::IdentifierList() const {
    std::string list;
    for (const auto& row : billFields) {
        if (!list.empty()) list += "|";
        list += row.empty() ? std::string() : row[0];
    }
    return list.empty() ? "NA" : list;
}

// Checks the names and boxes as they stand in the editor, saved or not. Only the first name
// reported is returned, with its kind in file, so correcting it may bring up another.
std::string CDefinitionEditorState::CheckWrittenFiles(MProcessDefinition::WrittenFile& file) const {
    MProcessDefinition::RunFiles files;
    files.runAcct = runAcct_.checked;
    files.runBill = runBill_.checked;
    files.removeOldOutputs = removeOutput_.checked;
    files.exceptionProcessing = exceptionProcessing;
    files.createXsrp = createXsrp;
    files.acctDetail = acctDetailFile;
    files.acctIdent = acctIdentFile;
    files.acctException = acctExceptionFile;
    files.xsrp = xsrpFile;
    files.billInput = billInputFile;
    files.billSummary = billSummaryFile;
    files.billDetail = billDetailFile;
    for (const auto& [leaving, name] : MProcessDefinition::NamesLeavingFolder(files)) {
        // An empty name is passed over here and does not stop the check.
        if (name.empty()) continue;
        file = leaving;
        return MProcessDefinition::LeavesFolderText(leaving, name) +
               "\r\n\r\nA run writes its files into the definition folder only. To fix this "
               "problem, change the name of the " +
               MProcessDefinition::Caption(leaving) + ".";
    }
    return {};
}

// Goes row by row and, within a row, checks the identifier before the offset and length. The
// column set on refusal is 0, 1 or 2 for these.
std::string CDefinitionEditorState::CheckBillFields(int& row, int& column) const {
    static const char* const headers[] = {"Offset", "Length"};
    // Rows may have fewer than three cells; a missing one reads as empty and not past the end.
    auto cell = [this](std::size_t r, std::size_t c) {
        return c < billFields[r].size() ? billFields[r][c] : std::string();
    };
    auto refuse = [&row, &column](std::size_t r, int c, const std::string& text) {
        row = static_cast<int>(r) + 1;
        column = c;
        return "Define Fields row " + std::to_string(row) + ": " + text;
    };
    for (std::size_t r = 0; r < billFields.size(); ++r) {
        const std::string identifier = cell(r, 0);
        if (identifier.empty()) return refuse(r, 0, "the identifier must be 2 characters.");
        if (identifier[0] == 'J')
            return refuse(r, 0,
                          "the identifier '" + identifier +
                              "' cannot be used: lines beginning \"DEFINE J\" hold the client "
                              "search fields of the Client tab.");
        // Compares only with the rows above, so the later of two equal identifiers is reported:
        // "AB" in rows 1 and 3 refuses row 3 and names row 1. Letter case counts.
        for (std::size_t above = 0; above < r; ++above)
            if (cell(above, 0) == identifier)
                return refuse(r, 0,
                              "the identifier '" + identifier + "' is used by row " +
                                  std::to_string(above + 1) + ".");
        for (int c = 1; c <= 2; ++c) {
            const std::string text = vb::Trim(cell(r, static_cast<std::size_t>(c)));
            bool whole = !text.empty();
            for (char ch : text) whole = whole && ch >= '0' && ch <= '9';
            if (!whole)
                return refuse(r, c,
                              std::string("the ") + headers[c - 1] + " must be a whole number.");
        }
    }
    return {};
}

std::string CDefinitionEditorState::CheckBillFieldsToSave(const CDefinitionEditorState& loaded,
                                                          int& row, int& column) const {
    // An untouched grid is not checked, so a definition whose stored rows would be refused can
    // still be saved after changes elsewhere.
    if (billFields == loaded.billFields) return {};
    return CheckBillFields(row, column);
}

void CDefinitionEditorState::SetBillPeriod(int entry) {
    billPeriod_ = entry;
    keepStoredPeriod_ = false;
}

// A number outside the list shows entry 0 but is remembered as not representable, so that saving
// does not replace it; with a count of 12, a stored 12 is such a number. SetBillPeriod ends this.
void CDefinitionEditorState::LoadBillPeriod(long stored) {
    keepStoredPeriod_ = stored < 0 || stored >= billPeriodCount_;
    billPeriod_ = keepStoredPeriod_ ? 0 : static_cast<int>(stored);
}

// value is filled in either way, but is to be stored only on true.
bool CDefinitionEditorState::BillPeriodToStore(long& value) const {
    value = billPeriod_;
    return !keepStoredPeriod_;
}

// Turning proration off sets the length to "0"; turning it on runs the present text through
// SetMatchLength, which makes that "0" a "1".
void CDefinitionEditorState::SetProrationType(int option) {
    prorationType_ = option;
    if (ProrationEnabled())
        SetMatchLength(matchLength_);
    else
        matchLength_ = "0";
}

namespace {

/// A text of digits only (the match length and the break fields take
/// nothing else).
bool WholeNumber(const std::string& text, long& value) {
    // Nine digits at most fit a 32-bit long, so stol cannot overflow. On false, value is left
    // unchanged.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::stol(text);
    return true;
}

}  // namespace

// Drops characters from the end until a number remains, then brings it into 1 to 128: "12a"
// becomes "12", "200" becomes "128" and "-5" becomes "1". Without proration the text is kept as
// given.
void CDefinitionEditorState::SetMatchLength(const std::string& text) {
    matchLength_ = text;
    if (!ProrationEnabled()) return;
    long n = 0;
    // A number may carry a minus sign (it then becomes 1).
    auto number = [&n](const std::string& t) {
        if (!t.empty() && t[0] == '-') {
            if (!WholeNumber(t.substr(1), n)) return false;
            n = -n;
            return true;
        }
        return WholeNumber(t, n);
    };
    while (!matchLength_.empty() && !number(matchLength_)) matchLength_.pop_back();
    // Text with no number in it, such as "abc", ends up empty and stays so; n holds nothing usable
    // then.
    if (matchLength_.empty()) return;
    if (n <= 0) matchLength_ = "1";
    if (n > 128) matchLength_ = "128";
}

// Rewrites only invalid texts. The offset and first length fall back to "1" and the other eight
// lengths to "0", which means that a "0" in the first length also becomes "1".
void CDefinitionEditorState::CorrectBreakFields() {
    long n = 0;
    if (!WholeNumber(clientOffset, n) || n < 1) clientOffset = "1";
    for (int i = 0; i < 9; ++i)
        if (!WholeNumber(clientLengths[i], n) || n < 1) clientLengths[i] = i == 0 ? "1" : "0";
}

// Applies the same fallbacks as CorrectBreakFields but leaves the texts alone, so the two must be
// changed together. The array must have exactly nine elements, as its type demands.
void CDefinitionEditorState::BreakFieldsToStore(long& offset, long (&lengths)[9]) const {
    if (!WholeNumber(clientOffset, offset) || offset < 1) offset = 1;
    for (int i = 0; i < 9; ++i)
        if (!WholeNumber(clientLengths[i], lengths[i]) || lengths[i] < 1)
            lengths[i] = i == 0 ? 1 : 0;
}

// Billing reads what accounting writes, so the new name replaces the billing input name too, even
// one that was entered separately.
void CDefinitionEditorState::SetAcctDetailFile(const std::string& name) {
    acctDetailFile = name;
    billInputFile = name;
}

}  // namespace tavo
