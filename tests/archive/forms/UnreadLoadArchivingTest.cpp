// "Load Archiving & Purging" opened through the main window while the
// database does not answer its reads: on SQLite another program's exclusive
// lock, on PostgreSQL a session the server ended. The source locations it
// could not read are said so, no list passes for the loads of a filter it
// could not restore, and closing keeps the remembered location.

#include <string>
#include <utility>
#include <vector>

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include "UnreadWindowTest.h"
#include "WindowOpeners.h"
#include "platform/EAdminTables.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"
#include "utilities/forms/CFormSettings.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;
using Names = std::vector<std::string>;

// Seeds the window's tables with two tracked loads, one under FeedA and one under FeedB, and
// stores a remembered filter that points at FEEDB. The test can therefore tell a location that was
// kept from one overwritten by an empty list.
class UnreadLoadArchiving : public test::UnreadWindowTest {
  protected:
    void SetUp() override {
        UnreadWindowTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this check keeps the code
        // below from running without a prepared fixture.
        if (IsSkipped()) return;
        AddArchiveWindows(main->controller.RegisteredWindows());
        test::CreateTables(conn, settings,
                           {EAdminTable_Config, EAdminTable_ConfigOptions, EAdminTable_LoadTracking,
                            EAdminTable_Detail, EAdminTable_Summary, EAdminTable_SummaryToDetail,
                            EAdminTable_ResourceUtil});
        for (const char* row : {"1, 1, 'Detail', '/srv/feeds/FeedA/a.txt'",
                                "2, 2, 'Summary', '/srv/feeds/FeedB/b.txt'"})
            conn->Execute(
                "INSERT INTO TAVOLoadTracking (LoadTrackingUID, LoadGroupUID, FileType, FileName, "
                "DateLoaded, StartDate, EndDate, SourceSystem, SourceFeed, TotalRecsLoaded) "
                "VALUES (" +
                std::string(row) +
                ", '2026-01-02 03:04:05', '2026-01-01 00:00:00', '2026-01-01 00:00:00', 'SYS', "
                "'FEED', 0)");
        // These settings go in while the database still answers. The FEEDB stored here is the
        // value the test looks for after the window has closed.
        CFormSettings remembered;
        remembered.FormName("LoadArchiving");
        for (const auto& [name, value] :
             std::vector<std::pair<std::string, std::string>>{{"MainDateKeyword", "Show All Dates"},
                                                              {"MainDateStart", ""},
                                                              {"MainDateEnd", ""},
                                                              {"MainLoadTypes", "SDIR"},
                                                              {"MainSourceFileLocation", "FEEDB"},
                                                              {"MainShowArchivedLoads", "Y"}})
            remembered.UpdateSettingValue(name, value);
        // Empties the record of message boxes, so that boxes from the set-up are not mistaken for
        // the read failure.
        host.msgBox->shown.clear();
    }
};

TEST_P(UnreadLoadArchiving, KeepsTheRememberedLocationItCouldNotList) {
    auto reads = FailReads({"TAVOLoadTracking"});
    // Both start with values the window could not produce, so a callback that never ran fails the
    // checks below instead of matching an empty list.
    Names locations{"not shown"};
    int listed = -1;
    test::WindowScript script;
    // Runs while the window is open. It copies the state out first, because the widgets are not
    // used after the window closes.
    script.When("FLoadArchiving", [&](QWidget& window) {
        auto* box = Find<QComboBox>(&window, "cmbMainSourceFileLocation");
        locations.clear();
        for (int i = 0; i < box->count(); ++i) locations.push_back(box->itemText(i).toStdString());
        listed = Find<CKeyedList>(&window, "lvwArchive")->Count();
        test::SaveScreenshot({&window}, "FLoadArchivingUnread");
        // Reads are released before OK is clicked, so the closing code meets an answering database
        // and could really overwrite the remembered location.
        reads->Release();
        Find<QPushButton>(&window, "btnOK")->click();
    });
    main->controller.NodeClick("KEY_DATALOAD_ARCHIVING");
    EXPECT_EQ(script.Shown(), Names{"FLoadArchiving"});
    ExpectReadFailureBox("Unable to retrieve source file locations: ", reads->Ended());
    EXPECT_EQ(locations, Names{}) << "no location list passes for the stored one";
    EXPECT_EQ(listed, 0);
    // A fresh settings object reads the value back independently of the window.
    CFormSettings stored;
    stored.FormName("LoadArchiving");
    EXPECT_EQ(stored.GetSettingValue("MainSourceFileLocation"), "FEEDB");
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(UnreadLoadArchiving);

}  // namespace
}  // namespace tavo
