// Reads arbitrary bytes as a server summary file, every field of every record.
#include <cstdint>
#include <vector>

#include "FuzzFile.h"
#include "feedfiles/CTavoCBSSummaryFile.h"
#include "vb/OleDate.h"
#include "vb/RuntimeError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFile input(data, size, "SUMMARY");
    tavo::CTavoCBSSummaryFile file;
    file.SetCalendarSource([](std::vector<tavo::SummaryCalendarPeriod>& rows) {
        rows.push_back(
            {"3", 2005, tavo::vb::MakeDate(2005, 3, 1), tavo::vb::MakeDate(2005, 3, 31)});
        return true;
    });
    if (!file.FileOpen(input.Name())) return 0;
    while (!file.FileEOF()) {
        if (!file.FileMoveNext()) continue;
        tavo::ICBSSummaryRecord* r = file.FileRecord();
        if (!r) continue;
        // Numbers out of their type's range raise the run time's errors, as
        // the loader expects (it fails the load with the line).
        try {
            (void)r->AccountCode(4);
            (void)r->BillFlag(11);
            (void)r->LenLevel(4);
            (void)r->RateValue();
            (void)r->ResourceUnits();
            (void)r->MoneyValue();
            (void)r->BreakId();
            (void)r->DetailUID();
            (void)r->Shift();
            (void)r->RateCode();
            (void)r->Period();
            (void)r->Year();
            (void)r->StartDate();
            (void)r->EndDate();
            (void)r->RunDate();
            (void)r->UsageStartDate();
        } catch (const tavo::vb::RuntimeError&) {
        }
        (void)file.FileLineText();
    }
    return 0;
}
