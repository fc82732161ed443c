/*
 * Gives configuration tests a controlled world: environment variables and the current folder
 * redirected for an object's lifetime, real tables on an open connection, or a scripted fake
 * provider. The scoped classes save the old state in their constructors and put it back in their
 * destructors, so they change process-wide state and must be nested, not overlapped. With real
 * tables, a test calls CreateConfigTables and reads results through QueryText and QueryCount. With
 * the fake, it hands recorded statements to WrittenSettingNames to learn which settings were
 * written and in what order.
 */
#include "ConfigTestSupport.h"

#include <cstdlib>

#include "ado/Connection.h"
#include "ado/FakeProvider.h"
#include "ado/Field.h"
#include "vb/Variant.h"

namespace tavo::test {

namespace {
// An unset variable becomes "", because building a std::string from the null that getenv returns
// is undefined. The copy also matters: a later setenv may invalidate the pointer that getenv gave.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}
}  // namespace

ScopedHives::ScopedHives()
    : oldMachine_(Env("TAVO_MACHINE_DIR")), oldConfig_(Env("XDG_CONFIG_HOME")) {
    setenv("TAVO_MACHINE_DIR", (dir_ / "machine").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
}

ScopedHives::~ScopedHives() {
    setenv("TAVO_MACHINE_DIR", oldMachine_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
}

ScopedCurrentDir::ScopedCurrentDir(const std::filesystem::path& folder)
    : old_(std::filesystem::current_path()) {
    // The old folder is already saved by the initializer, so both steps may change the file
    // system. The folder is created first because current_path throws for a folder that does not
    // exist.
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
}

ScopedCurrentDir::~ScopedCurrentDir() {
    // The error_code overload keeps a vanished old folder from throwing, since an exception
    // leaving a destructor ends the process.
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
}

// The prefix is joined to the table names as it stands, so it has to bring its own separator:
// "main." gives main.TAVOConfig, while "main" would give mainTAVOConfig.
void CreateConfigTables(ado::Connection& conn, bool withConfigRow, const std::string& prefix) {
    conn.Execute("CREATE TABLE " + prefix +
                 "TAVOConfig (OrgName VARCHAR(255), AddressLine1 VARCHAR(255), "
                 "AddressLine2 VARCHAR(255), AddressLine3 VARCHAR(255), AddressLine4 VARCHAR(255), "
                 "InvoiceNo INTEGER, InvoiceNumberType VARCHAR(32), Use13Periods CHAR(1), "
                 "UseCalendar CHAR(1), ReportAccessSecurity CHAR(1), "
                 "LocationStandardReports VARCHAR(255), LocationCustomReports VARCHAR(255), "
                 "LocationSavedReports VARCHAR(255), DatabaseVersion VARCHAR(20), "
                 "LastProcessUID INTEGER, CustomReportGroupID INTEGER, "
                 "CustomSpreadsheetGroupID INTEGER, SessionTimeoutMinutes INTEGER, "
                 "AccountParameterSelectionLevel INTEGER, DefaultCrystalViewer INTEGER, "
                 "DBConnectionTimeout INTEGER, LastReportingDate TIMESTAMP)");
    // InvoiceNumberType and the three Location columns are not in the list, so they are Null in
    // this row and tests can meet Null as well as filled settings.
    if (withConfigRow)
        conn.Execute("INSERT INTO " + prefix +
                     "TAVOConfig (OrgName, AddressLine1, AddressLine2, AddressLine3, "
                     "AddressLine4, InvoiceNo, Use13Periods, UseCalendar, ReportAccessSecurity, "
                     "DatabaseVersion, LastProcessUID, CustomReportGroupID, "
                     "CustomSpreadsheetGroupID, SessionTimeoutMinutes, "
                     "AccountParameterSelectionLevel, DefaultCrystalViewer, DBConnectionTimeout, "
                     "LastReportingDate) VALUES ('Vid Avu Vive Didiriv', 'Corporate Headquarters', "
                     "'100 Main Street', 'Springfield', 'United States of America', 1, 'N', 'N', "
                     "'Y', '004.100', 0, 7, 10, 60, 1, 1, 0, '2199-12-31 00:00:00')");
    const std::string optionColumns =
        "PropertyName VARCHAR(80) NOT NULL, PropertyValue VARCHAR(255), "
        "PropertyDescription VARCHAR(255), PropertyType INTEGER, Sequence INTEGER";
    conn.Execute("CREATE TABLE " + prefix + "TAVOConfigOptions (" + optionColumns +
                 ", PRIMARY KEY (PropertyName))");
    conn.Execute("CREATE TABLE " + prefix + "TAVOUserConfigOptions (UserID CHAR(8) NOT NULL, " +
                 optionColumns + ", PRIMARY KEY (UserID, PropertyName))");
    conn.Execute("CREATE TABLE " + prefix +
                 "TAVOUserGroupConfigOptions (GroupID CHAR(8) NOT NULL, " + optionColumns +
                 ", PRIMARY KEY (GroupID, PropertyName))");
    conn.Execute("CREATE TABLE " + prefix +
                 "TAVOCalendar (Year INTEGER NOT NULL, Period INTEGER NOT NULL, "
                 "PeriodBeginDate TIMESTAMP, PeriodEndDate TIMESTAMP, CloseDate TIMESTAMP, "
                 "PRIMARY KEY (Year, Period))");
}

std::string QueryText(ado::Connection& conn, const std::string& sql) {
    auto rs = conn.Execute(sql);
    if (!rs || rs->Eof()) return "";
    // Dates take the ISO form so that expected texts do not depend on how CStr writes a date.
    const vb::Variant& v = rs->Fields(0L).Value();
    if (v.IsNull()) return "";
    return v.Type() == vb::VarType::Date ? vb::ToIsoDateTime(vb::CDate(v)) : vb::CStr(v);
}

long QueryCount(ado::Connection& conn, const std::string& sql) {
    auto rs = conn.Execute(sql);
    if (!rs || rs->Eof()) return 0;
    return vb::CLng(rs->Fields(0L).Value());
}

}  // namespace tavo::test

namespace tavo::test {

std::filesystem::path ShippedDefaultsFile() {
    return std::filesystem::path(TAVO_SOURCE_DIR) / "product" / "Admin" / "Defaults" /
           "TAVOConfigOptions.txt";
}

AdminFolder::AdminFolder(const std::string& defaults, const std::string& name)
    : admin_(root_ / name) {
    std::filesystem::create_directories(admin_ / "Defaults");
    // With empty defaults the Defaults folder exists but holds no file, which is the case of an
    // installation without defaults.
    if (!defaults.empty()) root_.Write(name + "/Defaults/TAVOConfigOptions.txt", defaults);
    // cwd_ is the last member and so is destroyed first: the process leaves the folder before
    // root_ is destroyed.
    cwd_ = std::make_unique<ScopedCurrentDir>(admin_);
}

std::shared_ptr<ado::FakeProvider> RegisterFakeConfig(const std::string& dsn) {
    auto fake = std::make_shared<ado::FakeProvider>("SQLite");
    fake->Script("FROM TAVOConfigOptions", ado::FakeResult::Table({"PropertyName"}, {}));
    fake->Script("COUNT(PropertyName)", ado::FakeResult::Table({"PropertyNameCount"}, {{"0"}}));
    std::vector<std::string> columns;
    ado::Row row;
    for (const char* c : {"OrgName",
                          "AddressLine1",
                          "AddressLine2",
                          "AddressLine3",
                          "AddressLine4",
                          "InvoiceNo",
                          "InvoiceNumberType",
                          "Use13Periods",
                          "UseCalendar",
                          "ReportAccessSecurity",
                          "LocationStandardReports",
                          "LocationCustomReports",
                          "LocationSavedReports",
                          "DatabaseVersion",
                          "LastProcessUID",
                          "CustomReportGroupID",
                          "CustomSpreadsheetGroupID",
                          "SessionTimeoutMinutes",
                          "AccountParameterSelectionLevel",
                          "DefaultCrystalViewer",
                          "DBConnectionTimeout",
                          "LastReportingDate"}) {
        columns.push_back(c);
        // The name is compared as a std::string because comparing the two char pointers would
        // compare addresses. Columns and values are pushed in the same pass, so their positions
        // match.
        row.push_back(
            vb::Variant(std::string(c) == "LastReportingDate" ? "2199-12-31 00:00:00" : "1"));
    }
    // This key is also the beginning of "FROM TAVOConfigOptions", scripted above, so a statement
    // that reads the options table contains both texts. Keep that in mind when changing the keys
    // or their order.
    fake->Script("FROM TAVOConfig", ado::FakeResult::Table(columns, {row}));
    ado::FakeProvider::Register(dsn, fake);
    return fake;
}

std::vector<std::string> WrittenSettingNames(const std::vector<std::string>& statements) {
    std::vector<std::string> names;
    for (const std::string& sql : statements) {
        // rfind with position 0 tests only the start of the text. The blank after SET belongs to
        // the prefix, and the name runs up to the first equals sign: "UPDATE TAVOConfig SET
        // OrgName='x'" yields OrgName. Statements of other shapes are passed over.
        if (sql.rfind("UPDATE TAVOConfig SET ", 0) == 0) {
            const std::size_t start = std::string("UPDATE TAVOConfig SET ").size();
            names.push_back(sql.substr(start, sql.find('=') - start));
        } else if (sql.rfind("INSERT INTO TAVOConfigOptions", 0) == 0) {
            // The 9 is the length of "VALUES ('", so start is the first character of the first
            // quoted value. That value has to be the property name: "... VALUES ('Color', 'red')"
            // yields Color.
            const std::size_t start = sql.find("VALUES ('") + 9;
            names.push_back(sql.substr(start, sql.find('\'', start) - start));
        }
    }
    return names;
}

}  // namespace tavo::test
