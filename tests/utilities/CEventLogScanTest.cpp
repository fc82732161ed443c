/*
 * Checks how an event log scan sizes its reads, reacts to read errors, sorts its matches and turns
 * event times into local time. The scan pulls packed records from a fake reader that logs each
 * size asked for and takes queued results before it serves data; the tests then compare those
 * sizes, the return code and the matches collected. The queue has to be filled before Run starts
 * reading. The size rule, the sort and the time conversion are called directly, without a reader.
 */
#include "utilities/CEventLogScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <ostream>

#include "host/Scripted.h"
#include "utilities/EventLogTestSupport.h"
#include "win/EventLog.h"

namespace tavo {
namespace {

/// A log that cannot exist here (a remote one): answers reads from packed
/// records, with scripted errors, and records the sizes asked for.
class ScriptedReader : public win::IEventLogReader {
  public:
    // Times rise by one second per record, so no two are equal. At 96 bytes a record, a first read
    // of 384 bytes holds exactly 4; the counts expected in the tests depend on that.
    explicit ScriptedReader(int records) {
        for (int i = 0; i < records; ++i) {
            win::EventRecord r;
            r.source = "TAVO";
            r.computer = "h";
            r.eventType = 4;
            r.eventId = 1;
            r.timeGenerated = r.timeWritten = 1700000000 + i;
            r.strings = {std::string(27, 'x')};  // 96 bytes packed
            packed_.push_back(win::EventLog::Pack(r));
        }
    }
    long NumberOfRecords(uint32_t& count) override {
        count = static_cast<uint32_t>(packed_.size());
        return 0;
    }
    // A scripted error returns before next_ moves, so a retry resumes at the same record and none
    // is lost. Otherwise the read copies as many whole records as fit in maxBytes, in packing
    // order; the bool argument is ignored.
    long Read(bool, uint8_t* buffer, uint32_t maxBytes, uint32_t& bytesRead,
              uint32_t& bytesNeeded) override {
        sizes.push_back(maxBytes);
        bytesRead = 0;
        if (!errors.empty()) {
            long rc = errors.front();
            errors.pop_front();
            if (rc != 0) {
                if (rc == win::EvtBufferTooSmall) bytesNeeded = 1000;
                return rc;
            }
        }
        if (next_ >= packed_.size()) return win::EvtEndOfLog;
        while (next_ < packed_.size() && bytesRead + packed_[next_].size() <= maxBytes) {
            std::memcpy(buffer + bytesRead, packed_[next_].data(), packed_[next_].size());
            bytesRead += static_cast<uint32_t>(packed_[next_].size());
            ++next_;
        }
        return 0;
    }

    // Results for the coming reads, one taken per call; a 0 lets that read go on to the data.
    std::deque<long> errors;
    // Failed reads are logged too, so a retry shows up as an entry of its own.
    std::vector<uint32_t> sizes;

  private:
    std::vector<std::vector<uint8_t>> packed_;
    std::size_t next_ = 0;
};

class CEventLogScanTest : public testing::Test {
  protected:
    host::ScopedScriptedHost host_;
    CEventLogScan::Filter filter;
    std::vector<WinEventLogRecord> list;
};

TEST_F(CEventLogScanTest, BadStubDataHalvesTheReadSizeAndFreezesIt) {
    // Fast reads double the size; the remote error then halves it for good.
    host::SetClock(std::make_shared<test::ScriptedDurationClock>(
        std::deque<double>{0.1, 0.1, 0.1, 0.1, 0.1, 0.1}));
    // The two good reads take 4 and 8 records, the third fails at 1536 bytes, and the remaining 28
    // follow at up to 8 per read of 768 bytes.
    ScriptedReader reader(40);
    reader.errors = {0, 0, win::EvtBadStubData};
    EXPECT_EQ(CEventLogScan::Run(reader, filter, nullptr, list), 0);
    EXPECT_EQ(list.size(), 40u);
    ASSERT_GE(reader.sizes.size(), 5u);
    EXPECT_EQ(reader.sizes[0], 384u);
    EXPECT_EQ(reader.sizes[1], 768u);
    EXPECT_EQ(reader.sizes[2], 1536u);
    for (std::size_t i = 3; i < reader.sizes.size(); ++i) EXPECT_EQ(reader.sizes[i], 768u) << i;
}

// The first read already asks for the smallest size, so there is nothing to halve and the error
// becomes the result.
TEST_F(CEventLogScanTest, BadStubDataAtTheSmallestSizeFailsTheRead) {
    ScriptedReader reader(3);
    reader.errors = {win::EvtBadStubData};
    EXPECT_EQ(CEventLogScan::Run(reader, filter, nullptr, list), win::EvtBadStubData);
}

TEST_F(CEventLogScanTest, BufferTooSmallRetriesOnceWithTheNeededSize) {
    ScriptedReader reader(3);
    reader.errors = {win::EvtBufferTooSmall};
    EXPECT_EQ(CEventLogScan::Run(reader, filter, nullptr, list), 0);
    ASSERT_GE(reader.sizes.size(), 2u);
    // 19 steps reach only 992 bytes; the 20th gives 384 + 20 * 32 = 1024, the first size that
    // covers 1000.
    EXPECT_EQ(reader.sizes[1], 1024u) << "384 raised in steps of 32 up to the 1000 needed";

    // A second refusal in a row ends the scan with that error.
    ScriptedReader failing(3);
    failing.errors = {win::EvtBufferTooSmall, win::EvtBufferTooSmall};
    EXPECT_EQ(CEventLogScan::Run(failing, filter, nullptr, list), win::EvtBufferTooSmall);
}

// Matches read before the failure stay in the list: 384 / 96 = 4 records, then code 5 comes back
// unchanged.
TEST_F(CEventLogScanTest, OtherReadErrorsFailWithTheMatchesSoFar) {
    ScriptedReader reader(10);
    reader.errors = {0, 5};
    EXPECT_EQ(CEventLogScan::Run(reader, filter, nullptr, list), 5);
    EXPECT_EQ(list.size(), 4u);
}

struct AdaptCase {
    const char* name;
    uint32_t size;
    double seconds;
    uint32_t expected;
};

// GoogleTest finds this overload by argument type and prints the case name instead of the struct's
// raw bytes.
void PrintTo(const AdaptCase& c, std::ostream* out) {
    *out << c.name;
}

class AdaptReadSizeTest : public testing::TestWithParam<AdaptCase> {};

TEST_P(AdaptReadSizeTest, SteersTowardsOneSecondPerRead) {
    EXPECT_EQ(CEventLogScan::AdaptReadSize(GetParam().size, GetParam().seconds),
              GetParam().expected);
}

// From 0.95 to 1.2 seconds the size is kept. A slower read takes off 512 bytes (2000 to 1488), but
// not at 512; a faster one adds 1024 down to 0.75 seconds and doubles below that. Doubling 0x70000
// would give 0xE0000, so the result stops at 0x7FFFF.
INSTANTIATE_TEST_SUITE_P(Cases, AdaptReadSizeTest,
                         testing::Values(AdaptCase{"SlowShrinks", 2000, 1.21, 1488},
                                         AdaptCase{"SlowAtSmallSizeKeeps", 512, 3.0, 512},
                                         AdaptCase{"AtUpperEdgeKeeps", 2000, 1.2, 2000},
                                         AdaptCase{"AtLowerEdgeKeeps", 2000, 0.95, 2000},
                                         AdaptCase{"JustBelowGrowsBy1024", 2000, 0.949, 3024},
                                         AdaptCase{"At075GrowsBy1024", 2000, 0.75, 3024},
                                         AdaptCase{"FastDoubles", 2000, 0.749, 4000},
                                         AdaptCase{"NeverAboveTheLargestRead", 0x70000, 0.1,
                                                   0x7FFFF}),
                         [](const auto& info) { return std::string(info.param.name); });

WinEventLogRecord At(double serial) {
    WinEventLogRecord r;
    r.TimeGenerated = vb::Date{serial};
    return r;
}

std::vector<double> Serials(const std::vector<WinEventLogRecord>& list) {
    std::vector<double> s;
    for (const auto& r : list) s.push_back(r.TimeGenerated.serial);
    return s;
}

// Only the times are compared, so the order among equal ones is left open.
TEST(CEventLogScanSort, CombSortOrdersBothWays) {
    const std::vector<std::vector<double>> inputs = {
        {}, {1}, {2, 1}, {5, 3, 9, 1, 3, 7, 2, 8, 6, 4, 10, 12, 11, 0, 3}, {1, 1, 1}};
    for (const auto& input : inputs) {
        std::vector<WinEventLogRecord> list;
        for (double v : input) list.push_back(At(v));
        std::vector<double> sorted = input;
        std::sort(sorted.begin(), sorted.end());
        CEventLogScan::CombSort(list, /*descending=*/false);
        EXPECT_EQ(Serials(list), sorted);
        CEventLogScan::CombSort(list, /*descending=*/true);
        std::reverse(sorted.begin(), sorted.end());
        EXPECT_EQ(Serials(list), sorted);
    }
}

// Both instants are 12:00 UTC: July falls in daylight time (UTC-4), December in standard time
// (UTC-5), so one fixed offset would get one of them wrong.
TEST(CEventLogScanTime, UsesTheZoneRulesOfEachDate) {
    test::ScopedTimeZone tz("EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(vb::ToIsoDateTime(
                  CEventLogScan::EventTimeToLocal(static_cast<int32_t>(test::Utc(2026, 7, 1, 12)))),
              "2026-07-01 08:00:00");
    EXPECT_EQ(vb::ToIsoDateTime(CEventLogScan::EventTimeToLocal(
                  static_cast<int32_t>(test::Utc(2026, 12, 1, 12)))),
              "2026-12-01 07:00:00");
}

}  // namespace
}  // namespace tavo
