// Reads arbitrary bytes as a mainframe client, rate or summary file (chosen by
// the input's length), every field of every record.
#include <cstdint>
#include <vector>

#include "FuzzFile.h"
#include "feedfiles/CTavoMVSClientFile.h"
#include "feedfiles/CTavoMVSRateFile.h"
#include "feedfiles/CTavoMVSSummaryFile.h"
#include "vb/OleDate.h"
#include "vb/RuntimeError.h"

namespace {

// The loop ends at the first false from FileMoveNext, so nothing behind that point in the file is
// read.
void ReadClients(const FuzzFile& input) {
    tavo::CTavoMVSClientFile file;
    if (!file.FileOpen(input.Name())) return;
    while (file.FileMoveNext()) {
        (void)file.Field_AccountCode();
        (void)file.Field_AltAccountCode();
        (void)file.Field_RateTable();
        for (long i = 0; i <= 9; ++i) (void)file.Field_ActionCode(i);
        for (long i = 0; i <= 5; ++i) (void)file.Field_JDescription(i);
        for (long p = -1; p <= 14; ++p)
            for (long y = 0; y <= 3; ++y) {
                // Caught for each pair of year and period, 4 times 16 pairs a record, so an error
                // for one pair leaves the others to be read; when the budget raises it, only that
                // pair's actual is skipped.
                try {
                    (void)file.Field_ClientBudget(y, p);
                    (void)file.Field_ClientActual(y, p);
                } catch (const tavo::vb::RuntimeError&) {
                }
            }
        (void)file.FileLineText();
    }
}

void ReadRates(const FuzzFile& input) {
    tavo::CTavoMVSRateFile file;
    if (!file.FileOpen(input.Name())) return;
    while (file.FileMoveNext()) {
        (void)file.Field_RateTable();
        (void)file.Field_RateCode();
        (void)file.Field_RateIndex();
        (void)file.Field_Description();
        (void)file.Field_SourceSystem();
        (void)file.Field_DiscountIndex();
        // These calls stand outside the try, so a RuntimeError from one of them would leave the
        // function, while one from the numeric fields below is swallowed and the next record read.
        for (long i = 0; i <= 11; ++i) (void)file.Field_RateValueX(i);
        try {
            (void)file.Field_RateValue();
            (void)file.Field_ResourceValue();
            (void)file.Field_DiscountDollars();
            (void)file.Field_Discount();
        } catch (const tavo::vb::RuntimeError&) {
        }
    }
}

void ReadSummaries(const FuzzFile& input) {
    tavo::CTavoMVSSummaryFile file;
    // Set before the file is opened, so the calendar is in place for every record; its single row
    // covers 1 to 31 March 2005.
    file.SetCalendarSource([](std::vector<tavo::SummaryCalendarPeriod>& rows) {
        rows.push_back(
            {"3", 2005, tavo::vb::MakeDate(2005, 3, 1), tavo::vb::MakeDate(2005, 3, 31)});
        return true;
    });
    if (!file.FileOpen(input.Name())) return;
    while (file.FileMoveNext()) {
        for (long i = 0; i <= 5; ++i) {
            (void)file.Field_AccountCode(i);
            (void)file.Field_LenLevel(i);
        }
        for (long i = 0; i <= 10; ++i) (void)file.Field_BillFlag(i);
        (void)file.Field_RateTable();
        (void)file.Field_RateCode();
        (void)file.Field_SourceSystem();
        (void)file.Field_BreakId();
        // One try covers all seven fields: the first that raises an error skips the rest of this
        // record, and the loop moves on to the next.
        try {
            (void)file.Field_RateValue();
            (void)file.Field_ResourceUnits();
            (void)file.Field_MoneyValue();
            (void)file.Field_StartDate();
            (void)file.Field_EndDate();
            (void)file.Field_Period();
            (void)file.Field_Year();
        } catch (const tavo::vb::RuntimeError&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const headers[] = {"CLIENT", "RATE", "SUMMARY"};
    // The length picks both header and reader: 7 bytes give 7 % 3 = 1, so RATE and ReadRates.
    // Adding a byte to an input therefore changes the layout it is read as.
    const size_t kind = size % 3;
    FuzzFile input(data, size, headers[kind]);
    if (kind == 0) ReadClients(input);
    if (kind == 1) ReadRates(input);
    if (kind == 2) ReadSummaries(input);
    return 0;
}
