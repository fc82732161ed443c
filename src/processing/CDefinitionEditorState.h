#pragma once

#include <string>
#include <vector>

#include "processing/MProcessDefinition.h"
#include "vb/OleDate.h"

namespace tavo {

/// A check box of the editor: its mark and whether it can be changed.
struct EditorCheck {
    bool checked = false;
    bool enabled = true;
};

/// The engines' files and versions on the editor's "Versions" tab; every
/// text reads "Unknown" until the definition is refreshed.
struct EditorVersions {
    std::string acctVersion = "Unknown", acctPath = "Unknown", resr1Version = "Unknown";
    std::string billVersion = "Unknown", billPath = "Unknown";
    std::string sortVersion = "Unknown", sortPath = "Unknown";
};

/// A date selection of the editor: the chosen entry (the entries of
/// `CDefinitionEditorState::DateSelections`, entry 0 named otherwise in the
/// report date list) and the two pickers, enabled with entry 1.
class EditorDateSelection {
  public:
    int Entry() const { return entry_; }
    void SetEntry(int entry);
    bool DatesEnabled() const { return entry_ == 1; }
    vb::Date Start() const { return start_; }
    vb::Date End() const { return end_; }
    void SetStart(vb::Date date);
    void SetEnd(vb::Date date);
    /// Loads a stored selection (start and end as read, dates as MM/DD/YYYY):
    /// no start gives entry 0, a date gives entry 1 with the pickers on the
    /// dates (both on the start when the end is no date), a keyword its
    /// entry, anything else entry 0; the pickers otherwise show the month of
    /// `today`.
    void Load(const std::string& start, const std::string& end, vb::Date today);
    /// The start and end to store, from the controls (dates as YYYYMMDD);
    /// False when the stored selection could not be shown and the user
    /// changed none of the three controls: the stored line stays as it is.
    bool ToStore(std::string& start, std::string& end) const;

  private:
    int entry_ = 0;
    vb::Date start_{}, end_{};
    bool keepStored_ = false;
};

/// The definition editor's controls as values, set up as the window sets
/// them up when it loads, and changed only through setters that run the
/// rules a change of the control runs, whether the program or the user
/// makes it (a check box's rules only when its mark changes). The window
/// copies this state into its widgets and sends every user change back
/// through the same setters.
class CDefinitionEditorState {
  public:
    using GridRows = std::vector<std::vector<std::string>>;

    /// The definitions folder; "/" is appended when missing ("" becomes "/").
    void SetDefinitionPath(const std::string& path);
    const std::string& DefinitionPath() const { return definitionPath_; }
    void SetDefinitionName(const std::string& name) { definitionName_ = name; }
    const std::string& DefinitionName() const { return definitionName_; }
    /// "Edit Process Definition" until a name is set, then with the name
    /// and, when there is one, ": " and the description.
    std::string Caption() const;

    // "Process Options", "General".
    const std::string& Description() const { return description_; }
    void SetDescription(const std::string& text) { description_ = text; }

    // "Process Options", "Processing". Unchecking a run box unchecks and
    // disables "Remove output files before processing"; checking one while
    // the other is checked checks and enables it.
    const EditorCheck& RunAcct() const { return runAcct_; }
    const EditorCheck& RunBill() const { return runBill_; }
    const EditorCheck& RemoveOutput() const { return removeOutput_; }
    void SetRunAcct(bool checked);
    void SetRunBill(bool checked);
    void SetRemoveOutput(bool checked) { removeOutput_.checked = checked; }
    bool autoLoadIdent = true;
    bool autoLoadSummary = true;
    bool autoLoadDetail = true;
    bool autoLoadResource = false;
    bool archiveFiles = false;
    bool useBulkLoad = true;

    // "Process Options", "Database".
    bool UseAdminConnection() const { return useAdmin_; }
    /// The connection switch: checked empties the three data-source boxes;
    /// unchecked fills them with the process file's data source as last
    /// loaded or saved, or the administrator's when the file names none.
    void SetUseAdminConnection(bool checked);
    /// The switch's rule run whatever the mark (the load runs it once the
    /// box is set).
    void ApplyConnectionSwitch();
    /// The frame, the three boxes and "Browse..." can be used.
    bool DataSourceEnabled() const { return !useAdmin_; }
    /// The three boxes have the grey background of a disabled box.
    bool DataSourceGrey() const { return useAdmin_; }
    std::string dsn, dsnUserId, dsnPassword;
    /// What the unchecked switch fills in.
    void SetStoredDataSource(const std::string& dsn, const std::string& user,
                             const std::string& password);
    void SetAdminDataSource(const std::string& dsn, const std::string& user,
                            const std::string& password);
    bool generateOdbcInf = true;

    EditorVersions versions;

    // "TAVO Account Options", "General". The lists' entries.
    static const std::vector<std::string>& AcctProcessTypes();
    static const std::vector<std::string>& DateSelections();
    /// The value a date-selection entry stores ("" for entries 0 and 1).
    static std::string DateSelectionValue(int entry);
    /// The entries the process type is chosen from: the listed types, then
    /// the stored type when it begins none of them (a new account file holds
    /// "TAVO RESOURCE RECORDS"), which is so shown and kept as it is stored.
    std::vector<std::string> AcctProcessTypeEntries() const;
    /// Shows a stored type: the last listed entry whose first characters, as
    /// many as the stored text has, equal it in any letter case, else an
    /// entry of its own; entry 0 when none is stored.
    void LoadAcctProcessType(const std::string& stored);
    /// The text of the chosen entry, which the file stores.
    std::string AcctProcessTypeText() const;
    /// The process type: a summary type labels the account output
    /// "Summary" and disables the ident and bill detail boxes.
    int AcctProcessType() const { return acctProcessType_; }
    void SetAcctProcessType(int entry);
    const char* AcctDetailLabel() const { return summaryType_ ? "Summary" : "Detail"; }
    bool AcctIdentEnabled() const { return !summaryType_; }
    bool BillDetailEnabled() const { return !summaryType_; }
    /// The date selection; the pickers are enabled with "Use Specific Dates".
    EditorDateSelection acctDates;
    int AcctDateSelection() const { return acctDates.Entry(); }
    void SetAcctDateSelection(int entry) { acctDates.SetEntry(entry); }
    bool AcctDatesEnabled() const { return acctDates.DatesEnabled(); }
    vb::Date AcctStartDate() const { return acctDates.Start(); }
    vb::Date AcctEndDate() const { return acctDates.End(); }
    void SetAcctStartDate(vb::Date date) { acctDates.SetStart(date); }
    void SetAcctEndDate(vb::Date date) { acctDates.SetEnd(date); }
    void LoadAcctDateSelection(const std::string& start, const std::string& end, vb::Date today) {
        acctDates.Load(start, end, today);
    }
    bool AcctDateSelectionToStore(std::string& start, std::string& end) const {
        return acctDates.ToStore(start, end);
    }
    static vb::Date FirstDayOfMonth(vb::Date day);
    static vb::Date LastDayOfMonth(vb::Date day);

    // "TAVO Account Options", "Files".
    std::string acctInputFile = "CurrentXsr.txt";
    /// The account detail file; the bill input follows it.
    void SetAcctDetailFile(const std::string& name);
    bool eliminateDuplicateIdentifiers = false;
    bool ExceptionFileEnabled() const { return exceptionProcessing; }
    bool XsrpFileEnabled() const { return createXsrp; }

    // "TAVO Account Options": the four slot grids, each row holding its
    // label ("Field n") and its cells: include and account fields
    // (identifier, offset, length), define fields (offset, length), move
    // fields (offset, length, literal). Rows are never added or removed.
    GridRows acctInclude = SlotRows(3, 10);
    GridRows acctAccount = SlotRows(3, 10);
    GridRows acctDefine = SlotRows(2, 10);
    GridRows acctMove = SlotRows(3, 10);
    /// Ten empty rows labelled "Field 0" to "Field 9" with `cells` cells.
    static GridRows SlotRows(int cells, int rows);
    /// Numbers the define grid zero-relative (11 rows: fields 0 to 9) or
    /// one-based (10 rows: fields 1 to 9) and labels the define and move
    /// rows by it; the move grid keeps its ten rows (with the one-based
    /// numbering its tenth keeps the label it had).
    void NumberDefineFields(bool zeroRelative);
    /// The slot commands: the current row's values move down one row
    /// (refused with its message when the last row's first cell holds
    /// text), or up over the current row; labels stay. Rows from 1.
    static std::string InsertSlot(GridRows& rows, int currentRow);
    static void RemoveSlot(GridRows& rows, int currentRow);
    /// "Shifts": a row per day (label "Sunday" to "Saturday") with nine
    /// pairs of Shift # and End Time ("hh:mm").
    GridRows acctShifts = ShiftRows();
    static GridRows ShiftRows();
    /// The filled Shift # cells must be whole numbers: the first that is not
    /// (row from 1, its column) with its message, "" when all are.
    std::string CheckShifts(int& row, int& column) const;
    /// A stored day with more than nine shifts shows its first nine; its
    /// line is written back unchanged unless the day's row is edited.
    bool shiftsKept[7] = {};
    bool uppercaseAccountFields = false;
    bool accountCodeConversion = false;
    bool acctInputSorted = false;
    std::string acctConversionTable;

    // "TAVO Account Options", "Trace".
    static const std::vector<std::string>& AcctTraceFlags();
    /// The chosen entry; -1 with a typed text of no entry.
    int acctTraceEntry = 0;
    std::string acctTraceText;
    bool verifyData = true;

    // "TAVO Bill Options", "General".
    static const std::vector<std::string>& BillProcessTypes();
    static const std::vector<std::string>& ReportDateSelections();
    /// The bill process type as the account one: the listed types, then a
    /// stored type that begins none of them ("TAVO DETAIL RECORDS").
    std::vector<std::string> BillProcessTypeEntries() const;
    void LoadBillProcessType(const std::string& stored);
    std::string BillProcessTypeText() const;
    int billProcessType = 0;
    /// "Default", then the days 1 to 31.
    int billCloseDay = 0;
    EditorDateSelection billDates;
    EditorDateSelection billReportDates;
    /// The accounting period list: "Default", "1" to "12", "13" with 13
    /// periods.
    void SetPeriodCount(bool thirteen) { billPeriodCount_ = thirteen ? 14 : 13; }
    int PeriodEntries() const { return billPeriodCount_; }
    int BillPeriod() const { return billPeriod_; }
    void SetBillPeriod(int entry);
    /// Loads a stored period: one without an entry shows "Default" and is
    /// written back unchanged unless the entry is changed.
    void LoadBillPeriod(long stored);
    /// False when the stored period stays as it is.
    bool BillPeriodToStore(long& value) const;
    bool backLoadData = false;
    bool normalizeCpu = false;
    bool useShiftCodes = false;

    // "TAVO Bill Options", "Files". The bill input follows the account
    // detail name until it is set itself.
    std::string billInputFile = "AcctSortDetail.txt";

    // "TAVO Bill Options", "Define Fields" and "Include / Exclude Records":
    // the grids' data rows, four cells each.
    GridRows billFields;
    GridRows billRecords;
    /// Changes when the program replaces the rows (the window then refills
    /// its grids; a user's edit changes the cells only).
    int gridGeneration = 0;
    /// The drop-down list of the records grid's identifier column: the
    /// field identifiers joined by "|" (a bar before each but the first
    /// text, so empty cells before the first identifier add nothing), "NA"
    /// when that gives nothing.
    std::string IdentifierList() const;
    /// The field rows as a save writes them, row by row: an identifier that
    /// is empty, begins with "J" (the client search fields' lines are
    /// "DEFINE J1" to "DEFINE J9", and no "DEFINE J" line reads as a field)
    /// or is used by a row above, and an offset or length that is no whole
    /// number. The first cell refused (row from 1, column 0 to 2) with its
    /// message, naming the row; "" when all pass.
    std::string CheckBillFields(int& row, int& column) const;
    /// The check of the field rows before a save: none when the rows are as
    /// `loaded` shows them, since a save then leaves their lines alone (a
    /// stored row the check refuses does not hold back other changes);
    /// otherwise CheckBillFields.
    std::string CheckBillFieldsToSave(const CDefinitionEditorState& loaded, int& row,
                                      int& column) const;

    // "TAVO Bill Options", "Proration": 1 "None", 2 "Resources", 3 "Money".
    int ProrationType() const { return prorationType_; }
    /// Runs the option's rule also when it is chosen again: "None" sets the
    /// match length to "0", the others check it.
    void SetProrationType(int option);
    bool ProrationEnabled() const { return prorationType_ == 2 || prorationType_ == 3; }
    const std::string& MatchLength() const { return matchLength_; }
    /// The typed match length, corrected while proration is on: trailing
    /// characters are dropped until it is a number (or empty), and a number
    /// is kept within 1 to 128.
    void SetMatchLength(const std::string& text);
    std::string billProrationTable = "BillProration.txt";

    // "TAVO Bill Options", "Client".
    bool clientSearch = false;
    bool addNewClients = false;
    std::string clientOffset = "1";
    std::string clientLengths[9];
    /// The save's correction of the boxes: offset and first length "1", the
    /// other lengths "0", wherever the text is no whole number of 1 or more.
    void CorrectBreakFields();
    /// The offset and the nine lengths the save stores, as corrected.
    void BreakFieldsToStore(long& offset, long (&lengths)[9]) const;

    // "TAVO Bill Options", "Trace".
    static const std::vector<std::string>& BillTraceFlags();
    int billTraceEntry = 0;
    std::string billTraceText = "Tracing Disabled";

    // The files the result viewers show, as the account and bill tabs name
    // them, and whether the optional ones are made.
    std::string acctDetailFile = "Detail.txt";
    std::string acctIdentFile = "Ident.txt";
    std::string acctExceptionFile = "Exception.txt";
    std::string xsrpFile = "XsrPlus.txt";
    std::string billDetailFile = "BillDetail.txt";
    std::string billSummaryFile = "BillSummary.txt";
    bool createXsrp = false;
    bool exceptionProcessing = false;
    bool printProrationReport = false;
    /// The definition folder: path, name and "/".
    std::string DefinitionFolder() const { return definitionPath_ + definitionName_ + "/"; }
    /// A run writes only into its definition folder: the first file a run of
    /// these settings would write whose name leads out of it (an absolute
    /// name, or ".." climbing above the folder) with its message, "" when
    /// none does. An empty name is left to the run.
    std::string CheckWrittenFiles(MProcessDefinition::WrittenFile& file) const;

    /// The help topic of a tab: the main tab's index and the index of the
    /// inner tab shown on it ("tavo_admin" for a tab without its own).
    static std::string HelpTopic(int mainTab, int innerTab);

  private:
    /// Runs the rule of a run box whose mark changed to `checked`.
    void RunBoxChanged(bool checked, const EditorCheck& other);

    std::string definitionPath_;
    std::string definitionName_;
    std::string description_;
    EditorCheck runAcct_{true, true};
    EditorCheck runBill_{true, true};
    EditorCheck removeOutput_{true, true};
    bool useAdmin_ = true;
    std::string storedDsn_, storedUser_, storedPassword_;
    int acctProcessType_ = 0;
    bool summaryType_ = false;
    /// A stored process type that begins no listed entry ("" for none).
    std::string acctOwnType_, billOwnType_;
    int billPeriod_ = 0;
    int prorationType_ = 1;
    std::string matchLength_ = "128";
    int billPeriodCount_ = 13;
    bool keepStoredPeriod_ = false;
    std::string adminDsn_, adminUser_, adminPassword_;
};

}  // namespace tavo
