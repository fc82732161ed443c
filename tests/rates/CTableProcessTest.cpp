/*
 * Checks how CTableProcess stores CPU factors, against the databases that the macro at the end
 * instantiates. A factor is keyed by system ID and work ID together, and an empty work ID is a key
 * of its own. The tests add pairs, then read them back through the single lookup, the list or
 * plain SQL. The object needs its connection and settings first, which the fixture takes from
 * RateTest.
 */
#include "rates/CTableProcess.h"

#include <gtest/gtest.h>

#include "RateFixture.h"
#include "vb/RegionalScope.h"

namespace tavo::test {
namespace {

class CpuFactors : public RateTest {
  protected:
    void SetUp() override {
        RateTest::SetUp();
        // A skip in the base SetUp returns from that function only, so it has to be checked here
        // before its members are used.
        if (IsSkipped()) return;
        factors.SetAdoConnectionRef(conn);
        factors.SetConfigSettingsRef(settings.get());
    }
    CTableProcess factors;
};

TEST_P(CpuFactors, PairsAreAddedOnceWithTheFactorWrittenWithAPoint) {
    // German settings write 1.5 as "1,5", which would break an SQL number. The list below still
    // shows the comma.
    vb::test::RegionalScope german(vb::test::RegionalScope::German());
    ASSERT_TRUE(factors.AddCPUNormFactor("SYS1", "", 1.5)) << factors.LastErrorMessage();
    EXPECT_FALSE(factors.AddCPUNormFactor("SYS1", "", 2));
    EXPECT_EQ(factors.LastErrorMessage(), "System ID / Work ID combination already exists.");
    ASSERT_TRUE(factors.AddCPUNormFactor("SYS1", "CICS", 0.75));
    ASSERT_TRUE(factors.AddCPUNormFactor("O'SYS", "W'1", 2));
    double factor = -1;
    ASSERT_TRUE(factors.GetCpuNormFactor("SYS1", "", factor));
    EXPECT_DOUBLE_EQ(factor, 1.5);
    ASSERT_TRUE(factors.GetCpuNormFactor("O'SYS", "W'1", factor));
    EXPECT_DOUBLE_EQ(factor, 2);
    // A missing pair returns false with an empty message and sets the factor to 0, which tells it
    // apart from a failure.
    EXPECT_FALSE(factors.GetCpuNormFactor("SYS1", "NONE", factor));
    EXPECT_EQ(factors.LastErrorMessage(), "");
    EXPECT_EQ(factor, 0);

    vb::Variant list;
    long count = 0;
    ASSERT_TRUE(factors.GetCpuNormFactorList(list, count));
    EXPECT_EQ(ListRows(list, count),
              (std::vector<std::string>{"O'SYS|W'1|2|", "SYS1||1,5|", "SYS1|CICS|0,75|"}));
}

TEST_P(CpuFactors, BlankSystemsAreRefusedWithTheirTwoSpellings) {
    double factor = 3;
    EXPECT_FALSE(factors.AddCPUNormFactor("  ", "", 1));
    EXPECT_EQ(factors.LastErrorMessage(), "System ID cannot be blank.");
    EXPECT_FALSE(factors.GetCpuNormFactor(" ", "", factor));
    EXPECT_EQ(factors.LastErrorMessage(), "SystemID cannot be blank.");
    EXPECT_FALSE(factors.UpdateCpuNormFactor(" ", "", 1));
    EXPECT_EQ(factors.LastErrorMessage(), "SystemID cannot be blank.");
    // Removing with a blank system is no error, unlike the other calls.
    EXPECT_TRUE(factors.RemoveCpuNormFactor(" ", ""));
}

TEST_P(CpuFactors, UpdatesAndRemovals) {
    ASSERT_TRUE(factors.AddCPUNormFactor("SYS1", "A", 1));
    ASSERT_TRUE(factors.AddCPUNormFactor("SYS1", "B", 1));
    ASSERT_TRUE(factors.UpdateCpuNormFactor("SYS1", "A", 4.25));
    // Updating a pair that does not exist succeeds and adds no row: the count further down is 1
    // after one removal.
    EXPECT_TRUE(factors.UpdateCpuNormFactor("SYS9", "A", 4.25));
    double factor = 0;
    ASSERT_TRUE(factors.GetCpuNormFactor("SYS1", "A", factor));
    EXPECT_DOUBLE_EQ(factor, 4.25);
    ASSERT_TRUE(factors.RemoveCpuNormFactor("SYS1", "A"));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVOCPUNormalization"), "1");
    ASSERT_TRUE(factors.RemoveAllCpuNormFactors());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVOCPUNormalization"), "0");
    conn->Execute("DROP TABLE TAVOCPUNormalization");
    // Without the table, removing everything still succeeds, while the list fails and resets the
    // count from 5 to 0.
    EXPECT_TRUE(factors.RemoveAllCpuNormFactors()) << factors.LastErrorMessage();
    vb::Variant list;
    long count = 5;
    EXPECT_FALSE(factors.GetCpuNormFactorList(list, count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(factors.LastErrorMessage().rfind("Err#", 0), 0u);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(CpuFactors);

}  // namespace
}  // namespace tavo::test
