// The sample set shipped in product/Admin/Samples: what writes it, and that
// the program's own loaders take every file of it.
//
// The files are written by SampleFiles() below from the feed line builders of
// the tests; TAVO_WRITE_SAMPLES=1 writes them into the source tree again.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MainframeLines.h"
#include "UsageFixture.h"
#include "feedfiles/CTavoCBSDetailFile.h"
#include "feeds/CTavoCBSLoad.h"
#include "feeds/CTavoMVSLoad.h"
#include "feeds/ICBSLoadEvents.h"
#include "schema/CTableManager.h"
#include "testsupport/AdminFolder.h"
#include "testsupport/TempDir.h"
#include "vb/Cp1252.h"
#include "vb/OleDate.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

// The code ties the sample files together: budgets, contacts, summary and detail lines all name
// their client by it.
struct Account {
    const char* code;
    const char* name;  // UTF-8; the files hold Windows-1252
};

// The position of an entry feeds the formulas for budgets, addresses, telephone numbers and usage,
// so reordering or adding accounts changes the bytes of several files, which must then be written
// again. Each name needs " - " in it, because the contact table cuts the department out behind it.
const Account kAccounts[] = {
    {"FIN.AP", "Finance - Accounts Payable"},
    {"FIN.AR", "Finance - Accounts Receivable"},
    {"FIN.GL", "Finance - General Ledger"},
    {"FIN.TAX", "Finance - Tax"},
    {"HR.PAY", "Human Resources - Payroll"},
    {"HR.REC", "Human Resources - Recruiting"},
    {"IT.DEV", "IT - Development"},
    {"IT.NET", "IT - Network"},
    {"IT.OPS", "IT - Operations"},
    {"IT.SEC", "IT - Security"},
    {"MKT.ADS", "Marketing - Advertising"},
    {"MKT.WEB", "Marketing - Web"},
    {"OPS.CAF", "Operations - Caf\u00e9"},
    {"OPS.FAC", "Operations - Facilities"},
    {"OPS.LOG", "Operations - Logistics"},
    {"SAL.EU", "Sales - Europe"},
    {"SAL.NA", "Sales - North America"},
    {"SAL.APAC", "Sales - Asia Pacific"},
    {"RND.LAB", "Research - Laboratory"},
    {"RND.PAT", "Research - Patents"},
};
// Held as an int (20 here) so that it mixes with the signed loop counters and the counts read from
// the database.
constexpr int kAccountCount = static_cast<int>(std::size(kAccounts));

// With seven implied decimals "0000000000150000" stands for 0.015 and "0000000025000000" for 2.5.
struct Rate {
    const char* code;
    const char* description;
    const char* value;  // 16 digits, 7 implied decimals
};

// The order matters: the budgets take the first entry as their rate code, and MainframeRates
// closes its groups after the second, the fourth and the last entry.
const Rate kRates[] = {
    {"CPU", "Processor seconds", "0000000000150000"},
    {"MEM", "Memory gigabyte hours", "0000000000020000"},
    {"DISK", "Disk gigabyte days", "0000000000005000"},
    {"TAPE", "Tape mounts", "0000000025000000"},
    {"PRINT", "Printed pages", "0000000000400000"},
    {"NET", "Network gigabytes", "0000000001000000"},
};
constexpr int kRateCount = static_cast<int>(std::size(kRates));

// Keep this a multiple of 3. The records carry 1, 2 and 3 resources in turn, and the load test
// counts on an average of exactly two.
constexpr int kDetailRecords = 300;

// Takes UTF-8 lines and returns the bytes of the file, so text must pass through here once and not
// be converted before. The CR LF also follows the last line.
std::string Cp1252Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += vb::Utf8ToCp1252(line) + "\r\n";
    return text;
}

// Quotes inside the text are not doubled, so it must not contain any.
std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

/// The client table file of the table manager ("Load Selected Tables").
std::string ClientTable() {
    std::vector<std::string> lines{
        "LoadTrackingUID,AccountCode,AccountName,AltAcctCode,RateTable,InvoiceContact,"
        "ActionCode1,ActionCode2,ActionCode3,ActionCode4,ActionCode5,ActionCode6,ActionCode7,"
        "ActionCode8"};
    // The fields have to match the heading one by one. The empty ones are AltAcctCode before the
    // rate table, and InvoiceContact and the action codes after it.
    for (const Account& a : kAccounts)
        lines.push_back("0," + Quoted(a.code) + "," + Quoted(a.name) + ",," + Quoted("STANDARD") +
                        ",,,,,,,,,");
    return Cp1252Lines(lines);
}

/// The year the sample budgets and usage belong to.
constexpr int kSampleYear = 2026;
/// Budget rows: every client budgets processor seconds for the year (period
/// 0, the yearly total) and for each of its twelve periods.
constexpr int kBudgetRows = kAccountCount * 13;

/// The client budget table file: "CPU" budgets of every client.
std::string ClientBudgetTable() {
    std::vector<std::string> lines{
        "LoadTrackingUID,AccountCode,RateCode,Year,Period,BudgetAmt,BudgetUnits,ActualAmt,"
        "ActualUnits"};
    for (int a = 0; a < kAccountCount; ++a) {
        // The two remainders, 5 and 7, make the budgets vary between clients: index 0 gets 100 and
        // 400 units a period, index 6 gets 200 and 2800.
        const long amount = 100L * (1 + a % 5);  // a period's budget
        const long units = 400L * (1 + a % 7);
        for (int period = 0; period <= 12; ++period) {
            // Period 0 carries twelve times the period figure, so the yearly row equals the sum of
            // the twelve rows after it: 1200 and 4800 units for the first client.
            const long factor = period == 0 ? 12 : 1;
            lines.push_back("0," + Quoted(kAccounts[a].code) + "," + Quoted(kRates[0].code) + "," +
                            std::to_string(kSampleYear) + "," + std::to_string(period) + "," +
                            std::to_string(amount * factor) + "," +
                            std::to_string(units * factor) + ",0,0");
        }
    }
    return Cp1252Lines(lines);
}

/// The client contact table file: one contact per client, its department
/// being the part of the account name after " - ".
std::string ClientContactTable() {
    std::vector<std::string> lines{
        "LoadTrackingUID,AccountCode,ContactIdx,AddressLine1,AddressLine2,AddressLine3,"
        "AddressLine4,AddressLine5,ContactName,Department,Office,Comments"};
    for (int a = 0; a < kAccountCount; ++a) {
        const std::string name = kAccounts[a].name;
        // The 3 is the length of " - ": in "Finance - Tax" it is found at 7, and the text from 10
        // on is "Tax".
        const std::string department = name.substr(name.find(" - ") + 3);
        // Three address lines and the comments stay empty. The client at index 3 gets 13 Market
        // Street, "Head of Tax" and Building D; the buildings repeat after four clients.
        lines.push_back("0," + Quoted(kAccounts[a].code) + ",1," +
                        Quoted(std::to_string(10 + a) + " Market Street") + "," +
                        Quoted("Springfield") + ",,,," + Quoted("Head of " + department) + "," +
                        Quoted(department) + "," + Quoted("Building " + std::string(1, static_cast<char>('A' + a % 4))) +
                        ",");
    }
    return Cp1252Lines(lines);
}

/// The client contact number table file: a telephone number and a mail
/// address for every contact.
std::string ClientContactNumberTable() {
    std::vector<std::string> lines{
        "LoadTrackingUID,AccountCode,ContactIdx,NumberIdx,NumberDescription,NumberValue"};
    for (int a = 0; a < kAccountCount; ++a) {
        std::string mail = kAccounts[a].code;
        // Turns a code such as OPS.CAF into ops-caf, so that the part before the @ has no dots or
        // capitals.
        for (char& c : mail) c = c == '.' ? '-' : static_cast<char>(std::tolower(c));
        // Contact index 1 is the one that ClientContactTable writes for the same account. Adding
        // 10 keeps the number's last part at two digits, 10 to 29 for the twenty clients.
        lines.push_back("0," + Quoted(kAccounts[a].code) + ",1,1," + Quoted("Telephone") + "," +
                        Quoted("+1 555 01" + std::to_string(10 + a)));
        lines.push_back("0," + Quoted(kAccounts[a].code) + ",1,2," + Quoted("Email") + "," +
                        Quoted(mail + "@example.com"));
    }
    return Cp1252Lines(lines);
}

/// The mainframe rate file: the rate codes in two groups of subtotal lines.
std::string MainframeRates() {
    std::vector<std::string> lines;
    for (int i = 0; i < kRateCount; ++i) {
        test::MainframeRate r;
        r.RateCode = kRates[i].code;
        r.RateIndex = std::to_string(i + 1);
        r.RateValue = kRates[i].value;
        r.Flags = "  1 2     ";
        r.ResourceValue = "0000000000000000";
        r.DiscountDollars = "0000000000000000";
        r.Discount = "00000000";
        r.DiscountIndex = "00000";
        r.Description = kRates[i].description;
        lines.push_back(r.Line());
        // A subtotal line comes after the rates it covers, so CPU and MEM go under "Processing",
        // DISK and TAPE under "Storage", and the remaining two under the title added after the
        // loop. That makes three groups, the number the load test expects.
        if (i == 1) lines.push_back(test::MainframeRate::Subtotal("Processing"));
        if (i == 3) lines.push_back(test::MainframeRate::Subtotal("Storage"));
    }
    lines.push_back(test::MainframeRate::Subtotal("Output and network"));
    return Cp1252Lines(lines);
}

/// A 200306 summary line of March 2026.
std::string SummaryLine(const std::string& account, const std::string& rate, long units,
                        long cost) {
    test::FeedLine l(303);
    l.Put(1, "SUMMARY").Put(9, "004004000000").Put(21, test::Left(account, 128));
    l.Put(149, "STANDARD").Put(158, test::Left(rate, 8)).Put(166, "1");
    l.Put(167, "20260301").Put(175, "20260331").Put(183, "YNNNNNNNNNN");
    // Cost stands before units in the line, the reverse of the parameter order. The numeric fields
    // lie 18 columns apart and touch each other, so each is brought to its full width of 18.
    l.Put(194, test::Right(std::to_string(cost), 18));
    l.Put(212, test::Right(std::to_string(units), 18));
    l.Put(230, test::Right("1", 18)).Put(248, "1");
    l.Put(262, "200306").Put(268, "20260402").Put(276, "101500");
    // The period has two columns, 282 and 283, so March is written with a leading blank.
    l.Put(282, " 3").Put(284, "2026").Put(288, "20260301").Put(296, "20260331");
    return l.Text();
}

/// The server summary file: every account with every rate code.
std::string ServerSummary() {
    std::vector<std::string> lines;
    // Gives 120 lines whose amounts look varied yet come out the same on every run, which the byte
    // comparison with the shipped files needs. Account 1 with rate 2 has 100000 x 14 = 1400000
    // units and a cost of 1250000 x 4 = 5000000.
    for (int a = 0; a < kAccountCount; ++a)
        for (int r = 0; r < kRateCount; ++r)
            lines.push_back(SummaryLine(kAccounts[a].code, kRates[r].code,
                                        100000L * (1 + (a * 7 + r * 3) % 40),
                                        1250000L * (1 + (a + r) % 9)));
    return Cp1252Lines(lines);
}

/// The server detail file, written by the program's own writer: one record
/// per job of March 2026, one to three resources each.
std::string ServerDetail(const fs::path& folder) {
    const fs::path path = folder / "detail.tmp";
    CTavoCBSDetailFile file;
    // EXPECT and not ASSERT, because an ASSERT returns without a value and this function has to
    // return the text.
    EXPECT_TRUE(file.FileOpen(path.string(), false)) << file.LastErrorMessage();
    for (int i = 0; i < kDetailRecords; ++i) {
        ICBSDetailRecord& r = *file.FileRecord();
        // The file hands out its record for filling again and again, so it is emptied first;
        // otherwise values of the record before could remain.
        r.Clear();
        r.SetRecordID("SAMPLE");
        r.SetDetailUID(i + 1);
        r.SetDetailLineNumber(1);
        r.SetAggregate(1);
        r.SetSystemID("SYS" + std::to_string(1 + i % 3));
        r.SetWorkID("JOB" + std::to_string(100 + i % 37));
        // The day stays within 1 to 28, and each part runs on its own cycle. Record index 299
        // starts on 20 March at 11:53.
        const vb::Date start = vb::MakeDate(2026, 3, 1 + i % 28, i % 24, (i * 7) % 60, 0);
        r.SetStartDateTime(start);
        // A serial counts days, so minutes are divided by 1440. Jobs last 5 to 59 minutes; one
        // that starts late on the 28th may end on the 29th, still inside the accounting period.
        r.SetEndDateTime(vb::Date{start.serial + (5 + i % 55) / 1440.0});
        r.SetAccountingStartDate(vb::MakeDate(2026, 3, 1));
        r.SetAccountingEndDate(vb::MakeDate(2026, 3, 31));
        r.SetShift(std::to_string(1 + i % 3));
        r.SetAccountCode(kAccounts[i % kAccountCount].code);
        r.SetAuditCode("SAMPLE");
        const int count = 1 + i % 3;
        r.SetResourceCount(count);
        for (int k = 1; k <= count; ++k) {
            // Consecutive rate codes, wrapping around after the last one. With at most three
            // resources out of six codes, none occurs twice in a record.
            r.SetResourceRateCode(k, kRates[(i + k - 1) % kRateCount].code);
            // Multiples of 0.25, from 0.25 to 100, are exact in binary, so they are written
            // without rounding noise.
            r.SetResourceValue(k, 0.25 * (1 + (i * 13 + k * 5) % 400));
        }
        EXPECT_TRUE(file.FileWriteNext()) << file.LastErrorMessage();
    }
    // The file is closed before it is read back, so that all records are on disk, and before it is
    // removed.
    file.FileClose();
    std::string text = test::ReadFile(path);
    fs::remove(path);
    return text;
}

/// The server ident file: the job and user of every detail record, then the
/// identifiers each rate code is reported by.
std::string ServerIdent() {
    std::vector<std::string> lines;
    for (int i = 0; i < kDetailRecords; ++i) {
        const std::string id = std::to_string(i + 1);
        // The id and the line number 1 repeat those of ServerDetail, and the job number uses the
        // same 100 + i % 37, so each ident belongs to an existing record.
        lines.push_back(id + ",1,JOB,job" + std::to_string(100 + i % 37));
        lines.push_back(id + ",1,USER,user" + std::to_string(1 + i % 11));
    }
    // This line divides the file: before it stand idents of detail records, after it the
    // identifier names of each rate code.
    lines.push_back("# TAVOServer Rate Identifiers #");
    for (const Rate& r : kRates) lines.push_back(std::string(r.code) + ",JOB,USER");
    return Cp1252Lines(lines);
}

/// Every file of the sample set by its name.
std::map<std::string, std::string> SampleFiles(const fs::path& scratch) {
    // The map keeps the names sorted, which the comparison with the sorted folder listing relies
    // on. The scratch folder is needed just for the detail file.
    return {{"TAVOClient.txt", ClientTable()},
            {"TAVOClientBudget.txt", ClientBudgetTable()},
            {"TAVOClientContact.txt", ClientContactTable()},
            {"TAVOClientContactNumber.txt", ClientContactNumberTable()},
            {"MainframeRates.txt", MainframeRates()},
            {"ServerSummary.txt", ServerSummary()},
            {"ServerDetail.txt", ServerDetail(scratch)},
            {"ServerIdent.txt", ServerIdent()}};
}

fs::path SamplesFolder() {
    return test::ShippedAdminFolder() / "Samples";
}

TEST(SampleFiles, TheShippedSamplesAreTheGeneratorsFiles) {
    test::TempDir scratch;
    const std::map<std::string, std::string> files = SampleFiles(scratch.path());
    const char* write = std::getenv("TAVO_WRITE_SAMPLES");
    // Writing comes before the comparison, so a run that renews the samples also checks what it
    // has just written.
    if (write != nullptr && std::string(write) == "1") {
        fs::create_directories(SamplesFolder());
        for (const auto& [name, bytes] : files) {
            // Binary mode keeps the CR LF pairs and the Windows-1252 bytes as they are.
            std::FILE* out = std::fopen((SamplesFolder() / name).c_str(), "wb");
            ASSERT_NE(out, nullptr) << name;
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
        }
    }
    std::vector<std::string> shipped;
    for (const auto& entry : fs::directory_iterator(SamplesFolder()))
        shipped.push_back(entry.path().filename().string());
    std::sort(shipped.begin(), shipped.end());
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) {
        names.push_back(name);
        // Compared inside EXPECT_TRUE so that a difference reports the file name and does not
        // print two whole files.
        EXPECT_TRUE(test::ReadFile(SamplesFolder() / name) == bytes) << name << " differs";
        // Windows-1252 text with CR LF line ends, a few hundred records.
        std::size_t lines = 0;
        for (std::size_t at = 0; (at = bytes.find('\n', at)) != std::string::npos; ++at) {
            EXPECT_GT(at, 0u);
            EXPECT_EQ(bytes[at - 1], '\r') << name;
            ++lines;
        }
        EXPECT_GE(lines, 5u) << name;
    }
    // Compares the complete lists, so a stray file in the folder fails the test just as a missing
    // one does.
    EXPECT_EQ(shipped, names);
    // In Windows-1252 the accented letter is the single byte E9, where UTF-8 would have two;
    // finding it shows that the conversion took place.
    EXPECT_NE(files.at("TAVOClient.txt").find("Caf\xe9"), std::string::npos);
}

/// Every answer is yes; nothing is cancelled.
class Yes : public ICBSLoadEvents, public IMVSLoadEvents {
  public:
    // None of these callbacks writes to its bool, so each question keeps the value the loader
    // passed in.
    void SummaryDuplicateData(vb::Date, vb::Date, const std::string&, bool&) override {}
    void DetailDuplicateData(vb::Date, vb::Date, const std::string&, bool&) override {}
    void SummaryBreakMismatch(std::vector<long>&, std::vector<long>&, long, bool&) override {}
    void PercentDone(long, bool&) override {}
    void StatusMessage(const std::string&) override {}
};

class SampleLoad : public test::UsageTest {
  protected:
    void SetUp() override {
        test::UsageTest::SetUp();
        if (IsSkipped()) return;
        CreateClientAndRateTables();
    }
    std::string Path(const char* name) { return (SamplesFolder() / name).string(); }
};

TEST_P(SampleLoad, EveryShippedSampleLoadsThroughTheProgramsLoaders) {
    CTableManager tables;
    tables.SetAdoConnectionRef(conn);
    tables.SetConfigSettingsRef(settings);
    // "Client" ticks its budgets, contacts and contact numbers too.
    std::vector<long> clients{EAdminTable_Client, EAdminTable_ClientBudget,
                              EAdminTable_ClientContact, EAdminTable_ClientContactNumber};
    // The loader is given the folder and the table ids but no file names, so the names in
    // SampleFiles must be the ones it looks for.
    ASSERT_TRUE(tables.LoadTables(clients, SamplesFolder().string())) << tables.LastErrorMessage();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOClient"), kAccountCount);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOClientBudget"), kBudgetRows);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOClientContact"), kAccountCount);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOClientContactNumber"), kAccountCount * 2);
    // The name comes back as UTF-8, which proves the way through the Windows-1252 file and the
    // database. Rows puts a bar after each column.
    EXPECT_EQ(test::Rows(conn, "SELECT AccountName FROM TAVOClient WHERE AccountCode='OPS.CAF'"),
              std::vector<std::string>{"Operations - Caf\u00e9|"});

    // Declared before the two loaders that receive its address, so it is destroyed after them.
    Yes yes;
    CTavoMVSLoad mainframe;
    mainframe.SetAdoConnectionRef(conn);
    mainframe.SetConfigSettingsRef(settings.get());
    mainframe.SetEvents(&yes);
    mainframe.SetFileName(Path("MainframeRates.txt"));
    host.msgBox->Answer(host::vbYes);
    ASSERT_TRUE(mainframe.LoadFileFromMVS(EAdminLoadMVS_Rate)) << mainframe.LastErrorMessage();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVORate"), kRateCount);
    // "All Unassigned" is no title from the file, so it is left out of the count of the three
    // subtotal groups.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVORateGroup WHERE GroupTitle<>'All Unassigned'"), 3);

    CTavoCBSLoad server;
    server.SetAdoConnectionRef(conn);
    server.SetConfigSettingsRef(settings.get());
    server.SetEvents(&yes);
    const struct {
        const char* file;
        long type;
    } loads[] = {{"ServerSummary.txt", EAdminLoadCBS_Summary},
                 {"ServerDetail.txt", EAdminLoadCBS_Detail},
                 {"ServerIdent.txt", EAdminLoadCBS_Ident}};
    // The details go in before the idents that refer to them by id.
    for (const auto& load : loads) {
        server.SetFileName(Path(load.file));
        ASSERT_TRUE(server.LoadFileFromCBS(load.type))
            << load.file << ": " << server.LastErrorMessage();
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOSummary"), kAccountCount * kRateCount);
    // One row is stored per resource, not per record: 100 records each with 1, 2 and 3 resources
    // make 600 rows.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetail"), kDetailRecords * 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetailIdent"), kDetailRecords * 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVORateIdentifiers"), kRateCount * 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOLoadTracking WHERE FileType IN ('Summary', "
                    "'Detail', 'Ident')"),
              3);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(SampleLoad);

}  // namespace
}  // namespace tavo
