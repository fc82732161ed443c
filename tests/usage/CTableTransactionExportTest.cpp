/*
 * Tests the export of transactions to a text file, together with the DateTimeSent stamp that marks
 * exported rows. Transactions are added through `tx`, exported by period or type, and then both
 * the file and the table are examined. The rule behind most tests is that file and stamps change
 * together: a refused or failed export leaves the old file as it was and stamps no row. One test
 * works out independently which recurring rows are due in each period and compares that with the
 * exported accounts.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CalendarFixture.h"
#include "TransactionFixture.h"
#include "testsupport/TempDir.h"

namespace tavo {
namespace {

/// Transactions with an accounting calendar: 2026 in 13 periods of months
/// (period 13 is January 2027).
class TransactionExport : public Transactions {
  protected:
    void SetUp() override {
        Transactions::SetUp();
        if (IsSkipped()) return;
        conn->Execute(test::kCreateCalendarTable);
        for (int p = 1; p <= 13; ++p) {
            const vb::Date begin = vb::DateSerial(2026, p, 1);
            // Day 0 of the next month is the last day of this one: p = 2 gives 2026-02-28. Months
            // above 12 run into the next year, so p = 13 covers 2027-01-01 to 2027-01-31.
            const vb::Date end = vb::DateSerial(2026, p + 1, 0);
            conn->Execute("INSERT INTO TAVOCalendar (Year, Period, PeriodBeginDate, PeriodEndDate) "
                          "VALUES (2026, " + std::to_string(p) + ", '" + vb::ToIsoDate(begin) +
                          " 00:00:00', '" + vb::ToIsoDate(end) + " 00:00:00')");
        }
        file = (dir / "export.txt").string();
    }

    // Binary mode keeps the line ends as they are, so the tests can compare \r\n exactly on any
    // platform.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    static void Write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    // The condition is pasted into the SQL as it stands, so it must be a complete WHERE
    // expression.
    long Count(const std::string& where) {
        auto rs = conn->Execute("SELECT COUNT(*) FROM TAVOTransaction WHERE " + where);
        return vb::CLng(rs->Fields(0L).Value());
    }

    test::TempDir dir;
    std::string file;
};

TEST_P(TransactionExport, WritesTheFileByteForByteAndStampsTheRows) {
    ASSERT_EQ(tx.AddTransaction("A1", "M", "1", "CPU", "2.5", "", "", "2026-01-02", "2026-01-20",
                                "2026-01-01", "2026-12-31", "ANNA", "it\"s\r\ntwo, lines"),
              "True")
        << tx.LastErrorMessage();
    // A recurring row has no dates of its own. In the file it gets those of the exported period,
    // 20260101 to 20260131.
    ASSERT_EQ(tx.AddTransaction("B2", "R", "", "DISK", "10", "1", "0", "", "", "2025-06-01",
                                "2026-12-31", "BOB", ""),
              "True");
    ASSERT_EQ(tx.AddTransaction("C3", "C", "", "CPU", "-4", "", "", "2026-01-10", "2026-01-20",
                                "2026-01-01", "2026-12-31", "ANNA", "refund"),
              "True");
    // Begins in January but ends on February 20, after the period closes on January 31, so it is
    // neither exported nor stamped.
    ASSERT_EQ(tx.AddTransaction("D4", "M", "", "CPU", "1", "", "", "2026-01-10", "2026-02-20",
                                "2026-01-01", "2026-12-31", "ANNA", "outside"),
              "True");
    // Moves the clock after the rows were added. The header and the stamps take the new time,
    // while the entered and modified times in the file keep the earlier one.
    host.clock->SetNow(vb::MakeDate(2026, 2, 3, 14, 5, 9));
    const vb::Variant result = tx.ExportTransactionsByPeriod(file, "1", "2026");
    ASSERT_FALSE(result.IsEmpty()) << tx.LastErrorMessage();
    EXPECT_EQ(vb::CLng(result), 3);
    EXPECT_EQ(tx.RecordsProcessed(), 3);
    const std::string entered = "1/15/2026 10:30:00 AM";
    // Rows come out as credit, miscellaneous, recurring, not in the order they were added. In the
    // note the quote is doubled and the line break becomes "; ", so each transaction stays on one
    // line. The 6 agrees with the six name and value pairs that follow it. DateTimeSent is still
    // blank in the file although the table has the stamp afterwards.
    EXPECT_EQ(Read(file),
              "# Automated Export of Miscellaneous/Recurring/Credit transactions\r\n"
              "# Export Date/Time: Tuesday, February 03, 2026 at 2:05:09 PM\r\n"
              "# Transaction Type: A\r\n"
              "# From Date: 1/1/2026\r\n"
              "# To Date: 1/31/2026\r\n"
              "#\r\n"
              "TRANSC00,20260110,20260120,,,,6,Account_Code,\"C3\",Description,\"refund\","
              "DateTimeSent,,DateTimeModified," + entered + ",DateTimeEntered," + entered +
              ",UserID,ANNA,1,\"CPU\",-4\r\n"
              "TRANSM00,20260102,20260120,,,1,6,Account_Code,\"A1\",Description,"
              "\"it\"\"s; two, lines\",DateTimeSent,,DateTimeModified," + entered +
              ",DateTimeEntered," + entered + ",UserID,ANNA,1,\"CPU\",2.5\r\n"
              "TRANSR00,20260101,20260131,,,,6,Account_Code,\"B2\",Description,\"\","
              "DateTimeSent,,DateTimeModified," + entered + ",DateTimeEntered," + entered +
              ",UserID,BOB,1,\"DISK\",10\r\n");
    EXPECT_EQ(Count("DateTimeSent = '2026-02-03 14:05:09'"), 3);
    EXPECT_EQ(Count("DateTimeSent IS NULL"), 1) << "the row outside the period is not stamped";
    // No transaction falls in March. That still counts as success: the result is not empty, and
    // the earlier rows in the file are replaced by a bare header.
    EXPECT_EQ(tx.ExportTransactionsByType(file, "M", "", "", "2026-03-01", "2026-03-31").IsEmpty(),
              false);
    EXPECT_EQ(Read(file).find("TRANS"), std::string::npos) << "no rows: the header alone";
}

TEST_P(TransactionExport, RecurringRowsAreDueByIntervalAndPhaseInEveryPeriod) {
    // Holds nothing but shows the plan of the test: see the due rule below for how the expected
    // set is built.
    std::set<std::string> all;
    // Phases run from 0 to interval + 1, one step outside the valid range at either end, and
    // interval 5 does not divide 12. The account code carries both numbers, so "3_2" is interval
    // 3, phase 2.
    for (int interval : {1, 2, 3, 4, 5, 6, 12})
        for (int phase = 0; phase <= interval + 1; ++phase) {
            const std::string code = std::to_string(interval) + "_" + std::to_string(phase);
            ASSERT_EQ(tx.AddTransaction(code, "R", "", "CPU", "1", std::to_string(interval),
                                        std::to_string(phase), "", "", "2026-01-01",
                                        "2027-12-31", "U", ""),
                      "True");
        }
    // Due every period by its interval, but its end date of March 15 falls before period 3 closes
    // on March 31, so it is expected in periods 1 and 2 only.
    ASSERT_EQ(tx.AddTransaction("STOPS", "R", "", "CPU", "1", "1", "1", "", "", "2026-01-01",
                                "2026-03-15", "U", ""),
              "True");
    for (int period = 1; period <= 13; ++period) {
        // The same rows are exported again in every pass. Stamps left by an earlier period must
        // not hold a recurring row back in a later one.
        const vb::Variant result =
            tx.ExportTransactionsByType(file, "R", std::to_string(period), "2026", "", "");
        ASSERT_FALSE(result.IsEmpty()) << period << ": " << tx.LastErrorMessage();
        std::set<std::string> exported;
        std::istringstream lines(Read(file));
        for (std::string line; std::getline(lines, line);) {
            const auto at = line.find("Account_Code,\"");
            if (at == std::string::npos) continue;
            // 14 is the length of the search text, Account_Code plus the comma and the opening
            // quote, so the code starts right after it and ends at the next quote.
            const auto start = at + 14;
            exported.insert(line.substr(start, line.find('"', start) - start));
        }
        std::set<std::string> due;
        for (int interval : {1, 2, 3, 4, 5, 6, 12})
            for (int phase = 0; phase <= interval + 1; ++phase)
                if (interval == 1 || (period <= 12 && interval != 5 &&
                                      phase == (period - 1) % interval + 1))
                    due.insert(std::to_string(interval) + "_" + std::to_string(phase));
        if (period <= 2) due.insert("STOPS");
        EXPECT_EQ(exported, due) << "period " << period;
        // A set would swallow a row exported twice; comparing the returned count with the size of
        // the set reveals it.
        EXPECT_EQ(vb::CLng(result), static_cast<long>(due.size()));
    }
}

TEST_P(TransactionExport, ArgumentsAreCheckedBeforeTheFileIsTouched) {
    // The known content shows whether a refused export has opened or emptied the file.
    Write(file, "old");
    const struct {
        std::string type, period, year, from, to, text;
    } cases[] = {
        {"", "", "", "", "", "Transaction type must be (M)iscellaneous, (R)ecurring, (C)redit or (A)ll."},
        {"X", "1", "2026", "", "", "Transaction type must be (M)iscellaneous, (R)ecurring, (C)redit or (A)ll."},
        {"M", "1", "2026", "2026-01-01", "2026-01-31",
         "You must NOT enter a Period or Year for Miscellaneous Transactions, enter a From Date and To Date."},
        {"C", "", "", "soon", "2026-01-31", "From Date must be in a valid date format."},
        {"R", "1", "2026", "2026-01-01", "",
         "You must NOT enter a From Date or To Date for Recurring Transactions, enter a Period and Year only."},
        {"A", "", "2026", "2026-01-01", "2026-01-31",
         "You must enter a Period if you are selecting Recurring Transactions."},
        {"R", "1", "", "", "", "You must enter a Year if you are selecting Recurring Transactions."},
        {"R", "1", "2030", "", "", ""},
    };
    // The last case has valid arguments but a year with no calendar rows. Its empty text means
    // that the wording is left open and only some message is required.
    for (const auto& c : cases) {
        EXPECT_TRUE(tx.ExportTransactionsByType(file, c.type, c.period, c.year, c.from, c.to)
                        .IsEmpty());
        if (!c.text.empty()) {
            EXPECT_EQ(tx.LastErrorMessage(), c.text);
        }
        EXPECT_FALSE(tx.LastErrorMessage().empty());
        EXPECT_EQ(Read(file), "old") << c.type << c.period;
    }
    EXPECT_TRUE(tx.ExportTransactionsByKeyword(file, "x").IsEmpty());
    EXPECT_EQ(tx.LastErrorMessage(), "Unknown Keyword, you entered x");
    EXPECT_EQ(Read(file), "old");
}

TEST_P(TransactionExport, AFailureAfterWritingKeepsTheOldFileAndStampsNothing) {
    ASSERT_EQ(tx.AddTransaction("A1", "M", "", "CPU", "1", "", "", "2026-01-02", "2026-01-20",
                                "2026-01-01", "2026-12-31", "ANNA", "fine"),
              "True");
    // These two bytes are the UTF-8 form of U+0101, a letter that Windows-1252 cannot represent.
    // The row beside it is fine, so the export fails as a whole and not just for the bad row.
    ASSERT_EQ(tx.AddTransaction("A2", "M", "", "CPU", "1", "", "", "2026-01-02", "2026-01-20",
                                "2026-01-01", "2026-12-31", "ANNA", "\xC4\x81"),
              "True");
    Write(file, "old");
    EXPECT_TRUE(tx.ExportTransactionsByType(file, "M", "", "", "2026-01-01", "2026-01-31").IsEmpty());
    EXPECT_NE(tx.LastErrorMessage().find("Windows-1252"), std::string::npos) << tx.LastErrorMessage();
    EXPECT_EQ(Read(file), "old");
    EXPECT_EQ(Count("DateTimeSent IS NULL"), 2);

    // The file cannot take its place: the stamps are rolled back.
    conn->Execute("UPDATE TAVOTransaction SET Note = 'fine'");
    const std::string folder = (dir / "taken").string();
    // A folder with something in it cannot be replaced by a file, so the export fails only at the
    // step that puts the finished file in place.
    std::filesystem::create_directories(folder + "/inside");
    EXPECT_TRUE(tx.ExportTransactionsByType(folder, "M", "", "", "2026-01-01", "2026-01-31").IsEmpty());
    EXPECT_EQ(Count("DateTimeSent IS NULL"), 2);
    // The two entries are export.txt and the folder "taken".
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              2)
        << "no temporary file is left";
}

// An export to a symbolic link writes the file the link names, with its mode;
// a read-only file is refused before any row is stamped.
TEST_P(TransactionExport, AnExportWritesTheFileALinkNamesAndRefusesAReadOnlyOne) {
    ASSERT_EQ(tx.AddTransaction("A1", "M", "", "CPU", "1", "", "", "2026-01-02", "2026-01-20",
                                "2026-01-01", "2026-12-31", "ANNA", "fine"),
              "True");
    std::filesystem::create_directories(dir / "kept");
    const std::string target = (dir / "kept" / "transactions.txt").string();
    Write(target, "old");
    std::filesystem::permissions(target, std::filesystem::perms::owner_read);
    // The link target is relative and is resolved from the folder that holds the link, not from
    // the working directory.
    std::filesystem::create_symlink("kept/transactions.txt", file);

    EXPECT_TRUE(
        tx.ExportTransactionsByType(file, "M", "", "", "2026-01-01", "2026-01-31").IsEmpty());
    // The message names the path the caller gave, which is the link, although the read-only file
    // is its target.
    EXPECT_EQ(tx.LastErrorMessage(), "File '" + file + "' is read-only.");
    EXPECT_EQ(Read(target), "old");
    EXPECT_EQ(Count("DateTimeSent IS NULL"), 1);

    std::filesystem::permissions(
        target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const vb::Variant result =
        tx.ExportTransactionsByType(file, "M", "", "", "2026-01-01", "2026-01-31");
    ASSERT_FALSE(result.IsEmpty()) << tx.LastErrorMessage();
    // Replacing the path directly would have put a plain file where the link was and left the
    // target with its old content.
    EXPECT_TRUE(std::filesystem::is_symlink(file));
    EXPECT_NE(Read(target).find("TRANSM00,20260102,20260120"), std::string::npos) << Read(target);
    // status follows links, so this is the mode of the target. It must still be limited to the
    // owner after the export.
    EXPECT_EQ(std::filesystem::status(target).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "kept"),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left";
    EXPECT_EQ(Count("DateTimeSent IS NULL"), 0);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(TransactionExport);

}  // namespace
}  // namespace tavo
