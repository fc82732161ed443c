/*
 * Checks how stored procedures are discovered, called and read back, first against a scripted
 * provider and then through a real ODBC driver. With the fake, each test scripts a reply, runs a
 * Catalog or Command on the shared connection, and compares the recorded calls and the parameter
 * values with what is expected. A Command gets its parameters from Refresh or has them added by
 * hand. Execute then builds the call escape from them and writes returned values back into the
 * same parameters. The PostgreSQL test follows both routes with one function.
 */
#include <gtest/gtest.h>

#include "ado/Catalog.h"
#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/FakeProvider.h"
#include "testsupport/Database.h"

namespace tavo::ado {
namespace {

/// Stored procedures of a SQL Server database through the recording fake.
class ProcedureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The provider must be registered under the DSN's name before the connection opens, since
        // "DSN=SqlDsn" is how the connection finds it.
        fake = std::make_shared<FakeProvider>("Microsoft SQL Server");
        FakeProvider::Register("SqlDsn", fake);
        // In each row the third value gives the direction the tests expect back: 5 is the return
        // value, 1 input, 2 input and output, 4 output. 3 is a result column, which must not
        // become a parameter. The Archive rows stand in descending number order, so the catalog
        // test also notices a lost sort.
        fake->Script("SQLProcedureColumns",
                     FakeResult::ProcedureColumns({
                         {"UpdateRate;1", "@RETURN_VALUE", 5, 4, 10, false},
                         {"UpdateRate;1", "@Account", 1, 12, 20, true},
                         {"UpdateRate;1", "@Rate", 2, 2, 12, false},
                         {"UpdateRate;1", "@Total", 4, 4, 10, true},
                         {"UpdateRate;1", "RowCount", 3, 4, 10, true},
                         {"Archive;2", "@RETURN_VALUE", 5, 4, 10, false},
                         {"Archive;2", "@Days", 1, 4, 10, false},
                         {"Archive;1", "@RETURN_VALUE", 5, 4, 10, false},
                     }));
        conn = std::make_shared<Connection>();
        conn->Open("DSN=SqlDsn");
        // Drops whatever opening the connection recorded, so the tests can count calls from zero.
        fake->ClearCalls();
    }
    // The registration is static and outlives the fixture; without this the next test would start
    // with this one's provider.
    void TearDown() override { FakeProvider::UnregisterAll(); }

    // Returns copies of the recorded calls of one kind, in the order they were made.
    std::vector<FakeCall> CallsOf(FakeCall::Kind kind) const {
        std::vector<FakeCall> out;
        for (const FakeCall& c : fake->Calls())
            if (c.What == kind) out.push_back(c);
        return out;
    }

    std::shared_ptr<FakeProvider> fake;
    std::shared_ptr<Connection> conn;
};

TEST_F(ProcedureTest, OneCatalogCallDiscoversEveryProcedureWithDirections) {
    Catalog catalog(conn);
    const auto procedures = catalog.Procedures();
    // One call with the pattern % serves all three procedures; a call per procedure would make
    // this count grow.
    ASSERT_EQ(CallsOf(FakeCall::Catalog).size(), 1u);
    EXPECT_EQ(CallsOf(FakeCall::Catalog)[0].Text, "SQLProcedureColumns(NULL,NULL,%,NULL)");
    ASSERT_EQ(procedures.size(), 3u);
    EXPECT_EQ(procedures[0].Name, "Archive;1");
    EXPECT_EQ(procedures[1].Name, "Archive;2");
    const CatalogProcedure& update = procedures[2];
    EXPECT_EQ(update.Name, "UpdateRate;1");
    EXPECT_EQ(update.Schema, "dbo");
    ASSERT_EQ(update.Parameters.size(), 4u) << "the result column is no parameter";
    // Direction and nullability come from the row: "@Account" with 1 and true becomes an input
    // with adParamNullable, "@Rate" with 2 and false becomes input and output with no attribute.
    const std::vector<std::tuple<std::string, int, DataTypeEnum, long>> expected{
        {"@RETURN_VALUE", adParamReturnValue, adInteger, 0},
        {"@Account", adParamInput, adVarChar, adParamNullable},
        {"@Rate", adParamInputOutput, adNumeric, 0},
        {"@Total", adParamOutput, adInteger, adParamNullable}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Parameter& p = update.Parameters[i];
        EXPECT_EQ(p.Name(), std::get<0>(expected[i]));
        EXPECT_EQ(p.Direction(), std::get<1>(expected[i])) << p.Name();
        EXPECT_EQ(p.Type(), std::get<2>(expected[i])) << p.Name();
        EXPECT_EQ(p.Attributes(), std::get<3>(expected[i])) << p.Name();
    }
    // The row's fifth value lands in a different place by type: 20 is the size of the character
    // parameter, 12 the precision of the numeric one.
    EXPECT_EQ(update.Parameters[1].Size(), 20);
    EXPECT_EQ(update.Parameters[2].Precision(), 12);
}

TEST_F(ProcedureTest, ExecuteBindsEveryDirectionAndStoresOutputsAfterTheResults) {
    FakeResult reply = FakeResult::Table(std::vector<std::string>{"Account", "Rate"},
                                         {Row{"A1", "1.5"}, Row{"A2", "2.5"}});
    // "@rate" differs in case from the parameter "@Rate", so storing outputs has to match names
    // without regard to case.
    reply.Outputs = {{"@RETURN_VALUE", vb::Variant(int32_t{0})},
                     {"@rate", vb::Variant("3.25")},
                     {"@Total", vb::Variant(int32_t{2})}};
    reply.Records = {Error(0, "Changed database context to 'Acct'.", "TavoFake", "01000", 5701)};
    fake->Script("call [dbo].[UpdateRate]", reply);

    Command cmd(conn);
    cmd.CommandType(adCmdStoredProc);
    cmd.CommandText("[dbo].[UpdateRate];1");
    cmd.Parameters().Refresh();
    ASSERT_EQ(cmd.Parameters().size(), 4u);
    cmd.Parameters()[1].Value(vb::Variant("x'); DROP TABLE T; --"));
    cmd.Parameters()[2].Value(vb::Variant("1.25"));
    auto rs = cmd.Execute();

    const auto calls = CallsOf(FakeCall::Procedure);
    ASSERT_EQ(calls.size(), 1u);
    // The return value takes the marker before "call" and the other three go in the parentheses.
    // The ";1" of the command text is left out.
    EXPECT_EQ(calls[0].Text, "{? = call [dbo].[UpdateRate](?, ?, ?)}");
    ASSERT_EQ(calls[0].Values.size(), 1u);
    // Index 0 is the return value, so "@Account" is index 1. Its quote and SQL arrive as a bound
    // value and never enter the call text.
    EXPECT_EQ(vb::CStr(calls[0].Values[0][1]), "x'); DROP TABLE T; --");
    EXPECT_EQ(vb::CStr(cmd.Parameters()[0].Value()), "0");
    EXPECT_EQ(vb::CStr(cmd.Parameters()[1].Value()), "x'); DROP TABLE T; --") << "input kept";
    // The 1.25 sent in is replaced by the 3.25 that came back, as the parameter goes both ways.
    EXPECT_EQ(vb::CStr(cmd.Parameters()[2].Value()), "3.25");
    EXPECT_EQ(vb::CStr(cmd.Parameters()[3].Value()), "2");
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs->State(), adStateOpen);
    EXPECT_EQ(rs->RecordCount(), 2);
    ASSERT_EQ(conn->Errors().Count(), 1);
    EXPECT_EQ(conn->Errors().Item(0).Number(), 0) << "an informational record is no failure";
}

TEST_F(ProcedureTest, NumberedProceduresRunThroughTheNumberedForm) {
    // Number 2 stays in the call, while number 1 is dropped. A name without a number finds the one
    // parameter of "Archive;1", not the two of "Archive;2". With only a return value there are no
    // parentheses.
    const std::vector<std::tuple<std::string, std::string, std::size_t>> cases{
        {"[dbo].[Archive];2", "{? = call [dbo].[Archive];2(?)}", 2},
        {"[dbo].[Archive];1", "{? = call [dbo].[Archive]}", 1},
        {"Archive", "{? = call Archive}", 1},
    };
    for (const auto& [text, call, parameters] : cases) {
        // Each case expects exactly one procedure call, so those of the case before must go.
        fake->ClearCalls();
        Command cmd(conn);
        cmd.CommandType(adCmdStoredProc);
        cmd.CommandText(text);
        cmd.Parameters().Refresh();
        ASSERT_EQ(cmd.Parameters().size(), parameters) << text;
        auto rs = cmd.Execute();
        ASSERT_EQ(CallsOf(FakeCall::Procedure).size(), 1u);
        EXPECT_EQ(CallsOf(FakeCall::Procedure)[0].Text, call);
        EXPECT_EQ(rs->State(), adStateClosed) << "no result set";
    }
    Command unknown(conn);
    unknown.CommandType(adCmdStoredProc);
    unknown.CommandText("[dbo].[Missing]");
    // No scripted row names this procedure, and Refresh reports that by throwing instead of
    // leaving an empty list.
    EXPECT_THROW(unknown.Parameters().Refresh(), ComError);
}

TEST_F(ProcedureTest, AFailedCallRaisesWithItsRecords) {
    fake->Script("call Archive", FakeResult::Failure("Procedure expects parameter '@Days'.", "42000", 201));
    Command cmd(conn);
    cmd.CommandType(adCmdStoredProc);
    cmd.CommandText("Archive;2");
    EXPECT_THROW(cmd.Execute(), ComError);
    ASSERT_GE(conn->Errors().Count(), 1);
    EXPECT_EQ(conn->Errors().Item(0).Description(), "Procedure expects parameter '@Days'.");
}

/// The ODBC call path for real: a PostgreSQL function called through the
/// call escape, its return value bound as the first marker.
class ProcedureOdbcTest : public test::DatabaseTest {};

TEST_P(ProcedureOdbcTest, CallsAFunctionAndReadsItsReturnValue) {
    if (GetParam() != test::DbKind::PostgreSQL) GTEST_SKIP() << "SQLite has no procedures";
    conn->Execute(
        "CREATE FUNCTION tavo_add(a integer, b integer) RETURNS integer AS 'SELECT a + b' "
        "LANGUAGE SQL");
    Command cmd(conn);
    cmd.CommandType(adCmdStoredProc);
    cmd.CommandText("tavo_add");
    // Parameters added by hand must follow marker order, return value first. The inputs are
    // strings for integer parameters: "2" and "40" give 42.
    cmd.Parameters().push_back(Parameter("result", adInteger, adParamReturnValue));
    cmd.Parameters().push_back(Parameter("a", adInteger, adParamInput, 0, vb::Variant("2")));
    cmd.Parameters().push_back(Parameter("b", adInteger, adParamInput, 0, vb::Variant("40")));
    cmd.Execute();
    EXPECT_EQ(vb::CStr(cmd.Parameters()[0].Value()), "42");

    // The same parameters discovered by the driver, the name quoted.
    Command discovered(conn);
    discovered.CommandType(adCmdStoredProc);
    discovered.CommandText("\"" + db->Schema() + "\".\"tavo_add\"");
    discovered.Parameters().Refresh();
    ASSERT_EQ(discovered.Parameters().size(), 3u);
    EXPECT_EQ(discovered.Parameters()[0].Direction(), adParamReturnValue);
    EXPECT_EQ(discovered.Parameters()[1].Name(), "a");
    EXPECT_EQ(discovered.Parameters()[1].Direction(), adParamInput);
    EXPECT_EQ(discovered.Parameters()[2].Type(), adInteger);
    // Refresh fills in names, types and directions but the inputs still need values; -5 and 8 give
    // 3.
    discovered.Parameters()[1].Value(vb::Variant("-5"));
    discovered.Parameters()[2].Value(vb::Variant("8"));
    discovered.Execute();
    EXPECT_EQ(vb::CStr(discovered.Parameters()[0].Value()), "3");
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ProcedureOdbcTest);

}  // namespace
}  // namespace tavo::ado
