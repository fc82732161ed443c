// SQLite keeps any value in any column. A reader that must keep every value
// as stored tests each row with one cheap flag (MStoredValues::MisfitFlag)
// and only a flagged row with the exact tests (MStoredValues::MisfitColumns).
// One table of values, each stored in a column of every type the product's
// tables use, holds the two together: wherever an exact test refuses a
// value, the flag marks its row. And what the exact tests let through, the
// driver reads as it is stored.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"
#include "platform/CDBInfoSQLite.h"
#include "platform/MStoredValues.h"
#include "testsupport/Database.h"
#include "vb/OleDate.h"

namespace tavo {
namespace {

/// A column of the table, by the type it is declared with.
struct TypedColumn {
    const char* name;
    const char* declared;
    int type;  // the ado::DataTypeEnum the driver describes it with
};

// The declared types of the product's SQLite tables (INTEGER, CHAR, VARCHAR,
// TIMESTAMP, FLOAT, NUMERIC), and the other types the driver describes
// differently (SMALLINT, BIGINT, BIT, DATE, TIME, BLOB).
const std::vector<TypedColumn> kColumns = {
    {"I", "INTEGER", ado::adInteger},       {"S", "SMALLINT", ado::adSmallInt},
    {"B", "BIGINT", ado::adBigInt},         {"F", "FLOAT", ado::adDouble},
    {"N", "NUMERIC(19,4)", ado::adNumeric}, {"T", "TIMESTAMP", ado::adDBTimeStamp},
    {"D", "DATE", ado::adDBDate},           {"C", "CHAR(8)", ado::adChar},
    {"V", "VARCHAR(255)", ado::adVarChar},  {"L", "BLOB", ado::adBinary},
    {"K", "BIT", ado::adBoolean},           {"H", "TIME", ado::adDBTime},
};

/// A stored value: its name in failure texts and its SQL literal.
struct Value {
    const char* name;
    const char* literal;
};

const std::vector<Value> kValues = {
    {"null", "NULL"},
    {"zero", "0"},
    {"one", "1"},
    {"minus one", "-1"},
    {"16-bit top", "32767"},
    {"past 16-bit", "32768"},
    {"32-bit top", "2147483647"},
    {"32-bit bottom", "-2147483648"},
    {"past 32-bit", "2147483648"},
    {"2^32 + 1", "4294967297"},
    {"64-bit top", "9223372036854775807"},
    {"64-bit bottom", "-9223372036854775808"},
    {"real 64-bit bottom", "CAST(-9223372036854775808 AS REAL)"},
    {"real 2^63", "CAST(9223372036854775807 AS REAL)"},
    {"real 2^53", "CAST(9007199254740992 AS REAL)"},
    {"fraction", "1.5"},
    {"negative zero", "-0.0"},
    {"largest double", "1.7976931348623157e308"},
    {"subnormal", "4.9e-324"},
    {"infinity", "9e999"},
    {"numeric text", "'1.5'"},
    {"integer text", "'12'"},
    {"letters", "'x7'"},
    {"n/a", "'n/a'"},
    {"empty text", "''"},
    {"text", "'abc'"},
    {"NUL inside a text", "CAST(X'6162006364' AS TEXT)"},
    {"NUL at a text's end", "CAST(X'616200' AS TEXT)"},
    {"NUL alone", "CAST(X'00' AS TEXT)"},
    {"two-byte letters", "'\xC3\xA9\xC3\xA9'"},
    {"blob", "X'6162'"},
    {"blob with NUL", "X'610062'"},
    {"empty blob", "X''"},
    {"date and time", "'2005-01-01 10:00:00'"},
    {"date and time with milliseconds", "'2005-01-01 10:00:00.000'"},
    {"hour 24", "'2005-01-01 24:00:00'"},
    {"day the month lacks", "'2005-02-29 10:00:00'"},
    {"leap day", "'2004-02-29 10:00:00'"},
    {"year 50", "'0050-01-01 10:00:00'"},
    {"year 99", "'0099-12-31 23:59:59'"},
    {"year 100", "'0100-01-01 00:00:00'"},
    {"year 9999", "'9999-12-31 23:59:59'"},
    {"year 50 date", "'0050-01-01'"},
    {"date", "'2005-01-01'"},
    {"time", "'10:00:00'"},
    {"date with a T", "'2005-01-01T10:00:00'"},
};

/// The bytes of a text or of a byte array (a binary column's value) in
/// upper-case hexadecimal digits, as SQLite's hex() writes them.
std::string HexOf(const vb::Variant& value) {
    std::string bytes;
    if (const auto* array = std::get_if<std::shared_ptr<vb::VariantArray>>(&value.Raw())) {
        for (long i = (*array)->LBound(); i <= (*array)->UBound(); ++i)
            bytes += static_cast<char>(std::get<uint8_t>((*array)->At(i).Raw()));
    } else {
        bytes = vb::CStr(value);
    }
    std::string hex;
    for (const unsigned char b : bytes) {
        hex += "0123456789ABCDEF"[b >> 4];
        hex += "0123456789ABCDEF"[b & 15];
    }
    return hex;
}

class StoredValueChecks : public test::DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped()) return;
        std::string columns;
        for (const TypedColumn& c : kColumns)
            columns += std::string(columns.empty() ? "" : ", ") + c.name + " " + c.declared;
        conn->Execute("CREATE TABLE TAVOStoredValues (Id INTEGER NOT NULL, " + columns + ")");
        // One row per value and column: that column holds the value, the others NULL.
        long id = 0;
        conn->BeginTrans();
        for (const Value& v : kValues)
            for (const TypedColumn& c : kColumns)
                conn->Execute("INSERT INTO TAVOStoredValues (Id, " + std::string(c.name) +
                              ") VALUES (" + std::to_string(++id) + ", " + v.literal + ")");
        conn->CommitTrans();
    }
    /// The value and column of row `id` (from 1, as SetUp numbers them).
    static std::pair<const Value*, const TypedColumn*> CaseOf(long id) {
        const std::size_t at = static_cast<std::size_t>(id - 1);
        return {&kValues[at / kColumns.size()], &kColumns[at % kColumns.size()]};
    }
    static std::string Name(long id) {
        const auto [value, column] = CaseOf(id);
        return std::string(value->name) + " in " + column->declared;
    }

    CDBInfoSQLite dialect;
    /// The exact tests of the table's columns and the columns they test.
    std::vector<std::string> tests;
    std::vector<MStoredValues::Column> tested;
};

// Wherever an exact test refuses a value, the flag marks its row.
TEST_P(StoredValueChecks, TheFlagMarksEveryRowTheExactTestsRefuse) {
    auto shape = conn->Execute("SELECT * FROM TAVOStoredValues WHERE 1=0");
    for (std::size_t c = 0; c < kColumns.size(); ++c)
        EXPECT_EQ(static_cast<int>(shape->Fields(static_cast<long>(c) + 1).Type()),
                  kColumns[c].type)
            << kColumns[c].declared;
    MStoredValues::MisfitColumns(shape->Fields(), dialect, tests, tested);
    const std::string flag = MStoredValues::MisfitFlag(shape->Fields(), dialect);
    ASSERT_EQ(tested.size(), kColumns.size() + 1);
    ASSERT_FALSE(flag.empty());
    std::string sql = "SELECT Id, " + flag;
    for (const std::string& test : tests) sql += ", " + test;
    ado::Recordset rs;
    rs.Open(sql + " FROM TAVOStoredValues ORDER BY Id", conn);
    std::set<std::string> refused;
    std::map<std::string, std::string> texts;  // what the refusal says of the value
    long rows = 0;
    for (; !rs.Eof(); rs.MoveNext(), ++rows) {
        const long id = vb::CLng(rs.Fields().Item(0L).Value());
        const bool flagged = !rs.Fields().Item(1L).Value().IsNull();
        for (std::size_t t = 0; t < tested.size(); ++t) {
            if (rs.Fields().Item(2 + static_cast<long>(t)).Value().IsNull()) continue;
            refused.insert(Name(id));
            texts[Name(id)] = MStoredValues::MisfitText(
                tested[t], rs.Fields().Item(2 + static_cast<long>(t)).Value());
            EXPECT_TRUE(flagged) << Name(id) << ": refused by the exact test of " << tested[t].Name
                                 << ", not flagged";
        }
    }
    EXPECT_EQ(rows, static_cast<long>(kValues.size() * kColumns.size()));

    // Among them the values no restore could take back as stored.
    for (const char* value :
         {"NUL inside a text in VARCHAR(255)", "NUL at a text's end in CHAR(8)",
          "NUL alone in VARCHAR(255)", "year 50 in TIMESTAMP", "year 99 in TIMESTAMP",
          "year 50 date in DATE", "real 64-bit bottom in BIGINT", "blob in VARCHAR(255)",
          "letters in BIGINT", "date and time in FLOAT", "hour 24 in TIMESTAMP",
          "letters in INTEGER"})
        EXPECT_EQ(refused.count(value), 1u) << value << " is let through";
    for (const char* value :
         {"64-bit bottom in BIGINT", "year 100 in TIMESTAMP", "year 9999 in TIMESTAMP",
          "leap day in TIMESTAMP", "two-byte letters in VARCHAR(255)", "text in BLOB",
          "empty text in CHAR(8)", "date and time with milliseconds in TIMESTAMP"})
        EXPECT_EQ(refused.count(value), 0u) << value << " is refused";

    // The refusal shows a text with a NUL character whole, and says why.
    EXPECT_EQ(texts["NUL inside a text in VARCHAR(255)"],
              "CAST(X'6162006364' AS TEXT), a text that holds a NUL character, which is read "
              "only up to that character, so it is not read as stored");
    EXPECT_EQ(texts["NUL inside a text in INTEGER"],
              "CAST(X'6162006364' AS TEXT), a text that holds a NUL character, which is read "
              "only up to that character, so it is not read as stored");
    EXPECT_EQ(texts["year 50 in TIMESTAMP"],
              "'0050-01-01 10:00:00', a date before the year 100, where the program's dates "
              "begin, so it is not read as stored");
    EXPECT_EQ(texts["year 50 date in DATE"],
              "'0050-01-01', a date before the year 100, where the program's dates begin, so it "
              "is not read as stored");
    EXPECT_EQ(texts["year 50 in VARCHAR(255)"], "");
    EXPECT_EQ(texts["letters in INTEGER"],
              "'x7', which is not a 32-bit integer as its column's type is, so it is not read as "
              "stored");
}

// What the exact tests let through of the texts, blobs, whole numbers and
// dates, the driver reads as SQLite stores it: the same bytes, the same
// number, the same moment.
TEST_P(StoredValueChecks, WhatTheExactTestsLetThroughIsReadAsStored) {
    auto shape = conn->Execute("SELECT * FROM TAVOStoredValues WHERE 1=0");
    MStoredValues::MisfitColumns(shape->Fields(), dialect, tests, tested);
    const long count = static_cast<long>(kValues.size() * kColumns.size());
    for (long id = 1; id <= count; ++id) {
        const auto [value, column] = CaseOf(id);
        const std::size_t c = static_cast<std::size_t>(column - kColumns.data()) + 1;
        SCOPED_TRACE(Name(id));
        ado::Recordset rs;
        rs.Open("SELECT " + tests[c] + ", typeof(" + column->name + "), hex(CAST(" + column->name +
                    " AS BLOB)), CAST(" + column->name +
                    " AS TEXT) FROM TAVOStoredValues WHERE Id=" + std::to_string(id),
                conn);
        if (!rs.Fields().Item(0L).Value().IsNull()) continue;  // refused
        const std::string type = vb::CStr(rs.Fields().Item(1L).Value());
        const std::string hex = vb::NzStr(rs.Fields().Item(2L).Value());
        const std::string text = vb::NzStr(rs.Fields().Item(3L).Value());
        if (type == "null") continue;
        vb::Variant got;
        try {
            ado::Recordset read;
            read.Open("SELECT " + std::string(column->name) +
                          " FROM TAVOStoredValues WHERE Id=" + std::to_string(id),
                      conn);
            got = read.Fields().Item(0L).Value();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the driver cannot read it: " << e.what();
            continue;
        }
        const int ado = static_cast<int>(shape->Fields(static_cast<long>(c)).Type());
        switch (ado) {
            case ado::adChar:
            case ado::adVarChar:
            case ado::adLongVarChar:
            case ado::adBinary:
            case ado::adVarBinary:
            case ado::adLongVarBinary: {
                EXPECT_EQ(HexOf(got), hex);
                break;
            }
            case ado::adSmallInt:
            case ado::adInteger:
            case ado::adBigInt:
                EXPECT_EQ(vb::CStr(got), text);
                break;
            case ado::adDBTimeStamp:
                EXPECT_EQ(vb::ToIsoDateTime(vb::CDate(got)), text.substr(0, 19));
                break;
            case ado::adDBDate:
                EXPECT_EQ(vb::ToIsoDateTime(vb::CDate(got)).substr(0, 10), text);
                break;
            case ado::adDBTime:
                EXPECT_EQ(vb::ToIsoDateTime(vb::CDate(got)).substr(11), text);
                break;
            case ado::adBoolean:
                EXPECT_EQ(vb::CBool(got) ? "1" : "0", text);
                break;
            default:
                break;  // numbers with fractions: their exact texts are read beside them
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Db, StoredValueChecks, ::testing::Values(test::DbKind::SQLite),
                         ::tavo::test::DbKindParamName());

}  // namespace
}  // namespace tavo
