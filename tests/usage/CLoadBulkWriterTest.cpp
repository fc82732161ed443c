/*
 * Drives CLoadBulkWriter with scripted loaders, so that its choice of loader, its fallback, its
 * refusal of rows and its switch between loads can be checked without a database. Writer()
 * installs a factory that builds a FakeLoader per request; the loaders log their calls in one
 * shared Script and read their failure flags from it. A test may therefore flip a flag between two
 * AddRow calls and the loader already open obeys it. The Script has to outlive the writer, because
 * the factory and the loaders hold it by reference.
 */
#include "platform/CLoadBulkWriter.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/IDBBulkLoad.h"

namespace tavo {
namespace {

/// What the fake loaders were asked, and where they are told to fail.
struct Script {
    std::vector<std::string> calls;
    bool failInitialize = false;  // the product loader's Initialize
    bool failFallbackInitialize = false;
    bool failCommit = false;
    bool failFinish = false;
};

// Only Initialize, CommitRow and Finish can fail here, and only they are logged. The other steps
// succeed silently, so the expected call lists stay free of column and value calls.
class FakeLoader : public IDBBulkLoad {
  public:
    FakeLoader(Script& script, std::string kind) : script_(script), kind_(std::move(kind)) {}
    std::string LastErrorMessage() const override { return error_; }
    long NumberOfRecordsInserted() const override { return rows_; }
    bool Initialize(const std::shared_ptr<ado::Connection>&, const std::string& TableName,
                    long ColumnCount) override {
        script_.calls.push_back(kind_ + " Initialize " + TableName + " " +
                                std::to_string(ColumnCount));
        // The kind "ADO" marks the fallback loader and has a flag of its own, so a test can fail
        // the product loader alone or both in turn.
        const bool fail = kind_ == "ADO" ? script_.failFallbackInitialize : script_.failInitialize;
        if (fail) error_ = kind_ + " cannot start";
        return !fail;
    }
    bool AddColumnDefinition(const std::string&, ado::DataTypeEnum, long) override { return true; }
    void AbortLoad() override {}
    bool AddRowValue(const vb::Variant&) override { return true; }
    bool StartNewRow() override { return true; }
    bool CommitRow() override {
        script_.calls.push_back(kind_ + " row");
        if (script_.failCommit) error_ = "row refused";
        rows_ += script_.failCommit ? 0 : 1;
        return !script_.failCommit;
    }
    bool Finish() override {
        script_.calls.push_back(kind_ + " Finish");
        if (script_.failFinish) error_ = "finish refused";
        return !script_.failFinish;
    }

  private:
    Script& script_;
    std::string kind_;
    std::string error_;
    long rows_ = 0;
};

// The writer gets two table names: product loaders are opened on the first, the ADO loader on the
// second. `products` lists the databases that have a loader of their own. With a single column
// defined, each logged Initialize ends in 1.
std::unique_ptr<CLoadBulkWriter> Writer(Script& script,
                                        std::vector<EDBType> products = {
                                            EDBType_SQLServer, EDBType_Oracle, EDBType_DB2}) {
    auto writer = std::make_unique<CLoadBulkWriter>(
        "TAVODetail", "P_TAVODetail",
        std::vector<BulkColumn>{{"LoadTrackingUID", ado::adInteger, -1}}, std::move(products));
    writer->SetLoaderFactory([&script](EDBType type, bool fallback) {
        // The label carries the enum's number, not a product name: Oracle logs as "DB2", while
        // EDBType_DB2 logs as "DB1" and SQL Server as "DB3".
        return std::make_unique<FakeLoader>(script, fallback ? "ADO" : "DB" + std::to_string(type));
    });
    return writer;
}

const std::vector<TBulkValue> kRow = {TBulkValue::Integer(1)};

TEST(LoadBulkWriter, ChoosesTheLoaderAndItsTableName) {
    struct Case {
        EDBType type;
        std::vector<EDBType> products;
        const char* expected;
    } cases[] = {
        {EDBType_SQLServer,
         {EDBType_SQLServer, EDBType_Oracle, EDBType_DB2},
         "DB3 Initialize TAVODetail 1"},
        {EDBType_DB2,
         {EDBType_SQLServer, EDBType_Oracle, EDBType_DB2},
         "DB1 Initialize TAVODetail 1"},
        // The resource-utilisation table has no DB2 loader.
        {EDBType_DB2, {EDBType_SQLServer, EDBType_Oracle}, "ADO Initialize P_TAVODetail 1"},
        {EDBType_SQLite,
         {EDBType_SQLServer, EDBType_Oracle, EDBType_DB2},
         "ADO Initialize P_TAVODetail 1"},
        {EDBType_PostgreSQL,
         {EDBType_SQLServer, EDBType_Oracle, EDBType_DB2},
         "ADO Initialize P_TAVODetail 1"},
    };
    for (const Case& c : cases) {
        Script script;
        auto writer = Writer(script, c.products);
        ASSERT_TRUE(writer->AddRow(nullptr, c.type, 5, kRow));
        // The first entry is enough: it names the loader, the table and the column count, and the
        // row's own entry comes after it.
        EXPECT_EQ(script.calls.front(), c.expected) << c.type;
    }
}

TEST(LoadBulkWriter, FallsBackToTheAdoLoaderOnce) {
    Script script;
    script.failInitialize = true;
    auto writer = Writer(script);
    ASSERT_TRUE(writer->AddRow(nullptr, EDBType_Oracle, 5, kRow)) << writer->LastErrorMessage();
    // The row that met the failed start is not lost: the ADO loader is opened under its own table
    // name and takes the same row, so AddRow still succeeds.
    EXPECT_EQ(script.calls, (std::vector<std::string>{"DB2 Initialize TAVODetail 1",
                                                      "ADO Initialize P_TAVODetail 1", "ADO row"}));
    Script both;
    both.failInitialize = both.failFallbackInitialize = true;
    auto failing = Writer(both);
    EXPECT_FALSE(failing->AddRow(nullptr, EDBType_Oracle, 5, kRow));
    EXPECT_EQ(failing->LastErrorMessage(), "ADO cannot start");
    // The second attempt opens no loader: load 5 is now marked as failed, so the text is the
    // refusal and no longer the loader's own error.
    EXPECT_FALSE(failing->AddRow(nullptr, EDBType_Oracle, 5, kRow));
    EXPECT_EQ(failing->LastErrorMessage(),
              "No further rows are accepted for load 5: an earlier bulk-load call failed.");
}

TEST(LoadBulkWriter, RowsAfterAFailureOrAFinishAreRefused) {
    Script script;
    auto writer = Writer(script);
    ASSERT_TRUE(writer->AddRow(nullptr, EDBType_SQLite, 5, kRow));
    script.failCommit = true;
    EXPECT_FALSE(writer->AddRow(nullptr, EDBType_SQLite, 5, kRow));
    EXPECT_EQ(writer->LastErrorMessage(), "row refused");
    // With the flag cleared the loader would accept the row, so the refusal below must come from
    // the writer's memory of load 5.
    script.failCommit = false;
    EXPECT_FALSE(writer->AddRow(nullptr, EDBType_SQLite, 5, kRow));
    EXPECT_EQ(writer->LastErrorMessage(),
              "No further rows are accepted for load 5: an earlier bulk-load call failed.");
    EXPECT_FALSE(writer->Finish()) << "no loader is open";
    // Finish has cleared the refusal text of the AddRow before it. False with an empty message
    // means that there was nothing to finish.
    EXPECT_EQ(writer->LastErrorMessage(), "");

    ASSERT_TRUE(writer->AddRow(nullptr, EDBType_SQLite, 6, kRow)) << "another load starts afresh";
    ASSERT_TRUE(writer->Finish());
    // A finished load is closed for good too, but with its own wording, so the caller can tell it
    // from a failed one.
    EXPECT_FALSE(writer->AddRow(nullptr, EDBType_SQLite, 6, kRow));
    EXPECT_EQ(writer->LastErrorMessage(),
              "No further rows are accepted for load 6: its bulk load was finished.");
}

TEST(LoadBulkWriter, ANewLoadFinishesTheOpenLoaderFirst) {
    Script script;
    auto writer = Writer(script);
    ASSERT_TRUE(writer->AddRow(nullptr, EDBType_SQLite, 5, kRow));
    ASSERT_TRUE(writer->AddRow(nullptr, EDBType_SQLite, 6, kRow));
    EXPECT_EQ(script.calls,
              (std::vector<std::string>{"ADO Initialize P_TAVODetail 1", "ADO row", "ADO Finish",
                                        "ADO Initialize P_TAVODetail 1", "ADO row"}));
    // Load 6 is still open at this point, so a row for load 7 first has to finish it. The message
    // names load 6, whose rows are in doubt, although the call was for load 7.
    script.failFinish = true;
    EXPECT_FALSE(writer->AddRow(nullptr, EDBType_SQLite, 7, kRow));
    EXPECT_EQ(writer->LastErrorMessage(),
              "The bulk load of load 6 could not be finished: finish refused");
}

}  // namespace
}  // namespace tavo
