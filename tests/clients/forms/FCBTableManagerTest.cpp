#include "clients/forms/CFCBTableManager.h"

#include <filesystem>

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

TEST(TableTicks, LeadersTickTheirDependentsAndIdsKeepTheirOrder) {
    std::array<bool, MTableTicks::BoxCount> boxes{};
    boxes = MTableTicks::AfterClick(boxes, 0, true);
    boxes = MTableTicks::AfterClick(boxes, 2, false);
    EXPECT_EQ(MTableTicks::SelectedTableIds(boxes), (std::vector<long>{7, 8, 10}));
    boxes = MTableTicks::AfterClick({}, 7, true);
    EXPECT_EQ(MTableTicks::SelectedTableIds(boxes), std::vector<long>{28});
    boxes = MTableTicks::AfterClick(boxes, 4, true);
    EXPECT_EQ(MTableTicks::SelectedTableIds(boxes), (std::vector<long>{24, 25, 27, 28}));
    boxes = MTableTicks::AfterClick(boxes, 4, false);
    EXPECT_TRUE(MTableTicks::SelectedTableIds(boxes).empty());
}

class TableManagerWindow : public test::ClientTest {};

TEST_P(TableManagerWindow, TicksTablesUnloadsThemToAFolderAndLoadsThemBack) {
    ASSERT_TRUE(clients.AddClient(0, "ACME", "STANDARD", "Acme"));
    auto manager = std::make_shared<CTableManager>();
    manager->SetAdoConnectionRef(conn);
    manager->SetConfigSettingsRef(settings);
    CFCBTableManager wrapper;
    wrapper.TableManagerRef(manager);
    wrapper.ConfigSettingsRef(settings);
    QWidget* window = wrapper.Widget();
    EXPECT_EQ(window->windowTitle().toStdString(), "Chargeback Tables");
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
    ASSERT_EQ(dialogs.dialogs->folderRequests.size(), 2u);
    EXPECT_EQ(dialogs.dialogs->folderRequests[1].initDir, dir.path().string());
    ASSERT_EQ(host.msgBox->shown.size(), 3u);
    EXPECT_EQ(host.msgBox->shown[2].prompt, "Selected tables have been loaded.");
    EXPECT_EQ(Query("SELECT AccountCode, AccountName FROM TAVOClient"),
              std::vector<std::string>{"ACME|Acme|"});
    window->show();
    test::SaveScreenshot({window}, "FCBTableManager");
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(TableManagerWindow);

}  // namespace
}  // namespace tavo
