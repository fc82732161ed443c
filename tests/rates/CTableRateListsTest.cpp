/*
 * Checks what CTableRate hands back when it lists rate codes, groups and identifiers, as variant
 * arrays and as recordsets. Tests store their rows through the helpers of the fixture class and
 * read them back through the same `rates` object; the helpers mix calls on `rates` with plain SQL
 * on `conn`. Mind the index bases: GetRateCodeList fills an array counted from 1, while the
 * identifier arrays and the standard code arrays count from 0. In both the column comes before the
 * row.
 */
#include "rates/CTableRate.h"

#include <gtest/gtest.h>

#include "RateFixture.h"
#include "ado/Field.h"

namespace tavo::test {
namespace {

class RateLists : public RateTest {
  protected:
    // Value and description are set by SQL after the code is added, with the table in the
    // condition so that CPU of STD and CPU of OTHER keep their own. Names go into the SQL
    // unescaped and must hold no apostrophe. A failing ASSERT_TRUE leaves this helper, not the
    // test that called it.
    void Code(const std::string& table, const std::string& code, double value = 0) {
        ASSERT_TRUE(rates.AddRateCode(0, table, code)) << rates.LastErrorMessage();
        conn->Execute("UPDATE TAVORate SET RateValue=" + std::to_string(value) +
                      ", Description='" + code + " text' WHERE RateCode='" + code +
                      "' AND RateTable='" + table + "'");
    }
    long Group(const std::string& title) {
        long number = -1;
        EXPECT_TRUE(rates.AddRateGroup(0, title, title + " long", number, 0));
        return number;
    }
    /// Identifier `number` named `name`, on a detail line of `code`.
    void Identifier(long number, const std::string& name, const std::string& code) {
        // One identifier may belong to several codes, so a second call with the same number must
        // not fail on the row already stored; the name given first stays.
        conn->Execute("INSERT INTO TAVOIdent (IdentNumber, IdentName, IdentDescription) VALUES (" +
                      std::to_string(number) + ", '" + name + "', '" + name + " text') ON "
                      "CONFLICT (IdentNumber) DO NOTHING");
        conn->Execute("INSERT INTO TAVORateIdentifiers (RateCode, IdentNumber) VALUES ('" + code +
                      "', " + std::to_string(number) + ")");
    }
};

TEST_P(RateLists, TheCodeListCarriesTheGroupTitleOfEveryCode) {
    Code("STD", "CPU", 1.5);
    Code("STD", "DISK", 2);
    Code("OTHER", "CPU", 3);
    Code("OTHER", "ZZZ", 4);
    const long compute = Group("Compute");
    // A link names a code but no rate table, so this one call gives "Compute long" to CPU in STD
    // and in OTHER.
    ASSERT_TRUE(rates.AddRateCodeToRateGroup("CPU", compute));
    // A link in other letter case is another code's (DISK has none); a link to
    // a removed group and a group without long title give "".
    conn->Execute("UPDATE TAVORateToRateGroup SET RateCode='disk' WHERE RateCode='DISK'");
    const long untitled = Group("Untitled");
    conn->Execute("UPDATE TAVORateGroup SET GroupTitleLong=NULL WHERE RateGroup=" +
                  std::to_string(untitled));
    ASSERT_TRUE(rates.ChangeRateCodeGroup("disk", untitled));
    conn->Execute("UPDATE TAVORateToRateGroup SET RateGroup = 99 WHERE RateCode = 'ZZZ'");

    vb::Variant list;
    long count = 0;
    ASSERT_TRUE(rates.GetRateCodeList("", list, count)) << rates.LastErrorMessage();
    std::vector<std::string> rows;
    for (long r = 1; r <= count; ++r) {
        std::string row;
        for (long c = 1; c <= 6; ++c) row += vb::RTrim(vb::CStr(list.Array().At(c, r))) + "|";
        rows.push_back(row);
    }
    // Rows are ordered by table, although STD was filled first, and the third column counts the
    // codes from 1 within each table: ZZZ is the second code of OTHER and gets 2.
    EXPECT_EQ(rows, (std::vector<std::string>{"OTHER|CPU|1|3|CPU text|Compute long|",
                                              "OTHER|ZZZ|2|4|ZZZ text||",
                                              "STD|CPU|1|1.5|CPU text|Compute long|",
                                              "STD|DISK|2|2|DISK text||"}));
    ASSERT_TRUE(rates.GetRateCodeList("STD", list, count));
    EXPECT_EQ(count, 2);
    // An unknown table is no error: the call succeeds, sets the count to 0 and empties the variant
    // that still held the rows of STD.
    ASSERT_TRUE(rates.GetRateCodeList("NONE", list, count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(list.IsEmpty());
}

TEST_P(RateLists, CodesThatDifferOnlyInLetterCaseShowTheirOwnGroups) {
    Code("STD", "CPU", 1);
    Code("STD", "cpu", 2);
    Code("STD", "Cpu", 3);
    ASSERT_TRUE(rates.AddRateCodeToRateGroup("CPU", Group("Processing")));
    ASSERT_TRUE(rates.AddRateCodeToRateGroup("cpu", Group("Storage")));
    vb::Variant list;
    long count = 0;
    ASSERT_TRUE(rates.GetRateCodeList("STD", list, count)) << rates.LastErrorMessage();
    std::vector<std::string> rows;
    for (long r = 1; r <= count; ++r)
        rows.push_back(vb::RTrim(vb::CStr(list.Array().At(2, r))) + "|" +
                       vb::CStr(list.Array().At(6, r)));
    // "Cpu" was linked to "All Unassigned" when it was added.
    EXPECT_EQ(rows, (std::vector<std::string>{"CPU|Processing long", "cpu|Storage long",
                                              "Cpu|All unassigned rate codes"}));
}

TEST_P(RateLists, IdentifierArraysNestPerCodeOrGroupAndAreEmptyWithoutRows) {
    // Both outputs start with leftovers, so the checks below show that a call finding no rows
    // resets them.
    vb::Variant list(std::string("old"));
    int16_t keys = 5;
    ASSERT_TRUE(rates.GetRateCodeIdentifiersArray(list, vb::Variant(), &keys));
    EXPECT_EQ(keys, 0);
    EXPECT_TRUE(list.IsEmpty());

    Code("STD", "CPU");
    Code("OTHER", "CPU");
    Code("STD", "DISK");
    Identifier(2, "JOB", "CPU");
    Identifier(1, "USER", "CPU");
    Identifier(1, "USER", "DISK");
    ASSERT_TRUE(rates.GetRateCodeIdentifiersArray(list, vb::Variant("g"), &keys));
    ASSERT_EQ(keys, 2);
    // `outer` and `cpu` refer into the array held by `list`, so they must be read before `list` is
    // filled again further down.
    const vb::VariantArray& outer = list.Array();
    // Upper bounds of 1 mean two columns, the code and its nested identifier array, and two rows:
    // CPU stands in two rate tables but is listed once.
    EXPECT_EQ(outer.UBound(1), 1);
    EXPECT_EQ(outer.UBound(2), 1);
    EXPECT_EQ(vb::RTrim(vb::CStr(outer.At(0, 0))), "CPU");
    const vb::VariantArray& cpu = outer.At(1, 0).Array();
    EXPECT_EQ(cpu.UBound(2), 1);
    // Identifiers come in the order of their numbers: 1 is first although 2 was linked to CPU
    // before it.
    EXPECT_EQ(vb::CLng(cpu.At(0, 0)), 1);
    EXPECT_EQ(vb::CStr(cpu.At(1, 0)), "USER text");
    EXPECT_EQ(vb::CLng(cpu.At(0, 1)), 2);

    const long unassigned = rates.GetUnassignedRateGroup();
    int16_t third = 7;
    ASSERT_TRUE(rates.GetRateGroupIdentifiersArray(list, &keys, &third));
    EXPECT_EQ(keys, 1);
    EXPECT_EQ(third, 7);
    EXPECT_EQ(vb::CStr(list.Array().At(0, 0)), std::to_string(unassigned));
    EXPECT_EQ(list.Array().At(1, 0).Array().UBound(2), 1);  // USER once, JOB
}

TEST_P(RateLists, StandardCodeArraysAndWebRecordsets) {
    EXPECT_TRUE(rates.GetRateCodeListArray().IsEmpty());
    Code("STANDARD", "CPU", 1);
    Code("STANDARD", "CREDIT", -2);
    Code("OTHER", "MINUS", -3);
    const vb::Variant all = rates.GetRateCodeListArray();
    ASSERT_TRUE(all.IsArray());
    EXPECT_EQ(all.Array().UBound(1), 1);
    EXPECT_EQ(all.Array().UBound(2), 1);
    const vb::Variant credit = rates.GetCreditRateCodes();
    ASSERT_TRUE(credit.IsArray());
    EXPECT_EQ(credit.Array().UBound(2), 0);
    EXPECT_EQ(vb::RTrim(vb::CStr(credit.Array().At(0, 0))), "CREDIT");
    EXPECT_EQ(vb::CStr(credit.Array().At(1, 0)), "CREDIT text");

    auto codes = rates.GetRateCodesForRateTable("STANDARD");
    ASSERT_TRUE(codes);
    EXPECT_EQ(codes->RecordCount(), 2);
    Identifier(1, "USER", "CPU");
    auto withIds = rates.GetRateCodesWIdentifiers("STANDARD");
    ASSERT_TRUE(withIds);
    // CREDIT has no identifier and drops out, which leaves CPU.
    EXPECT_EQ(withIds->RecordCount(), 1);
    EXPECT_EQ(withIds->Fields().Count(), 3);
    auto groups = rates.GetRateGroupsWIdentifiers();
    ASSERT_TRUE(groups);
    EXPECT_EQ(groups->RecordCount(), 1);
    // PostgreSQL folds unquoted column names to lower case, so names are compared in capitals to
    // hold on either database.
    EXPECT_EQ(vb::UCase(groups->Fields(0).Name()), "RATEGROUPID");
    EXPECT_EQ(vb::UCase(groups->Fields(4).Name()), "DECIMALPLACESFLAG");
    auto idents = rates.GetRateGroupsAndIdentifiers();
    ASSERT_TRUE(idents);
    EXPECT_EQ(vb::UCase(idents->Fields(3).Name()), "IDENTNAME");
    EXPECT_EQ(rates.GetRateGroupCount(), 1);
}

TEST_P(RateLists, TheFirstEightCodesOfAGroupLeaveSubtotalsOut) {
    const long g = Group("Compute");
    // Ten codes, the second a subtotal. Without SUBT01 nine are left, C1 and C3 to C10, and the
    // limit of eight cuts off C10. The order is that of adding: sorted as text, C10 would follow
    // C1 and C9 would be missing.
    for (int i = 1; i <= 10; ++i) {
        const std::string code = (i == 2 ? "SUBT01" : "C" + std::to_string(i));
        Code("STD", code);
        ASSERT_TRUE(rates.AddRateCodeToRateGroup(code, g));
    }
    auto rs = rates.GetRateCodesTop8(static_cast<int16_t>(g));
    ASSERT_TRUE(rs) << rates.LastErrorMessage();
    std::vector<std::string> codes;
    for (; !rs->Eof(); rs->MoveNext()) codes.push_back(vb::RTrim(vb::CStr(rs->Fields(0).Value())));
    EXPECT_EQ(codes, (std::vector<std::string>{"C1", "C3", "C4", "C5", "C6", "C7", "C8", "C9"}));
    EXPECT_EQ(vb::UCase(rs->Fields(2).Name()), "DECIMALPLACESFLAG");
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(RateLists);

}  // namespace
}  // namespace tavo::test
