/*
 * Checks a list widget whose rows carry a key, cell texts and hidden exact values, on a real
 * Designer form. The fixture builds and shows the window, and the tests refill the list through a
 * Fill object, click header sections and read the keys back from top to bottom, so row order is
 * compared as a list of keys. Every test gets a new window, but within one test the sort column,
 * sort order and selection carry over from one refill to the next, and several expectations depend
 * on the clicks made earlier.
 */
#include "utilities/forms/CKeyedList.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "testsupport/FormsHarness.h"
#include "ui_FTestKeyedList.h"

namespace tavo::test {
namespace {

using namespace tavo::MListViewHelper;

// One sample row, with all cells as text. The columns' types, not the strings, decide how they are
// ordered.
struct Row {
    QString key, name, count, added;
};

/// The list of a small Designer form (the list promoted to CKeyedList above a
/// button), shown on the offscreen platform.
class KeyedList : public ::testing::Test {
  protected:
    // setupUi has to come first, because ui.lvwMain has no value until it has created the widgets.
    // The three columns cover the three ways of comparing: text, whole number and date.
    KeyedList() {
        ui.setupUi(&window);
        list().SetColumns({{"Name"}, {"Count", ColumnTypeLong}, {"Added", ColumnTypeDate}});
        window.show();
    }
    CKeyedList& list() { return *ui.lvwMain; }

    /// Refills the list with the rows; each row's exact values are its key
    /// with blanks around it and its name.
    bool Fill(const std::vector<Row>& rows) {
        // Old rows are dropped as soon as Refill is called, so no row of an earlier Fill can
        // remain.
        auto fill = list().Refill();
        for (const Row& row : rows)
            fill.Add(row.key, {row.name, row.count, row.added},
                     {" " + row.key.toStdString() + " ", row.name.toStdString()});
        // True if a row selected before the refill was found again by its key, false if nothing
        // was selected or none came back.
        return fill.End();
    }
    // Reads the rows in the order shown, so after a sort the result is the sorted order. It uses
    // ui directly because list() is not const.
    QStringList Keys() const {
        QStringList keys;
        for (int row = 0; row < ui.lvwMain->Count(); ++row) keys << ui.lvwMain->Key(row);
        return keys;
    }
    // Emits the header's signal without a mouse, which spares the tests from working out pixel
    // positions.
    void Click(int column) { emit list().header()->sectionClicked(column); }

    QDialog window;
    // Holds plain pointers to widgets that belong to window, so they are destroyed with it.
    Ui::FTestKeyedList ui;
};

// Within each column no two rows sort as equal, and "abc", the negative number and the blank date
// each test an edge. A new row must keep the values distinct, or the reversed order expected after
// a second click may no longer hold.
const std::vector<Row> Sample{
    {"k1", "b", "100", "1/2/2024"},    {"k2", "A", "9", ""},
    {"k3", "10", "abc", "12/10/2023"}, {"k4", "9", "-5", "3/1/2023"},
    {"k5", "C", "10", "6/30/2025"},
};

struct SortCase {
    const char* name;
    int column;
    QStringList ascending;  ///< the keys in ascending order
};
// GoogleTest finds this by its name and the parameter's namespace and prints the case name in
// failure messages, where it would otherwise dump the struct's bytes.
void PrintTo(const SortCase& c, std::ostream* os) {
    *os << c.name;
}

// Adds a parameter to the same fixture, so plain TEST_F tests and the sort cases share one window
// setup.
class KeyedListSort : public KeyedList, public ::testing::WithParamInterface<SortCase> {};

TEST_P(KeyedListSort, HeaderClicksSortByTheColumnsTypeAscendingThenDescending) {
    Fill(Sample);
    Click(GetParam().column);
    EXPECT_EQ(Keys(), GetParam().ascending);
    EXPECT_EQ(list().header()->sortIndicatorSection(), GetParam().column);
    EXPECT_EQ(list().header()->sortIndicatorOrder(), Qt::AscendingOrder);
    Click(GetParam().column);
    // The second click must give the exact mirror image: for the Long case k4, k3, k2, k5, k1
    // becomes k1, k5, k2, k3, k4.
    QStringList descending = GetParam().ascending;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(Keys(), descending);
    EXPECT_EQ(list().SortOrder(), Qt::DescendingOrder);
    // The texts stay as they were filled.
    EXPECT_EQ(list().Text(list().Row("k3"), 1), "abc");
    EXPECT_EQ(list().Text(list().Row("k2"), 2), "");
}

INSTANTIATE_TEST_SUITE_P(Columns, KeyedListSort,
                         ::testing::Values(
                             // Text without regard to case, digits as text: "10" before "9".
                             SortCase{"Text", 0, {"k3", "k4", "k2", "k1", "k5"}},
                             // Whole numbers, a text counting as 0.
                             SortCase{"Long", 1, {"k4", "k3", "k2", "k5", "k1"}},
                             // Dates, a blank cell first.
                             SortCase{"Date", 2, {"k2", "k4", "k3", "k1", "k5"}}),
                         [](const ::testing::TestParamInfo<SortCase>& info) {
                             // Becomes the last part of the test's name, so it must be unique and
                             // made of letters and digits.
                             return std::string(info.param.name);
                         });

// The order belongs to the list and not to a column: clicks on columns 1, 0 and 2 give ascending,
// descending, ascending, although each column is clicked for the first time.
TEST_F(KeyedList, TheOrderFlipsOnEveryClickWhicheverColumnIsClicked) {
    Fill(Sample);
    Click(1);
    EXPECT_EQ(list().SortOrder(), Qt::AscendingOrder);
    Click(0);
    EXPECT_EQ(list().SortColumn(), 0);
    EXPECT_EQ(Keys(), (QStringList{"k5", "k1", "k2", "k4", "k3"}));
    Click(2);
    EXPECT_EQ(list().SortOrder(), Qt::AscendingOrder);
    EXPECT_EQ(Keys(), (QStringList{"k2", "k4", "k3", "k1", "k5"}));

    // A second list that was never clicked, since the order set for the first click would not show
    // on one already in use.
    CKeyedList other;
    other.SetColumns({{"Name"}});
    other.FirstClickOrder(Qt::DescendingOrder);
    {
        auto fill = other.Refill();
        fill.Add("a", {"a"});
        fill.Add("b", {"b"});
    }
    emit other.header()->sectionClicked(0);
    // Ascending would put "a" at row 0.
    EXPECT_EQ(other.Key(0), "b") << "the first click sorts in the order set for it";
}

TEST_F(KeyedList, AListThatOrdersItsRowsItselfGetsTheClicksAndTheFlippedOrder) {
    Fill(Sample);
    // From here on a click only reports the column and the order that would apply. The order still
    // flips, so the window can pass both straight on to SortByColumn.
    list().HeaderClickSorts(false);
    std::vector<std::pair<int, Qt::SortOrder>> clicks;
    QObject::connect(&list(), &CKeyedList::headerClicked,
                     [&](int column, Qt::SortOrder order) { clicks.emplace_back(column, order); });
    // A real mouse click, to show that the header accepts clicks in this mode too. The point lies
    // five pixels inside section 1, clear of its left edge, and halfway down the header.
    QTest::mouseClick(
        list().header()->viewport(), Qt::LeftButton, {},
        QPoint(list().header()->sectionViewportPosition(1) + 5, list().header()->height() / 2));
    Click(2);
    EXPECT_EQ(clicks, (std::vector<std::pair<int, Qt::SortOrder>>{{1, Qt::AscendingOrder},
                                                                  {2, Qt::DescendingOrder}}));
    EXPECT_EQ(Keys(), (QStringList{"k1", "k2", "k3", "k4", "k5"})) << "the rows stay";
    EXPECT_EQ(list().SortColumn(), -1);
    EXPECT_EQ(list().header()->sortIndicatorSection(), -1) << "no arrow for a sort not made";

    // The window sorts them itself, for example after taking rows out.
    list().RemoveRow(list().Row("k3"));
    // The last click was column 2, descending: 2025 (k5), 2024 (k1), 2023 (k4), then the blank
    // date (k2), which comes last because it counts as the lowest.
    list().SortByColumn(clicks.back().first, clicks.back().second);
    EXPECT_EQ(Keys(), (QStringList{"k5", "k1", "k4", "k2"}));
}

// A key that is already taken gets "#2", "#3" and so on, in the order of adding. An empty key is
// left as it is and cannot be looked up.
TEST_F(KeyedList, RowsKeepTheirExactValuesAndKeysStayUnique) {
    {
        auto fill = list().Refill();
        fill.Reserve(4);
        // Two codes longer than the key's width with the same first characters.
        fill.Add("R#STANDARDLONGCODE", {"LONGCODE1"}, {"STANDARD", "LONGCODE1 "});
        fill.Add("R#STANDARDLONGCODE", {"LONGCODE2"}, {"STANDARD", "LONGCODE2"});
        fill.Add("R#STANDARDLONGCODE", {"LONGCODE3"}, {"STANDARD", " LONGCODE3"});
        fill.Add("", {"no key"}, {"free"});
    }
    EXPECT_EQ(Keys(), (QStringList{"R#STANDARDLONGCODE", "R#STANDARDLONGCODE#2",
                                   "R#STANDARDLONGCODE#3", ""}));
    Click(0);
    // Two clicks leave the names descending: "no key", LONGCODE3, LONGCODE2, LONGCODE1. The second
    // code moves from row 1 to row 2, so what follows shows that key and values travel with their
    // row.
    Click(0);
    const int second = list().Row("R#STANDARDLONGCODE#2");
    // Row gives -1 for an unknown key, and the checks below would then read no row at all.
    ASSERT_GE(second, 0);
    EXPECT_EQ(list().Text(second, 0), "LONGCODE2");
    // The trailing blank must survive, since the values are kept exactly and not taken from the
    // cell text.
    EXPECT_EQ(list().Values(list().Row("R#STANDARDLONGCODE")),
              (std::vector<std::string>{"STANDARD", "LONGCODE1 "}));
    EXPECT_EQ(list().Value(list().Row("R#STANDARDLONGCODE#3"), 1), " LONGCODE3");
    // The row has two values, so index 2 is past the end. That and a row of -1 both give an empty
    // string.
    EXPECT_EQ(list().Value(second, 2), "");
    EXPECT_EQ(list().Value(-1, 0), "");
    EXPECT_EQ(list().Row(""), -1);
    // The model hands the same values to code that works on indexes.
    const QModelIndex index = list().Model().index(second, 0);
    EXPECT_EQ(index.data(CKeyedList::KeyRole).toString(), "R#STANDARDLONGCODE#2");
    EXPECT_EQ(index.data(CKeyedList::ValuesRole).value<std::vector<std::string>>(),
              (std::vector<std::string>{"STANDARD", "LONGCODE2"}));

    // An addition below the rows takes the keys already listed into account.
    {
        // Append keeps the four rows, and three of them already use this key, so the new one
        // becomes "#4".
        auto fill = list().Append();
        fill.Add("R#STANDARDLONGCODE", {"LONGCODE4"}, {"STANDARD", "LONGCODE4"});
    }
    EXPECT_EQ(list().Count(), 5);
    EXPECT_EQ(list().Value(list().Row("R#STANDARDLONGCODE#4"), 1), "LONGCODE4");
}

TEST_F(KeyedList, TheSelectionIsRestoredByKeyAfterARefill) {
    Fill(Sample);
    // This sort stays in force through the refills below, so the row numbers expected there follow
    // the names and not the order of filling.
    Click(0);  // sorted by name from now on
    ASSERT_TRUE(list().SelectKey("k5"));
    // The refill brings the rows in another order, one row more and one less.
    const bool restored = Fill({{"k6", "a", "1", ""},
                                {"k5", "C", "10", ""},
                                {"k1", "b", "100", ""},
                                {"k3", "10", "abc", ""}});
    EXPECT_TRUE(restored);
    EXPECT_EQ(Keys(), (QStringList{"k3", "k6", "k1", "k5"})) << "the sort in force holds";
    EXPECT_EQ(list().SelectedKey(), "k5");
    EXPECT_EQ(list().currentIndex().row(), list().Row("k5"));
    // By name the rows are "10", "a", "b", "C", which puts k5 in the last row, 3.
    EXPECT_EQ(list().SelectedRows(), QList<int>{3});

    // Several selected rows: those still listed are selected again.
    list().selectionModel()->select(list().Model().index(0, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Row 0 (k3) joins the selection while k5 stays the current row, because select() on the
    // selection model does not move the current index.
    ASSERT_EQ(list().SelectedRows(), (QList<int>{0, 3}));
    EXPECT_TRUE(Fill({{"k5", "C", "", ""}, {"k3", "10", "", ""}, {"k7", "x", "", ""}}));
    // The names now sort as "10", "C", "x", so k3 and k5 are rows 0 and 1, and k7 is new and not
    // selected.
    EXPECT_EQ(list().SelectedRows(), (QList<int>{0, 1}));
    EXPECT_EQ(list().SelectedKey(), "k5") << "the current row stays current";

    // Nothing selected is found again: nothing is selected.
    EXPECT_FALSE(Fill({{"k8", "y", "", ""}}));
    EXPECT_EQ(list().SelectedRow(), -1);
    EXPECT_EQ(list().SelectedKey(), "");
    EXPECT_FALSE(list().SelectKey("k5"));
}

TEST_F(KeyedList, ARefillCanEndTheSortInForce) {
    Fill(Sample);
    Click(0);
    list().KeepSortOnRefill(false);
    Fill(Sample);
    EXPECT_EQ(Keys(), (QStringList{"k1", "k2", "k3", "k4", "k5"}));
    EXPECT_EQ(list().SortColumn(), -1);
    EXPECT_EQ(list().header()->sortIndicatorSection(), -1);
    Click(0);
    // Only the column is forgotten. The order is still ascending from the first click, so this one
    // gives descending.
    EXPECT_EQ(list().SortOrder(), Qt::DescendingOrder) << "the next click still flips";
}

TEST_F(KeyedList, TheListIsHiddenWhileItFillsAndKeepsItsPlace) {
    Fill(Sample);
    auto* button = ui.cmdClose;
    const QRect buttonBefore = button->geometry();
    const QRect listBefore = list().geometry();
    std::vector<bool> visibleOnReset;
    QObject::connect(&list().Model(), &QAbstractItemModel::modelReset,
                     [&] { visibleOnReset.push_back(list().isVisible()); });
    {
        auto fill = list().Refill();
        EXPECT_TRUE(list().isHidden());
        EXPECT_EQ(list().Count(), 0) << "the old rows go when the fill starts";
        fill.Add("k9", {"z", "1", ""});
        // Lets any pending layout work run now. Without it the geometry check would pass even if
        // hiding the list made the button move.
        QCoreApplication::processEvents();
        EXPECT_EQ(button->geometry(), buttonBefore) << "the window's layout does not move";
        EXPECT_FALSE(fill.End()) << "nothing was selected to restore";
    }
    // Exactly two resets between Refill and the end of the block, so destroying the Fill after an
    // explicit End adds none. The connection stays, and later fills would add entries, which is
    // why the count is checked here.
    ASSERT_EQ(visibleOnReset.size(), 2u);
    EXPECT_FALSE(visibleOnReset[0]);
    EXPECT_FALSE(visibleOnReset[1]);
    EXPECT_TRUE(list().isVisible());
    EXPECT_EQ(list().geometry(), listBefore);

    // A fill left early (its Fill destroyed) shows the list with what it got.
    [&] {
        auto fill = list().Refill();
        fill.Add("k1", {"a"});
        return;  // as a window does after showing a failure
    }();
    EXPECT_TRUE(list().isVisible());
    EXPECT_EQ(Keys(), QStringList{"k1"});

    // A list hidden by its window stays hidden.
    list().hide();
    // The fill must restore the earlier state and not simply show the list when it ends.
    Fill(Sample);
    EXPECT_TRUE(list().isHidden());
}

TEST_F(KeyedList, AnEmptyListShowsEveryColumnHeaderWhole) {
    const QStringList headers{"Alternate Account Code", "Normalization Factor", "Id"};
    // Replaces the fixture's columns by two with long captions and a short one, with no rows that
    // could widen them.
    list().SetColumns({{headers[0]}, {headers[1], ColumnTypeLong}, {headers[2]}});
    QApplication::processEvents();
    ASSERT_EQ(list().Count(), 0);
    QHeaderView* header = list().header();
    const QFontMetrics metrics(header->font());
    for (int column = 0; column < headers.size(); ++column) {
        SCOPED_TRACE(headers[column].toStdString());
        EXPECT_GE(header->sectionSize(column), metrics.horizontalAdvance(headers[column]));
        // The size hint also covers the header's margins, so this asks for more than the bare text
        // width.
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column));
    }
    EXPECT_FALSE(test::SaveScreenshot({&window}, "keyed-list-empty").empty());
}

// Texts such as "Q2 2024" or "two" cannot be ordered by their column's type, so a cell can carry a
// separate value to sort by. SortValue applies to the row added last and therefore has to follow
// its Add.
TEST_F(KeyedList, CellsWithSortValuesSortByThemAndColumnsFitTheirTexts) {
    {
        auto fill = list().Refill();
        fill.Add("q2", {"second quarter", "two", "Q2 2024"});
        fill.SortValue(1, qint64(2));
        fill.SortValue(2, 45383.0);  // 2024-04-01
        fill.Add("q1", {"first quarter", "one", "Q1 2024"});
        fill.SortValue(1, qint64(1));
        fill.SortValue(2, 45292.0);  // 2024-01-01
        // Has no sort values and counts as lowest in both columns: first when ascending, last when
        // descending.
        fill.Add("q0", {"no date", "none", "unknown"});
    }
    list().SortByColumn(2, Qt::AscendingOrder);
    EXPECT_EQ(Keys(), (QStringList{"q0", "q1", "q2"}));
    list().SortByColumn(1, Qt::DescendingOrder);
    EXPECT_EQ(Keys(), (QStringList{"q2", "q1", "q0"}));
    EXPECT_GE(list().columnWidth(0), list().fontMetrics().horizontalAdvance("second quarter"));

    // Row 0 is q2 after the descending sort, so the removal below leaves q1 and q0.
    list().SetText(0, 0, "changed");
    EXPECT_EQ(list().Text(0, 0), "changed");
    list().RemoveRow(0);
    EXPECT_EQ(Keys(), (QStringList{"q1", "q0"}));
    EXPECT_FALSE(test::SaveScreenshot({&window}, "keyed-list").empty());
}

}  // namespace
}  // namespace tavo::test
