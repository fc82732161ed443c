#include "archive/forms/CFLoadArchiving.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include "ConnectedMainWindow.h"
#include "ShellTestSupport.h"
#include "UnreadWindowTest.h"
#include "UsageFixture.h"
#include "WindowOpeners.h"
#include "archive/CLoadArchiveMgrDB.h"
#include "archive/CLoadArchiveMgrZip.h"
#include "archive/CLoadArchiveRestorePurge.h"
#include "platform/MAdoHelper.h"
#include "shell/CMainController.h"
#include "testsupport/AdminFolder.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/OtherProcessLock.h"
#include "testsupport/SchemaTables.h"
#include "testsupport/ServerSessions.h"
#include "testsupport/SqliteStatementStart.h"
#include "testsupport/TempDir.h"
#include "utilities/forms/CFormSettings.h"
#include "utilities/forms/CKeyedList.h"
#include "vb/RuntimeError.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using test::Find;

constexpr const char* kFilterValues[] = {
    "MainDateKeyword", "MainDateStart",          "MainDateEnd",
    "MainLoadTypes",   "MainSourceFileLocation", "MainShowArchivedLoads"};

using EachYield = test::ActAtEachYield;

/// Registers a load ending in December 2025 with `rows` usage rows.
void RegisterLoad(ado::Connection& conn, int id, int group, const std::string& type, int rows,
                  const std::string& folder) {
    conn.Execute(
        "INSERT INTO TAVOLoadTracking (LoadTrackingUID, LoadGroupUID, FileType, FileName, "
        "DateLoaded, StartDate, EndDate, SourceSystem, SourceFeed, TotalRecsLoaded) VALUES (" +
        std::to_string(id) + "," + std::to_string(group) + ",'" + type + "','/srv/" + folder + "/" +
        std::to_string(id) + ".txt','2025-12-2" + std::to_string(id) +
        " 04:05:06','2025-12-01 00:00:00','2025-12-" + std::to_string(10 + id) +
        " 00:00:00','SYS','FEED'," + std::to_string(rows) + ")");
    for (int line = 1; line <= rows; ++line) {
        if (type == "Summary")
            conn.Execute("INSERT INTO TAVOSummary (LoadTrackingUID) VALUES (" + std::to_string(id) +
                         ")");
        else if (type == "ResUtil")
            conn.Execute("INSERT INTO TAVOResourceUtilization (LoadTrackingUID) VALUES (" +
                         std::to_string(id) + ")");
        else
            conn.Execute(
                "INSERT INTO TAVODetail (LoadTrackingUID, DetailUID, DetailLine) VALUES (" +
                std::to_string(id) + "," + std::to_string(line) + ",1)");
    }
}

/// Archives (and purges) the registered loads `ids` outside the window.
void ArchiveLoads(const std::shared_ptr<ado::Connection>& conn, CConfigSettings& settings,
                  const std::vector<int>& ids, bool purge) {
    CLoadArchiveMgrDB manager;
    manager.SetAdoConnectionRef(conn);
    manager.SetConfigSettingsRef(&settings);
    std::vector<CLoadArchiveEntry> all, loads;
    ASSERT_TRUE(manager.GetFilteredLoadList("", vb::Date::NoDate(), vb::Date::NoDate(), true, true,
                                            true, true, true, all));
    for (const CLoadArchiveEntry& e : all)
        if (std::find(ids.begin(), ids.end(), e.LoadTrackingUID()) != ids.end()) loads.push_back(e);
    CLoadArchiveRestorePurge run;
    run.SetAdoConnectionRef(conn);
    run.SetConfigSettingsRef(&settings);
    ASSERT_TRUE(run.ArchiveLoadsByEntryList(loads, purge)) << run.LastErrorMessage();
}

/// Restores the archived loads `ids` outside the window, each from the
/// archive the Restore tab offers it from.
void RestoreLoads(const std::shared_ptr<ado::Connection>& conn, CConfigSettings& settings,
                  const std::vector<int>& ids) {
    CLoadArchiveMgrZip archives;
    archives.SetAdoConnectionRef(conn);
    archives.SetConfigSettingsRef(&settings);
    std::vector<CLoadArchiveEntry> all, loads;
    ASSERT_TRUE(archives.GetFilteredLoadList("", vb::Date::NoDate(), vb::Date::NoDate(), true, true,
                                             true, true, all));
    for (const CLoadArchiveEntry& e : all)
        if (!e.ExistsInDatabase() &&
            std::find(ids.begin(), ids.end(), e.LoadTrackingUID()) != ids.end())
            loads.push_back(e);
    ASSERT_EQ(loads.size(), ids.size());
    CLoadArchiveRestorePurge run;
    run.SetAdoConnectionRef(conn);
    run.SetConfigSettingsRef(&settings);
    ASSERT_TRUE(run.RestoreLoadsByEntryList(loads)) << run.LastErrorMessage();
}

/// The folder named as the configuration expects the archive folder, so
/// that an archive run asks no question about it.
fs::path ExpectedArchiveFolder(const fs::path& root, CConfigSettings& settings) {
    const fs::path folder = root / fs::path(settings.ArchivePathExpected()).filename();
    fs::create_directories(folder);
    settings.SetArchivePath(folder.string());
    return folder;
}

/// Forgets the filter earlier tests left remembered.
void ForgetRememberedFilter() {
    CFormSettings remembered;
    remembered.FormName("LoadArchiving");
    for (const char* name : kFilterValues) remembered.UpdateSettingValue(name, "");
}

/// The Load Archive window on a database with loads in two groups and in
/// group 0, and an archive folder of its own; the remembered filter of
/// earlier tests is cleared.
class LoadArchiveWindow : public test::UsageTest {
  protected:
    void SetUp() override {
        test::UsageTest::SetUp();
        if (IsSkipped()) return;
        ::setenv("TEMP", work.path().c_str(), 1);
        archivePath = ExpectedArchiveFolder(root.path(), *settings);
        ForgetRememberedFilter();
        Load(1, 5, "Detail", 3, "FeedA");
        Load(2, 5, "Summary", 2, "FeedA");
        Load(3, 7, "Detail", 2, "FeedB");
        Load(4, 0, "Detail", 1, "FeedB");
        Load(5, 0, "ResUtil", 1, "FeedA");
    }
    void TearDown() override {
        wrapper.reset();
        host::SetYield(host.yield);
        ::unsetenv("TEMP");
        test::UsageTest::TearDown();
    }

    void Load(int id, int group, const std::string& type, int rows, const std::string& folder) {
        RegisterLoad(*conn, id, group, type, rows, folder);
    }

    void Open() {
        wrapper = std::make_unique<CFLoadArchiving>();
        wrapper->AdoConnectionRef(conn);
        wrapper->ConfigSettingsRef(settings);
        window = wrapper->Widget();
        static_cast<FLoadArchiving*>(window)->Load();
        window->show();
    }

    CKeyedList* List(const char* name) { return Find<CKeyedList>(window, name); }
    QPushButton* Button(const char* name) { return Find<QPushButton>(window, name); }
    QCheckBox* TypeBox(int i) {
        return Find<QCheckBox>(window, ("chkMainLoadTypes(" + std::to_string(i) + ")").c_str());
    }
    QTabWidget* Tabs() { return Find<QTabWidget>(window, "sstMain"); }
    QAction* Action(const char* name) { return window->findChild<QAction*>(name); }
    std::string Text(const char* label) {
        return Find<QLabel>(window, label)->text().toStdString();
    }
    std::string Status() {
        return Find<QStatusBar>(window, "StatusBar1")->currentMessage().toStdString();
    }
    std::string Caption(const char* frame) {
        return Find<QGroupBox>(window, frame)->title().toStdString();
    }
    static std::vector<std::string> Keys(const CKeyedList& list) {
        std::vector<std::string> keys;
        for (int row = 0; row < list.Count(); ++row) keys.push_back(list.Key(row).toStdString());
        return keys;
    }
    std::vector<std::string> Prompts() {
        std::vector<std::string> prompts;
        for (const auto& shown : host.msgBox->shown) prompts.push_back(shown.prompt);
        return prompts;
    }
    long DetailRows(int id) {
        return Count("SELECT COUNT(*) FROM TAVODetail WHERE LoadTrackingUID=" + std::to_string(id));
    }
    int RowOf(const CKeyedList& list, const std::string& id) {
        for (int row = 0; row < list.Count(); ++row)
            if (list.Value(row, 1) == "LID#" + id) return row;
        return -1;
    }
    void Select(CKeyedList& list, const std::vector<int>& rows) {
        list.selectionModel()->clearSelection();
        for (int row : rows)
            list.selectionModel()->select(list.Model().index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    long UsageRows() {
        return Count("SELECT COUNT(*) FROM TAVODetail") +
               Count("SELECT COUNT(*) FROM TAVOSummary") +
               Count("SELECT COUNT(*) FROM TAVOResourceUtilization");
    }
    std::vector<std::string> Archives() {
        std::vector<std::string> names;
        for (const auto& file : fs::directory_iterator(archivePath))
            names.push_back(file.path().filename().string());
        return names;
    }
    /// Archives (and purges) loads outside the window.
    void ArchiveAndPurge(std::vector<int> ids, bool purge = true) {
        ArchiveLoads(conn, *settings, ids, purge);
    }

    // The archive runs take the shipped format files from the administration folder.
    test::InFolder admin;
    test::TempDir root, work;
    fs::path archivePath;
    std::unique_ptr<CFLoadArchiving> wrapper;
    QWidget* window = nullptr;
};

TEST_P(LoadArchiveWindow, AFirstOpeningShowsTheDefaultsAndFillsTheArchiveList) {
    Open();
    EXPECT_EQ(window->windowTitle().toStdString(), "Load Archive");
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    auto* keyword = Find<QComboBox>(window, "cmbMainDateKeyword");
    EXPECT_EQ(keyword->count(), 9);
    EXPECT_EQ(keyword->currentText().toStdString(), "Use Specific Dates");
    EXPECT_EQ(Find<QDateEdit>(window, "dtpMainDateStart")->date(), QDate(2025, 12, 1));
    EXPECT_EQ(Find<QDateEdit>(window, "dtpMainDateEnd")->date(), QDate(2026, 1, 15));
    EXPECT_TRUE(Find<QDateEdit>(window, "dtpMainDateStart")->isEnabled());
    EXPECT_EQ(Find<QDateEdit>(window, "dtpMainDateStart")->displayFormat().toStdString(),
              "M/d/yyyy");
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(TypeBox(i)->isChecked()) << i;
    EXPECT_TRUE(Find<QCheckBox>(window, "chkMainShowArchivedLoads")->isChecked());
    EXPECT_EQ(Tabs()->currentIndex(), 0);
    EXPECT_EQ(Status(), "Ready.");
    EXPECT_EQ(Button("btnOK")->text().toStdString(), "C&lose");
    EXPECT_TRUE(Button("btnOK")->isDefault());

    CKeyedList* archive = List("lvwArchive");
    // Newest group first: 7, then 5, then group 0, each load of group 0 on its own.
    EXPECT_EQ(Keys(*archive), (std::vector<std::string>{"LID#3", "G#1", "LID#1", "LID#2", "G#3",
                                                        "LID#4", "G#4", "LID#5"}));
    EXPECT_EQ(archive->Text(0, 0).toStdString(), "3");
    EXPECT_EQ(archive->Text(0, 1).toStdString(), "TAVOBILL Detail");
    EXPECT_EQ(archive->Text(7, 1).toStdString(), "TAVOACCT Detail");
    EXPECT_EQ(archive->Text(0, 4).toStdString(), "12/13/2025");
    EXPECT_EQ(archive->Text(0, 6).toStdString(), "12/23/2025 4:05:06 AM");
    EXPECT_EQ(Caption("fraArchiveLoadList"), "[ Matching Loads - 5 ]");
    EXPECT_TRUE(Button("btnArchive")->isEnabled());
    EXPECT_TRUE(Find<QCheckBox>(window, "chkArchivePurge")->isEnabled());
    EXPECT_EQ(Find<QPlainTextEdit>(window, "txtArchiveArchivePath")->toPlainText().toStdString(),
              archivePath.string());
    // The source locations are asked for when the list drops down.
    auto* locations = Find<QComboBox>(window, "cmbMainSourceFileLocation");
    EXPECT_EQ(locations->count(), 0);
    locations->showPopup();
    locations->hidePopup();
    ASSERT_EQ(locations->count(), 3);
    EXPECT_EQ(locations->currentText().toStdString(), "All");
    EXPECT_EQ(locations->itemText(2).toStdString(), "FeedB");
    EXPECT_EQ(archive->Count(), 8) << "All filters as the empty box did";
    QApplication::processEvents();
    test::SaveScreenshot({window}, "FLoadArchiving-Archive");
    EXPECT_TRUE(host.msgBox->shown.empty()) << Prompts().front();
}

TEST_P(LoadArchiveWindow, AFilterChangeEmptiesEveryListAndARefreshFillsTheShownOne) {
    Open();
    CKeyedList *archive = List("lvwArchive"), *purge = List("lvwPurge");
    Tabs()->setCurrentIndex(2);
    EXPECT_EQ(purge->Count(), 8);
    EXPECT_EQ(window->findChild<QWidget*>("chkMainShowArchivedLoads")->isVisible(), false);
    Tabs()->setCurrentIndex(0);
    EXPECT_EQ(archive->Count(), 8);
    EXPECT_EQ(purge->Count(), 8) << "a tab change fills only the shown list";

    TypeBox(1)->click();  // TAVOBILL Detail off
    EXPECT_EQ(archive->Count(), 0);
    EXPECT_EQ(purge->Count(), 0);
    EXPECT_EQ(Caption("fraArchiveLoadList"), "[ Matching Loads ]") << "no count over no loads";
    EXPECT_EQ(Caption("fraPurgeLoadList"), "[ Matching Loads ]");
    Button("btnMainRefresh")->click();
    EXPECT_EQ(Keys(*archive), (std::vector<std::string>{"LID#2", "G#1", "LID#5"}));
    EXPECT_EQ(Caption("fraArchiveLoadList"), "[ Matching Loads - 2 ]");

    Find<QComboBox>(window, "cmbMainDateKeyword")->setCurrentIndex(0);
    EXPECT_EQ(archive->Count(), 0);
    EXPECT_FALSE(Find<QDateEdit>(window, "dtpMainDateStart")->isEnabled());
    Action("mnuViewRefresh")->trigger();  // F5
    EXPECT_EQ(archive->Count(), 3);

    // A start after the end moves the end; an end before the start stays.
    Find<QComboBox>(window, "cmbMainDateKeyword")->setCurrentIndex(1);
    Find<QDateEdit>(window, "dtpMainDateStart")->setDate(QDate(2026, 2, 1));
    EXPECT_EQ(Find<QDateEdit>(window, "dtpMainDateEnd")->date(), QDate(2026, 2, 1));
    Find<QDateEdit>(window, "dtpMainDateEnd")->setDate(QDate(2025, 1, 1));
    EXPECT_EQ(Find<QDateEdit>(window, "dtpMainDateStart")->date(), QDate(2026, 2, 1));
    Button("btnMainRefresh")->click();
    EXPECT_EQ(archive->Count(), 0);
    EXPECT_FALSE(Button("btnArchive")->isEnabled());
    EXPECT_EQ(Caption("fraArchiveLoadList"), "[ Matching Loads - 0 ]");

    // "Use All Dates" and one location.
    Find<QComboBox>(window, "cmbMainDateKeyword")->setCurrentIndex(0);
    TypeBox(1)->click();
    auto* locations = Find<QComboBox>(window, "cmbMainSourceFileLocation");
    locations->showPopup();
    locations->hidePopup();
    locations->setCurrentIndex(locations->findText("FeedB"));
    Button("btnMainRefresh")->click();
    EXPECT_EQ(Keys(*archive), (std::vector<std::string>{"LID#3", "G#1", "LID#4"}));
    EXPECT_TRUE(host.msgBox->shown.empty());
}

TEST_P(LoadArchiveWindow, SelectAllClicksAndCtrlALeaveSeparatorsUnselected) {
    Open();
    CKeyedList* archive = List("lvwArchive");
    QPushButton* selectAll = Button("btnArchiveSelectAll");
    selectAll->click();
    EXPECT_EQ(archive->SelectedRows(), (QList<int>{0, 2, 3, 5, 7}));
    EXPECT_EQ(selectAll->text().toStdString(), "&Unselect All");
    selectAll->click();
    EXPECT_TRUE(archive->SelectedRows().isEmpty());
    EXPECT_EQ(selectAll->text().toStdString(), "&Select All");

    // A click on a separator leaves it unselected and resets the button.
    selectAll->click();
    const QRect separator = archive->visualRect(archive->Model().index(1, 0));
    QTest::mouseClick(archive->viewport(), Qt::LeftButton, Qt::ControlModifier, separator.center());
    EXPECT_FALSE(archive->SelectedRows().contains(1));
    EXPECT_EQ(selectAll->text().toStdString(), "&Select All");

    QTest::keyClick(archive, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(archive->SelectedRows(), (QList<int>{0, 2, 3, 5, 7}));
    EXPECT_EQ(selectAll->text().toStdString(), "&Unselect All");
    QTest::keyClick(archive, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(archive->SelectedRows().isEmpty());
}

TEST_P(LoadArchiveWindow, SortingKeepsTheArchiveSeparatorsAndDropsTheRestoreOnes) {
    ArchiveAndPurge({1, 2});
    ArchiveAndPurge({4});
    Open();
    CKeyedList* archive = List("lvwArchive");
    ASSERT_EQ(Keys(*archive), (std::vector<std::string>{"LID#3", "G#1", "LID#5"}));
    emit archive->header()->sectionClicked(0);
    EXPECT_EQ(Keys(*archive), (std::vector<std::string>{"G#1", "LID#3", "LID#5"}));
    emit archive->header()->sectionClicked(0);
    EXPECT_EQ(Keys(*archive), (std::vector<std::string>{"LID#5", "LID#3", "G#1"}));
    Button("btnMainRefresh")->click();
    EXPECT_EQ(Keys(*archive), (std::vector<std::string>{"LID#3", "G#1", "LID#5"}))
        << "a refresh shows the rows in the order of the list again";

    Tabs()->setCurrentIndex(1);
    CKeyedList* restore = List("lvwRestore");
    ASSERT_EQ(restore->Count(), 4);
    EXPECT_EQ(Caption("fraRestoreLoadList"), "[ Matching Loads - 3 ]");
    emit restore->header()->sectionClicked(4);  // End Date
    EXPECT_EQ(restore->Count(), 3);
    EXPECT_EQ(restore->Text(0, 0).toStdString(), "1");
    EXPECT_EQ(restore->Text(0, 7).toStdString(), "TAVOArchive_20251201_20251212_1.zip");
    EXPECT_EQ(restore->Text(2, 0).toStdString(), "4");
    emit restore->header()->sectionClicked(4);
    EXPECT_EQ(restore->Text(0, 0).toStdString(), "4");
    QApplication::processEvents();
    test::SaveScreenshot({window}, "FLoadArchiving-Restore");
}

TEST_P(LoadArchiveWindow, TheSourceLocationsAreAskedForAgainOnlyAfterTheFlagIsSet) {
    Open();
    auto* locations = Find<QComboBox>(window, "cmbMainSourceFileLocation");
    locations->showPopup();
    locations->hidePopup();
    ASSERT_EQ(locations->count(), 3);
    locations->setCurrentIndex(2);  // FeedB
    Load(6, 9, "Detail", 1, "FeedC");
    locations->showPopup();
    locations->hidePopup();
    EXPECT_EQ(locations->count(), 3) << "the entries are not out of date";
    Tabs()->setCurrentIndex(2);
    locations->showPopup();
    locations->hidePopup();
    EXPECT_EQ(locations->count(), 4);
    EXPECT_EQ(locations->currentText().toStdString(), "FeedB") << "the chosen location stays";
    Find<QCheckBox>(window, "chkMainShowArchivedLoads")->click();
    Tabs()->setCurrentIndex(0);
    Load(7, 9, "Detail", 1, std::string(60, 'x'));
    locations->showPopup();
    locations->hidePopup();
    EXPECT_EQ(locations->count(), 5);
    EXPECT_EQ(locations->itemText(4).toStdString(), "..." + std::string(47, 'x'));
}

TEST_P(LoadArchiveWindow, TheFilterIsRememberedWhenTheWindowCloses) {
    Open();
    auto* keyword = Find<QComboBox>(window, "cmbMainDateKeyword");
    Find<QDateEdit>(window, "dtpMainDateStart")->setDate(QDate(2025, 11, 3));
    Find<QDateEdit>(window, "dtpMainDateEnd")->setDate(QDate(2025, 12, 30));
    TypeBox(0)->click();
    TypeBox(2)->click();
    auto* locations = Find<QComboBox>(window, "cmbMainSourceFileLocation");
    locations->showPopup();
    locations->hidePopup();
    locations->setCurrentIndex(1);
    Find<QCheckBox>(window, "chkMainShowArchivedLoads")->click();
    wrapper->UnloadForm();

    CFormSettings remembered;
    remembered.FormName("LoadArchiving");
    EXPECT_EQ(remembered.GetSettingValue("MainDateKeyword"), "Use Specific Dates");
    EXPECT_EQ(remembered.GetSettingValue("MainDateStart"), "20251103");
    EXPECT_EQ(remembered.GetSettingValue("MainDateEnd"), "20251230");
    EXPECT_EQ(remembered.GetSettingValue("MainLoadTypes"), "DR");
    EXPECT_EQ(remembered.GetSettingValue("MainSourceFileLocation"), "FeedA");
    EXPECT_EQ(remembered.GetSettingValue("MainShowArchivedLoads"), "N");

    Open();
    keyword = Find<QComboBox>(window, "cmbMainDateKeyword");
    EXPECT_EQ(keyword->currentText().toStdString(), "Use Specific Dates");
    EXPECT_EQ(Find<QDateEdit>(window, "dtpMainDateStart")->date(), QDate(2025, 11, 3));
    EXPECT_EQ(Find<QDateEdit>(window, "dtpMainDateEnd")->date(), QDate(2025, 12, 30));
    EXPECT_FALSE(TypeBox(0)->isChecked());
    EXPECT_TRUE(TypeBox(1)->isChecked());
    EXPECT_FALSE(TypeBox(2)->isChecked());
    EXPECT_TRUE(TypeBox(3)->isChecked());
    EXPECT_EQ(Find<QComboBox>(window, "cmbMainSourceFileLocation")->currentText().toStdString(),
              "FeedA");
    EXPECT_FALSE(Find<QCheckBox>(window, "chkMainShowArchivedLoads")->isChecked());
    EXPECT_EQ(Keys(*List("lvwArchive")), (std::vector<std::string>{"LID#1", "G#1", "LID#5"}));
    wrapper->UnloadForm();

    // A date-range text no longer offered, a location no longer listed and no
    // type letters.
    remembered.UpdateSettingValue("MainDateKeyword", "Next Week");
    remembered.UpdateSettingValue("MainSourceFileLocation", "FeedZ");
    remembered.UpdateSettingValue("MainLoadTypes", "");
    Open();
    EXPECT_EQ(Find<QComboBox>(window, "cmbMainDateKeyword")->currentText().toStdString(),
              "Use All Dates");
    EXPECT_FALSE(Find<QDateEdit>(window, "dtpMainDateStart")->isEnabled());
    EXPECT_EQ(Find<QComboBox>(window, "cmbMainSourceFileLocation")->currentText().toStdString(),
              "All");
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(TypeBox(i)->isChecked()) << i;
    EXPECT_EQ(List("lvwArchive")->Count(), 8);
}

TEST_P(LoadArchiveWindow, F1OpensTheTopicOfTheShownTab) {
    Open();
    QTest::keyRelease(List("lvwArchive"), Qt::Key_F1);
    Tabs()->setCurrentIndex(1);
    QTest::keyRelease(Tabs(), Qt::Key_F1);
    Tabs()->setCurrentIndex(2);
    QTest::keyRelease(Find<QComboBox>(window, "cmbMainDateKeyword"), Qt::Key_F1);
    ASSERT_EQ(host.help->calls.size(), 3u);
    EXPECT_EQ(host.help->calls[0].topic, "archive");
    EXPECT_EQ(host.help->calls[1].topic, "restore");
    EXPECT_EQ(host.help->calls[2].topic, "purge");
}

TEST_P(LoadArchiveWindow, TheRestoreTabSaysSoWhenNoLoadIsLeftToRestore) {
    Open();
    Tabs()->setCurrentIndex(1);
    EXPECT_FALSE(List("lvwRestore")->isVisible());
    EXPECT_TRUE(Find<QLabel>(window, "lblRestoreNoLoads")->isVisible());
    EXPECT_EQ(Text("lblRestoreNoLoads"), CLoadArchiveListRows::RestoreNoLoadsText());
    EXPECT_FALSE(Button("btnRestore")->isEnabled());
    EXPECT_FALSE(Button("btnRestoreSelectAll")->isEnabled());
    EXPECT_EQ(Caption("fraRestoreLoadList"), "[ Matching Loads - 0 ]");
    EXPECT_TRUE(host.msgBox->shown.empty());
}

// A half-copied archive beside a good one: the good one's loads are listed
// and restorable, and the damaged one is named once in the status line.
TEST_P(LoadArchiveWindow, ADamagedArchiveIsNamedAndTheOthersStayListed) {
    ArchiveAndPurge({1, 2});
    // Named like the good archive, so that the date filter passes both.
    ASSERT_EQ(Archives().size(), 1u);
    std::string damaged = Archives()[0];
    damaged.replace(damaged.rfind('_') + 1, std::string::npos, "7.zip");
    {
        std::ofstream half(archivePath / damaged, std::ios::binary);
        half << "PK\x03\x04 half a copy";
    }
    Open();
    Tabs()->setCurrentIndex(1);
    CKeyedList* restore = List("lvwRestore");
    ASSERT_EQ(restore->Count(), 2);
    EXPECT_TRUE(host.msgBox->shown.empty()) << ::testing::PrintToString(Prompts());
    EXPECT_EQ(Status().rfind("Not listed: The archive '" + damaged + "' cannot be read: ", 0), 0u)
        << Status();
    test::SaveScreenshot({window}, "FLoadArchiving-DamagedArchive");
    const long before = UsageRows();
    Select(*restore, {RowOf(*restore, "1"), RowOf(*restore, "2")});
    host.msgBox->Answer(host::vbYes);
    Button("btnRestore")->click();
    EXPECT_GT(UsageRows(), before) << ::testing::PrintToString(Prompts());
}

// A list request that fails empties the list with its entries, takes the
// count off its caption and turns off its buttons: on the Archive tab it
// shows "Unable to get archive list: " and then "Unable to retrieve load
// tracking list: ", each with the reason; on the Purge tab only the second.
TEST_P(LoadArchiveWindow, AFailedListRequestShowsItsBoxesAndEmptiesTheList) {
    Open();
    ASSERT_EQ(List("lvwArchive")->Count(), 8);
    ASSERT_TRUE(Button("btnArchive")->isEnabled());
    conn->Execute("DROP TABLE TAVOLoadTracking");
    Button("btnMainRefresh")->click();
    const std::string archiveList = "Unable to get archive list: ";
    const std::string trackingList = "Unable to retrieve load tracking list: ";
    ASSERT_EQ(Prompts().size(), 2u) << ::testing::PrintToString(Prompts());
    EXPECT_EQ(Prompts()[0].rfind(archiveList, 0), 0u) << Prompts()[0];
    EXPECT_EQ(Prompts()[1].rfind(trackingList, 0), 0u) << Prompts()[1];
    EXPECT_GT(Prompts()[0].size(), archiveList.size()) << "the reason is said";
    EXPECT_EQ(Prompts()[0].substr(archiveList.size()), Prompts()[1].substr(trackingList.size()));
    EXPECT_EQ(List("lvwArchive")->Count(), 0);
    EXPECT_EQ(Caption("fraArchiveLoadList"), "[ Matching Loads ]");
    EXPECT_FALSE(Button("btnArchive")->isEnabled());
    EXPECT_FALSE(Find<QCheckBox>(window, "chkArchivePurge")->isEnabled());

    host.msgBox->shown.clear();
    Tabs()->setCurrentIndex(2);
    ASSERT_EQ(Prompts().size(), 1u) << ::testing::PrintToString(Prompts());
    EXPECT_EQ(Prompts()[0].rfind(trackingList, 0), 0u);
    EXPECT_EQ(List("lvwPurge")->Count(), 0);
    EXPECT_EQ(Caption("fraPurgeLoadList"), "[ Matching Loads ]");
    EXPECT_FALSE(Button("btnPurge")->isEnabled());
    EXPECT_FALSE(Button("btnPurgeSelectAll")->isEnabled());
}

// ---- Actions ------------------------------------------------------------------------

TEST_P(LoadArchiveWindow, ArchiveWithPurgeShowsItsProgressAndMovesTheLoadsToTheRestoreTab) {
    Open();
    CKeyedList* archive = List("lvwArchive");
    Find<QCheckBox>(window, "chkArchivePurge")->click();
    Select(*archive, {2, 3, 1});  // loads 1 and 2 and the separator before them
    host.msgBox->Answer(host::vbYes);
    bool progressSeen = false, screenshot = false;
    host::SetYield(std::make_shared<EachYield>([&] {
        if (!Find<QWidget>(window, "fraProgressStatus")->isVisible() ||
            Find<QWidget>(window, "fraMainFilters")->isVisible())
            return;
        progressSeen = true;
        EXPECT_FALSE(Tabs()->isVisible());
        EXPECT_FALSE(Button("btnOK")->isEnabled());
        EXPECT_TRUE(Button("btnProgressStatusCancel")->isEnabled());
        EXPECT_FALSE(Action("mnuViewRefresh")->isEnabled());
        EXPECT_EQ(Status(), "Archiving loads...");
        if (!screenshot && Text("lblProgressStatus") == "Unloading from database...") {
            screenshot = true;
            EXPECT_EQ(Text("lblProgressStatusDetLoadTypeUID"), "Detail load #1");
            EXPECT_EQ(Text("lblProgressStatusDetDateRange"), "12/1/2025 - 12/11/2025");
            EXPECT_EQ(Text("lblProgressStatusDetRecCnt"), "3 records");
            EXPECT_EQ(Text("lblProgressStatusLoadCounts"), "Processed 0 of 2 loads");
            QApplication::processEvents();
            test::SaveScreenshot({window}, "FLoadArchiving-Progress");
        }
    }));
    window->resize(window->minimumSizeHint());
    const QSize before = window->size();
    Button("btnArchive")->click();
    host::SetYield(host.yield);
    EXPECT_TRUE(progressSeen);
    EXPECT_TRUE(screenshot);
    EXPECT_EQ(window->size(), before) << "the window keeps the size it had before the run";
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "Warning: You are about to remove 2 loads from the database.\r\n\r\nThis may take a "
              "long time to complete.\r\n\r\nDo you still want to continue?");
    EXPECT_EQ(host.msgBox->shown[0].title, "Archive and Purge Loads");
    EXPECT_EQ(host.msgBox->shown[0].style,
              host::vbQuestion | host::vbYesNo | host::vbDefaultButton2);
    EXPECT_EQ(host.msgBox->shown[1].prompt, "Archive Successful.");
    EXPECT_EQ(host.msgBox->shown[1].title, "Archive Complete");
    EXPECT_EQ(Archives(), std::vector<std::string>{"TAVOArchive_20251201_20251212_1.zip"});
    EXPECT_EQ(Keys(*archive), (std::vector<std::string>{"LID#3", "G#1", "LID#4", "G#2", "LID#5"}));
    EXPECT_TRUE(Find<QWidget>(window, "fraMainFilters")->isVisible());
    EXPECT_FALSE(Find<QWidget>(window, "fraProgressStatus")->isVisible());
    EXPECT_TRUE(Button("btnOK")->isEnabled());
    EXPECT_TRUE(Action("mnuViewRefresh")->isEnabled());
    EXPECT_EQ(Status(), "Ready.");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetail WHERE LoadTrackingUID=1"), 0);
    Tabs()->setCurrentIndex(1);
    EXPECT_EQ(Keys(*List("lvwRestore")), (std::vector<std::string>{"LID#1#0", "LID#2#1"}));
}

TEST_P(LoadArchiveWindow, PurgeOfTheSelectedLoads) {
    // Loads 4 and 5 archived: their purge compares them with their archive.
    ArchiveAndPurge({4, 5}, /*purge=*/false);
    Open();
    Tabs()->setCurrentIndex(2);
    CKeyedList* purge = List("lvwPurge");
    // No selection: the box at once, no question.
    Button("btnPurge")->click();
    EXPECT_EQ(Prompts(), std::vector<std::string>{"There are no loads to purge."});
    EXPECT_EQ(host.msgBox->shown[0].title, "Load Archiving");
    host.msgBox->shown.clear();

    // "No" refreshes the list, the selection is gone.
    Select(*purge, {0});
    host.msgBox->Answer(host::vbNo);
    Button("btnPurge")->click();
    EXPECT_EQ(host.msgBox->shown[0].title, "Load Purge");
    EXPECT_TRUE(purge->SelectedRows().isEmpty());
    EXPECT_EQ(UsageRows(), 9);
    host.msgBox->shown.clear();

    Select(*purge, {5, 7});
    host.msgBox->Answer(host::vbYes);
    Button("btnPurge")->click();
    EXPECT_EQ(Prompts(), (std::vector<std::string>{
                             "You are about to purge 2 loads from the database.\r\n\r\nThis may "
                             "take a long time.\r\n\r\nDo you want to continue?",
                             "Purge Successful."}));
    EXPECT_EQ(host.msgBox->shown[1].title, "Archive Complete");
    EXPECT_EQ(UsageRows(), 7);
    EXPECT_EQ(Keys(*purge), (std::vector<std::string>{"LID#3", "G#1", "LID#1", "LID#2"}));
}

TEST_P(LoadArchiveWindow, NoToArchiveKeepsTheSelectionAndNoSelectionArchivesNothing) {
    Open();
    CKeyedList* archive = List("lvwArchive");
    Select(*archive, {0, 2});
    host.msgBox->Answer(host::vbNo);
    Button("btnArchive")->click();
    EXPECT_EQ(Prompts(), std::vector<std::string>{
                             "You are about to archive 2 loads.\r\n\r\nDo you want to continue?"});
    EXPECT_EQ(host.msgBox->shown[0].title, "Archive Loads");
    EXPECT_EQ(archive->SelectedRows(), (QList<int>{0, 2}));
    host.msgBox->shown.clear();

    archive->selectionModel()->clearSelection();
    host.msgBox->Answer(host::vbYes);
    Button("btnArchive")->click();
    EXPECT_EQ(Prompts(), (std::vector<std::string>{
                             "You are about to archive 0 loads.\r\n\r\nDo you want to continue?",
                             "There are no loads to archive."}));
    EXPECT_EQ(host.msgBox->shown[1].title, "Load Archiving");
    EXPECT_TRUE(Archives().empty());
    EXPECT_EQ(Status(), "Ready.");
    EXPECT_TRUE(Find<QWidget>(window, "fraMainFilters")->isVisible());
}

TEST_P(LoadArchiveWindow, CancelDuringTheRunLeavesEveryLoadInTheDatabase) {
    Open();
    Select(*List("lvwArchive"), {0, 2, 3});
    host.msgBox->Answer(host::vbYes);
    host::SetYield(std::make_shared<EachYield>([&] {
        QPushButton* cancel = Button("btnProgressStatusCancel");
        if (Text("lblProgressStatus") == "Unloading from database..." && cancel->isEnabled())
            cancel->click();
    }));
    Button("btnArchive")->click();
    host::SetYield(host.yield);
    EXPECT_EQ(Prompts().back(), "Unable to archive all loads: User cancelled archiving.");
    EXPECT_EQ(host.msgBox->shown.back().style & host::vbCritical, host::vbCritical);
    EXPECT_TRUE(Archives().empty());
    EXPECT_EQ(UsageRows(), 9);
    EXPECT_EQ(List("lvwArchive")->Count(), 8);
}

TEST_P(LoadArchiveWindow, TheCloseBoxDuringARunCancelsItAndTheWindowStays) {
    Open();
    Select(*List("lvwArchive"), {0});
    host.msgBox->Answer(host::vbYes);
    bool closed = false;
    host::SetYield(std::make_shared<EachYield>([&] {
        auto* wrapperWindow = static_cast<FLoadArchiving*>(window);
        if (!wrapperWindow->IsRunning() || closed) return;
        closed = true;
        window->close();
        QTest::keyClick(window, Qt::Key_Escape);
        EXPECT_FALSE(Action("mnuViewRefresh")->isEnabled()) << "F5 does nothing during a run";
        EXPECT_FALSE(Action("mnuViewResetForm")->isEnabled());
        EXPECT_FALSE(Button("btnProgressStatusCancel")->isEnabled());
    }));
    Button("btnArchive")->click();
    host::SetYield(host.yield);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Prompts().back(), "Unable to archive all loads: User cancelled archiving.");
    EXPECT_TRUE(Archives().empty());
}

TEST_P(LoadArchiveWindow, NoToTheUnexpectedArchiveFolderCancelsTheRun) {
    const fs::path other = root.path() / "Elsewhere";
    fs::create_directories(other);
    settings->SetArchivePath(other.string());
    Open();
    Select(*List("lvwArchive"), {0});
    host.msgBox->Answer(host::vbYes);
    host.msgBox->Answer(host::vbNo);
    Button("btnArchive")->click();
    ASSERT_EQ(host.msgBox->shown.size(), 3u);
    EXPECT_EQ(host.msgBox->shown[1].prompt, CLoadArchiveActionState::UnexpectedArchivePathQuestion(
                                                "ELSEWHERE", settings->DataSourceName()));
    EXPECT_EQ(host.msgBox->shown[1].title, "Unexpected Archive Storage Location");
    EXPECT_EQ(host.msgBox->shown[1].style,
              host::vbQuestion | host::vbYesNo | host::vbDefaultButton2);
    EXPECT_EQ(host.msgBox->shown[2].prompt,
              "Unable to archive all loads: User cancelled archiving.");
    EXPECT_TRUE(fs::is_empty(other));
    EXPECT_EQ(UsageRows(), 9);
}

TEST_P(LoadArchiveWindow, RestoreBringsArchivedLoadsBackUntilNoneIsLeft) {
    ArchiveAndPurge({1, 2});
    Open();
    EXPECT_EQ(Keys(*List("lvwArchive")),
              (std::vector<std::string>{"LID#3", "G#1", "LID#4", "G#2", "LID#5"}));
    Tabs()->setCurrentIndex(1);
    CKeyedList* restore = List("lvwRestore");
    ASSERT_EQ(restore->Count(), 2);

    // No selection: the box and nothing else.
    Button("btnRestore")->click();
    EXPECT_EQ(Prompts(), std::vector<std::string>{"There are no loads to restore."});
    EXPECT_EQ(host.msgBox->shown[0].title, "Load Restore");
    host.msgBox->shown.clear();
    // "No" keeps the selection.
    Select(*restore, {RowOf(*restore, "1")});
    host.msgBox->Answer(host::vbNo);
    Button("btnRestore")->click();
    EXPECT_EQ(Prompts(), std::vector<std::string>{
                             "You are about to restore 1 load.\r\n\r\nDo you want to continue?"});
    EXPECT_EQ(host.msgBox->shown[0].title, "Restore Loads");
    EXPECT_EQ(restore->SelectedRows().size(), 1);
    host.msgBox->shown.clear();

    bool progressSeen = false;
    host::SetYield(std::make_shared<EachYield>([&] {
        // From the run's first event on (the message is emptied before it).
        if (Status() != "Restoring loads..." || Text("lblProgressStatus").empty() ||
            !Find<QWidget>(window, "fraProgressStatus")->isVisible())
            return;
        progressSeen = true;
        EXPECT_FALSE(Find<QWidget>(window, "lblProgressStatusCurrentFile")->isVisible());
    }));
    host.msgBox->Answer(host::vbYes);
    Button("btnRestore")->click();
    host::SetYield(host.yield);
    EXPECT_TRUE(progressSeen);
    ASSERT_EQ(Prompts().size(), 2u);
    EXPECT_EQ(Prompts()[1], "Restore Successful.");
    EXPECT_EQ(host.msgBox->shown[1].title, "Restore Complete");
    EXPECT_EQ(DetailRows(1), 3);
    EXPECT_EQ(restore->Count(), 1);
    EXPECT_EQ(restore->Value(0, 1), "LID#2");
    EXPECT_EQ(Caption("fraRestoreLoadList"), "[ Matching Loads - 1 ]")
        << "the count is of the loads listed, not of those back in the database";
    host.msgBox->shown.clear();

    Select(*restore, {0});
    host.msgBox->Answer(host::vbYes);
    Button("btnRestore")->click();
    EXPECT_EQ(Prompts().back(), "Restore Successful.");
    EXPECT_FALSE(restore->isVisible());
    EXPECT_TRUE(Find<QLabel>(window, "lblRestoreNoLoads")->isVisible());
    EXPECT_FALSE(Button("btnRestore")->isEnabled());
    EXPECT_EQ(Caption("fraRestoreLoadList"), "[ Matching Loads - 0 ]")
        << "no load listed, none counted";
    Tabs()->setCurrentIndex(0);
    EXPECT_EQ(List("lvwArchive")->Count(), 8) << "both loads are back in the Archive list";
    EXPECT_EQ(UsageRows(), 9);
}

TEST_P(LoadArchiveWindow, AnErrorRaisedDuringAnArchiveOrRestoreIsShownAndTheListsComeBack) {
    ArchiveAndPurge({4});
    Open();
    for (const char* tab : {"Archive", "Restore"}) {
        SCOPED_TRACE(tab);
        const bool archive = std::string(tab) == "Archive";
        Tabs()->setCurrentIndex(archive ? 0 : 1);
        CKeyedList* list = List(archive ? "lvwArchive" : "lvwRestore");
        Select(*list, {0});
        host.msgBox->shown.clear();
        host.msgBox->Answer(host::vbYes);
        bool thrown = false;
        host::SetYield(std::make_shared<EachYield>([&] {
            if (thrown || Text("lblProgressStatus").empty()) return;
            thrown = true;
            throw vb::RuntimeError(5, "Invalid procedure call or argument");
        }));
        Button(archive ? "btnArchive" : "btnRestore")->click();
        host::SetYield(host.yield);
        EXPECT_TRUE(thrown);
        ASSERT_EQ(Prompts().size(), 2u);
        // The run turns the error into its failure text; the window reports it
        // like any failed run and goes back to the lists.
        EXPECT_EQ(Prompts()[1], std::string("Unable to ") + (archive ? "archive" : "restore") +
                                    " all loads: Invalid procedure call or argument");
        EXPECT_EQ(host.msgBox->shown[1].style & host::vbCritical, host::vbCritical);
        EXPECT_TRUE(Find<QWidget>(window, "fraMainFilters")->isVisible());
        EXPECT_TRUE(Tabs()->isVisible());
        EXPECT_FALSE(Find<QWidget>(window, "fraProgressStatus")->isVisible());
        EXPECT_TRUE(Button("btnOK")->isEnabled());
        EXPECT_TRUE(Action("mnuViewRefresh")->isEnabled());
        EXPECT_EQ(Status(), "Ready.");
        EXPECT_GT(list->Count(), 0) << "the list is filled again";
    }
    EXPECT_EQ(Archives().size(), 1u) << "no archive and no partial file of the broken run";
    EXPECT_EQ(UsageRows(), 8);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(LoadArchiveWindow);

/// The Load Archive window as an administrator opens it: through the main
/// window's navigation entry, over a real database of either product.
class LoadArchiveFromTheMainWindow : public test::MainWindowTest {
  protected:
    void SetUp() override {
        test::MainWindowTest::SetUp();
        if (IsSkipped()) return;
        ::setenv("TEMP", work.path().c_str(), 1);
        test::CreateTables(conn, settings,
                           {EAdminTable_Config, EAdminTable_ConfigOptions, EAdminTable_LoadTracking,
                            EAdminTable_Detail, EAdminTable_Summary, EAdminTable_SummaryToDetail,
                            EAdminTable_ResourceUtil});
        archivePath = ExpectedArchiveFolder(root.path(), *settings);
        ForgetRememberedFilter();
        AddArchiveWindows(main->controller.RegisteredWindows());
        RegisterLoad(*conn, 1, 5, "Detail", 3, "FeedA");
        RegisterLoad(*conn, 2, 5, "Detail", 2, "FeedA");
    }
    void TearDown() override { ::unsetenv("TEMP"); }

    /// Opens the window from the main window, shows its Restore tab and hands
    /// it to `work`, then closes it.
    void OnTheRestoreTab(const std::function<void(QWidget&)>& work) { OnTab(1, work); }
    /// The same on the tab `tab` (0 Archive, 1 Restore, 2 Purge).
    void OnTab(int tab, const std::function<void(QWidget&)>& work) {
        test::WindowScript script;
        script.When("FLoadArchiving", [&](QWidget& window) {
            Find<QTabWidget>(&window, "sstMain")->setCurrentIndex(tab);
            work(window);
            Find<QPushButton>(&window, "btnOK")->click();
        });
        main->controller.NodeClick("KEY_DATALOAD_ARCHIVING");
        EXPECT_EQ(script.Shown(), std::vector<std::string>{"FLoadArchiving"});
    }
    static std::vector<std::string> Listed(QWidget& window) {
        const CKeyedList& list = *Find<CKeyedList>(&window, "lvwRestore");
        std::vector<std::string> rows;
        for (int row = 0; row < list.Count(); ++row)
            rows.push_back(list.Value(row, 1) + " " + list.Text(row, 7).toStdString());
        return rows;
    }
    /// Selects every load of the Restore list and answers Yes to its question.
    void RestoreAll(QWidget& window) {
        Find<QPushButton>(&window, "btnRestoreSelectAll")->click();
        host.msgBox->Answer(host::vbYes);
        Find<QPushButton>(&window, "btnRestore")->click();
    }
    std::vector<std::string> Prompts() {
        std::vector<std::string> prompts;
        for (const auto& shown : host.msgBox->shown) prompts.push_back(shown.prompt);
        return prompts;
    }
    static std::string Status(QWidget& window) {
        return Find<QStatusBar>(&window, "StatusBar1")->currentMessage().toStdString();
    }
    /// Selects the rows of the loads `ids` in the list `name`.
    static void SelectLoads(QWidget& window, const char* name, const std::vector<int>& ids) {
        CKeyedList& list = *Find<CKeyedList>(&window, name);
        list.selectionModel()->clearSelection();
        for (int row = 0; row < list.Count(); ++row)
            for (int id : ids)
                if (list.Value(row, 1) == "LID#" + std::to_string(id))
                    list.selectionModel()->select(
                        list.Model().index(row, 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    long DetailRows(int id) {
        auto rs = conn->Execute("SELECT COUNT(*) FROM TAVODetail WHERE LoadTrackingUID=" +
                                std::to_string(id));
        return vb::CLng(rs->Fields(0L).Value());
    }
    std::vector<std::string> Archives() {
        std::vector<std::string> names;
        for (const auto& file : fs::directory_iterator(archivePath))
            names.push_back(file.path().filename().string());
        return names;
    }

    // The archive runs take the shipped format files from the administration folder.
    test::InFolder admin;
    test::TempDir root, work;
    fs::path archivePath;
};

// Several damaged archives beside a good one: the Restore tab's status line
// names them as far as it fits, cut with "…" at the window's edge, and
// pointing at it shows every one of them, each on a line of its own; a wider
// window shows the whole line. Once another text replaces the line (a
// restore ends with "Ready."), its tooltip goes with it.
TEST_P(LoadArchiveFromTheMainWindow, EveryArchiveTheRestoreTabPassesOverCanBeRead) {
    ArchiveLoads(conn, *settings, {1, 2}, true);
    ASSERT_EQ(Archives().size(), 1u);
    std::vector<std::string> damaged;
    for (const char* n : {"5", "6", "7", "8"}) {
        // Named like the good archive, so that the date filter passes them.
        std::string name = Archives()[0];
        name.replace(name.rfind('_') + 1, std::string::npos, std::string(n) + ".zip");
        std::ofstream(archivePath / name, std::ios::binary) << "PK\x03\x04 half a copy";
        damaged.push_back(name);
    }
    OnTheRestoreTab([&](QWidget& window) {
        auto* bar = Find<QStatusBar>(&window, "StatusBar1");
        const QString shown = bar->currentMessage();
        EXPECT_TRUE(shown.startsWith("Not listed: The archive '")) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        EXPECT_LE(bar->fontMetrics().horizontalAdvance(shown), bar->width())
            << "the line ends within the window";

        QHelpEvent point(QEvent::ToolTip, QPoint(20, bar->height() / 2),
                         bar->mapToGlobal(QPoint(20, bar->height() / 2)));
        QApplication::sendEvent(bar, &point);
        ASSERT_TRUE(QToolTip::isVisible());
        const QStringList lines = QToolTip::text().split('\n');
        test::SaveScreenshot({&window}, "FLoadArchiving-RestoreNotListed");
        QToolTip::hideText();
        ASSERT_EQ(lines.size(), 5) << QToolTip::text().toStdString();
        EXPECT_EQ(lines[0], "Not listed:");
        std::vector<std::string> named;
        std::string whole = "Not listed:";
        for (int i = 1; i < lines.size(); ++i) {
            const std::string line = lines[i].toStdString();
            const std::string head = "The archive '";
            ASSERT_EQ(line.rfind(head, 0), 0u) << line;
            named.push_back(line.substr(head.size(), line.find('\'', head.size()) - head.size()));
            EXPECT_NE(line.find("' cannot be read: "), std::string::npos) << line;
            whole += (i == 1 ? " " : "  ") + line;
        }
        std::sort(named.begin(), named.end());
        EXPECT_EQ(named, damaged);

        window.resize(bar->fontMetrics().horizontalAdvance(QString::fromStdString(whole)) + 100,
                      window.height());
        QCoreApplication::processEvents();
        EXPECT_EQ(bar->currentMessage().toStdString(), whole) << "the whole line fits now";

        RestoreAll(window);
        EXPECT_EQ(bar->currentMessage().toStdString(), "Ready.");
        EXPECT_TRUE(bar->toolTip().isEmpty()) << bar->toolTip().toStdString();
    });
}

// The Purge tab purges an archived load only while the archive its registry
// row names holds exactly its rows: a load that gained a row after its
// archive and one whose archive file was removed stay, each refusal saying
// which load and why; an archived load as it was archived is purged, and so
// is a load never archived, which the list shows without an archive date.
TEST_P(LoadArchiveFromTheMainWindow, ThePurgeTabPurgesALoadOnlyWhileItsArchiveHoldsItsRows) {
    RegisterLoad(*conn, 3, 7, "Detail", 2, "FeedB");
    RegisterLoad(*conn, 4, 7, "Detail", 2, "FeedB");
    for (int id : {1, 2, 3}) ArchiveLoads(conn, *settings, {id}, /*purge=*/false);
    conn->Execute(
        "INSERT INTO TAVODetail (LoadTrackingUID, DetailUID, DetailLine) VALUES (1, 99, 1)");
    const std::string removed = "TAVOArchive_20251201_20251212_1.zip";
    ASSERT_TRUE(fs::remove(archivePath / removed));

    struct Case {
        int id;
        std::string outcome;  // the box after the question
        long rowsAfter;
    };
    const std::string unable = "Unable to purge all loads: ";
    const std::vector<Case> cases = {
        {1,
         unable + "Load #1 changed after it was archived: 3 rows archived, 4 in the database; "
                  "it was not purged.",
         4},
        {2,
         unable + "Load #2 is not in its archive: '" + removed +
             "' is not in the archive folder '" + archivePath.string() + "'; it was not purged.",
         2},
        {4, "Purge Successful.", 0},
        {3, "Purge Successful.", 0},
    };
    OnTab(2, [&](QWidget& window) {
        for (const Case& c : cases) {
            SCOPED_TRACE("load " + std::to_string(c.id));
            host.msgBox->shown.clear();
            SelectLoads(window, "lvwPurge", {c.id});
            host.msgBox->Answer(host::vbYes);
            Find<QPushButton>(&window, "btnPurge")->click();
            ASSERT_EQ(Prompts().size(), 2u);
            EXPECT_EQ(Prompts()[1], c.outcome);
            EXPECT_EQ(DetailRows(c.id), c.rowsAfter);
            if (c.id == 2) test::SaveScreenshot({&window}, "FLoadArchiving-PurgeRefused");
        }
        // The loads left are still offered for a purge.
        const CKeyedList& list = *Find<CKeyedList>(&window, "lvwPurge");
        std::vector<std::string> offered;
        for (int row = 0; row < list.Count(); ++row)
            if (list.Value(row, 1).rfind("LID#", 0) == 0) offered.push_back(list.Value(row, 1));
        std::sort(offered.begin(), offered.end());
        EXPECT_EQ(offered, (std::vector<std::string>{"LID#1", "LID#2"}));
    });
    EXPECT_EQ(test::Rows(conn, "SELECT LoadTrackingUID FROM TAVOLoadTracking WHERE DateDeleted "
                               "IS NOT NULL"),
              (std::vector<std::string>{"3|", "4|"}));
}

// A purge of several loads that stops at one it leaves names, beside the
// reason, the loads it purged before: a load never archived (listed first)
// is purged, an archived load that gained a row stops the run, and the
// archived load after it is not tried.
TEST_P(LoadArchiveFromTheMainWindow, APurgeThatStopsNamesTheLoadsItPurgedBefore) {
    RegisterLoad(*conn, 3, 7, "Detail", 2, "FeedB");
    ArchiveLoads(conn, *settings, {1, 2}, /*purge=*/false);
    conn->Execute(
        "INSERT INTO TAVODetail (LoadTrackingUID, DetailUID, DetailLine) VALUES (1, 99, 1)");
    OnTab(2, [&](QWidget& window) {
        host.msgBox->shown.clear();
        SelectLoads(window, "lvwPurge", {1, 2, 3});
        host.msgBox->Answer(host::vbYes);
        Find<QPushButton>(&window, "btnPurge")->click();
        ASSERT_EQ(Prompts().size(), 2u);
        EXPECT_EQ(Prompts()[1],
                  "Unable to purge all loads: Load #1 changed after it was archived: 3 rows "
                  "archived, 4 in the database; it was not purged.\r\n\r\nLoad #3 was purged.");
        test::SaveScreenshot({&window}, "FLoadArchiving-PurgeStopped");
    });
    EXPECT_EQ(DetailRows(3), 0);
    EXPECT_EQ(DetailRows(1), 4);
    EXPECT_EQ(DetailRows(2), 2);
}

// Archived with purge, restored and archived again: the Restore tab offers
// the load once, from its latest archive, the only one left.
TEST_P(LoadArchiveFromTheMainWindow, ALoadArchivedAgainIsOfferedOnceFromItsLatestArchive) {
    ArchiveLoads(conn, *settings, {1}, true);
    RestoreLoads(conn, *settings, {1});
    ArchiveLoads(conn, *settings, {1}, true);
    const std::string latest = "TAVOArchive_20251201_20251211_2.zip";
    EXPECT_EQ(Archives(), std::vector<std::string>{latest});
    host.msgBox->shown.clear();
    std::vector<std::string> listed;
    OnTheRestoreTab([&](QWidget& window) {
        listed = Listed(window);
        test::SaveScreenshot({&window}, "FLoadArchiving-RestoreArchivedAgain");
        RestoreAll(window);
    });
    EXPECT_EQ(listed, std::vector<std::string>{"LID#1 " + latest});
    EXPECT_EQ(Prompts(), (std::vector<std::string>{
                             "You are about to restore 1 load.\r\n\r\nDo you want to continue?",
                             "Restore Successful."}));
    EXPECT_EQ(DetailRows(1), 3);
}

// Another administrator restores a listed load meanwhile: the window's
// restore passes it over and says so beside its success.
TEST_P(LoadArchiveFromTheMainWindow, ARestoreSaysWhichLoadsItSkippedAsPresent) {
    ArchiveLoads(conn, *settings, {1, 2}, true);
    const std::string name = "TAVOArchive_20251201_20251212_1.zip";
    host.msgBox->shown.clear();
    std::vector<std::string> listed, after;
    OnTheRestoreTab([&](QWidget& window) {
        listed = Listed(window);
        RestoreLoads(conn, *settings, {1});
        RestoreAll(window);
        after = Listed(window);
        test::SaveScreenshot({&window}, "FLoadArchiving-RestoreSkipped");
    });
    EXPECT_EQ(listed, (std::vector<std::string>{"LID#1 " + name, "LID#2 " + name}));
    EXPECT_EQ(Prompts(), (std::vector<std::string>{
                             "You are about to restore 2 loads.\r\n\r\nDo you want to continue?",
                             "Restore Successful.\r\n\r\nLoad #1 was skipped: it is already in the "
                             "database."}));
    EXPECT_TRUE(after.empty());
    EXPECT_EQ(DetailRows(1), 3);
    EXPECT_EQ(DetailRows(2), 2);
}

// A load restored and archived again: the run that archives it removes its
// older archive and its box says so.
TEST_P(LoadArchiveFromTheMainWindow, TheArchiveBoxNamesTheOlderArchiveTheRunRemoved) {
    ArchiveLoads(conn, *settings, {1}, true);
    RestoreLoads(conn, *settings, {1});
    const std::string older = "TAVOArchive_20251201_20251211_1.zip";
    const std::string latest = "TAVOArchive_20251201_20251211_2.zip";
    ASSERT_EQ(Archives(), std::vector<std::string>{older});
    host.msgBox->shown.clear();
    OnTab(0, [&](QWidget& window) {
        SelectLoads(window, "lvwArchive", {1});
        Find<QCheckBox>(&window, "chkArchivePurge")->click();
        host.msgBox->Answer(host::vbYes);
        Find<QPushButton>(&window, "btnArchive")->click();
        test::SaveScreenshot({&window}, "FLoadArchiving-OlderArchiveRemoved");
    });
    EXPECT_EQ(Prompts(),
              (std::vector<std::string>{
                  "Warning: You are about to remove 1 load from the database.\r\n\r\nThis may "
                  "take a long time to complete.\r\n\r\nDo you still want to continue?",
                  "Archive Successful.\r\n\r\nRemoved the archive '" + older +
                      "': each of its loads is in a later archive."}));
    EXPECT_EQ(Archives(), std::vector<std::string>{latest});
    EXPECT_EQ(DetailRows(1), 0);
}

// Another database (a second site writing into the same archive folder)
// archived its own load #1: the Restore tab offers only this database's
// loads, once each, names the archive it passes over, and a restore of all
// it lists restores them and skips none.
TEST_P(LoadArchiveFromTheMainWindow, TheRestoreTabOffersOnlyTheLoadsARestoreTakes) {
    test::TestDatabase other(GetParam());
    ASSERT_TRUE(other.Available()) << other.SkipReason();
    auto otherConn = other.Open();
    auto otherSettings = std::make_shared<CConfigSettings>();
    otherSettings->SetConnectionString(other.ConnectionString());
    test::CreateTables(otherConn, otherSettings,
                       {EAdminTable_Config, EAdminTable_ConfigOptions, EAdminTable_LoadTracking,
                        EAdminTable_Detail, EAdminTable_Summary, EAdminTable_SummaryToDetail,
                        EAdminTable_ResourceUtil});
    otherSettings->SetArchivePath(archivePath.string());
    RegisterLoad(*otherConn, 1, 5, "Detail", 4, "FeedA");
    ArchiveLoads(otherConn, *otherSettings, {1}, true);
    ArchiveLoads(conn, *settings, {1, 2}, true);
    const std::string theirs = "TAVOArchive_20251201_20251211_1.zip";
    const std::string ours = "TAVOArchive_20251201_20251212_1.zip";
    std::vector<std::string> sorted = Archives();
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, (std::vector<std::string>{theirs, ours}));
    host.msgBox->shown.clear();
    std::vector<std::string> listed, after;
    std::string status;
    OnTheRestoreTab([&](QWidget& window) {
        listed = Listed(window);
        status = Status(window);
        test::SaveScreenshot({&window}, "FLoadArchiving-RestoreOnlyOwnLoads");
        RestoreAll(window);
        after = Listed(window);
    });
    EXPECT_EQ(listed, (std::vector<std::string>{"LID#1 " + ours, "LID#2 " + ours}));
    EXPECT_EQ(status, "Not listed: The archive '" + theirs + "' was written by another database.");
    EXPECT_EQ(Prompts(), (std::vector<std::string>{
                             "You are about to restore 2 loads.\r\n\r\nDo you want to continue?",
                             "Restore Successful."}));
    EXPECT_TRUE(after.empty());
    EXPECT_EQ(DetailRows(1), 3) << "this database's load #1";
    EXPECT_EQ(DetailRows(2), 2);
    otherConn->Close();
}

// A restore that fails part way names the loads it restored before it
// stopped beside its failure.
TEST_P(LoadArchiveFromTheMainWindow, AMixedRestoreSaysWhatItRestoredBesideWhatFailed) {
    ArchiveLoads(conn, *settings, {1}, true);
    ArchiveLoads(conn, *settings, {2}, true);
    ASSERT_EQ(Archives().size(), 2u);
    host.msgBox->shown.clear();
    std::vector<std::string> listed;
    OnTheRestoreTab([&](QWidget& window) {
        listed = Listed(window);
        ASSERT_EQ(listed.size(), 2u);
        // Another administrator removes the archive of the load listed second.
        fs::remove(archivePath / listed[1].substr(listed[1].find(' ') + 1));
        RestoreAll(window);
        test::SaveScreenshot({&window}, "FLoadArchiving-MixedRestore");
    });
    ASSERT_EQ(listed.size(), 2u);
    const std::string restored = listed[0].substr(4, listed[0].find(' ') - 4);
    const std::string failed = listed[1].substr(4, listed[1].find(' ') - 4);
    const std::vector<std::string> prompts = Prompts();
    ASSERT_EQ(prompts.size(), 2u);
    const std::string& box = prompts[1];
    EXPECT_EQ(box.rfind("Unable to restore all loads: Unable to decompress load#" + failed, 0), 0u)
        << box;
    const std::string tail = "\r\n\r\nLoad #" + restored + " was restored.";
    ASSERT_GE(box.size(), tail.size());
    EXPECT_EQ(box.substr(box.size() - tail.size()), tail) << box;
    EXPECT_GT(DetailRows(std::stoi(restored)), 0);
    EXPECT_EQ(DetailRows(std::stoi(failed)), 0);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(LoadArchiveFromTheMainWindow);

/// The Load Archive window over PostgreSQL, from the main window.
class LoadArchiveOverAServer : public LoadArchiveFromTheMainWindow {};

// The server ends the session of the main window's connection while an
// archive run unloads a load (as a restart of the server does): the box
// says why the archive failed and how to connect anew, and the load stays.
TEST_P(LoadArchiveOverAServer, ASessionEndedWhileUnloadingGivesTheWayBack) {
    conn->Execute(
        "INSERT INTO TAVODetail (LoadTrackingUID, DetailUID, DetailLine, RateCode) "
        "SELECT 1, g, 1, 'R' FROM generate_series(10, 4009) g");
    const std::string pid = vb::CStr(conn->Execute("SELECT pg_backend_pid()")->Fields(0L).Value());
    const std::shared_ptr<ado::Connection> admin = main->env.Database().Open();
    bool ended = false;
    host.msgBox->shown.clear();
    OnTab(0, [&](QWidget& window) {
        SelectLoads(window, "lvwArchive", {1});
        host.msgBox->Answer(host::vbYes);
        // At the first count of unloaded bytes the window shows.
        host::SetYield(std::make_shared<EachYield>([&] {
            if (ended || !Find<QLabel>(&window, "lblProgressStatusCurrentFile")->isVisible())
                return;
            ended = true;
            EXPECT_TRUE(vb::CBool(admin->Execute("SELECT pg_terminate_backend(" + pid + ", 10000)")
                                      ->Fields(0L)
                                      .Value()));
        }));
        Find<QPushButton>(&window, "btnArchive")->click();
        host::SetYield(host.yield);
        test::SaveScreenshot({&window}, "FLoadArchiving-SessionEnded");
    });
    ASSERT_TRUE(ended) << "the run unloaded no rows";
    EXPECT_TRUE(conn->IsLost());
    const std::vector<std::string> prompts = Prompts();
    ASSERT_GE(prompts.size(), 2u);
    EXPECT_EQ(prompts[1].rfind("Unable to archive all loads: ", 0), 0u) << prompts[1];
    EXPECT_NE(prompts[1].find(MAdoHelper::LostConnectionText()), std::string::npos) << prompts[1];
    EXPECT_EQ(vb::CLng(admin->Execute("SELECT COUNT(*) FROM TAVODetail WHERE LoadTrackingUID=1")
                           ->Fields(0L)
                           .Value()),
              4003);
}

// The server ends the main window's session as an archive with purge
// reaches each of its steps (as the run shows each step's text): the box
// says that the connection was lost and how to connect anew, once, without
// the driver's number or words, and the load stays. Chosen again, the data
// source archives and purges every load.
TEST_P(LoadArchiveOverAServer, ASessionEndedAtEachStepGivesTheLostConnectionsSentenceOnce) {
    const std::vector<std::string> steps = {
        "Unloading from database...", "Compressing unloaded file...",
        "Verifying data files for loads...", "Updating archive file table...",
        "Purging from database..."};
    const std::shared_ptr<ado::Connection> admin = main->env.Database().Open();
    const std::string expected = "Unable to archive all loads: " + MAdoHelper::LostConnectionText();
    std::vector<int> loads;
    for (const std::string& step : steps) {
        SCOPED_TRACE(step);
        // A load of its own for each step, so that no archive of a step
        // before stands for it.
        const int id = 3 + static_cast<int>(loads.size());
        loads.push_back(id);
        RegisterLoad(*conn, id, id, "Detail", 3, "FeedA");
        const std::string pid = test::BackendPid(*conn);
        bool ended = false;
        host.msgBox->shown.clear();
        OnTab(0, [&](QWidget& window) {
            Find<QCheckBox>(&window, "chkArchivePurge")->setChecked(true);
            SelectLoads(window, "lvwArchive", {id});
            host::SetYield(std::make_shared<EachYield>([&] {
                if (ended || Find<QLabel>(&window, "lblProgressStatus")->text().toStdString() != step)
                    return;
                ended = true;
                EXPECT_TRUE(vb::CBool(
                    admin->Execute("SELECT pg_terminate_backend(" + pid + ", 10000)")
                        ->Fields(0L)
                        .Value()));
            }));
            host.msgBox->Answer(host::vbYes);
            Find<QPushButton>(&window, "btnArchive")->click();
            host::SetYield(host.yield);
            if (step == steps[2]) test::SaveScreenshot({&window}, "FLoadArchiving-EndedWhileVerifying");
        });
        ASSERT_TRUE(ended) << "the run did not reach the step";
        EXPECT_TRUE(conn->IsLost());
        const std::vector<std::string> prompts = Prompts();
        ASSERT_GE(prompts.size(), 2u);
        // The run's box; what the run told (an archive it recorded) may follow.
        const std::string& box = prompts[1];
        EXPECT_EQ(box.substr(0, box.find("\r\n\r\n")), expected) << box;
        EXPECT_EQ(box.find(MAdoHelper::LostConnectionText()),
                  box.rfind(MAdoHelper::LostConnectionText()))
            << "said once\n"
            << box;
        EXPECT_EQ(vb::CLng(admin->Execute("SELECT COUNT(*) FROM TAVODetail WHERE LoadTrackingUID=" +
                                          std::to_string(id))
                               ->Fields(0L)
                               .Value()),
                  3)
            << "the load stays";
        // Connected anew, as the box says.
        main->controller.SelectorClick();
        conn = main->controller.AdoConnection();
        ASSERT_FALSE(conn->IsLost());
    }

    host.msgBox->shown.clear();
    OnTab(0, [&](QWidget& window) {
        Find<QCheckBox>(&window, "chkArchivePurge")->setChecked(true);
        SelectLoads(window, "lvwArchive", loads);
        host.msgBox->Answer(host::vbYes);
        Find<QPushButton>(&window, "btnArchive")->click();
    });
    const std::vector<std::string> prompts = Prompts();
    ASSERT_GE(prompts.size(), 2u);
    EXPECT_EQ(prompts[1].substr(0, prompts[1].find("\r\n\r\n")), "Archive Successful.")
        << prompts[1];
    for (int id : loads) EXPECT_EQ(DetailRows(id), 0) << "load " << id;
}

// The server ends the main window's session while the purge deletes a
// load's rows (a trigger of the delete ends its own session, as a restart
// of the server does), in an archive with purge and in a purge of the Purge
// tab: the box names the load and says that the connection was lost and how
// to connect anew, once, without the name of a class of the program; the
// load keeps its rows.
TEST_P(LoadArchiveOverAServer, ASessionEndedWhileDeletingALoadsRowsGivesTheWayBackOnce) {
    conn->Execute(
        "CREATE FUNCTION tavo_test_end_session() RETURNS TRIGGER LANGUAGE plpgsql AS $$ "
        "BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NULL; END $$");
    conn->Execute(
        "CREATE TRIGGER tavo_test_end_session BEFORE DELETE ON TAVODetail FOR EACH STATEMENT "
        "EXECUTE FUNCTION tavo_test_end_session()");
    const std::shared_ptr<ado::Connection> admin = main->env.Database().Open();
    struct Case {
        int tab;
        const char* list;
        const char* action;
        const char* unable;
        int load;
    };
    const Case cases[] = {
        {0, "lvwArchive", "btnArchive", "Unable to archive all loads: ", 1},
        {2, "lvwPurge", "btnPurge", "Unable to purge all loads: ", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        host.msgBox->shown.clear();
        OnTab(c.tab, [&](QWidget& window) {
            if (c.tab == 0) Find<QCheckBox>(&window, "chkArchivePurge")->setChecked(true);
            SelectLoads(window, c.list, {c.load});
            host.msgBox->Answer(host::vbYes);
            Find<QPushButton>(&window, c.action)->click();
            if (c.tab == 2) test::SaveScreenshot({&window}, "FLoadArchiving-EndedWhileDeleting");
        });
        EXPECT_TRUE(conn->IsLost());
        const std::vector<std::string> prompts = Prompts();
        ASSERT_GE(prompts.size(), 2u);
        const std::string& box = prompts[1];
        EXPECT_EQ(box.substr(0, box.find("\r\n\r\n")),
                  std::string(c.unable) + "Unable to remove Detail load #" +
                      std::to_string(c.load) + ": " + MAdoHelper::LostConnectionText())
            << box;
        EXPECT_EQ(box.find(MAdoHelper::LostConnectionText()),
                  box.rfind(MAdoHelper::LostConnectionText()))
            << "said once\n"
            << box;
        EXPECT_EQ(vb::CLng(admin
                               ->Execute("SELECT COUNT(*) FROM TAVODetail WHERE LoadTrackingUID=" +
                                         std::to_string(c.load))
                               ->Fields(0L)
                               .Value()),
                  c.load == 1 ? 3 : 2)
            << "the load keeps its rows";
        // Connected anew, as the box says.
        main->controller.SelectorClick();
        conn = main->controller.AdoConnection();
        ASSERT_FALSE(conn->IsLost());
    }
}

INSTANTIATE_TEST_SUITE_P(Db, LoadArchiveOverAServer, testing::Values(test::DbKind::PostgreSQL),
                         test::DbKindParamName());

/// Runs `action` with the prompt of each message box before the scripted box
/// answers it.
class AtEachBox : public host::IMessageBox {
  public:
    AtEachBox(std::shared_ptr<host::ScriptedMessageBox> answers,
              std::function<void(const std::string&)> action)
        : answers_(std::move(answers)), action_(std::move(action)) {}
    host::MsgBoxResult Show(const std::string& prompt, int style,
                            const std::string& title) override {
        action_(prompt);
        return answers_->Show(prompt, style, title);
    }

  private:
    std::shared_ptr<host::ScriptedMessageBox> answers_;
    std::function<void(const std::string&)> action_;
};

/// The Load Archive window from the main window over a database that stops
/// answering (test::FailingReads): on SQLite another program's exclusive
/// lock, which the data source waits test::kUnreadWaitMs for; on PostgreSQL
/// the main window's session ended.
class LoadArchiveUnanswered : public LoadArchiveFromTheMainWindow {
  protected:
    std::string ConnectionExtra() const override {
        return GetParam() == test::DbKind::SQLite
                   ? ";Timeout=" + std::to_string(test::kUnreadWaitMs)
                   : std::string();
    }
    /// Lets the database answer again (`reads` released) and clicks Apply
    /// Filters, which then shows no box; false, doing nothing, where the
    /// server ended the session.
    bool ReadAgain(QWidget& window, test::FailingReads& reads) {
        reads.Release();
        if (reads.Ended()) return false;
        host.msgBox->shown.clear();
        Find<QPushButton>(&window, "btnMainRefresh")->click();
        EXPECT_EQ(Prompts(), std::vector<std::string>{});
        return true;
    }
};

/// The boxes a failed refill of a list shows on `tab` (0 Archive, 1 Restore, 2 Purge),
/// each with the same reason: on SQLite the sentence of another program's
/// lock, never the driver's text; on PostgreSQL the server's end of the
/// session, which the box follows with how to connect anew.
void ExpectRefillBoxes(const std::vector<std::string>& boxes, int tab, bool onSQLite) {
    std::vector<std::string> starts;
    if (tab == 0) starts.push_back("Unable to get archive list: ");
    starts.push_back("Unable to retrieve load tracking list: ");
    ASSERT_EQ(boxes.size(), starts.size()) << ::testing::PrintToString(boxes);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const std::string& box = boxes[i];
        ASSERT_EQ(box.rfind(starts[i], 0), 0u) << box;
        const std::string reason = box.substr(starts[i].size());
        if (onSQLite) {
            EXPECT_EQ(reason,
                      "Another program kept the database locked for writing longer than the "
                      "data source's timeout; the list could not be read. Refresh it when that "
                      "program has finished.");
        } else {
            EXPECT_NE(reason.find(MAdoHelper::LostConnectionText()), std::string::npos) << box;
        }
        if (i > 0) {
            EXPECT_EQ(reason, boxes[0].substr(starts[0].size())) << "the same reason";
        }
    }
}

/// The state of a tab's list (0 Archive, 1 Restore, 2 Purge) as the window
/// shows it: its rows, the caption of its frame and its buttons, enabled or not.
std::string ListState(QWidget& window, int tab) {
    struct Widgets {
        const char* list;
        const char* frame;
        const char* action;
        const char* second;  // the other button the list turns on
        const char* selectAll;
    };
    static const Widgets widgets[] = {
        {"lvwArchive", "fraArchiveLoadList", "btnArchive", "chkArchivePurge",
         "btnArchiveSelectAll"},
        {"lvwRestore", "fraRestoreLoadList", "btnRestore", "btnRestoreSelectAll",
         "btnRestoreSelectAll"},
        {"lvwPurge", "fraPurgeLoadList", "btnPurge", "btnPurgeSelectAll", "btnPurgeSelectAll"},
    };
    const Widgets& w = widgets[tab];
    const auto enabled = [&](const char* name) {
        return std::string(name) + (Find<QWidget>(&window, name)->isEnabled() ? " on" : " off");
    };
    return std::to_string(Find<CKeyedList>(&window, w.list)->Count()) + " rows, " +
           Find<QGroupBox>(&window, w.frame)->title().toStdString() + ", " + enabled(w.action) +
           ", " + enabled(w.second) + ", " +
           Find<QPushButton>(&window, w.selectAll)->text().toStdString();
}

/// The loads the Restore list offers.
std::vector<std::string> OfferedLoads(QWidget& window) {
    const CKeyedList& list = *Find<CKeyedList>(&window, "lvwRestore");
    std::vector<std::string> shown;
    for (int row = 0; row < list.Count(); ++row)
        if (!list.Value(row, 1).empty()) shown.push_back(list.Value(row, 1));
    return shown;
}

/// The Restore tab after a failed list request: `boxes`, its box with the
/// reason (ExpectRefillBoxes), after one wait in all on SQLite (`waits`),
/// and the list emptied without a count, Restore and Select All off, not
/// "no loads to restore".
void ExpectFailedRestoreList(QWidget& window, const std::vector<std::string>& boxes, long waits,
                             bool onSQLite) {
    ExpectRefillBoxes(boxes, 1, onSQLite);
    if (onSQLite) {
        EXPECT_EQ(waits, 1) << "one wait in all";
    }
    EXPECT_EQ(ListState(window, 1),
              "0 rows, [ Matching Loads ], btnRestore off, btnRestoreSelectAll off, &Select All");
    EXPECT_FALSE(Find<CKeyedList>(&window, "lvwRestore")->isHidden());
    EXPECT_TRUE(Find<QLabel>(&window, "lblRestoreNoLoads")->isHidden())
        << "not \"no loads to restore\"";
}

// Six loads were archived from the window. Then the database stops answering
// and the same six are archived again: the run fails before its first step.
// Its progress says that no load was processed (not the six of the run
// before), its box says why, and the refill of the list, which fails as
// well, shows its two boxes with the reason and empties the list: no count
// over it, its buttons off. Once the lock has gone, Apply Filters reads the
// six again.
TEST_P(LoadArchiveUnanswered, ARefusedArchiveSaysNothingWasDoneAndEmptiesTheList) {
    for (int id = 3; id <= 6; ++id) RegisterLoad(*conn, id, 5, "Detail", 1, "FeedA");
    const bool onSQLite = GetParam() == test::DbKind::SQLite;
    const auto keys = [](const CKeyedList& list) {
        std::vector<std::string> shown;
        for (int row = 0; row < list.Count(); ++row) shown.push_back(list.Key(row).toStdString());
        return shown;
    };
    OnTab(0, [&](QWidget& window) {
        const CKeyedList& list = *Find<CKeyedList>(&window, "lvwArchive");
        const auto archiveAll = [&] {
            Find<QPushButton>(&window, "btnArchiveSelectAll")->click();
            host.msgBox->Answer(host::vbYes);
            Find<QPushButton>(&window, "btnArchive")->click();
        };
        archiveAll();
        ASSERT_EQ(Prompts().size(), 2u);
        ASSERT_EQ(Prompts()[1], "Archive Successful.");
        const std::vector<std::string> listed = keys(list);
        ASSERT_EQ(listed.size(), 6u);
        ASSERT_EQ(ListState(window, 0),
                  "6 rows, [ Matching Loads - 6 ], btnArchive on, chkArchivePurge on, &Select All");
        host.msgBox->shown.clear();

        const auto reads = std::make_unique<test::FailingReads>(
            main->env.Database(), *conn, std::vector<std::string>{"TAVOLoadTracking"});
        // The settings are read again as the run starts.
        host.clock->Advance(200);
        // What the progress frame shows under each box.
        std::vector<std::string> progress;
        host::SetMessageBox(std::make_shared<AtEachBox>(host.msgBox, [&](const std::string&) {
            if (!Find<QWidget>(&window, "fraProgressStatus")->isVisible()) return;
            const auto text = [&](const char* label) {
                return Find<QLabel>(&window, label)->text().toStdString();
            };
            progress.push_back(text("lblProgressStatusLoadCounts") + ", " +
                               text("lblProgressStatusPctDone"));
            if (progress.size() == 1) test::SaveScreenshot({&window}, "FLoadArchiving-Refused");
        }));
        archiveAll();
        host::SetMessageBox(host.msgBox);

        ASSERT_GE(Prompts().size(), 2u) << ::testing::PrintToString(Prompts());
        EXPECT_EQ(progress, std::vector<std::string>(Prompts().size() - 1,
                                                     "Processed 0 of 6 loads, 0%"));
        EXPECT_EQ(Prompts()[1].rfind("Unable to archive all loads: ", 0), 0u) << Prompts()[1];
        if (onSQLite) {
            EXPECT_NE(Prompts()[1].find("nothing was archived"), std::string::npos) << Prompts()[1];
        }
        EXPECT_EQ(host.msgBox->shown.back().style & host::vbCritical, host::vbCritical);
        const std::vector<std::string> prompts = Prompts();
        ExpectRefillBoxes({prompts.begin() + 2, prompts.end()}, 0, onSQLite);
        EXPECT_EQ(ListState(window, 0),
                  "0 rows, [ Matching Loads ], btnArchive off, chkArchivePurge off, &Select All");
        test::SaveScreenshot({&window}, "FLoadArchiving-RefillRefused");

        if (!ReadAgain(window, *reads)) return;  // an ended session stays ended
        EXPECT_EQ(keys(list), listed);
    });
}

// An archive with purge, and a purge, that succeed, whose refill of the list
// the database refuses (another program takes its exclusive lock, or the
// server ends the session, as the run's success is shown): the list no
// longer shows the loads the run purged, nor a count over them; its boxes
// say why, and its buttons are off over the empty list. Once the lock has
// gone, Apply Filters lists the load the run left.
TEST_P(LoadArchiveUnanswered, ARefillRefusedAfterARunEmptiesTheListWithItsBoxes) {
    const bool onSQLite = GetParam() == test::DbKind::SQLite;
    RegisterLoad(*conn, 3, 7, "Detail", 2, "FeedB");
    RegisterLoad(*conn, 4, 8, "Detail", 2, "FeedB");
    struct Case {
        int tab;
        const char* list;
        std::vector<int> loads;  // the loads the run purges
        const char* action;
        const char* success;
        const char* left;  // the load the list shows once it can be read
    };
    const Case cases[] = {
        {0, "lvwArchive", {1, 2, 4}, "btnArchive", "Archive Successful.", "LID#3"},
        {2, "lvwPurge", {3}, "btnPurge", "Purge Successful.", "LID#5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        if (c.tab == 2) RegisterLoad(*conn, 5, 9, "Detail", 1, "FeedB");
        host.msgBox->shown.clear();
        OnTab(c.tab, [&](QWidget& window) {
            if (c.tab == 0) Find<QCheckBox>(&window, "chkArchivePurge")->setChecked(true);
            SelectLoads(window, c.list, c.loads);
            std::unique_ptr<test::FailingReads> reads;
            host::SetMessageBox(std::make_shared<AtEachBox>(host.msgBox, [&](const std::string& p) {
                if (p == c.success)
                    reads = std::make_unique<test::FailingReads>(
                        main->env.Database(), *conn, std::vector<std::string>{"TAVOLoadTracking"});
            }));
            host.msgBox->Answer(host::vbYes);
            Find<QPushButton>(&window, c.action)->click();
            host::SetMessageBox(host.msgBox);
            ASSERT_TRUE(reads) << ::testing::PrintToString(Prompts());
            ASSERT_GE(Prompts().size(), 2u);
            EXPECT_EQ(Prompts()[1], c.success);
            const std::vector<std::string> prompts = Prompts();
            ExpectRefillBoxes({prompts.begin() + 2, prompts.end()}, c.tab, onSQLite);
            EXPECT_EQ(ListState(window, c.tab),
                      c.tab == 0 ? "0 rows, [ Matching Loads ], btnArchive off, chkArchivePurge "
                                   "off, &Select All"
                                 : "0 rows, [ Matching Loads ], btnPurge off, btnPurgeSelectAll "
                                   "off, &Select All");
            test::SaveScreenshot({&window}, c.tab == 0 ? "FLoadArchiving-ArchiveRefillRefused"
                                                       : "FLoadArchiving-PurgeRefillRefused");
            if (!ReadAgain(window, *reads)) return;  // an ended session stays ended
            const CKeyedList& list = *Find<CKeyedList>(&window, c.list);
            std::vector<std::string> shown;
            for (int row = 0; row < list.Count(); ++row)
                if (!list.Value(row, 1).empty()) shown.push_back(list.Value(row, 1));
            EXPECT_EQ(shown, std::vector<std::string>{c.left});
        });
        if (!onSQLite) {
            // Connected anew, as the box says.
            main->controller.SelectorClick();
            conn = main->controller.AdoConnection();
        }
    }
    for (int id : {1, 2, 3, 4}) EXPECT_EQ(DetailRows(id), 0) << "load " << id << " was purged";
}

// Two loads archived and left in the database, a third archived and purged:
// the Restore tab offers the third. Apply Filters while the database does
// not answer (another program's exclusive lock, or a session the server
// ended) is a failed list request: its box with the reason, after one wait
// in all, and the list emptied without a count, Restore and Select All off;
// no load is offered as one to restore. Once the database answers again
// (the lock gone, or the data source chosen anew), the third is offered.
TEST_P(LoadArchiveUnanswered, ARestoreListWhoseRegistryIsNotReadIsAFailedListRequest) {
    const bool onSQLite = GetParam() == test::DbKind::SQLite;
    RegisterLoad(*conn, 3, 7, "Detail", 2, "FeedB");
    ArchiveLoads(conn, *settings, {1, 2}, /*purge=*/false);
    ArchiveLoads(conn, *settings, {3}, /*purge=*/true);
    const std::vector<std::string> third = {"LID#3"};
    const std::string offeredState =
        "1 rows, [ Matching Loads - 1 ], btnRestore on, btnRestoreSelectAll on, &Select All";
    host.msgBox->shown.clear();
    OnTheRestoreTab([&](QWidget& window) {
        ASSERT_EQ(OfferedLoads(window), third);
        ASSERT_EQ(ListState(window, 1), offeredState);
        ASSERT_EQ(Prompts(), std::vector<std::string>{});

        const auto reads = std::make_unique<test::FailingReads>(
            main->env.Database(), *conn, std::vector<std::string>{"TAVOLoadTracking"});
        const long before = ado::Connection::LockWaitsGivenUp();
        Find<QPushButton>(&window, "btnMainRefresh")->click();
        const long waits = ado::Connection::LockWaitsGivenUp() - before;
        ExpectFailedRestoreList(window, Prompts(), waits, onSQLite);
        test::SaveScreenshot({&window}, "FLoadArchiving-RestoreListRefused");

        if (!ReadAgain(window, *reads)) return;  // an ended session stays ended
        EXPECT_EQ(OfferedLoads(window), third);
        EXPECT_EQ(ListState(window, 1), offeredState);
    });
    if (onSQLite) return;
    // Connected anew, as the box says.
    main->controller.SelectorClick();
    conn = main->controller.AdoConnection();
    host.msgBox->shown.clear();
    OnTheRestoreTab([&](QWidget& window) {
        EXPECT_EQ(Prompts(), std::vector<std::string>{});
        EXPECT_EQ(OfferedLoads(window), third);
        EXPECT_EQ(ListState(window, 1), offeredState);
    });
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(LoadArchiveUnanswered);

/// The Load Archive window from the main window on SQLite, whose data source
/// waits test::kUnreadWaitMs for another program's lock.
class LoadArchiveBesideALock : public LoadArchiveUnanswered {};

// The archive run's purge meets another program's lock (its write lock, or
// its exclusive lock, taken as the run begins to purge): the box says so in
// the sentence of that lock, after one wait in all, not in the driver's
// words; the load stays, archived.
TEST_P(LoadArchiveBesideALock, APurgeAfterArchivingRefusedByALockSaysSoAfterOneWait) {
    RegisterLoad(*conn, 3, 7, "Detail", 2, "FeedB");
    struct Case {
        test::OtherProcessLock::NamedHold kind;
        int load;
    };
    const Case cases[] = {
        {{"write lock", test::OtherProcessLock::Hold::Write}, 1},
        {{"exclusive lock", test::OtherProcessLock::Hold::Exclusive}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.name);
        host.msgBox->shown.clear();
        long waits = -1;
        OnTab(0, [&](QWidget& window) {
            Find<QCheckBox>(&window, "chkArchivePurge")->setChecked(true);
            SelectLoads(window, "lvwArchive", {c.load});
            std::unique_ptr<test::OtherProcessLock> other;
            host::SetYield(std::make_shared<EachYield>([&] {
                if (other || Find<QLabel>(&window, "lblProgressStatus")->text() !=
                                 "Purging from database...")
                    return;
                other = std::make_unique<test::OtherProcessLock>(
                    main->env.Database(), std::vector<std::string>{"TAVODetail"}, c.kind.hold);
            }));
            // The waits given up until the run's box, whose answer lets the
            // lock go (the list is read again after it).
            const long before = ado::Connection::LockWaitsGivenUp();
            host::SetMessageBox(std::make_shared<AtEachBox>(host.msgBox, [&](const std::string&) {
                if (!other || !other->Holds()) return;
                waits = ado::Connection::LockWaitsGivenUp() - before;
                test::SaveScreenshot({&window}, "FLoadArchiving-PurgeAfterArchivingRefused");
                other->Release();
            }));
            host.msgBox->Answer(host::vbYes);
            Find<QPushButton>(&window, "btnArchive")->click();
            host::SetMessageBox(host.msgBox);
            host::SetYield(host.yield);
            ASSERT_TRUE(other) << "the run did not begin to purge";
        });
        const std::vector<std::string> prompts = Prompts();
        ASSERT_EQ(prompts.size(), 2u) << ::testing::PrintToString(prompts);
        EXPECT_EQ(prompts[1],
                  "Unable to archive all loads: Another program kept the database locked for "
                  "writing longer than the data source's timeout; Load #" +
                      std::to_string(c.load) +
                      " was not purged. Purge it again when that program has finished.");
        EXPECT_EQ(waits, 1) << "one wait in all";
        EXPECT_GT(DetailRows(c.load), 0);
        EXPECT_EQ(test::Rows(conn, "SELECT COUNT(*) FROM TAVOLoadTracking WHERE LoadTrackingUID=" +
                                       std::to_string(c.load) +
                                       " AND DateArchived IS NOT NULL AND DateDeleted IS NULL"),
                  std::vector<std::string>{"1|"});
    }
}

INSTANTIATE_TEST_SUITE_P(Db, LoadArchiveBesideALock, testing::Values(test::DbKind::SQLite),
                         test::DbKindParamName());

/// The Load Archive window from the main window over a database whose load
/// registry is of the release before the identity proof (no column
/// ArchiveDatabaseIdentity), so that only the identity option tells this
/// database's archives from another's: load 1 archived, load 3 archived and
/// purged, each into an archive of its own. The read of the identity option
/// is refused while the reads before it are answered: on SQLite another
/// program takes the database's exclusive lock as that read's first
/// statement begins and lets it go at the next box; on PostgreSQL the server
/// ends the main window's session as that read reaches the option table.
class LoadArchiveIdentityUnread : public LoadArchiveUnanswered {
  protected:
    void SetUp() override {
        LoadArchiveUnanswered::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        conn->Execute("ALTER TABLE TAVOLoadTracking DROP COLUMN ArchiveDatabaseIdentity");
        RegisterLoad(*conn, 3, 7, "Detail", 2, "FeedB");
        ArchiveLoads(conn, *settings, {1}, /*purge=*/false);
        ArchiveLoads(conn, *settings, {3}, /*purge=*/true);
        host.msgBox->shown.clear();
    }
    void TearDown() override {
        host::SetMessageBox(host.msgBox);
        if (lock && lock->Holds()) lock->Release();
        LoadArchiveUnanswered::TearDown();
    }

    /// Refuses a read of the identity option: on SQLite the first that
    /// follows the next statement holding `after`, the lock let go as the
    /// next statement holding `letGoAt` begins, when one is given, else at
    /// the next box; on PostgreSQL the main window's next read of the option
    /// table. `waits` gets the waits for another program's lock given up
    /// from now until the first box after the refusal.
    void RefuseIdentityRead(const std::string& after, const std::string& letGoAt = {}) {
        if (onSQLite) {
            statements.Arm(after, [this, letGoAt] {
                statements.Arm("SELECT * FROM TAVOConfig", [this, letGoAt] {
                    lock = std::make_unique<test::OtherProcessLock>(
                        main->env.Database(), std::vector<std::string>{"TAVOConfig"},
                        test::OtherProcessLock::Hold::Exclusive);
                    if (!letGoAt.empty()) statements.Arm(letGoAt, [this] { LetGo(); });
                });
            });
        } else {
            // The option table behind a view of its name, whose read ends the
            // session of the main window's connection.
            conn->Execute(
                "CREATE FUNCTION tavo_test_option_read() RETURNS boolean LANGUAGE plpgsql AS $$ "
                "BEGIN IF pg_backend_pid() = " +
                test::BackendPid(*conn) +
                " THEN PERFORM pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(30); "
                "END IF; RETURN true; END $$");
            conn->Execute("ALTER TABLE TAVOConfigOptions RENAME TO TAVOConfigOptionsRows");
            conn->Execute(
                "CREATE VIEW TAVOConfigOptions AS SELECT * FROM TAVOConfigOptionsRows WHERE "
                "(SELECT tavo_test_option_read())");
        }
        const long before = ado::Connection::LockWaitsGivenUp();
        host::SetMessageBox(
            std::make_shared<AtEachBox>(host.msgBox, [this, before](const std::string&) {
                if (!Refused() || waits >= 0) return;
                waits = ado::Connection::LockWaitsGivenUp() - before;
                LetGo();
            }));
    }
    /// Whether the identity read was refused.
    bool Refused() const { return onSQLite ? lock != nullptr : conn->IsLost(); }
    void LetGo() {
        if (lock && lock->Holds()) lock->Release();
    }
    /// The rows `sql` reads on a connection of the test's own.
    std::vector<std::string> Stored(const std::string& sql) {
        return test::Rows(main->env.Database().Open(), sql);
    }

    const bool onSQLite = GetParam() == test::DbKind::SQLite;
    /// Made before the main window connects, whose statements it watches.
    test::SqliteStatementStart statements;
    std::unique_ptr<test::OtherProcessLock> lock;
    long waits = -1;
};

// Apply Filters on the Restore tab, whose read of the identity option is
// refused: not a list without this database's archives ("written by another
// database"), but a failed list request: its box with the reason after one
// wait in all, the list emptied without a count, Restore and Select All off.
// Once the database answers (the lock gone, or the data source chosen anew),
// load 3 is offered again.
TEST_P(LoadArchiveIdentityUnread, ARestoreListWhoseIdentityIsNotReadIsAFailedListRequest) {
    const std::vector<std::string> third = {"LID#3"};
    std::string status;
    OnTheRestoreTab([&](QWidget& window) {
        ASSERT_EQ(OfferedLoads(window), third);
        RefuseIdentityRead("SELECT * FROM TAVOLoadTracking");
        Find<QPushButton>(&window, "btnMainRefresh")->click();
        ASSERT_TRUE(Refused());
        ExpectFailedRestoreList(window, Prompts(), waits, onSQLite);
        status = Status(window);
        test::SaveScreenshot(
            {&window}, "FLoadArchiving-RestoreListIdentityUnread-" + test::DbKindName(GetParam()));
        if (!onSQLite) return;
        host.msgBox->shown.clear();
        Find<QPushButton>(&window, "btnMainRefresh")->click();
        EXPECT_EQ(Prompts(), std::vector<std::string>{});
        EXPECT_EQ(OfferedLoads(window), third);
    });
    EXPECT_EQ(status.find("another database"), std::string::npos) << status;
    if (onSQLite) return;
    main->controller.SelectorClick();
    conn = main->controller.AdoConnection();
    host.msgBox->shown.clear();
    OnTheRestoreTab([&](QWidget& window) { EXPECT_EQ(OfferedLoads(window), third); });
    EXPECT_EQ(Prompts(), std::vector<std::string>{});
}

// A restore of load 3 whose read of the identity option is refused says so
// in its box, in the form of a load the restore could not read for, not as
// an archive another database wrote, and restores nothing; on SQLite after
// one wait in all, and once the lock has gone, Restore brings the load back.
TEST_P(LoadArchiveIdentityUnread, ARestoreWhoseIdentityIsNotReadSaysWhyAndRestoresNothing) {
    const std::string detail3 = "SELECT COUNT(*) FROM TAVODetail WHERE LoadTrackingUID=3";
    std::vector<std::string> boxes, again;
    OnTheRestoreTab([&](QWidget& window) {
        ASSERT_EQ(OfferedLoads(window), std::vector<std::string>{"LID#3"});
        RefuseIdentityRead("SELECT * FROM TAVOLoadTracking");
        RestoreAll(window);
        ASSERT_TRUE(Refused());
        boxes = Prompts();
        test::SaveScreenshot(
            {&window}, "FLoadArchiving-RestoreIdentityUnread-" + test::DbKindName(GetParam()));
        if (!onSQLite) return;
        host.msgBox->shown.clear();
        RestoreAll(window);
        again = Prompts();
    });
    ASSERT_GE(boxes.size(), 2u) << ::testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0], "You are about to restore 1 load.\r\n\r\nDo you want to continue?");
    const std::string unable = "Unable to restore all loads: Unable to restore load#3: ";
    const std::string& box = boxes[1];
    ASSERT_EQ(box.rfind(unable, 0), 0u) << box;
    EXPECT_EQ(box.find("another database"), std::string::npos) << box;
    if (onSQLite) {
        EXPECT_TRUE(MAdoHelper::SaysDatabaseIsBusy(box.substr(unable.size()))) << box;
        EXPECT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);
        EXPECT_EQ(waits, 1) << "one wait in all";
        EXPECT_EQ(again, (std::vector<std::string>{
                             "You are about to restore 1 load.\r\n\r\nDo you want to continue?",
                             "Restore Successful."}));
        EXPECT_EQ(Stored(detail3), std::vector<std::string>{"2|"});
        return;
    }
    EXPECT_EQ(box, unable + MAdoHelper::LostConnectionText());
    EXPECT_EQ(Stored(detail3), std::vector<std::string>{"0|"});
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(LoadArchiveIdentityUnread);

/// The same on SQLite, for the purge, which reads the identity option after
/// the stored time-out.
class LoadArchiveIdentityUnreadBesideALock : public LoadArchiveIdentityUnread {};

// A purge of load 1 from the Purge tab whose read of the identity option
// another program's lock refuses (the lock held until the box, or let go as
// the purge's next statement begins): the lock's sentence after one wait in
// all, not the refusal of an archive another database wrote, and the load
// keeps its rows.
TEST_P(LoadArchiveIdentityUnreadBesideALock, APurgeWhoseIdentityIsNotReadLeavesItsLoad) {
    struct Case {
        const char* name;
        const char* letGoAt;
    };
    const Case cases[] = {{"held", ""}, {"let go", "SELECT * FROM TAVOLoadTracking"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.msgBox->shown.clear();
        waits = -1;
        OnTab(2, [&](QWidget& window) {
            SelectLoads(window, "lvwPurge", {1});
            RefuseIdentityRead("SELECT * FROM TAVOConfigOptions", c.letGoAt);
            host.msgBox->Answer(host::vbYes);
            Find<QPushButton>(&window, "btnPurge")->click();
            ASSERT_TRUE(Refused());
            test::SaveScreenshot({&window}, "FLoadArchiving-PurgeIdentityUnread");
        });
        lock.reset();
        const std::vector<std::string> prompts = Prompts();
        ASSERT_EQ(prompts.size(), 2u) << ::testing::PrintToString(prompts);
        EXPECT_EQ(prompts[1],
                  "Unable to purge all loads: Another program kept the database locked for "
                  "writing longer than the data source's timeout; Load #1 was not purged. Purge "
                  "it again when that program has finished.");
        EXPECT_EQ(waits, 1) << "one wait in all";
        EXPECT_EQ(DetailRows(1), 3);
        EXPECT_EQ(Stored("SELECT COUNT(*) FROM TAVOLoadTracking WHERE LoadTrackingUID=1 AND "
                         "DateDeleted IS NULL"),
                  std::vector<std::string>{"1|"});
    }
}

INSTANTIATE_TEST_SUITE_P(Db, LoadArchiveIdentityUnreadBesideALock,
                         testing::Values(test::DbKind::SQLite), test::DbKindParamName());

TEST(LoadArchiveOpener, LoadArchivingOpensOverTheMainWindow) {
    host::ScopedScriptedHost host;
    ForgetRememberedFilter();
    test::MemoryMainView view;
    test::MemoryEnvironment env;
    env.Add("Main", {"good", "admin", "secret", "", ""});
    env.defaultId = "Main";
    CMainController controller{view, env};
    controller.ConnectAndRefresh();
    EXPECT_NE(view.Node("KEY_DATALOAD_ARCHIVING"), nullptr);
    AddArchiveWindows(controller.RegisteredWindows());
    const auto conn = controller.AdoConnection();
    ASSERT_TRUE(conn);
    conn->Execute(
        "CREATE TABLE TAVOLoadTracking (LoadTrackingUID INTEGER, LoadGroupUID INTEGER, FileType "
        "VARCHAR(32), FileName VARCHAR(255), DateLoaded TIMESTAMP, DateDeleted TIMESTAMP, "
        "StartDate TIMESTAMP, EndDate TIMESTAMP, SourceSystem VARCHAR(32), SourceFeed VARCHAR(32), "
        "TotalRecsLoaded INTEGER, DateArchived TIMESTAMP, ArchiveLocation VARCHAR(255))");
    conn->Execute(
        "INSERT INTO TAVOLoadTracking (LoadTrackingUID, LoadGroupUID, FileType, FileName, "
        "EndDate) VALUES (9, 1, 'Summary', 'a/b/c.txt', '2026-01-02 00:00:00')");
    host.msgBox->shown.clear();
    test::WindowScript script;
    std::string caption;
    script.When("FLoadArchiving", [&](QWidget& window) {
        caption = Find<QGroupBox>(&window, "fraArchiveLoadList")->title().toStdString();
        Find<QPushButton>(&window, "btnOK")->click();
    });
    controller.NodeClick("KEY_DATALOAD_ARCHIVING");
    EXPECT_EQ(script.Shown(), std::vector<std::string>{"FLoadArchiving"});
    EXPECT_EQ(caption, "[ Matching Loads - 1 ]");
}

}  // namespace
}  // namespace tavo
