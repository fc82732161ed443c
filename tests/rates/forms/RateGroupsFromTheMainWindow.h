#pragma once

#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ConnectedMainWindow.h"
#include "WindowOpeners.h"
#include "platform/EAdminTables.h"
#include "rates/CTableRate.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"

namespace tavo::test {

/// "Rate Groups" opened through the main window over a real database, on
/// SQLite and on PostgreSQL: the groups CPU and Disk ("CPU rates", "Disk
/// rates"), the rate code CPU1 in CPU and DISK1 in no group. `rates` writes
/// on the main window's connection.
class RateGroupsFromTheMainWindow : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        if (IsSkipped()) return;
        AddRateWindows(main->controller.RegisteredWindows());
        CreateTables(conn, settings,
                     {EAdminTable_Rate, EAdminTable_RateGroup, EAdminTable_RateToRateGroup,
                      EAdminTable_RateShift, EAdminTable_CPUNormalization});
        rates.SetAdoConnectionRef(conn);
        rates.SetConfigSettingsRef(settings.get());
        for (const char* title : {"CPU", "Disk"}) {
            long number = 0;
            ASSERT_TRUE(rates.AddRateGroup(0, title, std::string(title) + " rates", number, 0));
            (title[0] == 'C' ? cpu : disk) = number;
        }
        for (const char* code : {"CPU1", "DISK1"})
            ASSERT_TRUE(rates.AddRateCode(0, "STD", code)) << rates.LastErrorMessage();
        ASSERT_TRUE(rates.AddRateCodeToRateGroup("CPU1", cpu));
        host.msgBox->shown.clear();
    }

    /// Opens "Rate Groups" through the main window and runs `action` on the
    /// tree window, its tree expanded, with the script that answers the
    /// windows it opens; the tree window is closed with OK afterwards.
    void InTree(const std::function<void(QWidget&, QTreeWidget&, WindowScript&)>& action) {
        WindowScript script;
        script.When("FRateGroupMaint", [&](QWidget& window) {
            auto* tree = Find<QTreeWidget>(&window, "tvwRateGroups");
            tree->expandAll();
            action(window, *tree, script);
            Find<QPushButton>(&window, "btnOK")->click();
        });
        main->controller.NodeClick("KEY_MAINT_RATEGROUP");
    }
    static QTreeWidgetItem* Node(QTreeWidget& tree, const std::string& text) {
        for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it)
            if ((*it)->text(0).toStdString() == text) return *it;
        return nullptr;
    }
    static void Select(QTreeWidget& tree, const std::string& text) {
        QTreeWidgetItem* node = Node(tree, text);
        ASSERT_NE(node, nullptr) << text;
        tree.setCurrentItem(node);
        emit tree.itemClicked(node, 0);
        QApplication::processEvents();
    }

    CTableRate rates;
    long cpu = 0, disk = 0;
};

}  // namespace tavo::test
