/*
 * Checks that a row's sequence follows its position, counted from 1, through filling and moving.
 * Moves take a zero-based row index, exchange the row with its neighbour and return its new index,
 * or -1 when nothing can move.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/forms/CSequenceList.h"

namespace tavo {
namespace {

// Joins key and sequence so that one comparison covers both row order and numbering.
std::vector<std::string> Shown(const CSequenceList& list) {
    std::vector<std::string> rows;
    for (const auto& row : list.Rows()) rows.push_back(row.Key + ":" + row.Sequence);
    return rows;
}

CSequenceList Filled() {
    CSequenceList list;
    // Stored sequences 5, 0, 9 are never shown: the fill numbers positions.
    list.Fill({{"ID#000000001", "000000001", "A", "a", "5"},
               {"ID#000000002", "000000002", "B", "", "0"},
               {"ID#000000003", "000000003", "C", "c", "9"}});
    return list;
}

TEST(SequenceList, FillNumbersPositionsAndMovesExchangeNeighbours) {
    CSequenceList list = Filled();
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"ID#000000001:1", "ID#000000002:2",
                                                     "ID#000000003:3"}));
    // Row C goes from index 2 to 1 and takes sequence 2, while B drops to 3.
    EXPECT_EQ(list.MoveUp(2), 1);
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"ID#000000001:1", "ID#000000003:2",
                                                     "ID#000000002:3"}));
    // The name travels with its key; only the sequence stays with the position.
    EXPECT_EQ(list.Rows()[1].Name, "C");
    EXPECT_EQ(list.MoveDown(0), 1);
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"ID#000000003:1", "ID#000000001:2",
                                                     "ID#000000002:3"}));
}

TEST(SequenceList, EdgesAndTextsThatAreNoNumbers) {
    CSequenceList list = Filled();
    EXPECT_EQ(list.MoveUp(0), -1);
    EXPECT_EQ(list.MoveDown(2), -1);
    EXPECT_EQ(list.MoveDown(-1), -1);
    EXPECT_EQ(list.MoveUp(7), -1);
    CSequenceList odd;
    // Blank stored sequences do not hinder a move, since positions supply the numbers.
    odd.Fill({{"K1", "1", "", "", ""}, {"K2", "2", "", "", ""}});
    EXPECT_EQ(odd.MoveDown(0), 1);
    EXPECT_EQ(Shown(odd), (std::vector<std::string>{"K2:1", "K1:2"}));
    CSequenceList empty;
    empty.Fill({});
    EXPECT_EQ(empty.MoveUp(0), -1);
}

}  // namespace
}  // namespace tavo
