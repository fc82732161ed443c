// Processing runs end to end: engine programs in /bin/sh started by the
// component-program client, GNU sort, and the server feed loader that the
// main window installs, loading into SQLite and PostgreSQL.
#include "processing/CProcessTAVO.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QPushButton>

#include "CFeedProcessLoader.h"
#include "processing/forms/CFProcessDefLstMaint.h"
#include "testsupport/FormsHarness.h"
#include "FeedLines.h"
#include "UsageFixture.h"
#include "feedfiles/CTavoCBSDetailFile.h"
#include "feedfiles/CTavoCBSResourceUtilFile.h"
#include "processing/CControlFileProcess.h"
#include "processing/MProcessingEngines.h"
#include "testsupport/TempDir.h"
#include "vb/OleDate.h"
#include "win/Components.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
namespace Engines = MProcessingEngines;

/// An engine program: for each property let whose name has a file in the
/// folder "<program>.out" beside it, that file is copied to the let name in the
/// definition folder (let first as "Path"); Execute answers 0.
constexpr const char* EngineProgram = R"(#!/bin/sh
out="$0.out"
path=
while IFS= read -r line; do
  case "$line" in
    let*)
      rest=${line#let	}; name=${rest%%	*}; value=${rest#*	}
      if [ "$name" = Path ]; then path=$value; fi
      if [ -f "$out/$name" ]; then cp "$out/$name" "$path$value" || exit 3; fi
      printf 'ok\t\n' ;;
    call*Execute*) printf 'ok\t0\n' ;;
    *) printf 'ok\t\n' ;;
  esac
done
)";

/// The window's side of the run: every status text kept, each duplicate
/// question counted and answered as told.
struct RunWindow : IProcessTAVOEvents {
    std::vector<std::string> statuses;
    std::vector<std::string> questions;
    bool cancelDuplicates = false;

    void StatusMessage(const std::string& Msg, bool&) override { statuses.push_back(Msg); }
    void StatusMessageWithWait(const std::string& Msg, bool&) override {
        statuses.push_back(Msg);
    }
    void SummaryDuplicateData(vb::Date, vb::Date, const std::string& SourceSystem,
                              bool& CancelFlag) override {
        questions.push_back("summary " + SourceSystem);
        CancelFlag = cancelDuplicates;
    }
    void DetailDuplicateData(vb::Date, vb::Date, const std::string&, bool& CancelFlag) override {
        questions.push_back("detail");
        CancelFlag = cancelDuplicates;
    }
};

/// A definition "Nightly" whose account engine writes a resource file (its
/// detail output, sorted into the bill input) and an ident file, and whose
/// bill engine writes a summary and a detail file; all four loads on, through
/// the administrator's connection.
class ProcessingRunLoad : public test::UsageTest {
  protected:
    void SetUp() override {
        test::UsageTest::SetUp();
        if (IsSkipped()) return;
        const char* old = std::getenv("TAVO_MACHINE_DIR");
        oldMachineDir_ = old ? old : "";
        setenv("TAVO_MACHINE_DIR", (dir / "machine").c_str(), 1);
        Engines::SetProgramStarter({});
        CFeedProcessLoader::Install();

        fs::create_directories(dir / "defs" / "Nightly");
        CControlFileProcess process;
        process.DefinitionPath((dir / "defs").string());
        process.DefinitionName("Nightly");
        ASSERT_TRUE(process.LoadFile()) << process.LastErrorMessage();
        process.SetField_AutoLoadResourceFile(true);
        process.SetField_UseAdminDBConnectionInformation(true);
        ASSERT_TRUE(process.SaveFile()) << process.LastErrorMessage();
        dir.Write("defs/Nightly/CurrentXsr.txt", "input\r\n");

        const fs::path acct = Register(Engines::AccountEngineProgID);
        WriteResourceFile(acct.string() + ".out/DetailFile");
        dir.Write(Relative(acct) + ".out/IdentFile", "1001,1,JOB,payroll\r\n");
        const fs::path bill = Register(Engines::BillEngineProgID);
        billOut = bill.string() + ".out";
        WriteDetailFile(bill.string() + ".out/DetailFileOut");
        dir.Write(Relative(bill) + ".out/SummaryFile",
                  SummaryLine() + "\r\n" +
                      test::FeedLine(38)
                          .Put(1, "DetailUID")
                          .Put(11, test::Right("1001", 10))
                          .Put(22, "20050301")
                          .Put(31, "20050331")
                          .Text() +
                      "\r\n");

        // As the window does: one run object, made once the loader is installed.
        runner = std::make_unique<CProcessTAVO>();
        runner->Events(&window);
        runner->AdoConnectionRef(conn);
        runner->ConfigSettingsRef(settings.get());
        runner->DefinitionPath((dir / "defs").string());
        runner->DefinitionName("Nightly");
    }
    void TearDown() override {
        runner.reset();
        CProcessTAVO::SetLoaderFactory({});
        setenv("TAVO_MACHINE_DIR", oldMachineDir_.c_str(), 1);
        test::UsageTest::TearDown();
    }

    std::string Relative(const fs::path& file) const {
        return fs::relative(file, dir.path()).string();
    }
    fs::path Register(const std::string& progId) {
        const fs::path file = dir.Write("engines/" + progId, EngineProgram);
        fs::permissions(file, fs::perms::owner_all);
        fs::create_directories(file.string() + ".out");
        win::Component c;
        c.progId = progId;
        c.classId = "{00000000-0000-0000-0000-0000000000" + std::to_string(10 + ++count_) + "}";
        c.kind = win::ComponentKind::Program;
        c.file = file;
        EXPECT_EQ(win::Components::Register(c), 0);
        return file;
    }
    static void Fill(ICBSDetailRecord& r, int32_t uid) {
        r.Clear();
        r.SetRecordID("SYSTEMAB");
        r.SetDetailUID(uid);
        r.SetDetailLineNumber(1);
        r.SetAggregate(1);
        r.SetSystemID("SYS-ID");
        r.SetStartDateTime(vb::MakeDate(2005, 3, 15, 8, 0, 0));
        r.SetEndDateTime(vb::MakeDate(2005, 3, 15, 9, 0, 0));
        r.SetAccountingStartDate(vb::MakeDate(2005, 3, 1));
        r.SetAccountingEndDate(vb::MakeDate(2005, 3, 31));
        r.SetAccountCode("ACCT." + std::to_string(uid));
        r.SetResourceCount(2);
        r.SetResourceRateCode(1, "R1");
        r.SetResourceValue(1, uid);
        r.SetResourceRateCode(2, "R2");
        r.SetResourceValue(2, 2.0 * uid);
    }
    static void WriteDetailFile(const std::string& path) {
        CTavoCBSDetailFile file;
        ASSERT_TRUE(file.FileOpen(path, false)) << file.LastErrorMessage();
        for (int32_t uid = 1001; uid <= 1003; ++uid) {
            Fill(*file.FileRecord(), uid);
            ASSERT_TRUE(file.FileWriteNext()) << file.LastErrorMessage();
        }
    }
    static void WriteResourceFile(const std::string& path) {
        CTavoCBSResourceUtilFile file;
        ASSERT_TRUE(file.FileOpen(path, false));
        for (int32_t uid = 2001; uid <= 2004; ++uid) {
            Fill(file.Record(), uid);
            ASSERT_TRUE(file.FileWriteNext());
        }
    }
    /// One summary line of account "ACCT.1001", rate code "R1".
    static std::string SummaryLine() {
        test::FeedLine l(303);
        l.Put(1, "SUMMARY").Put(9, "004004000000").Put(21, test::Left("ACCT.1001", 128));
        l.Put(149, "TBL1").Put(158, test::Left("R1", 8)).Put(166, "1");
        l.Put(167, "20050301").Put(175, "20050331").Put(183, "YNNNNNNNNNN");
        l.Put(194, test::Right("12500000", 18)).Put(212, test::Right("150000", 18));
        l.Put(230, test::Right("1234", 18)).Put(248, "1");
        l.Put(262, "200306").Put(268, "20050402").Put(276, "101500");
        l.Put(282, " 3").Put(284, "2005").Put(288, "20050301").Put(296, "20050331");
        return l.Text();
    }
    /// The load registry by group and type: "group|type|records|".
    std::vector<std::string> Registry() {
        return test::Rows(conn,
                          "SELECT LoadGroupUID, FileType, TotalRecsLoaded FROM TAVOLoadTracking "
                          "ORDER BY LoadGroupUID, FileType");
    }
    static std::string Group(const std::string& registryRow) {
        return registryRow.substr(0, registryRow.find('|'));
    }
    bool Run() { return runner->ProcessTAVO(); }
    std::string Error() const { return vb::CStr(runner->LastErrorMessage()); }

    test::TempDir dir;
    RunWindow window;
    std::unique_ptr<CProcessTAVO> runner;
    fs::path billOut;
    std::string oldMachineDir_;
    int count_ = 0;
};

TEST_P(ProcessingRunLoad, FourLoadsOfOneRunShareOneLoadGroup) {
    ASSERT_TRUE(Run()) << Error();
    const auto registry = Registry();
    ASSERT_EQ(registry.size(), 4u);
    const std::string group = Group(registry[0]);
    EXPECT_EQ(registry, (std::vector<std::string>{group + "|Detail|6|", group + "|Ident|1|",
                                                  group + "|ResUtil|4|", group + "|Summary|1|"}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetail"), 6);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOResourceUtilization"), 8);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOSummary"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetailIdent"), 1);
    EXPECT_TRUE(window.questions.empty());
    EXPECT_EQ(window.statuses.back(), "Processing Complete!");
    // The loader's own status texts reach the window under the load's kind.
    bool sawLoaderText = false;
    for (const std::string& s : window.statuses) sawLoaderText |= s.rfind("Detail: ", 0) == 0;
    EXPECT_TRUE(sawLoaderText);
}

TEST_P(ProcessingRunLoad, ASummaryLoadedAgainAsksAndIsGivenUpOrLoadedByTheAnswer) {
    ASSERT_TRUE(Run()) << Error();
    const std::string first = Group(Registry()[0]);

    window.cancelDuplicates = true;
    EXPECT_FALSE(Run());
    EXPECT_EQ(Error(), "User cancelled duplicate load.");
    EXPECT_EQ(window.questions, std::vector<std::string>{"summary Host"});
    EXPECT_EQ(Registry().size(), 4u) << "the given-up summary registered nothing";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOSummary"), 1);

    window.questions.clear();
    window.cancelDuplicates = false;
    ASSERT_TRUE(Run()) << Error();
    EXPECT_EQ(window.questions.front(), "summary Host");
    const auto registry = Registry();
    ASSERT_EQ(registry.size(), 8u);
    const std::string third = Group(registry[4]);
    EXPECT_NE(third, first);
    for (std::size_t i = 4; i < 8; ++i) EXPECT_EQ(Group(registry[i]), third) << registry[i];
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOSummary"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetail"), 12);
}

TEST_P(ProcessingRunLoad, AFailingLoadEndsTheGroupAndTheNextRunStartsItsOwn) {
    // The bill engine's detail output is broken: the detail load fails after
    // the summary load of the same group was committed.
    dir.Write(Relative(billOut / "DetailFileOut"), "not a detail line\r\n");
    EXPECT_FALSE(Run());
    EXPECT_EQ(Error().rfind("Database Loading: Unable to load Detail file '", 0), 0u) << Error();
    EXPECT_EQ(window.statuses.back(), "Process Complete - Errors Found");
    auto registry = Registry();
    ASSERT_EQ(registry.size(), 1u);
    const std::string failed = Group(registry[0]);
    EXPECT_EQ(registry[0], failed + "|Summary|1|");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetail"), 0);

    WriteDetailFile((billOut / "DetailFileOut").string());
    window.cancelDuplicates = false;
    ASSERT_TRUE(Run()) << Error();
    registry = Registry();
    ASSERT_EQ(registry.size(), 5u);
    const std::string next = Group(registry[1]);
    EXPECT_NE(next, failed);
    for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(Group(registry[i]), next) << registry[i];
}

TEST_P(ProcessingRunLoad, TheListWindowAsksAboutADuplicateAndNoEndsTheRun) {
    ASSERT_TRUE(Run()) << Error();
    settings->SetProcessDefinitionPath((dir / "defs").string());
    CFProcessDefLstMaint list;
    list.AdoConnectionRef(conn);
    list.ConfigSettingsRef(settings);
    ASSERT_TRUE(list.RefreshList());
    host.msgBox->shown.clear();
    host.msgBox->Answer(host::vbNo);  // the summary loaded again
    host.msgBox->Answer(host::vbNo);  // the event log
    test::WindowScript script;
    script.When("FProcessDefLstMaint", [&](QWidget& window) {
        window.findChild<QPushButton*>("btnProcess")->click();
        window.findChild<QPushButton*>("btnOK")->click();
    });
    list.ShowForm(1);
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(host.msgBox->shown[0].prompt.rfind("A Summary file with the date range of ", 0), 0u);
    EXPECT_EQ(host.msgBox->shown[0].style,
              host::vbYesNo | host::vbExclamation | host::vbDefaultButton2);
    EXPECT_EQ(host.msgBox->shown[1].prompt,
              "Process TAVO failed: User cancelled duplicate load.\r\n\r\n"
              "Would you like to see the event log?");
    EXPECT_EQ(Registry().size(), 4u) << "the given-up summary registered nothing";
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ProcessingRunLoad);

}  // namespace
}  // namespace tavo
