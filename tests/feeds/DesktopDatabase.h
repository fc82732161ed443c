/*
 * Builds a SQLite file with the desktop tables and points the loader's Jet connection string at it
 * through two machine-wide registry values. The constructor sets the values and creates the
 * tables, Run fills or changes them, and ConnectionString gives the text to hand to the loader.
 * The object must outlive every load that uses that string, since the destructor takes the values
 * away again.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ado/Connection.h"
#include "ado/ConnectionString.h"
#include "win/Registry.h"

namespace tavo::test {

/// The stand-in of the desktop product's database: a SQLite file holding its
/// five tables, opened by the loader through the same Jet connection string
/// once the machine settings name the SQLite driver.
class DesktopDatabase {
  public:
    // The path must name a file that does not hold these tables yet, because they are created
    // without a check for existing ones.
    explicit DesktopDatabase(std::string path) : path_(std::move(path)) {
        win::Registry::SetValue(win::Hive::LocalMachine, ado::kDesktopDriverKey,
                                win::RegData::String("DesktopOdbcDriver", "SQLite3"));
        win::Registry::SetValue(win::Hive::LocalMachine, ado::kDesktopDriverKey,
                                win::RegData::String("DesktopOdbcFileKey", "Database"));
        std::string budgets;
        // Adds 2 yearly and 26 period columns for each of two years, 56 in all.
        for (int year = 1; year <= 2; ++year) {
            const std::string y = std::to_string(year);
            budgets += ", ClientBudget" + y + " NUMERIC(19,4), ClientActual" + y + " NUMERIC(19,4)";
            for (int p = 1; p <= 13; ++p) {
                // The period is padded to two digits and the year digit follows: period 3 of year
                // 2 gives ClientBudget032, period 13 of year 1 gives ClientBudget131.
                const std::string pp = (p < 10 ? "0" : "") + std::to_string(p) + y;
                budgets +=
                    ", ClientBudget" + pp + " NUMERIC(19,4), ClientActual" + pp + " NUMERIC(19,4)";
            }
        }
        // The budget columns go at the end of the Client table; their text begins with a comma, so
        // it joins straight on to ActionCode8.
        Run(
            {"CREATE TABLE Client (AccountCode VARCHAR(32), Rate VARCHAR(8), ClientDesc1 "
             "VARCHAR(72), ClientDesc2 VARCHAR(72), ClientDesc3 VARCHAR(72), ClientDesc4 "
             "VARCHAR(72), ClientDesc5 VARCHAR(72), AltAcctCode VARCHAR(32), ActionCode1 "
             "VARCHAR(1), ActionCode2 VARCHAR(1), ActionCode3 VARCHAR(1), ActionCode4 VARCHAR(1), "
             "ActionCode5 VARCHAR(1), ActionCode6 VARCHAR(1), ActionCode7 VARCHAR(1), ActionCode8 "
             "VARCHAR(1)" +
                 budgets + ")",
             "CREATE TABLE Rate (RateTable VARCHAR(8), RateCode VARCHAR(8), RateIndex INTEGER, "
             "Description VARCHAR(40), RateValue DOUBLE, ResourceValue DOUBLE, DiscountDollars "
             "NUMERIC(19,4), Discount DOUBLE, DiscountIndex INTEGER, RateValue1 VARCHAR(1), "
             "RateValue2 VARCHAR(1), RateValue3 VARCHAR(1), RateValue4 VARCHAR(1), RateValue5 "
             "VARCHAR(1), RateValue6 VARCHAR(1), RateValue7 VARCHAR(1), RateValue8 VARCHAR(1), "
             "RateValue9 VARCHAR(1), RateValue10 VARCHAR(1), Notes VARCHAR(20))",
             "CREATE TABLE RateToRateGroup (RateCode VARCHAR(8), RateGroup INTEGER)",
             "CREATE TABLE RateGroup (RateGroup INTEGER, GroupTitle VARCHAR(32), GroupTitleLong "
             "VARCHAR(255))",
             "CREATE TABLE Summary (FromDate TIMESTAMP, ToDate TIMESTAMP, Period INTEGER, "
             "AccountCode4 VARCHAR(32), RateTable VARCHAR(8), RateCode VARCHAR(8), BillFlag1 "
             "VARCHAR(1), BillFlag2 VARCHAR(1), BillFlag3 VARCHAR(1), BillFlag4 VARCHAR(1), "
             "BillFlag5 VARCHAR(1), BillFlag6 VARCHAR(1), BillFlag7 VARCHAR(1), BillFlag8 "
             "VARCHAR(1), BillFlag9 VARCHAR(1), RateValue DOUBLE, ResourceUnits DOUBLE, BreakId "
             "INTEGER, MoneyValue NUMERIC(19,4))"});
    }
    // The values hold for the whole machine, so they must not remain for later tests. Two objects
    // alive together share them, and the first to go removes them for both. The file itself is
    // left in place.
    ~DesktopDatabase() {
        win::Registry::DeleteValue(win::Hive::LocalMachine, ado::kDesktopDriverKey,
                                   "DesktopOdbcDriver");
        win::Registry::DeleteValue(win::Hive::LocalMachine, ado::kDesktopDriverKey,
                                   "DesktopOdbcFileKey");
    }
    /// Runs statements on the file, on a connection closed afterwards.
    void Run(const std::vector<std::string>& statements) const {
        ado::Connection conn;
        // Names the driver directly and so does not depend on the registry values. Quoting keeps a
        // path with special characters together as one value.
        conn.Open("Driver=SQLite3;Database=" + ado::QuoteOdbcValue(path_));
        for (const std::string& sql : statements) conn.Execute(sql);
        conn.Close();
    }
    /// The connection string the desktop load window builds.
    std::string ConnectionString() const {
        // This text still names the Jet provider; it leads to SQLite only while the registry
        // values are set.
        return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path_;
    }
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace tavo::test
