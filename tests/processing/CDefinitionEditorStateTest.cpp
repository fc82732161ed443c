/*
 * Tests of the state behind a process definition editor and of the mappings that move values
 * between that state and the definition's control files. The state tests set values directly on an
 * editor state and check the captions, enabled marks, corrections and messages that follow. The
 * mapping tests work on a definition folder "Nightly" in a temporary directory: a control file is
 * written, loaded into a state, changed, stored into the file object and saved, and the text on
 * disk is then compared. Storing alone changes just the object, so SaveFile or Save has to follow
 * before the disk is read.
 */
#include "processing/CDefinitionEditorState.h"

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "FakeEngines.h"
#include "host/Scripted.h"
#include "processing/CAcctTabMapping.h"
#include "processing/CBillTabMapping.h"
#include "processing/CControlFileAcct.h"
#include "processing/CControlFileBill.h"
#include "processing/CControlFileProcess.h"
#include "processing/CProcessTabMapping.h"
#include "processing/MDefinitionFields.h"
#include "processing/MProcessingEngines.h"
#include "testsupport/TempDir.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
namespace Engines = MProcessingEngines;

// The path setter ends the path with exactly one slash: "/defs" and "/defs/" give the same path,
// and an empty path becomes "/". The caption is built from name and description, and its colon
// part disappears again when the description is emptied.
TEST(DefinitionEditorState, NamesCaptionAndHelpTopics) {
    CDefinitionEditorState state;
    EXPECT_EQ(state.Caption(), "Edit Process Definition");
    state.SetDefinitionPath("/defs");
    EXPECT_EQ(state.DefinitionPath(), "/defs/");
    state.SetDefinitionPath("/defs/");
    EXPECT_EQ(state.DefinitionPath(), "/defs/");
    state.SetDefinitionPath("");
    EXPECT_EQ(state.DefinitionPath(), "/");
    state.SetDefinitionName("Nightly");
    EXPECT_EQ(state.Caption(), "Edit Process Definition 'Nightly'");
    state.SetDescription("Month end");
    EXPECT_EQ(state.Caption(), "Edit Process Definition 'Nightly': Month end");
    state.SetDescription("");
    EXPECT_EQ(state.Caption(), "Edit Process Definition 'Nightly'");

    // The topic depends on both tab numbers: inner tab 1 is "process_options_processing" under
    // main tab 0 but "process_results_acctbill" under main tab 3.
    const struct {
        int main, inner;
        const char* topic;
    } topics[] = {{0, 0, "process_options"},
                  {0, 1, "process_options_processing"},
                  {0, 2, "process_options_database"},
                  {1, 3, "tavo_account_options_shifts"},
                  {2, 6, "tavo_bill_options_trace"},
                  {3, 1, "process_results_acctbill"},
                  {3, 2, "process_results_viewer"},
                  {4, 0, "versions"}};
    for (const auto& t : topics)
        EXPECT_EQ(CDefinitionEditorState::HelpTopic(t.main, t.inner), t.topic)
            << t.main << "/" << t.inner;
}

// The remove box follows the two run boxes: it is unchecked and disabled while one of them is off,
// and checked and enabled once both are on again. Switching a run box therefore overwrites a
// choice the user made in the remove box.
TEST(DefinitionEditorState, RunBoxesDecideTheRemoveBox) {
    struct Step {
        const char* box;  // "acct" or "bill"
        bool checked;
        bool removeChecked, removeEnabled;
    };
    CDefinitionEditorState state;
    // The user unchecked "Remove": unchecking and checking one run box again
    // checks it and enables it (both run boxes are checked then).
    state.SetRemoveOutput(false);
    // The steps build on each other, so their order matters. After step 4 both run boxes are off;
    // step 5 checks the bill box alone, which leaves the remove box off, and step 6 checks the
    // account box, which brings it back. Step 7 repeats the mark of step 6 and changes nothing.
    const Step steps[] = {{"acct", false, false, false}, {"acct", true, true, true},
                          {"bill", false, false, false}, {"acct", false, false, false},
                          {"bill", true, false, false},  {"acct", true, true, true},
                          {"acct", true, true, true}};
    for (const Step& s : steps) {
        if (std::string(s.box) == "acct")
            state.SetRunAcct(s.checked);
        else
            state.SetRunBill(s.checked);
        EXPECT_EQ(state.RemoveOutput().checked, s.removeChecked) << s.box << s.checked;
        EXPECT_EQ(state.RemoveOutput().enabled, s.removeEnabled) << s.box << s.checked;
    }
    // A run box set to the mark it has runs nothing: the user's choice stays.
    state.SetRemoveOutput(false);
    // The account box is already checked here. If the rule ran on each call and not just on a
    // change, the remove box would be checked again and the user's choice lost.
    state.SetRunAcct(true);
    EXPECT_FALSE(state.RemoveOutput().checked);
}

// CheckWrittenFiles returns the message for a file that a run would write outside the definition
// folder, or an empty text, and names the refused file through its argument. Whether a name is
// checked depends on the run: files that are merely read, or that the present settings do not
// produce, may lie anywhere.
TEST(DefinitionEditorState, AFileARunWritesMustStayInTheDefinitionFolder) {
    using MProcessDefinition::WrittenFile;
    struct Case {
        const char* what;
        std::function<void(CDefinitionEditorState&)> set;
        const char* refused;  // the caption of the file refused, "" for none
    };
    // Names are judged by where they end, not by whether they contain "..". "sub/../../Detail.txt"
    // goes down one level and up two, so it ends above the folder and is refused;
    // "out/../Detail.txt" goes down one and up one and is accepted.
    const Case cases[] = {
        {"the defaults", [](CDefinitionEditorState&) {}, ""},
        {"a bill output above the folder",
         [](CDefinitionEditorState& s) { s.billDetailFile = "../escape.txt"; },
         "Bill Output Detail File"},
        {"an absolute identifier output",
         [](CDefinitionEditorState& s) { s.acctIdentFile = "/tmp/Ident.txt"; },
         "Account Output Identifiers File"},
        {"a name climbing out through a sub-folder",
         [](CDefinitionEditorState& s) { s.acctDetailFile = "sub/../../Detail.txt"; },
         "Account Output Detail File"},
        {"a name through a sub-folder that stays",
         [](CDefinitionEditorState& s) { s.acctDetailFile = "out/../Detail.txt"; }, ""},
        {"an exception output without exception processing",
         [](CDefinitionEditorState& s) { s.acctExceptionFile = "../Exception.txt"; }, ""},
        {"an exception output with exception processing",
         [](CDefinitionEditorState& s) {
             // The case before uses the same name with exception processing off and is accepted,
             // so it is the flag that brings this file into the check.
             s.acctExceptionFile = "../Exception.txt";
             s.exceptionProcessing = true;
         },
         "Exception Output File"},
        {"an XSR+ output that is not made",
         [](CDefinitionEditorState& s) { s.xsrpFile = "/tmp/Xsr.txt"; }, ""},
        {"an XSR+ output that is made",
         [](CDefinitionEditorState& s) {
             // As with the exception file, the name counts only together with its switch: the same
             // absolute path passes in the case before, where createXsrp is left off.
             s.xsrpFile = "/tmp/Xsr.txt";
             s.createXsrp = true;
         },
         "XSR+ Output File"},
        {"the bill input the sort writes",
         [](CDefinitionEditorState& s) { s.billInputFile = "../Sorted.txt"; },
         "Bill Input Detail File"},
        {"the bill input read without the account engine",
         [](CDefinitionEditorState& s) {
             // With the account engine on, the bill input is a file the run writes and has to stay
             // in the folder. With it off, the bill engine just reads the file, so an absolute
             // path is accepted.
             s.billInputFile = "/data/Sorted.txt";
             s.SetRunAcct(false);
         },
         ""},
        {"outputs a load-only definition reads where they are",
         [](CDefinitionEditorState& s) {
             // With both engines off, these output names are sources for loading. Absolute paths
             // are then accepted even for files that a run with engines would write.
             s.billSummaryFile = "/data/BillSummary.txt";
             s.acctIdentFile = "/data/Ident.txt";
             s.SetRunAcct(false);
             s.SetRunBill(false);
         },
         ""},
        {"an empty name, left to the run", [](CDefinitionEditorState& s) { s.acctIdentFile = ""; },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh state, so a name or switch set by one case cannot decide
        // the next.
        CDefinitionEditorState state;
        c.set(state);
        WrittenFile file = WrittenFile::AcctDetail;
        const std::string text = state.CheckWrittenFiles(file);
        if (std::string(c.refused).empty()) {
            // Without a refusal there is no file to name, so the argument is not looked at.
            EXPECT_EQ(text, "");
            continue;
        }
        EXPECT_EQ(MProcessDefinition::Caption(file), std::string(c.refused));
        // rfind with position 0 can match only at the very start, so a result of 0 means "begins
        // with". The caption must be followed by a space and the quote that opens the file name.
        EXPECT_EQ(text.rfind(std::string("The ") + c.refused + " '", 0), 0u) << text;
    }
    CDefinitionEditorState state;
    state.billDetailFile = "../escape.txt";
    // The start value differs from the expected BillDetail, so the last comparison shows that the
    // call really set the argument.
    WrittenFile file = WrittenFile::AcctDetail;
    EXPECT_EQ(state.CheckWrittenFiles(file),
              "The Bill Output Detail File '../escape.txt' leaves the definition folder.\r\n\r\n"
              "A run writes its files into the definition folder only. To fix this problem, "
              "change the name of the Bill Output Detail File.");
    EXPECT_EQ(file, WrittenFile::BillDetail);
}

// While the administrator's connection is in use, the data source boxes are empty and grey.
// Switching it off fills them from the stored data source, or from the administrator's when none
// is stored; switching it on empties them again.
TEST(DefinitionEditorState, TheConnectionSwitchFillsOrEmptiesTheDataSource) {
    CDefinitionEditorState state;
    // The administrator's values are held aside: the boxes are grey at this point and take the
    // values only at the switch below.
    state.SetAdminDataSource("AdminDSN", "admin", "adminpw");
    EXPECT_TRUE(state.DataSourceGrey());
    EXPECT_FALSE(state.DataSourceEnabled());
    state.SetUseAdminConnection(false);
    EXPECT_EQ(state.dsn, "AdminDSN") << "the file names no data source";
    EXPECT_EQ(state.dsnUserId, "admin");
    EXPECT_EQ(state.dsnPassword, "adminpw");
    EXPECT_TRUE(state.DataSourceEnabled());
    EXPECT_FALSE(state.DataSourceGrey());
    state.SetUseAdminConnection(true);
    EXPECT_EQ(state.dsn, "");
    EXPECT_EQ(state.dsnPassword, "");
    // The stored source is set while the administrator's connection is on. It shows at the next
    // switch, where it takes precedence over the administrator's values used the first time.
    state.SetStoredDataSource("Proc", "proc", "pw");
    state.SetUseAdminConnection(false);
    EXPECT_EQ(state.dsn, "Proc");
    EXPECT_EQ(state.dsnUserId, "proc");
    EXPECT_EQ(state.dsnPassword, "pw");
}

/// A definition folder "Nightly" under a temporary definitions folder.
struct Definition {
    test::TempDir root;
    // create_directory makes a single level, so root has to exist already; as a member it is
    // constructed before this body runs.
    Definition() { fs::create_directory(root / "Nightly"); }
    fs::path File() const { return root / "Nightly" / "ProcessCntl.txt"; }
    void Write(const std::string& text) const { root.Write("Nightly/ProcessCntl.txt", text); }
    // Returns an object that knows its folder and name but has loaded nothing. Each call gives a
    // separate object, so a test can write the file through one and read it through another.
    CControlFileProcess Object() const {
        CControlFileProcess file;
        file.DefinitionPath(root.path().string());
        file.DefinitionName("Nightly");
        return file;
    }
};

// A missing file is not an error: Load returns no messages, fills the state with the defaults and
// leaves a file with those defaults on disk. A store and save without any change may then alter
// just the data source line.
TEST(ProcessTabMapping, AMissingFileShowsItsDefaultsAndSavesThemBackWithoutTheDataSource) {
    Definition d;
    CControlFileProcess file = d.Object();
    CDefinitionEditorState state;
    EXPECT_TRUE(CProcessTabMapping::Load(file, nullptr, state).empty());
    EXPECT_EQ(state.Description(), "");
    EXPECT_TRUE(state.autoLoadIdent && state.autoLoadSummary && state.autoLoadDetail);
    EXPECT_FALSE(state.autoLoadResource);
    EXPECT_FALSE(state.archiveFiles);
    EXPECT_TRUE(state.useBulkLoad && state.generateOdbcInf);
    EXPECT_TRUE(state.RunAcct().checked && state.RunBill().checked);
    EXPECT_TRUE(state.RemoveOutput().checked && state.RemoveOutput().enabled);
    EXPECT_TRUE(state.UseAdminConnection());
    EXPECT_EQ(state.dsn, "");
    EXPECT_TRUE(state.DataSourceGrey());
    // Read before Store and Save, so this is the text that the load itself produced and the
    // yardstick for the text after the save.
    const std::string written = ReadFile(d.File());

    CProcessTabMapping::Store(state, file);
    EXPECT_TRUE(CProcessTabMapping::Save(file).empty());
    // The 16 characters erased below are the whole line "DSN TAVOServer": 14 characters plus CR
    // and LF. If the line were not there, find would return npos and erase would throw.
    std::string expected = written;
    // The one difference: the administrator's connection leaves the data
    // source boxes empty, which removes the stored name.
    expected.erase(expected.find("DSN TAVOServer\r\n"), 16);
    EXPECT_EQ(ReadFile(d.File()), expected);
}

TEST(ProcessTabMapping, StoredSettingsLoadInTheirOrderAndRoundTrip) {
    Definition d;
    // Remove output Yes, account engine off: the run box's rule unchecks and
    // disables the remove box (and the save writes it so).
    d.Write(
        "Description Month end\r\nAutoLoadIdentFile No\r\nAutoLoadSummaryFile Yes\r\n"
        "AutoLoadDetailFile No\r\nAutoLoadResourceFile Yes\r\nRunTAVOAcct No\r\n"
        "RunTAVOBill Yes\r\nRemoveFilesBeforeProcessing Yes\r\nArchiveProcessFiles Yes\r\n"
        "UseBulkLoadInterface No\r\nUseAdminDBConnectionInformation No\r\nDSN ProcDsn\r\n"
        "DSNUID proc\r\nGenerateODBCINF No\r\nKeepThis as it is\r\n");
    // A separate object puts the password into the file, because the file holds it enciphered and
    // it cannot be written as plain text in the block above. The object under test then reads
    // everything from disk.
    CControlFileProcess pw = d.Object();
    ASSERT_TRUE(pw.LoadFile());
    pw.SetField_DSNPWD("s3cret");
    ASSERT_TRUE(pw.SaveFile());
    // Taken after the password was saved, so the comparison at the end covers the password's line
    // as well.
    const std::string before = ReadFile(d.File());

    CControlFileProcess file = d.Object();
    CDefinitionEditorState state;
    // Administrator values are present, yet the boxes below show ProcDsn and proc: what the file
    // names goes before the administrator's data source.
    state.SetAdminDataSource("AdminDSN", "admin", "adminpw");
    EXPECT_TRUE(CProcessTabMapping::Load(file, nullptr, state).empty());
    EXPECT_EQ(state.Description(), "Month end");
    EXPECT_FALSE(state.autoLoadIdent);
    EXPECT_FALSE(state.autoLoadDetail);
    EXPECT_TRUE(state.autoLoadResource);
    EXPECT_TRUE(state.archiveFiles);
    EXPECT_FALSE(state.useBulkLoad);
    EXPECT_FALSE(state.generateOdbcInf);
    EXPECT_FALSE(state.RunAcct().checked);
    EXPECT_FALSE(state.RemoveOutput().checked);
    EXPECT_FALSE(state.RemoveOutput().enabled);
    EXPECT_FALSE(state.UseAdminConnection());
    EXPECT_EQ(state.dsn, "ProcDsn");
    EXPECT_EQ(state.dsnUserId, "proc");
    EXPECT_EQ(state.dsnPassword, "s3cret");
    EXPECT_TRUE(state.DataSourceEnabled());

    CProcessTabMapping::Store(state, file);
    EXPECT_TRUE(CProcessTabMapping::Save(file).empty());
    // The whole file is compared, with a single line expected to differ. That also shows that the
    // unknown "KeepThis" line survives and that the lines keep their order.
    std::string expected = before;
    const std::string remove = "RemoveFilesBeforeProcessing Yes";
    expected.replace(expected.find(remove), remove.size(), "RemoveFilesBeforeProcessing No");
    EXPECT_EQ(ReadFile(d.File()), expected);
    EXPECT_EQ(ReadFile(d.File()).find("s3cret"), std::string::npos) << "enciphered";
}

// Load reports the failure as a message and Save reports its own; neither throws, and what is on
// disk stays.
TEST(ProcessTabMapping, AFileThatCannotBeReadIsShownAndNeverOverwritten) {
    Definition d;
    // A folder where the file should be cannot be read or replaced.
    fs::create_directory(d.File());
    // The file inside tells at the end whether the folder was left alone or was removed and made
    // again.
    d.root.Write("Nightly/ProcessCntl.txt/inside.txt", "kept");
    CControlFileProcess file = d.Object();
    CDefinitionEditorState state;
    const auto messages = CProcessTabMapping::Load(file, nullptr, state);
    ASSERT_EQ(messages.size(), 1u);
    // Only the beginning is fixed here; the rest gives the reason for the failure and is not
    // compared.
    EXPECT_EQ(messages[0].rfind("Unable to load Process control information: ", 0), 0u);
    // Store and Save are called although the load failed, as a caller would that ignores the
    // message. The protection has to hold on this path too.
    CProcessTabMapping::Store(state, file);
    const auto failures = CProcessTabMapping::Save(file);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].rfind("Unable to update the Process control file: ", 0), 0u);
    EXPECT_TRUE(fs::is_directory(d.File()));
    EXPECT_EQ(ReadFile(d.File() / "inside.txt"), "kept");
}

TEST(ProcessTabMapping, VersionsShowEachEngineOrThatItIsNotFound) {
    test::FakeEngines engines;
    // Only the account engine is registered. The others have to show "Not found" instead of
    // failing the whole call or keeping "Unknown".
    engines.Register(Engines::AccountEngineProgID, nullptr, "4.1.2200.3");
    CDefinitionEditorState state;
    // "Unknown" is the text before anyone has looked; "Not found" is the result of a look that
    // found nothing. The two must not be mixed up.
    EXPECT_EQ(state.versions.acctPath, "Unknown");
    CProcessTabMapping::LoadVersions(state);
    EXPECT_EQ(state.versions.acctVersion, "4.1.2200.3");
    EXPECT_EQ(state.versions.acctPath, engines.FileOf(Engines::AccountEngineProgID).string());
    EXPECT_EQ(state.versions.resr1Version, "Not found");
    EXPECT_EQ(state.versions.billVersion, "Not found");
    EXPECT_EQ(state.versions.billPath, "Not found");
    // No sort was registered, but a path is still expected, since the sort does not depend on a
    // registration.
    EXPECT_FALSE(state.versions.sortPath.empty()) << "the built-in sort";
}

// December checks that the last day is found where the next month lies in another year. February
// is checked in a leap year (2028, day 29) and in a common year (2027, day 28).
TEST(DefinitionEditorState, FirstAndLastDayOfTheMonth) {
    using S = CDefinitionEditorState;
    EXPECT_EQ(S::FirstDayOfMonth(vb::MakeDate(2026, 12, 17)).serial, vb::MakeDate(2026, 12, 1).serial);
    EXPECT_EQ(S::LastDayOfMonth(vb::MakeDate(2026, 12, 17)).serial, vb::MakeDate(2026, 12, 31).serial);
    EXPECT_EQ(S::LastDayOfMonth(vb::MakeDate(2028, 2, 3)).serial, vb::MakeDate(2028, 2, 29).serial);
    EXPECT_EQ(S::LastDayOfMonth(vb::MakeDate(2027, 2, 3)).serial, vb::MakeDate(2027, 2, 28).serial);
}

TEST(DefinitionEditorState, StoredDateSelectionsShowAsTheyCan) {
    // A fixed day keeps the results independent of the real date. Selections without dates of
    // their own put the pickers on the month of this day, 1 to 31 December 2026.
    const vb::Date today = vb::MakeDate(2026, 12, 17);
    // Entry is the position in the selection list, and from and to are what the two pickers show.
    // Entry 1 is the one that takes its dates from the pickers, so among these cases it alone
    // enables them.
    struct Case {
        const char* start;
        const char* end;
        int entry;
        vb::Date from, to;
        bool stored;  // the controls' value is stored (False: the line stays)
    } cases[] = {
        {"", "", 0, vb::MakeDate(2026, 12, 1), vb::MakeDate(2026, 12, 31), true},
        {"03/01/2026", "03/31/2026", 1, vb::MakeDate(2026, 3, 1), vb::MakeDate(2026, 3, 31), true},
        // A start date without a readable end: both pickers on the start.
        {"03/01/2026", "ab/cd/XYZW", 1, vb::MakeDate(2026, 3, 1), vb::MakeDate(2026, 3, 1), false},
        {"**CURMON", "", 5, vb::MakeDate(2026, 12, 1), vb::MakeDate(2026, 12, 31), true},
        {"PREVIOUS", "", 10, vb::MakeDate(2026, 12, 1), vb::MakeDate(2026, 12, 31), true},
        // Kept as the editor always read them: entry 0, saved as entry 0.
        {"current", "", 0, vb::MakeDate(2026, 12, 1), vb::MakeDate(2026, 12, 31), true},
        {"USE", "DETAIL", 0, vb::MakeDate(2026, 12, 1), vb::MakeDate(2026, 12, 31), true},
    };
    // AcctDateSelectionToStore returns false when the controls cannot show what was stored, as
    // with the end "ab/cd/XYZW". The caller then leaves the stored line as it is, so opening and
    // saving a definition does not replace an unreadable date with a guess.
    for (const Case& c : cases) {
        CDefinitionEditorState state;
        state.LoadAcctDateSelection(c.start, c.end, today);
        EXPECT_EQ(state.AcctDateSelection(), c.entry) << c.start;
        EXPECT_EQ(state.AcctDatesEnabled(), c.entry == 1) << c.start;
        EXPECT_EQ(state.AcctStartDate().serial, c.from.serial) << c.start;
        EXPECT_EQ(state.AcctEndDate().serial, c.to.serial) << c.start;
        std::string start, end;
        EXPECT_EQ(state.AcctDateSelectionToStore(start, end), c.stored) << c.start;
    }
    CDefinitionEditorState state;
    // Loaded this way the selection would not be stored, as in the unreadable case above. Changing
    // the end date makes the pickers count as the user's choice, and both dates are then written.
    state.LoadAcctDateSelection("03/01/2026", "bad", today);
    state.SetAcctEndDate(vb::MakeDate(2026, 3, 15));
    std::string start, end;
    ASSERT_TRUE(state.AcctDateSelectionToStore(start, end)) << "changed by the user";
    // Dates are stored as year, month and day without separators, although the start was loaded as
    // "03/01/2026".
    EXPECT_EQ(start, "20260301");
    EXPECT_EQ(end, "20260315");
    // The end still holds "20260315" from the call before, so its being empty below shows that the
    // call clears it for entries without dates.
    state.SetAcctDateSelection(2);
    ASSERT_TRUE(state.AcctDateSelectionToStore(start, end));
    EXPECT_EQ(start, "**RNDATE");
    EXPECT_EQ(end, "");
}

TEST(DefinitionEditorState, ASummaryTypeRelabelsAndTheBillInputFollowsTheDetail) {
    CDefinitionEditorState state;
    EXPECT_STREQ(state.AcctDetailLabel(), "Detail");
    // Type 3 is a summary type: the detail file is then labelled "Summary", and the identifier and
    // bill detail boxes are disabled. Going back to type 1 enables the identifier box again.
    state.SetAcctProcessType(3);
    EXPECT_STREQ(state.AcctDetailLabel(), "Summary");
    EXPECT_FALSE(state.AcctIdentEnabled());
    EXPECT_FALSE(state.BillDetailEnabled());
    state.SetAcctProcessType(1);
    EXPECT_TRUE(state.AcctIdentEnabled());
    // The setter also copies the name to the bill input, since the account engine's detail output
    // is what the bill engine reads.
    state.SetAcctDetailFile("Sorted.txt");
    EXPECT_EQ(state.billInputFile, "Sorted.txt");
}

/// The account and process control files of "Nightly", loaded into a state.
struct AccountDefinition : Definition {
    // The base class is constructed before the members, so the folder already exists when Object()
    // uses its path.
    CControlFileProcess process = Object();
    CControlFileAcct acct;
    CDefinitionEditorState state;
    AccountDefinition() {
        acct.DefinitionPath(root.path().string());
        acct.DefinitionName("Nightly");
    }
    // The process file goes first, because the account tab's load takes settings from both files.
    // Only the account tab's messages are returned; a message from the process file is recorded as
    // a test failure here.
    std::vector<std::string> Load() {
        EXPECT_TRUE(CProcessTabMapping::Load(process, nullptr, state).empty());
        // The date is fixed so that the pickers' defaults do not depend on the day the tests run.
        return CAcctTabMapping::Load(acct, process, state, vb::MakeDate(2026, 12, 17));
    }
    fs::path AcctFile() const { return root / "Nightly" / "AcctCntl.txt"; }
};

// The stores and checks run in the order of a save: general settings, the file name check, the
// file names, the XSR+ check, then the rest. Each check looks at the state, not at the control
// files.
TEST(AcctTabMapping, LoadsTheGeneralFileAndTraceSettingsAndSavesThemBack) {
    AccountDefinition d;
    {
        // The file is prepared through an object of its own, so the values checked below must have
        // come from disk and not from d.acct's memory.
        CControlFileAcct acct;
        acct.DefinitionPath(d.root.path().string());
        acct.DefinitionName("Nightly");
        ASSERT_TRUE(acct.LoadFile());
        acct.SetField_Process("tavo s");
        acct.SetField_DateSelection("**PREWEK", "");
        acct.SetField_TestCharacter("Q");
        acct.SetField_VerifyData(false);
        acct.SetField_EliminateDuplicateIdentifiers(true);
        acct.SetField_AccountField(0, "ACCT", 1, 8);
        ASSERT_TRUE(acct.SaveFile());
    }
    EXPECT_TRUE(d.Load().empty());
    // "tavo s" begins two types; the last one stays chosen.
    EXPECT_EQ(d.state.AcctProcessType(), 3);
    EXPECT_EQ(d.state.AcctDateSelection(), 7);
    // An entry of -1 means that the character belongs to no entry of the list and is shown as
    // typed text, here "Q".
    EXPECT_EQ(d.state.acctTraceEntry, -1);
    EXPECT_EQ(d.state.acctTraceText, "Q");
    EXPECT_FALSE(d.state.verifyData);
    EXPECT_TRUE(d.state.eliminateDuplicateIdentifiers);
    EXPECT_EQ(d.state.acctInputFile, "CurrentXsr.txt");
    EXPECT_EQ(d.state.acctDetailFile, "Detail.txt");
    EXPECT_EQ(d.state.billInputFile, "Detail.txt") << "read last, from the process file";

    CAcctTabMapping::StoreGeneral(d.state, d.acct);
    EXPECT_EQ(CAcctTabMapping::FileCollision(d.state), "");
    CAcctTabMapping::StoreFiles(d.state, d.acct, d.process);
    EXPECT_EQ(CAcctTabMapping::XsrpCollision(d.state), "");
    CAcctTabMapping::StoreRest(d.state, d.acct, d.process);
    ASSERT_TRUE(d.acct.SaveFile());
    const std::string text = ReadFile(d.AcctFile());
    // The type is written out in full from the chosen entry, so the short "tavo s" of the file
    // does not come back.
    EXPECT_NE(text.find("PROCESS TAVO SUMMARY RECORDS\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("DATE SELECTION **PREWEK\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("TEST Q\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ACCOUNT FIELD"), std::string::npos) << "the grids' lines stay";

    // A trace character that begins an entry selects it and is saved as
    // that entry's value (entry 0: none).
    for (const auto& [stored, entry, saved] :
         std::vector<std::tuple<std::string, int, std::string>>{
             {"Y", 1, "TEST Y"}, {"T", 0, ""}, {"", 0, ""}}) {
        // The loop goes on with the same file and object: each round sets a character, saves,
        // loads it into the state and stores it back.
        d.acct.SetField_TestCharacter(stored);
        ASSERT_TRUE(d.acct.SaveFile());
        d.Load();
        EXPECT_EQ(d.state.acctTraceEntry, entry) << stored;
        CAcctTabMapping::StoreRest(d.state, d.acct, d.process);
        ASSERT_TRUE(d.acct.SaveFile());
        const std::string now = ReadFile(d.AcctFile());
        // Entry 0 writes no TEST line at all, so the text is searched for "TEST " with any value.
        if (saved.empty())
            EXPECT_EQ(now.find("TEST "), std::string::npos) << stored;
        else
            EXPECT_NE(now.find(saved + "\r\n"), std::string::npos) << stored;
    }
}

// FileCollision returns just the first collision it finds. The exception file is compared only
// while exception processing is on; then come account input with bill input, account input with
// bill output, and bill input with bill output.
TEST(AcctTabMapping, CollisionChecksCompareExactlyInTheirOrder) {
    struct Case {
        std::function<void(CDefinitionEditorState&)> change;
        const char* first;  // "" for no message
    } cases[] = {
        {[](CDefinitionEditorState&) {}, ""},
        {[](CDefinitionEditorState& s) { s.acctExceptionFile = s.acctInputFile; }, ""},
        {[](CDefinitionEditorState& s) {
             // The case before has the same equal names without this flag and gives no message.
             s.exceptionProcessing = true;
             s.acctExceptionFile = s.acctInputFile;
         },
         "The Exception Output File has the name as the Account Input File."},
        {[](CDefinitionEditorState& s) { s.billInputFile = s.acctInputFile; },
         "The Account Input File has the name as the Bill Input Detail File."},
        // Checks 2 and 3 both hold: only 2 is shown.
        {[](CDefinitionEditorState& s) {
             // With both names equal to the account input, the bill input and output also equal
             // each other, so the later checks would match too. The message therefore shows which
             // check comes first.
             s.billInputFile = s.acctInputFile;
             s.billDetailFile = s.acctInputFile;
         },
         "The Account Input File has the name as the Bill Input Detail File."},
        {[](CDefinitionEditorState& s) { s.billDetailFile = s.acctInputFile; },
         "The Account Input File has the name as the Bill Output Detail File."},
        {[](CDefinitionEditorState& s) { s.billDetailFile = s.billInputFile; },
         "The Bill Input Detail File has the name as the Bill Output Detail File."},
        // Letter case makes two names.
        {[](CDefinitionEditorState& s) { s.billInputFile = "currentxsr.txt"; }, ""},
    };
    // The first case shows that the default names do not collide, so a message in another case
    // comes from that case's change.
    for (const Case& c : cases) {
        CDefinitionEditorState state;
        c.change(state);
        const std::string message = CAcctTabMapping::FileCollision(state);
        if (std::string(c.first).empty()) {
            EXPECT_EQ(message, "");
        } else {
            EXPECT_EQ(message.rfind(std::string(c.first) + "\r\n\r\nThis is an error and should be "
                                                           "corrected before attempting processing. ",
                                    0),
                      0u)
                << message;
        }
    }
    CDefinitionEditorState state;
    state.xsrpFile = state.acctInputFile;
    EXPECT_EQ(CAcctTabMapping::XsrpCollision(state), "") << "XSR Plus off";
    state.createXsrp = true;
    EXPECT_EQ(CAcctTabMapping::XsrpCollision(state),
              "The XSR+ Output File has the name as the Account Input File.\r\n\r\nThis is an "
              "error and should be corrected before attempting processing. Corruption of the "
              "Account Input File will result.\r\n\r\nTo fix this problem, change the name of "
              "the Xsr Plus Output File.");
}

// Type 1 means no proration. Setting it puts the length to "0" even though it was the type
// already, and while it is on, any text is accepted. With another type, the length is corrected on
// each call.
TEST(DefinitionEditorState, TheMatchLengthIsCorrectedOnlyWhileProrationIsOn) {
    CDefinitionEditorState state;
    EXPECT_EQ(state.ProrationType(), 1);
    state.SetProrationType(1);
    EXPECT_EQ(state.MatchLength(), "0") << "None sets 0";
    EXPECT_FALSE(state.ProrationEnabled());
    state.SetMatchLength("abc");
    EXPECT_EQ(state.MatchLength(), "abc") << "not checked while off";
    // Trailing text is dropped first, and what remains is held between 1 and 128: "12x" gives
    // "12", "-5" gives "1" and "129" gives "128". Where no number remains, the box stays empty and
    // is not raised to 1, so a user can clear it and type a new value.
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {{"64", "64"}, {"0", "1"}, {"-5", "1"}, {"129", "128"}, {"999", "128"},
                 {"12x", "12"}, {"x", ""}, {"", ""}, {"1", "1"}};
    // Turning proration on checks the text already in the box, so "abc" is gone before
    // SetMatchLength is called again.
    state.SetProrationType(2);
    EXPECT_TRUE(state.ProrationEnabled());
    EXPECT_EQ(state.MatchLength(), "") << "the letters typed while off dropped at once";
    for (const auto& c : cases) {
        state.SetMatchLength(c.typed);
        EXPECT_EQ(state.MatchLength(), c.kept) << c.typed;
    }
}

// CorrectBreakFields raises the offset and the first length to at least 1 and turns the other
// empty or unreadable lengths into "0". Valid values such as "8" stay.
TEST(DefinitionEditorState, BreakFieldsAndPeriodsAsTheSaveWritesThem) {
    CDefinitionEditorState state;
    state.clientOffset = "0";
    state.clientLengths[0] = "";
    state.clientLengths[1] = "8";
    state.clientLengths[2] = "ab";
    state.CorrectBreakFields();
    EXPECT_EQ(state.clientOffset, "1");
    EXPECT_EQ(state.clientLengths[0], "1");
    EXPECT_EQ(state.clientLengths[1], "8");
    EXPECT_EQ(state.clientLengths[2], "0");
    // The last of the nine lengths, never set in this test, so it was empty before the correction.
    EXPECT_EQ(state.clientLengths[8], "0");

    // Entry 0 is "Default", so 13 entries end at period 12 and 14 entries end at period 13. A
    // stored 13 can be shown only with the longer list.
    state.SetPeriodCount(false);
    EXPECT_EQ(state.PeriodEntries(), 13);
    state.LoadBillPeriod(13);
    EXPECT_EQ(state.BillPeriod(), 0) << "no entry for 13: Default shown";
    long value = -7;
    // False tells the caller to leave the stored number alone. Writing the shown entry 0 instead
    // would lose the 13.
    EXPECT_FALSE(state.BillPeriodToStore(value)) << "written back unchanged";
    state.SetPeriodCount(true);
    EXPECT_EQ(state.PeriodEntries(), 14);
    // Loaded again after the list has grown, since the first load had to fall back to Default.
    state.LoadBillPeriod(13);
    EXPECT_EQ(state.BillPeriod(), 13);
    EXPECT_TRUE(state.BillPeriodToStore(value));
    EXPECT_EQ(value, 13);
}

/// "Nightly" with its process and bill control files loaded.
struct BillDefinition : Definition {
    CControlFileProcess process = Object();
    CControlFileBill bill;
    // Unlike the account fixture, this one loads both control files itself, so a test can set
    // fields at once. A failed load is recorded as a failure but does not stop the constructor.
    BillDefinition() {
        EXPECT_TRUE(process.LoadFile());
        bill.DefinitionPath(root.path().string());
        bill.DefinitionName("Nightly");
        EXPECT_TRUE(bill.LoadFile());
    }
};

TEST(BillTabMapping, LoadsAndSavesTheBillSettingsAndTheirGridRows) {
    BillDefinition d;
    CControlFileProcess& process = d.process;
    CControlFileBill& bill = d.bill;
    bill.SetField_DefaultCloseDay(15);
    bill.SetField_Prorate("MONEY", 64);
    bill.SetField_ReportDate("USE DETAIL DATES", "");
    // The first number is the offset and the nine after it are the lengths, here 8 and 4. The
    // state shows the offset 0 as "1" and the lengths of 0 as empty boxes.
    bill.SetField_DefineBreakField(0, 8, 4, 0, 0, 0, 0, 0, 0, 0);
    bill.SetField_TestCharacter("z");
    bill.SetField_BackLoadData(true);
    ASSERT_TRUE(bill.SaveFile());
    // A define-field line of the grid the tab does not have.
    d.root.Write("Nightly/BillCntl.txt",
                 ReadFile(d.root / "Nightly" / "BillCntl.txt") + "DEFINE AB 1 2 Grid line\r\n");
    // The line was added to the file behind the object's back, so the object has to read the file
    // again to know it.
    ASSERT_TRUE(bill.LoadFile());

    CDefinitionEditorState state;
    EXPECT_TRUE(CBillTabMapping::Load(bill, process, state, vb::MakeDate(2026, 12, 17)).empty());
    EXPECT_EQ(state.billCloseDay, 15);
    EXPECT_EQ(state.ProrationType(), 3);
    EXPECT_EQ(state.MatchLength(), "64");
    EXPECT_EQ(state.billReportDates.Entry(), 0) << "USE DETAIL DATES shows Auto";
    EXPECT_EQ(state.clientOffset, "1");
    EXPECT_EQ(state.clientLengths[0], "8");
    EXPECT_EQ(state.clientLengths[1], "4");
    EXPECT_EQ(state.clientLengths[2], "");
    EXPECT_EQ(state.billTraceEntry, -1) << "lower-case z is typed text";
    EXPECT_EQ(state.billTraceText, "z");
    EXPECT_TRUE(state.backLoadData);
    EXPECT_EQ(state.billInputFile, "Detail.txt");
    EXPECT_EQ(state.billFields,
              (CDefinitionEditorState::GridRows{{"AB", "1", "2", "Grid line"}}));

    // Type 1 is no proration, so the store has to remove the PRORATE line written above.
    state.SetProrationType(1);
    // Store changes the state too: it corrects the break fields before writing them, which is why
    // the third length is no longer empty afterwards.
    CBillTabMapping::Store(state, bill, process);
    EXPECT_EQ(state.clientLengths[2], "0") << "the boxes were corrected";
    ASSERT_TRUE(bill.SaveFile());
    const std::string saved = ReadFile(d.root / "Nightly" / "BillCntl.txt");
    EXPECT_EQ(saved.find("PRORATE"), std::string::npos) << saved;
    // The report date was shown as "Auto", and a full Store writes what is shown, so the line
    // goes. StoreChanged, tested next, keeps such a line as long as the user does not touch it.
    EXPECT_EQ(saved.find("REPORT DATE"), std::string::npos) << saved;
    EXPECT_NE(saved.find("TEST z"), std::string::npos) << saved;
    EXPECT_NE(saved.find("DEFAULT CLOSE DAY = 15"), std::string::npos) << saved;
    EXPECT_NE(saved.find("DEFINE AB 1 2"), std::string::npos) << saved;
}

// The save puts only the values the state shows otherwise than it showed
// them when loaded: values the tab shows in part or not at all (a type
// outside the list, a report date shown as "Auto", a period or close day
// without an entry, an offset of 0 shown as 1, empty lengths, a count above
// 128, a trace letter in lower case, lines written by hand) keep their lines,
// and the one value changed is written alone.
TEST(BillTabMapping, OnlyTheValuesChangedAreStored) {
    BillDefinition d;
    const std::string stored =
        "* bill engine\r\nPROCESS TAVO DETAIL RECORDS\r\nREPORT DATE USE DETAIL DATES\r\n"
        "ACCOUNTING PERIOD = 40\r\nDEFAULT CLOSE DAY = 99\r\nDEFINE J1 0 8\r\n"
        "PRORATE MONEY 500\r\nTEST z\r\nDEFINE AB 1 2 /Grid  line/\r\n"
        "EXCLUDE AB 1 9\r\nFROBNICATE ON\r\n\r\n";
    d.root.Write("Nightly/BillCntl.txt", stored);
    // The fixture loaded the object before this text was written, so it has to be loaded again.
    ASSERT_TRUE(d.bill.LoadFile());
    CDefinitionEditorState state;
    ASSERT_TRUE(
        CBillTabMapping::Load(d.bill, d.process, state, vb::MakeDate(2026, 12, 17)).empty());
    EXPECT_EQ(state.BillProcessTypeText(), "TAVO DETAIL RECORDS");
    EXPECT_EQ(state.BillProcessTypeEntries().size(), 3u);
    // A copy of the state as first shown. StoreChanged compares with it, so it must be taken after
    // the load and before any change.
    const CDefinitionEditorState loaded = state;
    const std::string process = ReadFile(d.root / "Nightly" / "ProcessCntl.txt");
    // The place in the middle is null: just the process and bill files take part here.
    const MDefinitionFields::Files files{&d.process, nullptr, &d.bill};

    // Nothing changed: nothing to write, though the break fields are
    // corrected as the save corrects them.
    state.CorrectBreakFields();
    MDefinitionFields::StoreChanged(CBillTabMapping::Fields(), state, loaded, files);
    EXPECT_FALSE(d.bill.Changed());
    EXPECT_FALSE(d.process.Changed());

    state.useShiftCodes = true;
    MDefinitionFields::StoreChanged(CBillTabMapping::Fields(), state, loaded, files);
    ASSERT_TRUE(d.bill.SaveFile()) << d.bill.LastErrorMessage();
    ASSERT_TRUE(d.process.SaveFile()) << d.process.LastErrorMessage();
    // The new line comes after the stored text, and everything before it is the same byte for
    // byte, including the comment, the unknown FROBNICATE line and the blank line.
    EXPECT_EQ(ReadFile(d.root / "Nightly" / "BillCntl.txt"), stored + "USE SHIFT CODES\r\n");
    EXPECT_EQ(ReadFile(d.root / "Nightly" / "ProcessCntl.txt"), process);
}

// The identifiers are joined with "|", and a list without rows gives "NA". An empty first row
// leaves no trace, but an empty row in the middle keeps its place, which gives two bars in a row:
// "A1||C1".
TEST(DefinitionEditorState, TheIdentifierListAndTheFieldNumbers) {
    CDefinitionEditorState state;
    EXPECT_EQ(state.IdentifierList(), "NA");
    state.billFields = {{"", "1", "2", ""}, {"B1", "3", "4", ""}};
    EXPECT_EQ(state.IdentifierList(), "B1") << "an empty first row adds nothing";
    state.billFields = {{"A1", "1", "2", ""}, {"", "1", "2", ""}, {"C1", "1", "2", ""}};
    EXPECT_EQ(state.IdentifierList(), "A1||C1");
    int row = 0, column = 0;
    EXPECT_EQ(state.CheckBillFields(row, column),
              "Define Fields row 2: the identifier must be 2 characters.");
    state.billFields[1][0] = "B1";
    EXPECT_EQ(state.CheckBillFields(row, column), "");
    state.billFields[2][2] = "x";
    EXPECT_EQ(state.CheckBillFields(row, column),
              "Define Fields row 3: the Length must be a whole number.");
    // The row is counted from 1 and the column from 0: billFields[2][2] is reported as row 3,
    // column 2, where column 0 is the identifier.
    EXPECT_EQ(row, 3);
    EXPECT_EQ(column, 2);
    // Row 3 still has its bad length, but the rows are checked from the top, so row 2 is reported
    // now.
    state.billFields[1][1] = "";
    EXPECT_EQ(state.CheckBillFields(row, column),
              "Define Fields row 2: the Offset must be a whole number.");
}

// The field rows' identifiers: none empty, none beginning with "J" (the
// client search fields' lines begin "DEFINE J"), none used by a row above;
// the first refused cell is named. Rows as loaded are not checked before a
// save, whatever they hold.
TEST(DefinitionEditorState, BillFieldIdentifiersAreCheckedRowByRow) {
    using Rows = CDefinitionEditorState::GridRows;
    struct Case {
        const char* name;
        Rows rows;
        std::string refusal;
        int row, column;
    };
    const std::vector<std::string> ab = {"AB", "10", "2", "Field AB"};
    // Letter case counts: "j1" is accepted while "J1" and "JX" are refused. A duplicate is
    // reported at the lower row and names the upper one. In the last case row 2's bad offset comes
    // before row 3's duplicate, because a row is checked completely before the next.
    const Case cases[] = {
        {"distinct identifiers", {ab, {"CD", "1", "1", ""}, {"j1", "1", "1", ""}}, "", 0, 0},
        {"a client search field's",
         {ab, {"J1", "5", "2", "jay"}},
         "Define Fields row 2: the identifier 'J1' cannot be used: lines beginning \"DEFINE J\" "
         "hold the client search fields of the Client tab.",
         2,
         0},
        {"any beginning with J",
         {{"JX", "5", "2", ""}},
         "Define Fields row 1: the identifier 'JX' cannot be used: lines beginning \"DEFINE J\" "
         "hold the client search fields of the Client tab.",
         1,
         0},
        {"another row's",
         {ab, {"CD", "1", "1", ""}, {"AB", "20", "3", "dup"}},
         "Define Fields row 3: the identifier 'AB' is used by row 1.",
         3,
         0},
        {"empty",
         {ab, {"", "20", "3", ""}},
         "Define Fields row 2: the identifier must be 2 characters.",
         2,
         0},
        {"the first refusal in row order",
         {ab, {"CD", "x", "1", ""}, {"AB", "1", "1", ""}},
         "Define Fields row 2: the Offset must be a whole number.",
         2,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The loaded state starts with an empty grid, so the rows count as changed and the check
        // before a save refuses them just as the plain check does.
        CDefinitionEditorState state, loaded;
        state.billFields = c.rows;
        int row = 0, column = 0;
        EXPECT_EQ(state.CheckBillFields(row, column), c.refusal);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(column, c.column);
        row = column = 0;
        EXPECT_EQ(state.CheckBillFieldsToSave(loaded, row, column), c.refusal);
        // With equal rows in both states there is nothing new to write, so a grid that was already
        // unusual on disk does not block saving other changes.
        loaded.billFields = c.rows;
        EXPECT_EQ(state.CheckBillFieldsToSave(loaded, row, column), "") << "the rows as loaded";
    }
}

TEST(BillTabMapping, GridRowsRoundTripAndRecordsAreWrittenInCapitals) {
    BillDefinition d;
    CControlFileProcess& process = d.process;
    CControlFileBill& bill = d.bill;
    CDefinitionEditorState state;
    ASSERT_TRUE(CBillTabMapping::Load(bill, process, state, vb::MakeDate(2026, 12, 17)).empty());
    EXPECT_TRUE(state.billFields.empty());
    state.billFields = {{"D1", "10", "4", "Department"}, {"P2", "20", "8", ""}};
    // The record's first cell is in mixed case on purpose: it comes back from the file as
    // "EXCLUDE", while the field rows return unchanged.
    state.billRecords = {{"Exclude", "D1", "100", "199"}};
    CBillTabMapping::Store(state, bill, process);
    ASSERT_TRUE(bill.SaveFile());
    CDefinitionEditorState again;
    // The same object loads the file again, so the second state is filled from the saved text.
    ASSERT_TRUE(bill.LoadFile());
    ASSERT_TRUE(CBillTabMapping::Load(bill, process, again, vb::MakeDate(2026, 12, 17)).empty());
    EXPECT_EQ(again.billFields, state.billFields);
    EXPECT_EQ(again.billRecords,
              (CDefinitionEditorState::GridRows{{"EXCLUDE", "D1", "100", "199"}}));
    // No rows: the lines go.
    again.billFields.clear();
    again.billRecords.clear();
    CBillTabMapping::Store(again, bill, process);
    ASSERT_TRUE(bill.SaveFile());
    const std::string text = ReadFile(d.root / "Nightly" / "BillCntl.txt");
    // "D1" stood in a field row and in a record row, so its absence shows that both kinds of line
    // were removed.
    EXPECT_EQ(text.find("D1"), std::string::npos) << text;
}

// Row numbers given to the slot commands count the header as row 0, so number 1 means rows[0]. The
// commands move the value cells and leave the label in the first cell where it is, since the label
// names the slot and not the value.
TEST(DefinitionEditorState, SlotCommandsMoveValuesAndKeepLabels) {
    using S = CDefinitionEditorState;
    S::GridRows rows = S::SlotRows(3, 4);
    rows[0] = {"Field 0", "A", "1", "2"};
    rows[1] = {"Field 1", "B", "3", "4"};
    // The values from row 1 on move down by one and row 1 becomes empty: A goes from "Field 0" to
    // "Field 1", and B from "Field 1" to "Field 2".
    EXPECT_EQ(S::InsertSlot(rows, 1), "");
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Field 0", "", "", ""}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"Field 1", "A", "1", "2"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"Field 2", "B", "3", "4"}));
    EXPECT_EQ(S::InsertSlot(rows, 4), "") << "the last row: nothing";
    S::RemoveSlot(rows, 1);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Field 0", "A", "1", "2"}));
    EXPECT_EQ(rows[3], (std::vector<std::string>{"Field 3", "", "", ""}));
    // Something in the last row would fall off the end, so the insert is refused with a message
    // and no row is moved.
    rows[3][1] = "Z";
    EXPECT_EQ(S::InsertSlot(rows, 1), "A new row cannot be inserted because the grid is full.");
    EXPECT_EQ(rows[0][1], "A") << "nothing moved";
    S::RemoveSlot(rows, 0);
    EXPECT_EQ(rows[0][1], "A") << "the header row: nothing";

    CDefinitionEditorState state;
    // One-based numbering leaves nine define rows, "Field 1" to "Field 9". The move grid keeps its
    // ten rows with the labels shifted, so its last two rows both read "Field 9".
    state.NumberDefineFields(false);
    ASSERT_EQ(state.acctDefine.size(), 9u);
    EXPECT_EQ(state.acctDefine[0][0], "Field 1");
    EXPECT_EQ(state.acctMove[8][0], "Field 9");
    EXPECT_EQ(state.acctMove[9][0], "Field 9") << "the tenth keeps its label";
    state.NumberDefineFields(true);
    ASSERT_EQ(state.acctDefine.size(), 10u);
    EXPECT_EQ(state.acctDefine[0][0], "Field 0");
}

// Include fields are written up to the first empty identifier, while account fields are written
// wherever they stand. Numbers in the cells are read leniently: text gives 0, and the mask's
// underscores count as blanks.
TEST(AcctTabMapping, TheSlotGridsLoadAndSaveByTheirRules) {
    AccountDefinition d;
    {
        CControlFileAcct acct;
        acct.DefinitionPath(d.root.path().string());
        acct.DefinitionName("Nightly");
        ASSERT_TRUE(acct.LoadFile());
        // The first argument is the slot number. Account slot 0 is left empty on purpose, to show
        // that slot 1 still loads into its own row.
        acct.SetField_IncludeField(0, "INC", 1, 4);
        acct.SetField_AccountField(1, "ACC", 5, 8);
        acct.SetField_DefineField(1, 10, 2);
        acct.SetField_MoveField(1, 0, 0, "LIT");
        acct.SetField_MoveField(2, 3, 4, "");
        ASSERT_TRUE(acct.SaveFile());
    }
    EXPECT_TRUE(d.Load().empty());
    EXPECT_EQ(d.state.acctInclude[0], (std::vector<std::string>{"Field 0", "INC", "1", "4"}));
    EXPECT_EQ(d.state.acctAccount[0][1], "");
    EXPECT_EQ(d.state.acctAccount[1], (std::vector<std::string>{"Field 1", "ACC", "5", "8"}));
    // The define fields start at 1: one-based numbering.
    ASSERT_EQ(d.state.acctDefine.size(), 9u);
    EXPECT_EQ(d.state.acctDefine[0], (std::vector<std::string>{"Field 1", "10", "2"}));
    // The move field's offset and length of 0 are shown as empty cells, not as "0".
    EXPECT_EQ(d.state.acctMove[0], (std::vector<std::string>{"Field 1", "", "", "LIT"}));
    EXPECT_EQ(d.state.acctMove[1], (std::vector<std::string>{"Field 2", "3", "4", ""}));

    // Include fields end at the first empty identifier; account fields skip it.
    d.state.acctInclude[2] = {"Field 2", "LOST", "1", "1"};
    // Slot 2 is empty in this grid too, but unlike the include field above, the field after the
    // gap is kept.
    d.state.acctAccount[3] = {"Field 3", "KEPT", "x", "_7_"};
    d.state.acctMove[2] = {"Field 3", "", "", "A_B"};
    CAcctTabMapping::StoreRest(d.state, d.acct, d.process);
    ASSERT_TRUE(d.acct.SaveFile());
    CControlFileAcct check;
    check.DefinitionPath(d.root.path().string());
    check.DefinitionName("Nightly");
    ASSERT_TRUE(check.LoadFile());
    std::string id;
    // Starting at -1 shows that the 0 read for the offset below comes from the file and is not a
    // leftover.
    long offset = -1, length = -1;
    check.GetField_IncludeField(2, id, offset, length);
    EXPECT_EQ(id, "");
    check.GetField_AccountField(3, id, offset, length);
    EXPECT_EQ(id, "KEPT");
    EXPECT_EQ(offset, 0) << "not a number";
    EXPECT_EQ(length, 7) << "underscores read as blanks";
    std::string literal;
    // Move fields are numbered from 1 here, so the row at index 2, labelled "Field 3", is read
    // back as number 3.
    check.GetField_MoveField(3, offset, length, literal);
    EXPECT_EQ(literal, "A B");
}

TEST(AcctTabMapping, ShiftsRoundTripAndADayWithMoreThanNineIsKept) {
    AccountDefinition d;
    {
        CControlFileAcct acct;
        acct.DefinitionPath(d.root.path().string());
        acct.DefinitionName("Nightly");
        ASSERT_TRUE(acct.LoadFile());
        ASSERT_TRUE(acct.SaveFile());
    }
    // Monday: two shifts; Friday: eleven.
    std::string eleven;
    // Builds eleven pairs of shift number and time, "1 0100 2 0200" and so on. The hour uses k %
    // 10, so pair 10 has "0000" and pair 11 "0100", and each time stays four digits long.
    for (int k = 1; k <= 11; ++k) eleven += (k > 1 ? " " : "") + std::to_string(k) + " 0" +
                                            std::to_string(k % 10) + "00";
    d.root.Write("Nightly/AcctCntl.txt", ReadFile(d.AcctFile()) + "SHIFT MON 1 0800 2 1700\r\n" +
                                              "SHIFT FRI " + eleven + "\r\n");
    EXPECT_TRUE(d.Load().empty());
    // A row holds its pairs from cell 1 on: shift n has its number in cell 2n - 1 and its time in
    // cell 2n. The ninth number is therefore in cell 17, and Monday's second time in cell 4.
    EXPECT_EQ(d.state.acctShifts[1][1], "1");
    EXPECT_EQ(d.state.acctShifts[1][2], "08:00");
    EXPECT_EQ(d.state.acctShifts[1][4], "17:00");
    EXPECT_EQ(d.state.acctShifts[5][17], "9") << "the first nine shown";
    // The grid cannot show shifts 10 and 11, so the row is marked as kept and the save writes its
    // line back in full. Writing the visible cells would drop the last two shifts.
    EXPECT_TRUE(d.state.shiftsKept[5]);
    // Monday's second shift loses its end time: the pair is dropped.
    d.state.acctShifts[1][4].clear();
    d.state.acctShifts[2][1] = "3";
    d.state.acctShifts[2][2] = "12:30";
    CAcctTabMapping::StoreRest(d.state, d.acct, d.process);
    ASSERT_TRUE(d.acct.SaveFile());
    const std::string text = ReadFile(d.AcctFile());
    // The line end straight after "0800" matters: the number 2 is still in Monday's cell 3, but
    // without its time it must not be written.
    EXPECT_NE(text.find("SHIFT MON 1 0800\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("SHIFT TUE 3 1230\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("SHIFT FRI " + eleven + "\r\n"), std::string::npos) << text;
}

// Empty cells pass, and blanks around a number are ignored, so " 2 " is accepted while "2a" is
// refused.
TEST(DefinitionEditorState, FilledShiftNumbersMustBeWholeNumbers) {
    CDefinitionEditorState state;
    int row = 0, column = 0;
    EXPECT_EQ(state.CheckShifts(row, column), "");
    state.acctShifts[1][1] = " 2 ";
    state.acctShifts[1][2] = "08:00";
    EXPECT_EQ(state.CheckShifts(row, column), "");
    // Cell 5 holds the number of the row's third shift. The row is reported as 4 because rows are
    // counted from 1, while the column is the cell's own index.
    state.acctShifts[3][5] = "2a";
    EXPECT_EQ(state.CheckShifts(row, column), "Shifts row 4: the Shift # must be a whole number.");
    EXPECT_EQ(row, 4);
    EXPECT_EQ(column, 5);
}

}  // namespace
}  // namespace tavo
