/*
 * Checks the shipped default data files, both as rows in a database and as plain bytes and lines.
 * InitialisedDatabase creates the tables in a MemoryDatabase from the shipped SQLITE definitions,
 * then turns each field of a data file into an SQL literal by the column type that the parsed
 * schema gives, and inserts it. The DefaultData tests build a fresh database for each report
 * version and query it for rows that must exist or must fit together. The file and option tests
 * use no database: they read the files directly, the option tests through OptionDefaultLines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "SchemaModel.h"
#include "SchemaTestSupport.h"
#include "testsupport/TempDir.h"
#include "utilities/CCSVFile.h"

namespace tavo::test {
namespace {

using schemagen::ColumnType;

// The lambda takes an unsigned char because std::toupper is undefined for negative values, which a
// plain char above 0x7F can be.
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// One leading minus is accepted, but no plus sign and no blanks; an empty text and a lone "-"
// fail. The size of the number is not limited.
bool IsWholeNumber(const std::string& s) {
    const std::string digits = (!s.empty() && s[0] == '-') ? s.substr(1) : s;
    return !digits.empty() && std::all_of(digits.begin(), digits.end(),
                                          [](unsigned char c) { return std::isdigit(c); });
}

// The "0" put before the fraction lets it be empty and keeps a minus out of it: "12." passes as
// "12" and "0", while "1.-5" fails on "0-5". "1.2.3" fails because the second dot stays in the
// fraction, and ".5" because nothing stands before the dot.
bool IsNumber(const std::string& s) {
    const auto dot = s.find('.');
    if (dot == std::string::npos) return IsWholeNumber(s);
    return IsWholeNumber(s.substr(0, dot)) && IsWholeNumber("0" + s.substr(dot + 1));
}

// Only the shape is checked, not the calendar: "2026-13-45" passes. The length is tested first, so
// the indexes and substrings after it stay within the text.
bool IsIsoDate(const std::string& s) {
    return s.size() == 10 && s[4] == '-' && s[7] == '-' && IsWholeNumber(s.substr(0, 4)) &&
           IsWholeNumber(s.substr(5, 2)) && IsWholeNumber(s.substr(8, 2));
}

// A quote inside the text is doubled so that it does not end the literal: O'Neil becomes
// 'O''Neil'.
std::string Quote(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

/// The database after the initialisation's loads: every table made from the
/// shipped SQLITE lists, the option defaults loaded first, then the default
/// data in the initialisation's order, id 29 or 30 as the report version says.
class InitialisedDatabase {
  public:
    explicit InitialisedDatabase(bool reportingServices)
        : schema_(schemagen::ParseSchema(ReadFile(SchemaDescriptionFile()))) {
        // A definition file can hold several create statements, and each is run. Failures are
        // recorded with EXPECT, as a constructor cannot use the ASSERT macros, which return from
        // the function.
        for (const auto& table : RegistryTables())
            for (const auto& s :
                 ReadDefinition(StandardFolder() / ("TAVOTbl_" + table + ".xml"), "SQLITE").create)
                EXPECT_EQ(db_.Exec(PlacePrefix(s.sql, "")), "") << s.sql;
        Load("TAVOConfigOptions", "TAVOConfigOptions");
        for (const char* table :
             {"TAVOClient", "TAVOLanguage", "TAVORate", "TAVORateGroup", "TAVORateToRateGroup"})
            Load(table, table);
        // Both report catalogues go into the same table TAVOReport; only the file they are read
        // from differs.
        Load("TAVOReport", reportingServices ? "TAVOReportReportingServices" : "TAVOReport");
        for (const char* table :
             {"TAVOReportGroup", "TAVOReportStart", "TAVOReportToReportGroup", "TAVOUser",
              "TAVOUserGroup", "TAVOUserToUserGroup", "TAVOUserGroupAccountCode",
              "TAVOUserGroupReport", "TAVOConfigAccountLevel", "TAVOUserGroupAccountStructure",
              "TAVOReportDistributionType", "TAVOReportDistribution", "TAVOReportDistributionCycle",
              "TAVOReportDistributionParm"})
            Load(table, table);
    }

    MemoryDatabase& db() { return db_; }
    std::vector<std::string> Column(const std::string& sql) { return db_.Column(sql); }

  private:
    /// Loads one file as the table load does: the header names columns without
    /// regard to case, each value becomes a literal of its column's type. A
    /// header field that names no column, a number that is not numeric or a
    /// date that is not a date would be dropped or replaced silently by the
    /// load, so here they fail the test.
    void Load(const std::string& table, const std::string& fileBase) {
        const std::string file = (DefaultsFolder() / (fileBase + ".txt")).string();
        const schemagen::Table* definition = schema_.FindTable(table);
        // An ASSERT here leaves Load but not the constructor, so one bad file does not keep the
        // files after it from being loaded and checked.
        ASSERT_NE(definition, nullptr) << table;
        CCSVFile csv;
        ASSERT_TRUE(csv.OpenFile(file, /*allowWrites=*/false)) << file << csv.LastErrorMessage();
        ASSERT_TRUE(csv.ReadRecord()) << file << " has no header";
        std::vector<const schemagen::Column*> columns;
        std::string names;
        // The columns are kept in the order of the header, because the values below are matched to
        // them by position. FindColumn's result also carries the type and length that Literal
        // needs.
        for (std::string field; csv.GetField(field);) {
            const schemagen::Column* column = definition->FindColumn(field);
            ASSERT_NE(column, nullptr) << file << ": no column " << field;
            columns.push_back(column);
            names += (names.empty() ? "" : ", ") + field;
        }
        int line = 1;
        while (csv.ReadRecord()) {
            ++line;
            std::string values;
            for (const auto* column : columns) {
                // Declared anew for each column, so that a record shorter than the header cannot
                // repeat the value of the field before.
                std::string value;
                csv.GetField(value);
                values += (values.empty() ? "" : ", ") + Literal(*column, value, file, line);
            }
            EXPECT_EQ(db_.Exec("INSERT INTO " + table + " (" + names + ") VALUES (" + values + ")"),
                      "")
                << file << " line " << line;
        }
        csv.CloseFile();
    }

    // A value that breaks its rule is recorded as a failure and then written as 0 or NULL, or
    // unchanged for text, so that the INSERT can still run and the lines after it are checked in
    // the same run.
    static std::string Literal(const schemagen::Column& column, const std::string& value,
                               const std::string& file, int line) {
        switch (column.type) {
            case ColumnType::Char:
            case ColumnType::VarChar:
                // SQLite does not enforce the declared length of a text column, so a value that is
                // too long would be stored without an error; this check is what reports it. The
                // size is in bytes, which equals characters as long as the files hold only ASCII.
                EXPECT_LE(static_cast<int>(value.size()), column.length)
                    << file << " line " << line << ": " << column.name;
                return Quote(value);
            case ColumnType::Integer:
                EXPECT_TRUE(IsWholeNumber(value))
                    << file << " line " << line << ": " << column.name;
                return IsWholeNumber(value) ? value : "0";
            case ColumnType::Float:
            case ColumnType::Numeric:
                EXPECT_TRUE(IsNumber(value)) << file << " line " << line << ": " << column.name;
                return IsNumber(value) ? value : "0";
            case ColumnType::Timestamp:
                // An empty date is allowed and becomes NULL; "2026-01-31" becomes '2026-01-31
                // 00:00:00'.
                EXPECT_TRUE(value.empty() || IsIsoDate(value))
                    << file << " line " << line << ": " << column.name;
                return IsIsoDate(value) ? "'" + value + " 00:00:00'" : "NULL";
        }
        return "NULL";
    }

    schemagen::Schema schema_;
    MemoryDatabase db_;
};

// The parameter picks the report catalogue: true loads the one for Reporting Services.
class DefaultData : public testing::TestWithParam<bool> {};

TEST_P(DefaultData, LoadsIntoTheNewTablesAndHoldsTheRowsTheSystemAssumes) {
    // Load failures are recorded while this is built but do not end the test, so a query that
    // fails further down may only follow from an earlier failure.
    InitialisedDatabase init(GetParam());
    auto& db = init.db();

    // The web site's language list comes from the LOGIN row.
    EXPECT_EQ(db.Column("SELECT ENU || '/' || DEU FROM TAVOLanguage WHERE StringName = 'LOGIN'"),
              std::vector<std::string>{"Log In/Anmelden"});

    // Distribution types are numbered 1..n in the order they come back, and
    // the three link kinds are among them.
    const auto types = db.Column("SELECT TypeID FROM TAVOReportDistributionType");
    // The query has no ORDER BY, so this checks the order in which the rows come back: the first
    // must be "1", the second "2". An empty table would pass the loop, but then fails the link
    // checks below.
    for (std::size_t i = 0; i < types.size(); ++i) EXPECT_EQ(types[i], std::to_string(i + 1));
    for (const char* link : {"link to report", "link to file", "link to web site"})
        EXPECT_EQ(db.Column(std::string("SELECT TypeID FROM TAVOReportDistributionType WHERE "
                                        "LOWER(TypeValue) LIKE '%") +
                            link + "%'")
                      .size(),
                  1u)
            << link;

    // The STANDARD account structure: levels 1..n from one start position.
    EXPECT_EQ(db.Column("SELECT AccountLevel FROM TAVOConfigAccountLevel WHERE "
                        "AccountStructureName = 'STANDARD' ORDER BY AccountLevel"),
              (std::vector<std::string>{"1", "2", "3"}));
    // There is no filter on the structure name, so the rows of all structures together must share
    // the one start position.
    EXPECT_EQ(db.Column("SELECT DISTINCT StartPosition FROM TAVOConfigAccountLevel").size(), 1u);

    // The report groups the configuration points at exist.
    EXPECT_EQ(db.Column("SELECT g.ReportGroupName FROM TAVOReportGroup g, TAVOConfig c WHERE "
                        "g.ReportGroupID IN (c.CustomReportGroupID, c.CustomSpreadsheetGroupID) "
                        "ORDER BY g.ReportGroupID"),
              (std::vector<std::string>{"Custom Reports", "Custom Spreadsheets"}));

    // A default rate table with its code in the unassigned group.
    EXPECT_EQ(
        db.Column("SELECT r.RateTable || '/' || r.RateCode || '/' || g.GroupTitle FROM TAVORate r "
                  "JOIN TAVORateToRateGroup l ON l.RateCode = r.RateCode "
                  "JOIN TAVORateGroup g ON g.RateGroup = l.RateGroup AND g.ParentUID = 0"),
        std::vector<std::string>{"STANDARD/Default/All Unassigned"});

    // Nothing points at a row that is not there.
    const std::vector<std::string> none;
    // A member of type G must be a known group and one of type R a known report; an unknown
    // containing group or a third type is listed too. The query returns the offending ids, so a
    // failure names them.
    EXPECT_EQ(
        db.Column(
            "SELECT MemberID FROM TAVOReportToReportGroup m WHERE (MemberType = 'G' AND "
            "MemberID NOT IN (SELECT ReportGroupID FROM TAVOReportGroup)) OR (MemberType = 'R' "
            "AND MemberID NOT IN (SELECT ReportID FROM TAVOReport)) OR ReportGroupID NOT IN "
            "(SELECT ReportGroupID FROM TAVOReportGroup) OR MemberType NOT IN ('G', 'R')"),
        none);
    EXPECT_EQ(
        db.Column("SELECT ReportStartGroup FROM TAVOReportStart WHERE ReportStartGroup NOT IN "
                  "(SELECT ReportGroupID FROM TAVOReportGroup)"),
        none);
    // A membership is listed when either end is missing, the user or the group.
    EXPECT_EQ(db.Column("SELECT UserID FROM TAVOUserToUserGroup WHERE UserID NOT IN (SELECT UserID "
                        "FROM TAVOUser) OR GroupID NOT IN (SELECT GroupID FROM TAVOUserGroup)"),
              none);
    EXPECT_EQ(
        db.Column("SELECT GroupID FROM TAVOUserGroupAccountStructure WHERE AccountStructureName "
                  "NOT IN (SELECT AccountStructureName FROM TAVOConfigAccountLevel) OR GroupID NOT "
                  "IN (SELECT GroupID FROM TAVOUserGroup)"),
        none);
    // Each user in a group of type 9 gives one row, so the single expected row also means a single
    // such membership; a second user in ADMIN would return it twice and fail.
    EXPECT_EQ(
        db.Column("SELECT g.GroupID FROM TAVOUser u JOIN TAVOUserToUserGroup m ON m.UserID = "
                  "u.UserID JOIN TAVOUserGroup g ON g.GroupID = m.GroupID WHERE GroupType = 9"),
        std::vector<std::string>{"ADMIN"});

    // The drill-down reports the options name are in the catalogue.
    EXPECT_EQ(
        db.Column("SELECT ReportName FROM TAVOReport r, TAVOConfigOptions o WHERE o.PropertyName "
                  "IN ('WebDrillDownReport', 'WebDrilldownRateGroupReport') AND "
                  "UPPER(r.ReportFile) LIKE UPPER(o.PropertyValue) || '.%' ORDER BY ReportID"),
        (std::vector<std::string>{"Rate Drilldown", "Rate Group Drilldown"}));
    // A negative start makes SUBSTR count from the end, which gives the last three characters. One
    // distinct value means that no report file of the other kind is in the catalogue.
    EXPECT_EQ(db.Column("SELECT DISTINCT UPPER(SUBSTR(ReportFile, -3)) FROM TAVOReport"),
              std::vector<std::string>{GetParam() ? "RDL" : "RPT"});
}

TEST_P(DefaultData, NoDefaultUserHasAPasswordThatAnyTextHashesTo) {
    InitialisedDatabase init(GetParam());
    // Password hashes of texts lie in 0..268435455.
    const auto passwords = init.Column("SELECT Password FROM TAVOUser");
    // Without this an empty user table would pass, since the loop would have nothing to check.
    ASSERT_FALSE(passwords.empty());
    for (const auto& p : passwords) {
        // Comes before std::stoll, which throws on text that does not start with a number.
        ASSERT_TRUE(IsWholeNumber(p)) << p;
        const long long hash = std::stoll(p);
        // Either side of the range will do: -1 and 268435456 pass, 0 and 268435455 fail.
        EXPECT_TRUE(hash < 0 || hash > 268435455) << p;
    }
}

INSTANTIATE_TEST_SUITE_P(ReportVersions, DefaultData, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             // The text becomes part of the test's name, where GoogleTest allows
                             // only letters, digits and underscores.
                             return info.param ? "ReportingServices" : "CrystalReports";
                         });

// A new default file has to be added to this set, and also to the loads in InitialisedDatabase if
// its rows are to be checked against the schema.
TEST(DefaultFiles, AreTheTwentyTwoFilesOfTheInitialisationWithCrLfLineEnds) {
    // The option table, the twenty tables of the default-data list, and the
    // second report catalogue that id 30 loads into TAVOReport.
    const std::set<std::string> expected{"TAVOConfigOptions.txt",
                                         "TAVOClient.txt",
                                         "TAVOLanguage.txt",
                                         "TAVORate.txt",
                                         "TAVORateGroup.txt",
                                         "TAVORateToRateGroup.txt",
                                         "TAVOReport.txt",
                                         "TAVOReportReportingServices.txt",
                                         "TAVOReportGroup.txt",
                                         "TAVOReportStart.txt",
                                         "TAVOReportToReportGroup.txt",
                                         "TAVOUser.txt",
                                         "TAVOUserGroup.txt",
                                         "TAVOUserToUserGroup.txt",
                                         "TAVOUserGroupAccountCode.txt",
                                         "TAVOUserGroupReport.txt",
                                         "TAVOConfigAccountLevel.txt",
                                         "TAVOUserGroupAccountStructure.txt",
                                         "TAVOReportDistributionType.txt",
                                         "TAVOReportDistribution.txt",
                                         "TAVOReportDistributionCycle.txt",
                                         "TAVOReportDistributionParm.txt"};
    std::set<std::string> shipped;
    for (const auto& entry : std::filesystem::directory_iterator(DefaultsFolder())) {
        const std::string name = entry.path().filename().string();
        shipped.insert(name);
        const std::string bytes = ReadFile(entry.path());
        ASSERT_FALSE(bytes.empty()) << name;
        // The loop below looks only at line feeds that are there, so a last line without any line
        // end has to be caught here.
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << name;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n') {
                ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << name << " byte " << i;
            }
            // Plain ASCII reads the same in every code page that extends it, and it makes the byte
            // count in Literal's length check a count of characters.
            ASSERT_LT(static_cast<unsigned char>(bytes[i]), 0x80) << name << " byte " << i;
        }
    }
    // Comparing the sets fails for a missing file as well as for one that is not expected.
    EXPECT_EQ(shipped, expected);
}

/// Lines of the option defaults split as the defaults reader splits them:
/// at every comma, with no quoting.
std::vector<std::vector<std::string>> OptionDefaultLines() {
    // Opened as binary so that the carriage return is kept on every platform and removed in one
    // place below. If the file cannot be opened the result is empty, which the tests report as too
    // few lines or a missing key.
    std::ifstream in(DefaultsFolder() / "TAVOConfigOptions.txt", std::ios::binary);
    std::vector<std::vector<std::string>> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, ',');) fields.push_back(field);
        // std::getline gives no field after a trailing comma, so the empty last one is added by
        // hand: "A,B," yields A, B and an empty text. A blank line yields no fields at all.
        if (!line.empty() && line.back() == ',') fields.emplace_back();
        lines.push_back(fields);
    }
    return lines;
}

TEST(OptionDefaults, AreReadableByTheDefaultsReaderWithOneValuePerKey) {
    const auto lines = OptionDefaultLines();
    ASSERT_GT(lines.size(), 1u);
    ASSERT_GE(lines[0].size(), 3u);
    EXPECT_EQ(lines[0][0], "PropertyName");
    EXPECT_EQ(lines[0][1], "PropertyValue");
    // The set starts with XYZ, so a line with that key counts as repeated.
    std::set<std::string> keys{"XYZ"};
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto& fields = lines[i];
        ASSERT_GE(fields.size(), 3u) << "line " << i + 1;
        // Keys are compared in upper case, so two that differ only in case count as the same. The
        // insert reports false when the key is already there.
        EXPECT_TRUE(keys.insert(Upper(fields[0])).second) << "repeated key " << fields[0];
        // With no quoting in the reader, a quote would stay part of the value; blanks and tabs are
        // refused too.
        EXPECT_EQ(fields[1].find_first_of(" \t\""), std::string::npos) << fields[0];
    }
}

// The rule has three forms, told apart by the text: ".." makes it a range with both ends included,
// a lone "*" asks only that the key is present, and the rest is a list. A list value must
// therefore not contain "..".
struct OptionRule {
    const char* key;
    const char* allowed;  // "|"-separated values, or a range "lo..hi"
};

class OptionDefaultValue : public testing::TestWithParam<OptionRule> {};

TEST_P(OptionDefaultValue, IsPresentAndPassesTheSettingsRule) {
    const OptionRule& rule = GetParam();
    std::string value;
    bool found = false;
    // The key must match in case here. Were it repeated, the last line would win; the test for one
    // value per key rules that out.
    for (const auto& fields : OptionDefaultLines())
        if (fields.size() >= 3 && fields[0] == rule.key) {
            value = fields[1];
            found = true;
        }
    ASSERT_TRUE(found) << rule.key << " is missing from the option defaults";
    const std::string allowed = rule.allowed;
    const auto range = allowed.find("..");
    if (range != std::string::npos) {
        // Has to be an ASSERT, because std::stoll below would throw on a value that is not a
        // number.
        ASSERT_TRUE(IsWholeNumber(value)) << rule.key << "=" << value;
        // For "600..2700" the dots are found at 3, so the lower end is "600" and the upper end
        // starts at 5 with "2700".
        EXPECT_GE(std::stoll(value), std::stoll(allowed.substr(0, range))) << rule.key;
        EXPECT_LE(std::stoll(value), std::stoll(allowed.substr(range + 2))) << rule.key;
        return;
    }
    if (allowed == "*") return;
    // The bars on both sides make only whole entries match: "|DEFLATE|" is found as an entry of
    // its own and not inside DEFLATE64. An empty value gives "||", which is in none of the lists,
    // and case counts.
    EXPECT_NE(("|" + allowed + "|").find("|" + value + "|"), std::string::npos)
        << rule.key << "=" << value;
}

// The key is also the name of the test, so each may stand here only once. An option in the file
// without a rule here has its value checked only for blanks, tabs and quotes.
INSTANTIATE_TEST_SUITE_P(
    Keys, OptionDefaultValue,
    testing::Values(
        OptionRule{"ArchiveCompressionLevel", "1..9"},
        OptionRule{"ArchiveCompressionType", "BURROWSWHEELER|NONE|DEFLATE|DEFLATE64"},
        OptionRule{"AuditClient", "Y|N"}, OptionRule{"AuditClientContact", "Y|N"},
        OptionRule{"AuditClientContactNumber", "Y|N"}, OptionRule{"AuditRate", "Y|N"},
        OptionRule{"AuditTransaction", "Y|N"}, OptionRule{"ClientDropdownExactLen", "Y|N"},
        OptionRule{"CurrencyDescription", "*"}, OptionRule{"CurrencySymbol", "*"},
        OptionRule{"CurrentCloseDate", "0..31"}, OptionRule{"IntranetAutoLogin", "Y|N"},
        OptionRule{"InvoiceNumber", "0..2147483647"}, OptionRule{"InvoiceNumberAutomation", "Y|N"},
        OptionRule{"LastLoadGroupUID", "0..2147483647"},
        OptionRule{"NextLoadTrackingUID", "1..2147483647"},
        OptionRule{"ProcessPriorityClassLoad", "High|AboveNormal|Normal|BelowNormal|Idle"},
        OptionRule{"WebAccountCodeListNoName", "Y|N"}, OptionRule{"WebAllowPasswordChange", "Y|N"},
        OptionRule{"WebBGColor", "*"}, OptionRule{"CrystalRelease", "90|85|10"},
        OptionRule{"WebCSSLocation", "*"}, OptionRule{"WebCustomSite", "D|C"},
        OptionRule{"WebDrillDownReport", "*"}, OptionRule{"WebDrilldownRateGroupReport", "*"},
        OptionRule{"WebImageLocation", "*"}, OptionRule{"WebLogFileLocation", "*"},
        OptionRule{"WebLogIPAddressToSkip", "*"},
        OptionRule{"WebMenuVertStartPos", "0..2147483647"},
        OptionRule{"WebMinimumLicenseUsage", "Y|N"}, OptionRule{"WebPortNumber", "1..65535"},
        OptionRule{"WebReportScriptTimeout", "600..2700"}, OptionRule{"WebSecureLogin", "Y|N"},
        OptionRule{"WebSecurePort", "1..65535"}, OptionRule{"WebLCID", "*"},
        OptionRule{"WebTrackCompanyName", "Y|N"}),
    [](const testing::TestParamInfo<OptionRule>& info) { return std::string(info.param.key); });

}  // namespace
}  // namespace tavo::test
