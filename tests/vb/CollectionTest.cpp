/*
 * Checks a collection whose items are found by one-based position or by a key that ignores case,
 * along with the error numbers raised by failed calls. Each test fills its own collection, so
 * tests share no state.
 */
#include "vb/Collection.h"

#include <gtest/gtest.h>

#include "RegionalScope.h"

namespace tavo::vb {
namespace {

using test::ErrorNumberOf;

TEST(Collection, FindsItemsByPositionAndByKeyInAnyCase) {
    Collection c;
    c.Add("one", "First");
    c.Add(2.5);
    c.Add("three", "Third");
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(CStr(c.Item("FIRST")), "one");
    EXPECT_EQ(CStr(c.Item(2)), "2.5");
    // A text Variant is looked up as a key, a numeric one as a position.
    EXPECT_EQ(CStr(c.Item(Variant("third"))), "three");
    EXPECT_EQ(CStr(c.Item(Variant(int32_t{1}))), "one");
    EXPECT_TRUE(c.Exists("thIRD"));
    EXPECT_FALSE(c.Exists("second"));
    EXPECT_FALSE(c.Exists(""));
}

TEST(Collection, DuplicateKeyInAnotherCaseIsError457) {
    Collection c;
    c.Add(1, "Key");
    EXPECT_EQ(ErrorNumberOf([&] { c.Add(2, "KEY"); }), 457);
    // The refused Add must leave nothing behind, so the count stays 1.
    EXPECT_EQ(c.Count(), 1);
}

TEST(Collection, MissingKeyIsError5AndBadPositionError9) {
    Collection c;
    c.Add(1, "a");
    EXPECT_EQ(ErrorNumberOf([&] { c.Item("b"); }), 5);
    EXPECT_EQ(ErrorNumberOf([&] { c.Remove("b"); }), 5);
    EXPECT_EQ(ErrorNumberOf([&] { c.Item(0); }), 9);
    EXPECT_EQ(ErrorNumberOf([&] { c.Item(2); }), 9);
    EXPECT_EQ(ErrorNumberOf([&] { c.Remove(2); }), 9);
}

TEST(Collection, RemovingShiftsPositionsAndKeepsKeysFindable) {
    Collection c;
    c.Add("a", "ka");
    c.Add("b", "kb");
    c.Add("c", "kc");
    c.Remove("KA");
    EXPECT_EQ(CStr(c.Item(1)), "b");
    // "c" has moved from position 3 to 2, so its key must lead to the new place.
    EXPECT_EQ(CStr(c.Item("kc")), "c");
    c.Remove(1);
    EXPECT_EQ(c.Count(), 1);
    EXPECT_EQ(CStr(c.Item("kc")), "c");
    EXPECT_FALSE(c.Exists("kb"));
    c.Add("b again", "kb");  // a removed key can be used again
    EXPECT_EQ(CStr(c.Item(2)), "b again");
}

}  // namespace
}  // namespace tavo::vb
