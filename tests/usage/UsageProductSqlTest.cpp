// The statements of the duplicate checks on the products that do not run
// here, read from the recording provider: the configuration object lends the
// product's dialect instead of asking a live connection for it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ado/Connection.h"
#include "ado/FakeProvider.h"
#include "clients/CTableIdent.h"
#include "platform/CConfigSettings.h"
#include "platform/CDBInfoDB2.h"
#include "platform/CDBInfoMSSQLServer.h"
#include "platform/CDBInfoOracle.h"
#include "usage/CTableDetail.h"
#include "usage/CTableSummary.h"

namespace tavo {
namespace {

/// A configuration object whose dialect is lent by the test.
class LentDialectSettings : public CConfigSettings {
  public:
    explicit LentDialectSettings(std::shared_ptr<IDBInfo> Dialect) : dialect_(std::move(Dialect)) {}
    std::shared_ptr<IDBInfo> DBInfo() override { return dialect_; }

  private:
    std::shared_ptr<IDBInfo> dialect_;
};

struct ProductCase {
    std::string name;
    std::string dbmsName;
    std::function<std::shared_ptr<IDBInfo>()> make;
    /// The one-row table of the detail check ("" where none is needed).
    std::string from;
    /// 2026-03-01 08:30:00 as a date-time literal, and 2026-03-01 as a date literal.
    std::string dateTime, date;
    /// The data source the product's own bulk loader opens, the lent
    /// connection's string, and the start of its INSERT.
    std::string dsn, connectionString, insertHead;
    /// The savepoint statements of a level inside a transaction: begin,
    /// rollback, release ("" where the product has none).
    std::string save, rollback, release;
};

void PrintTo(const ProductCase& c, std::ostream* out) {
    *out << c.name;
}

class UsageProductSql : public testing::TestWithParam<ProductCase> {
  protected:
    void SetUp() override {
        fake = std::make_shared<ado::FakeProvider>(GetParam().dbmsName);
        conn = std::make_shared<ado::Connection>();
        conn->OpenWithProvider(fake, GetParam().connectionString);
        // The bulk loader's own connection reaches the same fake.
        ado::FakeProvider::Register(GetParam().dsn, fake);
        fake->Script("SELECT", ado::FakeResult::Table({"Found"}, {}));  // nothing stored
        settings = std::make_unique<LentDialectSettings>(GetParam().make());
    }
    void TearDown() override { ado::FakeProvider::UnregisterAll(); }
    template <class Table>
    void Lend(Table& table) {
        table.SetAdoConnectionRef(conn);
        table.SetConfigSettingsRef(settings.get());
    }
    std::string Last() const { return fake->Statements().back(); }

    std::shared_ptr<ado::FakeProvider> fake;
    std::shared_ptr<ado::Connection> conn;
    std::unique_ptr<LentDialectSettings> settings;
};

TEST_P(UsageProductSql, DetailDuplicateCheckUsesTheProductsOneRowTableAndLiterals) {
    const ProductCase& p = GetParam();
    CTableDetail detail;
    Lend(detail);
    const vb::Date start = vb::MakeDate(2026, 3, 1, 8, 30, 0);
    EXPECT_FALSE(
        detail.DuplicateRecordCheck("ACCT'01  ", {"CPU", "DISK    "}, start, start, {1.5, -2.0}));
    EXPECT_EQ(detail.LastErrorMessage(), "");
    EXPECT_EQ(Last(),
              "SELECT 1 AS FoundIndicator" + p.from +
                  " WHERE (2 IN (SELECT COUNT(LoadTrackingUID) AS ResourceCount FROM TAVODetail "
                  "WHERE AccountCode = 'ACCT''01' AND StartDate=" +
                  p.dateTime + " AND EndDate=" + p.dateTime +
                  " GROUP BY LoadTrackingUID, DetailUID, DetailLine HAVING SUM(CASE WHEN "
                  "(RateCode='CPU' AND ResourceUnits BETWEEN 1.499995 AND 1.500005) OR "
                  "(RateCode='DISK' AND ResourceUnits BETWEEN -2.000005 AND -1.999995) THEN 1 "
                  "ELSE 0 END) = 2))");
}

TEST_P(UsageProductSql, SummaryDuplicateCheckUsesTheProductsDateLiterals) {
    const ProductCase& p = GetParam();
    CTableSummary summary;
    Lend(summary);
    const vb::Date day = vb::MakeDate(2026, 3, 1);
    EXPECT_FALSE(summary.DuplicateRecordCheck("ACCT", "STD", "CPU", day, day, day, day, "1", 2.5));
    EXPECT_EQ(summary.LastErrorMessage(), "");
    EXPECT_EQ(Last(),
              "SELECT AccountCode FROM TAVOSummary WHERE AccountCode = 'ACCT' AND "
              "RateTable='STD' AND RateCode='CPU' AND StartDate=" +
                  p.date + " AND EndDate=" + p.date + " AND UsageStartDate=" + p.date +
                  " AND UsageEndDate=" + p.date +
                  " AND Shift='1' AND ResourceUnits BETWEEN 2.499995 AND 2.500005");
}

// Detail rows in bulk go through the product's own loader, which gets the
// registered table name and sends the rows on its own connection.
TEST_P(UsageProductSql, DetailRowsInBulkGoThroughTheProductsLoader) {
    const ProductCase& p = GetParam();
    CTableDetail detail;
    Lend(detail);
    detail.SetUseBulkLoad(true);
    const vb::Date start = vb::MakeDate(2026, 3, 1, 8, 30, 0);
    for (int32_t line = 1; line <= 2; ++line)
        ASSERT_TRUE(detail.AddDetail(7, 100, line, "ACCT  ", start, start, "1", "AUD", "SRC", 1,
                                     "CPU", 1.5, start, start))
            << detail.LastErrorMessage();
    ASSERT_TRUE(detail.AddDetail(-1, 0, 0, "", start, start, "", "", "", 0, "", 0, start, start))
        << detail.LastErrorMessage();
    std::vector<std::string> inserts;
    std::size_t rows = 0;
    for (const ado::FakeCall& call : fake->Calls()) {
        if (call.What == ado::FakeCall::Prepare) inserts.push_back(call.Text);
        if (call.What == ado::FakeCall::ExecuteArray) rows += call.Values.size();
    }
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_EQ(inserts[0].rfind(p.insertHead + "LoadTrackingUID,DetailUID,", 0), 0u) << inserts[0];
    EXPECT_EQ(rows, 2u);
}

// A new identifier is inserted under a savepoint inside the caller's
// transaction, in the product's own statements, and never committed by
// itself; an insert refused (another process took the number) is rolled back
// to the savepoint and tried again.
TEST_P(UsageProductSql, ANewIdentifierIsInsertedUnderASavepointOfTheProduct) {
    const ProductCase& p = GetParam();
    CTableIdent ident;
    Lend(ident);
    // Each number is taken from the identifier counter on the configuration's
    // own connection, which reaches the same fake and commits by itself.
    settings->SetConnectionString(p.connectionString);
    fake->Script("INSERT INTO TAVOConfigOptions", ado::FakeResult::Affected(1));
    fake->Script("INSERT INTO TAVOIdent", ado::FakeResult::Failure("duplicate key", "23000"), 1);
    conn->BeginTrans();
    fake->ClearCalls();
    ASSERT_TRUE(ident.AddDetailIdent(7, 100, 1, "job", "J1")) << ident.LastErrorMessage();
    std::vector<std::string> seen;
    int counterTakes = 0;
    bool counter = false;
    for (const ado::FakeCall& call : fake->Calls()) {
        // From the counter's connection to the end of its own transaction.
        if (call.What == ado::FakeCall::Connect) counter = true;
        if (counter && call.What == ado::FakeCall::Commit) {
            ++counterTakes;
            counter = false;
            continue;
        }
        if (counter) continue;
        if (call.What == ado::FakeCall::Commit || call.What == ado::FakeCall::Rollback)
            seen.push_back(call.Text);
        if (call.What == ado::FakeCall::Execute && call.Text.rfind("SELECT", 0) != 0 &&
            call.Text.find("TAVODetailIdent") == std::string::npos)
            seen.push_back(call.Text);  // the identifier's own statements
    }
    const std::string insert =
        "INSERT INTO TAVOIdent (IdentNumber, IdentName, IdentDescription) VALUES (1,'JOB', 'JOB')";
    std::vector<std::string> expected = {p.save, insert, p.rollback};
    if (!p.release.empty()) expected.push_back(p.release);
    expected.insert(expected.end(), {p.save, insert});
    if (!p.release.empty()) expected.push_back(p.release);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(counterTakes, 2) << "one number for each try";
    conn->RollbackTrans();
}

template <class T>
std::function<std::shared_ptr<IDBInfo>()> Make() {
    return [] { return std::make_shared<T>(); };
}

INSTANTIATE_TEST_SUITE_P(
    Products, UsageProductSql,
    testing::Values(
        ProductCase{"Oracle", "Oracle", Make<CDBInfoOracle>(), " FROM DUAL",
                    "to_date('2026-03-01 08:30:00', 'YYYY-MM-DD HH24:MI:SS')",
                    "to_date('2026-03-01', 'YYYY-MM-DD')", "BulkOra",
                    "Provider=ORAOLEDB.ORACLE;Data Source=ORCL;User ID=loader;Password=secret;"
                    "TAVOPWD=secret;DSN=BulkOra;TAVODBObjectPrefix=",
                    "INSERT INTO TAVODetail(", "SAVEPOINT tavo_sp1",
                    "ROLLBACK TO SAVEPOINT tavo_sp1", ""},
        ProductCase{"DB2", "DB2/LINUXX8664", Make<CDBInfoDB2>(), " FROM SYSIBM.SYSDUMMY1",
                    "'2026-03-01-08.30.00'", "'2026-03-01-00.00.00'", "BulkDb2",
                    "Provider=IBMDADB2;DSN=BulkDb2;UID=loader;PWD=secret;TAVOPWD=secret;"
                    "TAVODBObjectPrefix=",
                    "INSERT INTO TAVODetail(", "SAVEPOINT tavo_sp1 ON ROLLBACK RETAIN CURSORS",
                    "ROLLBACK TO SAVEPOINT tavo_sp1", "RELEASE SAVEPOINT tavo_sp1"},
        ProductCase{"SQLServer", "Microsoft SQL Server", Make<CDBInfoMSSQLServer>(), "",
                    "'20260301 08:30:00'", "'20260301'", "BulkSql",
                    "Provider=SQLOLEDB;Server=db1;UID=loader;PWD=secret;DSN=BulkSql;"
                    "TAVODBObjectPrefix=",
                    "INSERT INTO TAVODetail WITH (TABLOCK) (", "SAVE TRANSACTION tavo_sp1",
                    "ROLLBACK TRANSACTION tavo_sp1", ""}),
    [](const testing::TestParamInfo<ProductCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tavo
