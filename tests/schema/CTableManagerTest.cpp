/*
 * Checks how a table manager maps numeric ids to table names, input file names and descriptive
 * lists, and how it builds its last error text from three stored strings. Tests that can raise a
 * message box or write to the clipboard set up a scripted host first and then read what it
 * recorded. The error text is tested through a subclass that fills the stored strings directly, so
 * no database has to fail.
 */
#include "schema/CTableManager.h"

#include <gtest/gtest.h>

#include "host/Scripted.h"

namespace tavo {
namespace {

// Exposes the three failure texts so the composite message can be checked.
class TableManagerWithState : public CTableManager {
  public:
    void Set(std::string error, std::string function, std::string sql) {
        lastError_ = std::move(error);
        lastFunction_ = std::move(function);
        lastSql_ = std::move(sql);
    }
};

TEST(CTableManager, NamesFollowTheRuleAndItsExceptions) {
    host::ScopedScriptedHost host;
    CTableManager tm;
    EXPECT_EQ(tm.GetTableName(EAdminTable_Client), "TAVOClient");
    // Ids 29 and 30 share one table name and differ only in their input file name, so a table name
    // does not lead back to a single id.
    EXPECT_EQ(tm.GetTableName(29), "TAVOReport");
    EXPECT_EQ(tm.GetTableName(30), "TAVOReport");
    EXPECT_EQ(tm.GetTableName(35), "TAVOResourceUtilization");
    EXPECT_EQ(tm.GetTableName(52), "TAVOReportDistributionType");
    EXPECT_EQ(tm.GetTableName(11), "TAVOConfig");
    EXPECT_EQ(tm.GetTableName(41), "TAVOUserConfigOptions");
    EXPECT_EQ(tm.GetInputFileName(30), "TAVOReportReportingServices");
    EXPECT_EQ(tm.GetInputFileName(29), "TAVOReport");
    EXPECT_EQ(tm.GetInputFileName(35), "TAVOResourceUtilization");
    EXPECT_TRUE(host.msgBox->shown.empty());
}

TEST(CTableManager, UnknownIdsShowTheInternalBoxAndGiveNothing) {
    host::ScopedScriptedHost host;
    CTableManager tm;
    EXPECT_EQ(tm.GetTableName(0), "");
    EXPECT_EQ(tm.GetTableName(53), "");
    EXPECT_EQ(tm.GetInputFileName(-1), "");
    ASSERT_EQ(host.msgBox->shown.size(), 3u);
    EXPECT_EQ(host.msgBox->shown[0].prompt, "Internal: GetTableName: Unknown table 0");
    EXPECT_EQ(host.msgBox->shown[1].prompt, "Internal: GetTableName: Unknown table 53");
    EXPECT_EQ(host.msgBox->shown[2].prompt, "Internal: GetInputFileName: Unknown FileName -1");
    // The style is masked, so other flags combined with the critical icon do not matter.
    EXPECT_EQ(host.msgBox->shown[0].style & host::vbCritical, host::vbCritical);
    EXPECT_EQ(host.msgBox->shown[0].title, host::AppTitle);
    // An unknown id is reported by the box alone and leaves the stored error empty.
    EXPECT_EQ(tm.LastErrorMessage(), "");
}

TEST(CTableManager, DescriptiveListKeepsOrderAndRepeatsAndSkipsNamelessIds) {
    CTableManager tm;
    EXPECT_EQ(tm.TableListDescriptive({30}), "No tables");
    EXPECT_EQ(tm.TableListDescriptive({0}), "No tables");
    EXPECT_EQ(tm.TableListDescriptive({}), "No tables");
    EXPECT_EQ(tm.TableListDescriptive({8, 7}), "Client Budget, Client");
    EXPECT_EQ(tm.TableListDescriptive({7, 13}), "Client, Configuration Options");
    // Ids 30 and 99 leave neither text nor a stray separator, while the second 7 is listed again.
    EXPECT_EQ(tm.TableListDescriptive({7, 30, 99, 7}), "Client, Client");
}

TEST(CTableManager, LastErrorMessageQuotesShortStatementsAndClipsLongOnes) {
    host::ScopedScriptedHost host;
    TableManagerWithState tm;

    // Without an error text the function and statement are ignored.
    tm.Set("", "Table Manager - Load Tables - TAVOClient", "SELECT 1");
    EXPECT_EQ(tm.LastErrorMessage(), "");

    // 80 characters is the longest statement quoted in full; the 81 below go to the clipboard
    // instead.
    const std::string eighty(80, 'x');
    tm.Set("boom", "Table Manager - Load Tables - TAVOClient", eighty);
    EXPECT_EQ(tm.LastErrorMessage(),
              "boom\r\n\r\nLast Function: Table Manager - Load Tables - TAVOClient\r\n\r\n"
              "Last SQL Statement: '" +
                  eighty + "'\r\n\r\n");
    EXPECT_EQ(host.clipboard->text, "");

    const std::string eightyOne(81, 'y');
    // An empty function name drops its whole paragraph.
    tm.Set("boom", "", eightyOne);
    EXPECT_EQ(tm.LastErrorMessage(),
              "boom\r\n\r\nLast SQL Statement: Copied to Windows Clipboard\r\n");
    EXPECT_EQ(host.clipboard->text, eightyOne);

    tm.Set("boom", "", "");
    EXPECT_EQ(tm.LastErrorMessage(), "boom\r\n\r\n");
}

}  // namespace
}  // namespace tavo
