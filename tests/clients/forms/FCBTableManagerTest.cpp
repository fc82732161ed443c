/*
 * Checks the tick rules behind the chargeback table window, and the window itself, which unloads
 * ticked tables to text files in a chosen folder and loads them back. The rules are tested as
 * plain functions on an array of flags, without a window or a database. The window tests build the
 * form through Open, tick boxes, queue a folder for the dialog and then click, in that order,
 * because the click runs the dialog to its end. Results are read from the recorded messages, the
 * folder and the database.
 */
#include "clients/forms/CFCBTableManager.h"

#include <filesystem>
#include <iterator>
#include <memory>

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include "ClientFixture.h"
#include "clients/forms/MTableTicks.h"
#include "schema/CTableManager.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/TempDir.h"

namespace tavo {
namespace {

using test::Find;

// AfterClick returns a new set of flags instead of changing the one passed in, so each step feeds
// its result into the next. The ids do not follow from the box index by a fixed offset: 24, 25, 27
// and 28 leave out 26.
TEST(TableTicks, LeadersTickTheirDependentsAndIdsKeepTheirOrder) {
    std::array<bool, MTableTicks::BoxCount> boxes{};
    boxes = MTableTicks::AfterClick(boxes, 0, true);
    // Clearing a dependent leaves its leader and the other dependents ticked, so three ids remain.
    boxes = MTableTicks::AfterClick(boxes, 2, false);
    EXPECT_EQ(MTableTicks::SelectedTableIds(boxes), (std::vector<long>{7, 8, 10}));
    // Starts again from no ticks. A dependent ticked alone does not tick its leader, so 28 is the
    // only id.
    boxes = MTableTicks::AfterClick({}, 7, true);
    EXPECT_EQ(MTableTicks::SelectedTableIds(boxes), std::vector<long>{28});
    // The leader adds the rest of its group to the box already ticked. The ids come out in
    // ascending order although 28 was ticked first.
    boxes = MTableTicks::AfterClick(boxes, 4, true);
    EXPECT_EQ(MTableTicks::SelectedTableIds(boxes), (std::vector<long>{24, 25, 27, 28}));
    // Clearing the leader clears the whole group, including box 7, which had been ticked on its
    // own.
    boxes = MTableTicks::AfterClick(boxes, 4, false);
    EXPECT_TRUE(MTableTicks::SelectedTableIds(boxes).empty());
}

class TableManagerWindow : public test::ClientTest {
  protected:
    // The window with a table manager on the fixture's database.
    QWidget* Open() {
        // The manager gets its connection and settings before the form receives it, and the form
        // is given its own settings before Widget is called.
        auto manager = std::make_shared<CTableManager>();
        manager->SetAdoConnectionRef(conn);
        manager->SetConfigSettingsRef(settings);
        wrapper = std::make_unique<CFCBTableManager>();
        wrapper->TableManagerRef(manager);
        wrapper->ConfigSettingsRef(settings);
        return wrapper->Widget();
    }
    // The window goes before the database does.
    void TearDown() override {
        wrapper.reset();
        test::ClientTest::TearDown();
    }

    // A pointer and not a plain member: members are destroyed only after TearDown has run, which
    // would be too late for the order kept there.
    std::unique_ptr<CFCBTableManager> wrapper;
};

TEST_P(TableManagerWindow, TicksTablesUnloadsThemToAFolderAndLoadsThemBack) {
    ASSERT_TRUE(clients.AddClient(0, "ACME", "STANDARD", "Acme"));
    QWidget* window = Open();
    EXPECT_EQ(window->windowTitle().toStdString(), "Chargeback Tables");
    // Stands in for the system's folder dialog while in scope and records each request made to it.
    test::ScopedCommonDialogs dialogs;
    test::TempDir dir;

    // Nothing ticked.
    Find<QPushButton>(window, "btnUnloadTables")->click();
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt, "No tables selected.");
    EXPECT_EQ(host.msgBox->shown[0].title, "TAVO Administrator - Unload Tables");

    // "Client" ticks its three dependents; one is unticked alone.
    Find<QCheckBox>(window, "chkTableClient")->click();
    EXPECT_TRUE(Find<QCheckBox>(window, "chkTableClientContactNumber")->isChecked());
    // The dependent is cleared after its leader was ticked; the other way round, the leader's
    // click would tick it again.
    Find<QCheckBox>(window, "chkTableClientContact")->click();
    dialogs.dialogs->ChooseFolder(dir.path().string());
    Find<QPushButton>(window, "btnUnloadTables")->click();
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(host.msgBox->shown[1].prompt, "Selected tables have been unloaded.");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "TAVOClient.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "TAVOClientBudget.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "TAVOClientContact.txt"));

    // Load back: the next dialog opens at the folder chosen before.
    conn->Execute("DELETE FROM TAVOClient");
    dialogs.dialogs->ChooseFolder(dir.path().string());
    Find<QPushButton>(window, "btnLoadTables")->click();
    // One request from the unload and one from the load. The first click, with nothing ticked,
    // therefore opened no dialog.
    ASSERT_EQ(dialogs.dialogs->folderRequests.size(), 2u);
    EXPECT_EQ(dialogs.dialogs->folderRequests[1].initDir, dir.path().string());
    ASSERT_EQ(host.msgBox->shown.size(), 3u);
    EXPECT_EQ(host.msgBox->shown[2].prompt, "Selected tables have been loaded.");
    // The table was emptied before the load, so this row can only have come from the file.
    EXPECT_EQ(Query("SELECT AccountCode, AccountName FROM TAVOClient"),
              std::vector<std::string>{"ACME|Acme|"});
    window->show();
    test::SaveScreenshot({window}, "FCBTableManager");
}

TEST_P(TableManagerWindow, ExportsAndLoadsBackTextsThatWindows1252CannotHold) {
    // Ticking the rate leader also takes in these three tables, so they are created before the
    // unload reads them.
    test::CreateTables(conn, settings,
                       {EAdminTable_RateGroup, EAdminTable_RateToRateGroup, EAdminTable_RateShift});
    ASSERT_TRUE(clients.AddClient(0, "ZZ.UNI", "STD", "\xE6\x97\xA5\xE6\x9C\xAC University"))
        << clients.LastErrorMessage();
    // The description mixes an accented letter that Windows-1252 has with characters it lacks, all
    // given as UTF-8 bytes. An export in that code page would keep one part and lose the other.
    conn->Execute(
        "INSERT INTO TAVORate (RateTable, RateCode, RateIndex, Description) VALUES "
        "('STD', 'JP', 1, 'Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC')");
    const std::string clientQuery = "SELECT AccountCode, RateTable, AccountName FROM TAVOClient";
    const std::string rateQuery =
        "SELECT RateTable, RateCode, RateIndex, Description FROM TAVORate";
    // Taken before the unload and compared after the load, so the check covers the whole row and
    // not just the text columns.
    const auto clientRows = Query(clientQuery);
    const auto rateRows = Query(rateQuery);
    QWidget* window = Open();
    window->show();
    test::ScopedCommonDialogs dialogs;
    test::TempDir dir;

    // The two leaders tick all eight tables.
    Find<QCheckBox>(window, "chkTableClient")->click();
    Find<QCheckBox>(window, "chkTableRate")->click();
    dialogs.dialogs->ChooseFolder(dir.path().string());
    Find<QPushButton>(window, "btnUnloadTables")->click();
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt, "Selected tables have been unloaded.");
    // A default-constructed directory iterator is the end marker, so the distance is the number of
    // entries: one file for each table.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              8);

    conn->Execute("DELETE FROM TAVOClient");
    conn->Execute("DELETE FROM TAVORate");
    dialogs.dialogs->ChooseFolder(dir.path().string());
    Find<QPushButton>(window, "btnLoadTables")->click();
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(host.msgBox->shown[1].prompt, "Selected tables have been loaded.");
    EXPECT_EQ(Query(clientQuery), clientRows);
    EXPECT_EQ(Query(rateQuery), rateRows);
    // Two empty results would also compare equal, so the row count is checked as well.
    EXPECT_EQ(clientRows.size(), 1u);
}

// An export into a folder holding a read-only file of one of the tables is
// refused before any file is written: the folder keeps every file it had.
TEST_P(TableManagerWindow, AnExportWithAReadOnlyFileAmongItsTargetsChangesNoFile) {
    test::CreateTables(conn, settings,
                       {EAdminTable_RateGroup, EAdminTable_RateToRateGroup, EAdminTable_RateShift});
    ASSERT_TRUE(clients.AddClient(0, "ACME", "STANDARD", "Acme"));
    QWidget* window = Open();
    window->show();
    test::ScopedCommonDialogs dialogs;
    test::TempDir dir;
    const char* files[] = {"TAVOClient.txt",
                           "TAVOClientBudget.txt",
                           "TAVOClientContact.txt",
                           "TAVOClientContactNumber.txt",
                           "TAVORate.txt",
                           "TAVORateGroup.txt",
                           "TAVORateToRateGroup.txt",
                           "TAVORateShift.txt"};
    // Each file gets its own old text, so an overwrite or a mix-up of two files would show in the
    // comparison below.
    for (const char* file : files) dir.Write(file, std::string("old ") + file + "\r\n");
    // The call replaces the permissions, which takes away every write bit. The other seven files
    // stay writable, so they could have been changed if the export had started before it had
    // looked at all its targets.
    std::filesystem::permissions(dir / "TAVORate.txt", std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::group_read |
                                                           std::filesystem::perms::others_read);

    Find<QCheckBox>(window, "chkTableClient")->click();
    Find<QCheckBox>(window, "chkTableRate")->click();
    dialogs.dialogs->ChooseFolder(dir.path().string());
    Find<QPushButton>(window, "btnUnloadTables")->click();
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    // Compares only the start of the message; rfind with position 0 matches nowhere else.
    EXPECT_EQ(
        host.msgBox->shown[0].prompt.rfind(
            "Unable to unload tables: File '" + (dir / "TAVORate.txt").string() + "' is read-only.",
            0),
        0u)
        << host.msgBox->shown[0].prompt;
    for (const char* file : files)
        EXPECT_EQ(test::ReadFile(dir / file), std::string("old ") + file + "\r\n") << file;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              8)
        << "no temporary file is left";
    // The failed export must leave the button usable, so that the user can try again.
    EXPECT_TRUE(Find<QPushButton>(window, "btnUnloadTables")->isEnabled());
    test::SaveScreenshot({window}, "FCBTableManager-ReadOnlyTarget");
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(TableManagerWindow);

}  // namespace
}  // namespace tavo
