#pragma once

#include <string>

#include <gtest/gtest.h>

#include "feedfiles/CTavoCBSDetailFile.h"
#include "vb/OleDate.h"

namespace tavo::test {

/// Writes a server detail file of `records` records (detail ids 1 to n, line
/// 1, account "ACCT.<id>", usage 2005-03-15 08:00 to 09:00) of `resources`
/// resources each (rate codes R1, R2, ..., values id x k).
inline void WriteDetailFile(const std::string& path, int records, int resources) {
    CTavoCBSDetailFile file;
    ASSERT_TRUE(file.FileOpen(path, false)) << file.LastErrorMessage();
    for (int i = 1; i <= records; ++i) {
        ICBSDetailRecord& r = *file.FileRecord();
        r.Clear();
        r.SetRecordID("SYSTEMAB");
        r.SetDetailUID(i);
        r.SetDetailLineNumber(1);
        r.SetSystemID("SYS-ID");
        r.SetStartDateTime(vb::MakeDate(2005, 3, 15, 8, 0, 0));
        r.SetEndDateTime(vb::MakeDate(2005, 3, 15, 9, 0, 0));
        r.SetAccountCode("ACCT." + std::to_string(i));
        r.SetResourceCount(resources);
        for (int k = 1; k <= resources; ++k) {
            r.SetResourceRateCode(k, "R" + std::to_string(k));
            r.SetResourceValue(k, i * k);
        }
        ASSERT_TRUE(file.FileWriteNext()) << file.LastErrorMessage();
    }
}

}  // namespace tavo::test
