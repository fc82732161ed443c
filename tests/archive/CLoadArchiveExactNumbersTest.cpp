// Floating-point values keep every digit through an archive, its purge and a
// restore, on both databases: the archive holds for each double the shortest
// text that reads back as that double, the purge compares those exact values
// with the database's, and the restore brings the very same doubles back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ArchiveRunFixture.h"
#include "archive/CZipArchiver.h"

namespace tavo {
namespace {

class ArchiveExactNumbers : public test::ArchiveRunTest {
  protected:
    /// Registers detail load 1 with one row per value (DetailUID 0, 1, ...),
    /// each value its ResourceUnits, written as an SQL literal.
    std::vector<CLoadArchiveEntry> AddValues(const std::vector<std::string>& values) {
        conn->Execute("DELETE FROM TAVODetail");
        conn->Execute("DELETE FROM TAVOLoadTracking");
        for (const auto& file : std::filesystem::directory_iterator(archive.path()))
            std::filesystem::remove(file.path());
        std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 0, 1)};
        for (std::size_t i = 0; i < values.size(); ++i)
            conn->Execute(
                "INSERT INTO TAVODetail (LoadTrackingUID, DetailUID, DetailLine, "
                "ResourceUnits) VALUES (1, " +
                std::to_string(i) + ", 1, " + values[i] + ")");
        return list;
    }
    /// The rows of load 1 whose ResourceUnits equals the literal `value`.
    long RowsWith(const std::string& value) {
        return Count("SELECT COUNT(*) FROM TAVODetail WHERE LoadTrackingUID=1 AND ResourceUnits=" +
                     value);
    }
    /// The database's own exact text of every ResourceUnits of load 1 beside
    /// its DetailUID: SQLite's widest conversion, PostgreSQL's text of a float8.
    std::vector<std::string> StoredUnits() {
        const std::string text = GetParam() == test::DbKind::SQLite
                                     ? "printf('%!.20e', ResourceUnits)"
                                     : "CAST(ResourceUnits AS TEXT)";
        return test::Rows(conn,
                          "SELECT DetailUID, " + text + " FROM TAVODetail WHERE LoadTrackingUID=1");
    }
    /// The ResourceUnits field (the 12th) of each row of load 1 in its
    /// archive, by DetailUID (the 2nd).
    std::vector<std::string> ArchivedUnits(const std::string& archiveName) {
        CZipArchiver zip;
        zip.SetZipFilename((archive.path() / archiveName).string());
        std::string bytes;
        EXPECT_EQ(zip.ReadMember("1.txt", bytes), 0);
        std::vector<std::pair<long, std::string>> rows;
        for (std::size_t from = 0, at = bytes.find("\r\n"); at != std::string::npos;
             from = at + 2, at = bytes.find("\r\n", from)) {
            std::vector<std::string> fields;
            const std::string line = bytes.substr(from, at - from);
            std::size_t start = 0;
            for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos;
                 start = tab + 1)
                fields.push_back(line.substr(start, tab - start));
            fields.push_back(line.substr(start));
            if (fields.size() < 12) {
                ADD_FAILURE() << "a row of " << fields.size() << " fields: " << line;
                continue;
            }
            rows.emplace_back(std::stol(fields[1]), fields[11]);
        }
        std::sort(rows.begin(), rows.end());
        std::vector<std::string> units;
        for (const auto& row : rows) units.push_back(row.second);
        return units;
    }
};

// Doubles that 15 significant digits do not hold, and one near the end of
// the range: the archive holds each as its shortest exact text, and after
// the purge and the restore the database holds the very same doubles.
TEST_P(ArchiveExactNumbers, EveryDigitOfADoubleComesBackAfterArchivePurgeAndRestore) {
    const std::vector<std::string> values = {"0.30000000000000004", "123456789012345.67", "1e-300"};
    std::vector<CLoadArchiveEntry> list = AddValues(values);
    const std::vector<std::string> stored = StoredUnits();
    ASSERT_EQ(stored.size(), 3u);
    // The literals are the doubles meant: their 15-digit neighbours differ.
    EXPECT_EQ(RowsWith("0.3") + RowsWith("123456789012346"), 0);

    ASSERT_TRUE(run.ArchiveLoadsByEntryList(list, /*purge=*/false)) << run.LastErrorMessage();
    EXPECT_EQ(ArchivedUnits(list[0].ArchiveLocation()), values);
    ASSERT_TRUE(run.PurgeLoadsByEntryList(list)) << run.LastErrorMessage();
    EXPECT_EQ(Rows(1), 0);
    ASSERT_TRUE(run.RestoreLoadsByEntryList(list)) << run.LastErrorMessage();

    EXPECT_EQ(StoredUnits(), stored);
    for (const std::string& value : values) EXPECT_EQ(RowsWith(value), 1) << value;
}

// A value changed after the archive only at its 17th significant digit: the
// archive no longer holds the row, so the load is not purged, and the
// database keeps the changed value.
TEST_P(ArchiveExactNumbers, AChangeAtTheSeventeenthDigitAfterTheArchiveIsNotPurged) {
    struct Case {
        std::string archived, changed;
    };
    for (const Case& c : {Case{"1.5", "1.5000000000000002"}, Case{"0.30000000000000004", "0.3"},
                          Case{"123456789012345.67", "123456789012345.66"}}) {
        SCOPED_TRACE(c.archived + " -> " + c.changed);
        std::vector<CLoadArchiveEntry> list = AddValues({"2", c.archived, "7.25"});
        ASSERT_TRUE(run.ArchiveLoadsByEntryList(list, /*purge=*/false)) << run.LastErrorMessage();
        conn->Execute("UPDATE TAVODetail SET ResourceUnits=" + c.changed +
                      " WHERE LoadTrackingUID=1 AND DetailUID=1");
        ASSERT_EQ(RowsWith(c.changed), 1);
        ASSERT_EQ(RowsWith(c.archived), 0) << "the change reached the database";

        EXPECT_FALSE(run.PurgeLoadsByEntryList(list));
        EXPECT_EQ(run.LastErrorMessage(),
                  "Load #1 changed after it was archived: its 3 rows in the database are not the "
                  "3 rows archived; it was not purged.");
        EXPECT_EQ(Rows(1), 3);
        EXPECT_EQ(RowsWith(c.changed), 1);
        EXPECT_EQ(Marked("DateDeleted"), 0);
    }
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ArchiveExactNumbers);

}  // namespace
}  // namespace tavo
