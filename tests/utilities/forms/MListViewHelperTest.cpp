/*
 * Checks the list helper on plain tree widgets, without a form around them. The fixture builds a
 * list with a text, a number and a date column, Add fills it, and Column reads one column from top
 * to bottom so that a sort can be compared with the expected order. The later tests cover the sort
 * keys, column widths, the redraw lock and the high word on their own.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTreeWidget>

#include "utilities/forms/MListViewHelper.h"

namespace tavo::test {
namespace {

using namespace tavo::MListViewHelper;

class ListSortTest : public ::testing::Test {
  protected:
    ListSortTest() {
        list.setColumnCount(3);
        list.setHeaderLabels({"Name", "Count", "Date"});
        ColumnTag(list, 1, ColumnTypeLong);
        ColumnTag(list, 2, ColumnTypeDate);
    }
    QTreeWidgetItem* Add(const QString& name, const QString& count, const QString& date) {
        auto* item = new QTreeWidgetItem(&list, QStringList{name, count, date});
        // The key is stored beside the visible text, so a test can tell whether hidden data moves
        // with its row.
        item->setData(0, Qt::UserRole, name + "-key");
        return item;
    }
    QStringList Column(int column) const {
        QStringList texts;
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            texts << list.topLevelItem(i)->text(column);
        return texts;
    }
    QTreeWidget list;
};

TEST_F(ListSortTest, LongColumnSortsNumericallyWithTextAsZero) {
    Add("a", "100", "");
    Add("b", "9", "");
    Add("c", "abc", "");
    Add("d", "10", "");
    Add("e", "-5", "");
    SortByColumn(list, 1, Qt::AscendingOrder);
    // "abc" counts as 0 and so falls between -5 and 9. Sorted as text, "10" and "100" would come
    // before "9".
    EXPECT_EQ(Column(1), (QStringList{"-5", "abc", "9", "10", "100"}));
    SortByColumn(list, 1, Qt::DescendingOrder);
    EXPECT_EQ(Column(1), (QStringList{"100", "10", "9", "abc", "-5"}));
}

TEST_F(ListSortTest, LongColumnOrdersNumbersBeyond32Bits) {
    Add("a", "5000000000", "");
    Add("b", "2147483647", "");
    Add("c", "3000000", "");
    Add("d", "-3000000000", "");
    SortByColumn(list, 1, Qt::AscendingOrder);
    // 2147483647 is the largest signed 32-bit number, so the outer values would overflow a
    // narrower key and land in the wrong place.
    EXPECT_EQ(Column(1), (QStringList{"-3000000000", "3000000", "2147483647", "5000000000"}));
}

TEST_F(ListSortTest, DateColumnSortsChronologicallyWithBlanksFirst) {
    Add("jan", "", "1/2/2024");
    Add("blank", "", "");
    Add("dec", "", "12/10/2023");
    SortByColumn(list, 2, Qt::AscendingOrder);
    // As text, "1/2/2024" would come before "12/10/2023"; as dates, December 2023 comes first.
    EXPECT_EQ(Column(0), (QStringList{"blank", "dec", "jan"}));
}

TEST_F(ListSortTest, TextColumnIgnoresCaseAndKeepsTextsDataAndSelection) {
    Add("b", "1", "");
    QTreeWidgetItem* selected = Add("A", "2", "");
    Add("C", "3", "");
    Add("a", "4", "");
    list.setCurrentItem(selected);
    SortByColumn(list, 0, Qt::AscendingOrder);
    EXPECT_EQ(Column(0), (QStringList{"A", "a", "b", "C"}));  // equal texts keep their order
    // Comparing pointers shows that the sort moves the item itself and does not replace it with a
    // copy.
    EXPECT_EQ(list.currentItem(), selected);
    EXPECT_TRUE(selected->isSelected());
    EXPECT_EQ(selected->data(0, Qt::UserRole).toString(), "A-key");
    EXPECT_EQ(list.header()->sortIndicatorSection(), 0);
}

TEST_F(ListSortTest, LastColumnAndMissingCellsSortLikeAnyOther) {
    Add("x", "1", "3/1/2024");
    // Has no text for columns 1 and 2. The missing date sorts like a blank, which puts it last in
    // descending order.
    auto* shortRow = new QTreeWidgetItem(&list, QStringList{"y"});  // no sub-items
    Add("z", "2", "1/1/2024");
    SortByColumn(list, 2, Qt::DescendingOrder);
    EXPECT_EQ(Column(0), (QStringList{"x", "z", "y"}));
    EXPECT_EQ(shortRow->text(2), "");
}

TEST_F(ListSortTest, HeaderClicksFlipTheOrder) {
    Add("a", "2", "");
    Add("b", "10", "");
    SortOnHeaderClick(list);
    // The signal is emitted directly, so the list need not be shown. The first click on a column
    // sorts ascending, a second one on the same column descending, and a click on another column
    // starts ascending again.
    emit list.header()->sectionClicked(1);
    EXPECT_EQ(Column(1), (QStringList{"2", "10"}));
    emit list.header()->sectionClicked(1);
    EXPECT_EQ(Column(1), (QStringList{"10", "2"}));
    emit list.header()->sectionClicked(0);
    EXPECT_EQ(Column(0), (QStringList{"a", "b"}));
}

TEST(ListSortKeys, LongKeysRoundHalvesToEvenAndSaturate) {
    // Halves go to the even neighbour: 2.5 gives 2, while 3.5 gives 4. A number too large for 64
    // bits stops at the largest value instead of wrapping round.
    EXPECT_EQ(LongSortKey("2.5"), 2);
    EXPECT_EQ(LongSortKey("3.5"), 4);
    EXPECT_EQ(LongSortKey("1e30"), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(LongSortKey(""), 0);
    EXPECT_FALSE(DateSortKey("not a date").has_value());
}

TEST(ListViewHelper, AutoSizeFitsContentsAndHeader) {
    QTreeWidget list;
    list.setHeaderLabels({"A very long header text", "B"});
    new QTreeWidgetItem(&list, QStringList{"x", "a much longer cell text than the header"});
    AutoSizeColumns(list, /*useHeader=*/true);
    EXPECT_GE(list.columnWidth(0), list.header()->sectionSizeHint(0));
    EXPECT_GE(list.columnWidth(1),
              list.fontMetrics().horizontalAdvance("a much longer cell text than the header"));
    AutoSizeColumns(list, /*useHeader=*/false);
    // Without the header, column 0 has to fit just "x" and becomes narrower than its heading
    // needs.
    EXPECT_LT(list.columnWidth(0), list.header()->sectionSizeHint(0));
}

TEST(ListViewHelper, LockRedrawStopsAndRestartsDrawing) {
    QTreeWidget list;
    LockRedraw(list, true);
    EXPECT_FALSE(list.updatesEnabled());
    LockRedraw(list, false);
    EXPECT_TRUE(list.updatesEnabled());
}

TEST(ListViewHelper, HiWordKeepsTheSign) {
    EXPECT_EQ(HiWord(0x00020001), 2);
    // The upper half 0xFFFE is read as a signed 16-bit number, -2. In the next case the filled
    // lower half must not affect the result 0.
    EXPECT_EQ(HiWord(static_cast<int32_t>(0xFFFE0000)), -2);
    EXPECT_EQ(HiWord(0x0000FFFF), 0);
}

}  // namespace
}  // namespace tavo::test
