/*
 * Checks the client selection window from filling its list to handing back the picked rows. The
 * fixture gives the window the connection and settings and finds its list; clients are stored
 * first and appear after RefreshList. A pick is made by selecting rows and pressing OK, then read
 * through List and ListCount, while UserCancelFlag tells how the window was last left. The window
 * is shown again before each new way of leaving it, so one object goes through several rounds.
 */
#include "clients/forms/CFSelectClient.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "ClientFixture.h"
#include "ClientFormsTest.h"
#include "testsupport/FormsHarness.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;

class ClientPicker : public test::ClientTest {
  protected:
    void SetUp() override {
        ClientTest::SetUp();
        // Needed because a skip in the base SetUp does not stop this function.
        if (IsSkipped()) return;
        picker.AdoConnectionRef(conn);
        picker.ConfigSettingsRef(settings);
        window = picker.Widget();
        list = Find<CKeyedList>(window, "lvwMain");
    }
    void Select(const std::vector<int>& rows) { test::SelectRows(*list, rows); }
    /// Column 1 and 2 of every picked row, and whether 3 and 4 are empty.
    std::vector<std::string> Picked() {
        std::vector<std::string> rows;
        const vb::Variant picked = picker.List();
        // Rows and columns both count from 1, with the column as the first index. With nothing
        // picked the loop does not run, so the array is never touched.
        for (long r = 1; r <= picker.ListCount(); ++r)
            rows.push_back(vb::CStr(picked.Array().At(1, r)) + "|" +
                           vb::CStr(picked.Array().At(2, r)) + "|" +
                           vb::CStr(picked.Array().At(3, r)) + vb::CStr(picked.Array().At(4, r)));
        return rows;
    }

    CFSelectClient picker;
    QWidget* window = nullptr;
    CKeyedList* list = nullptr;
};

TEST_P(ClientPicker, PicksClientsWithTheirCodesAsStored) {
    // The two trailing blanks are part of the code and must survive in the list key and in the
    // picked row.
    ASSERT_TRUE(clients.AddClient(0, "A1  ", "STANDARD", "Padded"));
    ASSERT_TRUE(clients.AddClient(0, "B2", "STANDARD", "Bee"));
    ASSERT_TRUE(clients.AddClient(0, "C3", "STANDARD"));
    // MultiSelect reaches the list at the next fill.
    ASSERT_TRUE(picker.RefreshList());
    picker.MultiSelect(true);
    // The setter alone changes nothing visible; the mode switches only after the second
    // RefreshList.
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    ASSERT_TRUE(picker.RefreshList());
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(window->windowTitle().toStdString(), "Select Client");
    const auto* caption = Find<QLabel>(window, "lblAvailable");
    EXPECT_EQ(caption->text().toStdString(), "Available Clients:");
    EXPECT_EQ(caption->buddy(), list);
    EXPECT_EQ(list->Key(0).toStdString(), "ID#A1  ");

    Select({0, 1});
    window->show();
    test::SaveScreenshot({window}, "FSelectClient");
    Find<QPushButton>(window, "btnOK")->click();
    EXPECT_FALSE(picker.UserCancelFlag());
    // Nothing follows the last bar, which shows that columns 3 and 4 are empty for both rows.
    EXPECT_EQ(Picked(), (std::vector<std::string>{"A1  |Padded|", "B2|Bee|"}));

    // Cancel and the close box keep the earlier pick; only the flag tells.
    window->show();
    // The third row is selected but then cancelled, so the count must stay 2 rather than become 1.
    Select({2});
    Find<QPushButton>(window, "btnCancel")->click();
    EXPECT_TRUE(picker.UserCancelFlag());
    EXPECT_EQ(picker.ListCount(), 2);
    window->show();
    // OK resets the flag to false, so the true after close() below must come from the close itself
    // and not from the earlier Cancel.
    Find<QPushButton>(window, "btnOK")->click();
    EXPECT_FALSE(picker.UserCancelFlag());
    window->show();
    window->close();
    EXPECT_TRUE(picker.UserCancelFlag());

    // OK without a selection: no client, no cancel.
    window->show();
    list->clearSelection();
    Find<QPushButton>(window, "btnOK")->click();
    EXPECT_FALSE(picker.UserCancelFlag());
    // An accepted window can therefore return no rows, and a caller has to check the count as well
    // as the flag.
    EXPECT_EQ(picker.ListCount(), 0);
}

TEST_P(ClientPicker, AnUnreadableListIsShown) {
    // Dropping the table makes the read fail, which must give both a false result and exactly one
    // message box.
    conn->Execute("DROP TABLE TAVOClient");
    EXPECT_FALSE(picker.RefreshList());
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt.rfind("Unable to load Client list: ", 0), 0u);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ClientPicker);

}  // namespace
}  // namespace tavo
