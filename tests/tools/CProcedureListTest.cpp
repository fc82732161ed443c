/*
 * Checks how a catalog of stored procedures becomes a list to choose from, and how the outcome of
 * a run becomes output items, messages and a table. The list tests pass made-up catalog entries to
 * Fill and read back names, keys and command texts. The result tests execute statements on a
 * connection whose answers are scripted in a fake provider, so they need no server, and pass the
 * recordset with parameters and errors to CProcedureResult::Of.
 */
#include "tools/CProcedureList.h"
#include "tools/CProcedureResult.h"

#include <gtest/gtest.h>

#include <memory>

#include "ado/Connection.h"
#include "ado/Errors.h"
#include "ado/FakeProvider.h"
#include "ado/Recordset.h"

namespace tavo {
namespace {

// The schema is the same for each procedure, which is why the command texts below begin with dbo.
ado::CatalogProcedure Procedure(const std::string& name, std::vector<ado::Parameter> parameters = {}) {
    ado::CatalogProcedure p;
    p.Name = name;
    p.Schema = "dbo";
    p.Parameters = std::move(parameters);
    return p;
}

ado::Parameter P(const std::string& name, ado::ParameterDirectionEnum direction,
                 ado::DataTypeEnum type = ado::adVarChar, vb::Variant value = {}) {
    return ado::Parameter(name, type, direction, 0, std::move(value));
}

TEST(CProcedureList, FillsEntriesFromTheCatalog) {
    struct Case {
        const char* what;
        std::vector<ado::CatalogProcedure> catalog;
        std::vector<std::string> displayNames;
    };
    // The `dt_` prefix is matched by case, so only the lower-case name is left out. The number is
    // cut at the last semicolon, which turns "a;b;2" into "a;b", and a catalog name that comes
    // twice gives one entry.
    const std::vector<Case> cases{
        {"none", {}, {}},
        {"dt_ left out, DT_ kept", {Procedure("DT_Upper;1"), Procedure("dt_lower;1")}, {"DT_Upper"}},
        {"suffixes cut at the last ;",
         {Procedure("Archive;1"), Procedure("Archive;1"), Procedure("a;b;2"), Procedure("Plain")},
         {"Archive", "a;b", "Plain"}},
    };
    for (const Case& c : cases) {
        CProcedureList list;
        list.Fill(c.catalog);
        std::vector<std::string> names;
        for (const auto& e : list.Entries()) names.push_back(e.DisplayName);
        EXPECT_EQ(names, c.displayNames) << c.what;
    }
    CProcedureList list;
    list.Fill({Procedure("a;b;2"), Procedure("Update;1", {P("@RETURN_VALUE", ado::adParamReturnValue),
                                                          P("@A", ado::adParamInput),
                                                          P("@IO", ado::adParamInputOutput),
                                                          P("@B", ado::adParamInput)})});
    // Only the pure inputs @A and @B count; the return value and the input/output parameter do
    // not.
    EXPECT_EQ(list.Entries()[1].InputCount, 2);
    EXPECT_EQ(list.Entries()[0].CatalogName, "a;b;2");
    // The number stays outside the quoted name: "a;b;2" becomes [a;b] followed by ;2. The flag
    // chooses between brackets and double quotes.
    EXPECT_EQ(CProcedureList::CommandText(list.Entries()[0], true), "[dbo].[a;b];2");
    EXPECT_EQ(CProcedureList::CommandText(list.Entries()[1], false), "\"dbo\".\"Update\";1");
    // A key is "SP#" and the position counted from 1, so SP#2 is the entry at index 1. The result
    // points into the list itself and is not a copy.
    EXPECT_EQ(list.EntryOfKey("SP#2"), &list.Entries()[1]);
    // Positions just outside the two entries, missing digits, trailing characters and a number
    // beyond 32 bits all give a null pointer.
    for (const char* key : {"SP#0", "SP#3", "SP#", "SP#1x", "", "SP#99999999999"})
        EXPECT_EQ(list.EntryOfKey(key), nullptr) << key;
    EXPECT_EQ(CProcedureList::ValueName("Update", "@A"), "Update::@A");
}

TEST(CProcedureList, ReselectsByFullNameThenByTheLastRun) {
    CProcedureList list;
    list.Fill({Procedure("Alpha;1"), Procedure("Beta;1"), Procedure("Beta;2"), Procedure("Gamma;1")});
    // The full name decides when there is one, so the second Beta is found although the last run
    // was Gamma.
    EXPECT_EQ(list.KeyToSelect("Beta;2", "Gamma"), "SP#3");
    // A full name that is no longer in the list does not fall back to the last run; the empty key
    // leaves the choice to the caller.
    EXPECT_EQ(list.KeyToSelect("Dropped;1", "Gamma"), "") << "a dropped procedure selects the first";
    EXPECT_EQ(list.KeyToSelect("", "Gamma"), "SP#4");
    // The last run is known without its number, so the first of the two Beta entries is taken.
    EXPECT_EQ(list.KeyToSelect("", "Beta"), "SP#2");
    EXPECT_EQ(list.KeyToSelect("", "gamma"), "") << "exact comparison";
}

TEST(CProcedureList, EmptyCellsOfNonCharacterParametersAreNull) {
    // An empty cell means Null for an integer, but for a character parameter it is an empty
    // string, which is a value of its own.
    EXPECT_TRUE(CProcedureList::ValueOfCell(P("@N", ado::adParamInput, ado::adInteger), "").IsNull());
    EXPECT_EQ(vb::CStr(CProcedureList::ValueOfCell(P("@S", ado::adParamInput, ado::adVarChar), "")), "");
    EXPECT_FALSE(CProcedureList::ValueOfCell(P("@S", ado::adParamInput, ado::adVarChar), "").IsNull());
    EXPECT_EQ(vb::CStr(CProcedureList::ValueOfCell(P("@N", ado::adParamInput, ado::adInteger), "7")), "7");
}

TEST(CProcedureResult, OutputItemsSplitAtLineEnds) {
    using Items = std::vector<std::string>;
    EXPECT_EQ(CProcedureResult::OutputItemsOf("@X", vb::Variant("a\r\nb\nc")),
              (Items{"@X=a", "@X=b", "@X=c"}));
    EXPECT_EQ(CProcedureResult::OutputItemsOf("@X", vb::Variant("one")), Items{"@X=one"});
    // Only \n and \r\n end a line. In "\n\r" the split comes at the \n, and the \r stays at the
    // start of the next item.
    EXPECT_EQ(CProcedureResult::OutputItemsOf("@X", vb::Variant("a\n\rb")), (Items{"@X=a", "@X=\rb"}));
    // Null still gives one item, with nothing after the equals sign, so the parameter does not
    // vanish from the output.
    EXPECT_EQ(CProcedureResult::OutputItemsOf("@X", vb::Variant::Null()), Items{"@X="});
    EXPECT_EQ(CProcedureResult::OutputItemsOf("@N", vb::Variant(int32_t{5})), Items{"@N=5"});
}

/// The message and result matrix over recordsets of the fake provider.
class CProcedureResultTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fake = std::make_shared<ado::FakeProvider>();
        // The name registered here is the DSN that the connection string below gives, so the
        // registration has to come before Open.
        ado::FakeProvider::Register("SqlDsn", fake);
        fake->Script("rows", ado::FakeResult::Table(std::vector<std::string>{"A", "B"},
                                                    {ado::Row{"1", vb::Variant::Null()},
                                                     ado::Row{"2", "x"}}));
        fake->Script("empty", ado::FakeResult::Table(std::vector<std::string>{"A"}, {}));
        conn = std::make_shared<ado::Connection>();
        conn->Open("DSN=SqlDsn");
    }
    // Registrations are kept outside the fixture, so they are removed here to keep them from
    // reaching the next test.
    void TearDown() override { ado::FakeProvider::UnregisterAll(); }
    std::shared_ptr<ado::Recordset> Run(const std::string& sql) { return conn->Execute(sql); }

    std::shared_ptr<ado::FakeProvider> fake;
    std::shared_ptr<ado::Connection> conn;
};

TEST_F(CProcedureResultTest, MessagesAndTable) {
    using Lines = std::vector<std::string>;
    const std::vector<ado::Parameter> params{P("@RETURN_VALUE", ado::adParamReturnValue, ado::adInteger, vb::Variant(int32_t{0})),
                                             P("@In", ado::adParamInput, ado::adVarChar, vb::Variant("in")),
                                             P("@Out", ado::adParamOutput, ado::adVarChar, vb::Variant("a\r\nb"))};
    ado::Errors none, notes, failures;
    notes.Add(ado::Error(0, "Changed database context.", "src", "01000", 5701));
    // This list mixes one real error with an informational record, so that the last case can show
    // that only the error is counted and listed.
    failures.Add(ado::Error(ado::DB_E_ERRORSINCOMMAND, "Bad thing.", "src", "42000", 50000));
    failures.Add(ado::Error(0, "A note.", "src", "01000", 0));

    auto result = CProcedureResult::Of(params, none, Run("rows").get());
    // The input parameter is left out, and the two lines of @Out become two items.
    EXPECT_EQ(result.OutputItems, (Lines{"@RETURN_VALUE=0", "@Out=a", "@Out=b"}));
    EXPECT_TRUE(result.Messages.empty());
    ASSERT_TRUE(result.HasTable);
    EXPECT_EQ(result.Columns, (Lines{"A", "B"}));
    // The Null in the first row becomes an empty cell.
    EXPECT_EQ(result.Rows, (std::vector<Lines>{{"1", ""}, {"2", "x"}}));

    result = CProcedureResult::Of(params, notes, Run("rows").get());
    EXPECT_TRUE(result.HasTable) << "an informational record does not hide the rows";
    EXPECT_EQ(result.Messages, Lines{"Changed database context."});

    // A recordset without rows gives a message instead of a table with headings only.
    result = CProcedureResult::Of(params, none, Run("empty").get());
    EXPECT_FALSE(result.HasTable);
    EXPECT_EQ(result.Messages, Lines{"No data in recordset."});

    result = CProcedureResult::Of(params, notes, Run("UPDATE T SET A = 1").get());
    EXPECT_EQ(result.Messages, Lines{"Changed database context."}) << "a closed recordset adds nothing";

    result = CProcedureResult::Of(params, none, nullptr);
    EXPECT_EQ(result.Messages, Lines{"No recordset returned."});

    // An error hides the table even though the recordset has rows. The count is 1, not 2, because
    // the note is left out.
    result = CProcedureResult::Of(params, failures, Run("rows").get());
    EXPECT_FALSE(result.HasTable);
    EXPECT_EQ(result.Messages, (Lines{"Execution failed with 1 error messages:", "Error #1: Bad thing."}));
}

}  // namespace
}  // namespace tavo
