/*
 * Checks CTableRateIdentifiers, which keeps pairs of rate code and identifier number. The first
 * suite works on a test database: it adds pairs, rebuilds them from loaded detail lines, makes
 * statements fail and reads the pairs back per code and per group. The two later suites put a
 * scripted FakeProvider under the connection, so that answers and SQL dialects of SQL Server,
 * Oracle and DB2 can be tested without those products. The last one turns to CTableRate and its
 * GetRateCodesTop8 statement.
 */
#include "rates/CTableRateIdentifiers.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "RateFixture.h"
#include "ado/FakeProvider.h"
#include "ado/Transaction.h"

namespace tavo::test {
namespace {

class RateIdentifiers : public RateTest {
  protected:
    void SetUp() override {
        RateTest::SetUp();
        // A skip in the base SetUp only returns from that function, so this one must stop by
        // itself before it uses the connection and settings.
        if (IsSkipped()) return;
        ids.SetAdoConnectionRef(conn);
        ids.SetConfigSettingsRef(settings.get());
    }
    /// A loaded detail line of `code` with identifier values for `idents`.
    void DetailLine(long uid, long line, const std::string& code, std::vector<long> idents) {
        // The load number 1, `uid` and `line` are repeated in the identifier rows and tie them to
        // this line. An empty `idents` gives a line without identifiers. `code` goes into the SQL
        // as it stands, so it must not contain an apostrophe.
        conn->Execute("INSERT INTO TAVODetail (LoadTrackingUID, DetailUID, DetailLine, RateCode) "
                      "VALUES (1, " + std::to_string(uid) + ", " + std::to_string(line) + ", '" +
                      code + "')");
        for (long ident : idents)
            conn->Execute("INSERT INTO TAVODetailIdent (LoadTrackingUID, DetailUID, DetailLine, "
                          "IdentNumber, IdentValue) VALUES (1, " + std::to_string(uid) + ", " +
                          std::to_string(line) + ", " + std::to_string(ident) + ", 'v')");
    }
    std::vector<std::string> Pairs() {
        return Query("SELECT RateCode, IdentNumber FROM TAVORateIdentifiers");
    }

    CTableRateIdentifiers ids;
};

TEST_P(RateIdentifiers, ARepeatedPairIsSuccessAndKeepsAnOpenTransactionUsable) {
    {
        // In PostgreSQL a failed statement blocks its transaction until a rollback. The repeated
        // pair must therefore not leave such a failure behind, which the third insert and the
        // commit prove.
        ado::Transaction tx(*conn);
        ASSERT_TRUE(ids.AddRateIdentifierByIdentNumber("CPU", 3)) << ids.LastErrorMessage();
        ASSERT_TRUE(ids.AddRateIdentifierByIdentNumber("CPU", 3)) << ids.LastErrorMessage();
        EXPECT_EQ(ids.LastErrorMessage(), "");
        // The apostrophe must be escaped in the statement and come back as a single one.
        ASSERT_TRUE(ids.AddRateIdentifierByIdentNumber("O'K", 4));
        tx.commit();
    }
    EXPECT_EQ(Pairs(), (std::vector<std::string>{"CPU|3|", "O'K|4|"}));
}

TEST_P(RateIdentifiers, ARealFailureIsFalseWithTheErrorText) {
    conn->Execute("DROP TABLE TAVORateIdentifiers");
    EXPECT_FALSE(ids.AddRateIdentifierByIdentNumber("CPU", 3));
    EXPECT_EQ(ids.LastErrorMessage().rfind("Err#", 0), 0u) << ids.LastErrorMessage();
    // Without a connection the call returns false with a fixed text instead of an "Err#" message.
    CTableRateIdentifiers bare;
    EXPECT_FALSE(bare.AddRateIdentifierByIdentNumber("CPU", 3));
    EXPECT_EQ(bare.LastErrorMessage(), "The ADO Connection reference has not been set.");
}

TEST_P(RateIdentifiers, ARebuildKeepsTheDistinctPairsOfTheLoadedLinesAndItsTimeOut) {
    // No detail line has this pair, so the rebuild must drop it.
    ASSERT_TRUE(ids.AddRateIdentifierByIdentNumber("GONE", 9));
    DetailLine(1, 1, "CPU", {1, 2});
    DetailLine(1, 2, "CPU", {1});
    DetailLine(2, 1, "DISK", {2});
    DetailLine(3, 1, "TAPE", {});
    conn->CommandTimeout(17);
    ASSERT_TRUE(ids.Rebuild()) << ids.LastErrorMessage();
    // Four identifier values give three pairs: CPU with 1 occurs on two lines and is kept once.
    // TAPE has no values and so no row.
    EXPECT_EQ(Pairs(), (std::vector<std::string>{"CPU|1|", "CPU|2|", "DISK|2|"}));
    // The connection is shared with other code, so a rebuild has to hand it back with the time-out
    // it found.
    EXPECT_EQ(conn->CommandTimeout(), 17);

    // The identifier values stay in TAVODetailIdent; without their detail lines they no longer
    // yield pairs.
    conn->Execute("DELETE FROM TAVODetail");
    ASSERT_TRUE(ids.Rebuild());
    EXPECT_TRUE(Pairs().empty());
}

TEST_P(RateIdentifiers, ARebuildThatFailsAfterTheDeleteLeavesTheTableAsItWas) {
    ASSERT_TRUE(ids.AddRateIdentifierByIdentNumber("KEPT", 9));
    DetailLine(1, 1, "CPU", {1});
    // Set up only after KEPT is stored, since that is an INSERT too. The rebuild's delete still
    // passes and its insert fails, so KEPT can be there afterwards only if the delete was undone.
    RefuseStatements(GetParam(), *conn, "TAVORateIdentifiers", "INSERT");
    conn->CommandTimeout(23);
    EXPECT_FALSE(ids.Rebuild());
    EXPECT_NE(ids.LastErrorMessage().find("refused by the test"), std::string::npos)
        << ids.LastErrorMessage();
    EXPECT_EQ(Pairs(), std::vector<std::string>{"KEPT|9|"});
    // The time-out must be restored on the failing path as well.
    EXPECT_EQ(conn->CommandTimeout(), 23);
}

TEST_P(RateIdentifiers, ArraysAndRecordsetsOfACodeAndOfAGroup) {
    ASSERT_TRUE(rates.AddRateCode(0, "STD", "CPU"));
    ASSERT_TRUE(rates.AddRateCode(0, "STD", "DISK"));
    long group = 0;
    ASSERT_TRUE(rates.AddRateGroup(0, "Compute", "", group, 3));
    ASSERT_TRUE(rates.AddRateCodeToRateGroup("CPU", group));
    ASSERT_TRUE(rates.AddRateCodeToRateGroup("DISK", group));
    conn->Execute("INSERT INTO TAVOIdent (IdentNumber, IdentName, IdentDescription) VALUES "
                  "(1, 'USER', 'User'), (2, 'JOB', 'Job')");
    for (const auto& [code, ident] : {std::pair<const char*, long>{"CPU", 1}, {"CPU", 2},
                                      {"DISK", 1}})
        ASSERT_TRUE(ids.AddRateIdentifierByIdentNumber(code, ident));

    const vb::Variant cpu = ids.GetRateCodeIdentifiers("CPU");
    ASSERT_TRUE(cpu.IsArray()) << ids.LastErrorMessage();
    // These bounds count from 0, columns first and rows second: an upper bound of 1 in the second
    // dimension means the two rows USER and JOB.
    EXPECT_EQ(cpu.Array().UBound(1), 1);
    EXPECT_EQ(cpu.Array().UBound(2), 1);
    EXPECT_TRUE(ids.GetRateCodeIdentifiers("NONE").IsEmpty());

    const vb::Variant byGroup = ids.GetRateGroupIdentifiers(std::to_string(group));
    ASSERT_TRUE(byGroup.IsArray());
    EXPECT_EQ(byGroup.Array().UBound(2), 1);  // USER once
    // The group arrives as text and is converted to a 16-bit number: "abc" is a type mismatch,
    // error 13, and 70000 overflows, error 6. Both give an empty result instead of an exception.
    EXPECT_TRUE(ids.GetRateGroupIdentifiers("abc").IsEmpty());
    EXPECT_EQ(ids.LastErrorMessage().rfind("Err#13", 0), 0u) << ids.LastErrorMessage();
    EXPECT_TRUE(ids.GetRateGroupIdentifiers("70000").IsEmpty());
    EXPECT_EQ(ids.LastErrorMessage().rfind("Err#6", 0), 0u) << ids.LastErrorMessage();

    auto rs = ids.GetIdentifiersForRateGroup(3);  // by PrintIndex
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->RecordCount(), 2);
    // The group's number is 2, because storing CPU had made the fallback group as 1. Read as a
    // print index, 2 matches no group here, so 0 rows are expected.
    EXPECT_EQ(ids.GetIdentifiersForRateGroup(static_cast<int16_t>(group))->RecordCount(),
              group == 3 ? 2 : 0);
    auto forCode = ids.GetIdentifiersForRateCode("DISK");
    ASSERT_TRUE(forCode);
    EXPECT_EQ(forCode->RecordCount(), 1);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(RateIdentifiers);

// ---- The products that do not run here ----------------------------------------------

struct DuplicateCase {
    const char* name;
    const char* dbmsName;
    // `number` is the error number ADO reports, `nativeError` the product's own code.
    long number, nativeError;
    bool success;
};

class RateIdentifierDuplicates : public testing::TestWithParam<DuplicateCase> {
  protected:
    // Registered fakes outlive the test body, so they are removed here before another test
    // registers the same name.
    void TearDown() override { ado::FakeProvider::UnregisterAll(); }
};

TEST_P(RateIdentifierDuplicates, TheProductsDuplicateKeyAnswerIsSuccess) {
    const DuplicateCase& row = GetParam();
    host::ScopedScriptedHost host;
    auto fake = std::make_shared<ado::FakeProvider>(row.dbmsName);
    ado::FakeProvider::Register("RateFake", fake);
    ado::FakeResult failure = ado::FakeResult::Failure("duplicate", "23000", row.nativeError);
    // Replaces the first error record so that it carries the case's own ADO number. The SQLSTATE
    // is "23000" in the failing cases too, so that state alone must not be taken for a duplicate.
    failure.Records[0] = ado::Error(row.number, "duplicate", "fake", "23000", row.nativeError);
    fake->Script("INSERT INTO TAVORateIdentifiers", failure);
    auto conn = std::make_shared<ado::Connection>();
    conn->Open("DSN=RateFake");
    CConfigSettings settings;
    settings.SetConnectionString("DSN=RateFake");
    CTableRateIdentifiers ids;
    ids.SetAdoConnectionRef(conn);
    ids.SetConfigSettingsRef(&settings);
    EXPECT_EQ(ids.AddRateIdentifierByIdentNumber("CPU", 3), row.success) << ids.LastErrorMessage();
    // An accepted duplicate must leave no error text, and a real failure must leave one.
    EXPECT_EQ(ids.LastErrorMessage().empty(), row.success) << ids.LastErrorMessage();
    const auto statements = fake->Statements();
    // Shows that the INSERT was really sent, so the success comes from judging the answer and not
    // from skipping the statement.
    EXPECT_NE(std::find(statements.begin(), statements.end(),
                        "INSERT INTO TAVORateIdentifiers (RateCode, IdentNumber) VALUES ('CPU',3)"),
              statements.end());
}

// Going through int keeps the value negative, -2147217900. Cast straight to a 64-bit long it would
// be 2147749396 and no longer equal the signed error number.
constexpr long kErrorsInCommand = static_cast<long>(static_cast<int>(0x80040E14u));

// 2627, 1 and -803 are the duplicate-key codes of the three products; 208 and -204 are other
// errors and must stay failures. OracleErrorsOccurred has native error 0, so there the ADO number
// has to mark the duplicate.
INSTANTIATE_TEST_SUITE_P(
    Products, RateIdentifierDuplicates,
    testing::Values(
        DuplicateCase{"SQLServer", "Microsoft SQL Server", kErrorsInCommand, 2627, true},
        DuplicateCase{"SQLServerOther", "Microsoft SQL Server", kErrorsInCommand, 208, false},
        DuplicateCase{"Oracle", "Oracle", kErrorsInCommand, 1, true},
        DuplicateCase{"OracleErrorsOccurred", "Oracle", 265946, 0, true},
        DuplicateCase{"DB2", "DB2/LINUXX8664", kErrorsInCommand, -803, true},
        DuplicateCase{"DB2Other", "DB2/LINUXX8664", kErrorsInCommand, -204, false}),
    [](const testing::TestParamInfo<DuplicateCase>& info) { return info.param.name; });

// ---- Row limits of the products that do not run here ---------------------------------

struct RowLimitCase {
    const char* name;
    const char* dbmsName;
    // The statement must start with `begins` and stop with `ends`; `substring` is the product's
    // name for the function that cuts the code.
    const char* begins;
    const char* substring;
    const char* ends;
};

class RateCodesTop8Products : public testing::TestWithParam<RowLimitCase> {
  protected:
    void TearDown() override { ado::FakeProvider::UnregisterAll(); }
};

TEST_P(RateCodesTop8Products, TheStatementTakesTheProductsRowLimit) {
    const RowLimitCase& row = GetParam();
    host::ScopedScriptedHost host;
    auto fake = std::make_shared<ado::FakeProvider>(row.dbmsName);
    ado::FakeProvider::Register("RateFake", fake);
    // One row is enough, because the test is about the text of the statement and not about how
    // many rows return.
    fake->Script("DecimalPlacesFlag",
                 ado::FakeResult::Table({"RateCode", "RateIndex", "DecimalPlacesFlag"},
                                        {{vb::Variant("CPU"), vb::Variant("1"), vb::Variant("2")}}));
    auto conn = std::make_shared<ado::Connection>();
    conn->Open("DSN=RateFake");
    CConfigSettings settings;
    settings.SetConnectionString("DSN=RateFake");
    CTableRate rates;
    rates.SetAdoConnectionRef(conn);
    rates.SetConfigSettingsRef(&settings);
    // Forgets the statements sent during setup, so that the last one recorded below belongs to
    // GetRateCodesTop8.
    fake->ClearCalls();
    auto rs = rates.GetRateCodesTop8(3);
    ASSERT_TRUE(rs) << rates.LastErrorMessage();
    EXPECT_EQ(rs->RecordCount(), 1);
    const auto statements = fake->Statements();
    ASSERT_FALSE(statements.empty());
    const std::string& sql = statements.back();
    EXPECT_EQ(sql.rfind(row.begins, 0), 0u) << sql;
    EXPECT_NE(sql.find(std::string(row.substring) + "(TAVORate.RateCode,1,4) <> 'SUBT'"),
              std::string::npos)
        << sql;
    // Compared at the very end of the text, so the SQL Server case also proves that no FETCH
    // clause follows its ORDER BY.
    EXPECT_EQ(sql.substr(sql.size() - std::string(row.ends).size()), row.ends) << sql;
}

// SQL Server takes the limit right after SELECT; Oracle and DB2 take it after the ORDER BY.
INSTANTIATE_TEST_SUITE_P(
    Products, RateCodesTop8Products,
    testing::Values(RowLimitCase{"SQLServer", "Microsoft SQL Server", "SELECT TOP 8 TAVORate.",
                                 "SUBSTRING", "ORDER BY TAVORate.RateIndex"},
                    RowLimitCase{"Oracle", "Oracle", "SELECT TAVORate.", "SUBSTR",
                                 "ORDER BY TAVORate.RateIndex FETCH FIRST 8 ROWS ONLY"},
                    RowLimitCase{"DB2", "DB2/LINUXX8664", "SELECT TAVORate.", "SUBSTR",
                                 "ORDER BY TAVORate.RateIndex FETCH FIRST 8 ROWS ONLY"}),
    [](const testing::TestParamInfo<RowLimitCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tavo::test
