/*
 * Constructing the fixture does the whole setup: it opens the database, creates the tables, writes
 * one tracking row per load and then bulk-loads the detail rows. After that List() reads the loads
 * back as entries, Archive() finds a zip in the archive folder, and ClearArchives() empties that
 * folder and resets the tracking rows so another round can start. The methods that use the
 * database share conn, which stays null when the database is not available, so a caller has to
 * check it first.
 */
#pragma once

// The database of the archive benchmarks: the usage tables holding detail
// loads shaped like a server detail load, an archive folder and a work folder.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ado/Connection.h"
#include "archive/CLoadArchiveEntry.h"
#include "archive/CLoadArchiveMgrDB.h"
#include "platform/CConfigSettings.h"
#include "platform/CDBBulkLoadADO.h"
#include "platform/EAdminTables.h"
#include "testsupport/Database.h"
#include "testsupport/SchemaTables.h"
#include "testsupport/TempDir.h"
#include "vb/OleDate.h"

namespace tavo::bench {

/// A database with the usage tables holding `loads` detail loads (ids 1...)
/// of `rows` rows in all, shaped like a server detail load, an archive
/// folder and a work folder.
struct ArchiveFixture {
    // The loads should number at least 1, because every detail row gets a load id of 1 or more and
    // needs its tracking row.
    ArchiveFixture(test::DbKind kind, long rows, long loads = 1)
        : kind(kind), db(kind), rows(rows), loads(loads) {
        if (!db.Available()) return;
        conn = db.Open();
        // In ADO a timeout of 0 means waiting without limit, so a long statement on a large table
        // is not cut off.
        conn->CommandTimeout(0);
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db.ConnectionString());
        ::setenv("TEMP", work.path().c_str(), 1);
        test::CreateTables(
            conn, settings,
            {EAdminTable_Config, EAdminTable_ConfigOptions, EAdminTable_LoadTracking,
             EAdminTable_Detail, EAdminTable_DetailIdent, EAdminTable_Ident, EAdminTable_Summary,
             EAdminTable_SummaryToDetail, EAdminTable_ResourceUtil});
        settings->SetArchivePath(archive.path().string());
        for (long id = 1; id <= loads; ++id)
            conn->Execute(
                "INSERT INTO TAVOLoadTracking (LoadTrackingUID, LoadGroupUID, FileType, "
                "FileName, SourceSystem, StartDate, EndDate, TotalRecsLoaded) VALUES (" +
                std::to_string(id) + ", 1, 'Detail', '/srv/feeds/PROD1/detail" +
                std::to_string(id) +
                ".txt', 'MVS1', '2026-01-01 00:00:00', "
                "'2026-01-31 00:00:00', " +
                std::to_string(rows / loads) + ")");
        Fill();
    }
    // Appends the rows in one transaction and does not empty the table first. The values of a row
    // are added by position, so their order must follow the three arrays below.
    void Fill() {
        static const char* const names[] = {
            "LoadTrackingUID",     "DetailUID",        "DetailLine", "AccountCode",
            "Aggregate",           "StartDate",        "EndDate",    "ShiftCode",
            "AuditCode",           "SourceSystem",     "RateCode",   "ResourceUnits",
            "AccountingStartDate", "AccountingEndDate"};
        static const ado::DataTypeEnum types[] = {
            ado::adInteger,     ado::adInteger,     ado::adInteger,     ado::adChar,
            ado::adInteger,     ado::adDBTimeStamp, ado::adDBTimeStamp, ado::adChar,
            ado::adVarChar,     ado::adChar,        ado::adChar,        ado::adDouble,
            ado::adDBTimeStamp, ado::adDBTimeStamp};
        // Only the text columns have a width; the others pass -1. The generated texts must fit: an
        // account such as DEPT005.PROJ0102.CC09 takes 21 of 128 characters, a rate code 6 of 8.
        static const long sizes[] = {-1, -1, -1, 128, -1, -1, -1, 1, 255, 8, 8, -1, -1, -1};
        conn->BeginTrans();
        CDBBulkLoadADO loader;
        loader.Initialize(conn, "TAVODetail", 14);
        for (int c = 0; c < 14; ++c) loader.AddColumnDefinition(names[c], types[c], sizes[c]);
        char account[64], audit[64], rate[16];
        for (long i = 0; i < rows; ++i) {
            // The three moduli share no factor, so an account code repeats only after 97 * 1013 *
            // 31 = 3046091 rows.
            std::snprintf(account, sizeof account, "DEPT%03ld.PROJ%04ld.CC%02ld", i % 97, i % 1013,
                          i % 31);
            std::snprintf(audit, sizeof audit, "JOB%07ld STEP%02ld", i / 3, i % 7);
            std::snprintf(rate, sizeof rate, "R%05ld", i % 40);
            // The day stays within 1 to 28, so each row falls inside its load's January range. Row
            // 100 gives day 17, 04:40.
            const vb::Date start = vb::MakeDate(2026, 1, 1 + i % 28, i % 24, i % 60, 0);
            loader.StartNewRow();
            // Multiplying before dividing splits the rows into consecutive blocks per load. With
            // 100000 rows and 4 loads, row 24999 gives 1 and row 25000 gives 2.
            loader.AddTypedValue(TBulkValue::Integer(static_cast<int32_t>(1 + i * loads / rows)));
            loader.AddTypedValue(TBulkValue::Integer(static_cast<int32_t>(i / 3)));
            loader.AddTypedValue(TBulkValue::Integer(static_cast<int32_t>(i % 3 + 1)));
            loader.AddTypedValue(TBulkValue::Text(account));
            loader.AddTypedValue(TBulkValue::Integer(static_cast<int32_t>(i % 5)));
            loader.AddTypedValue(TBulkValue::Date(start));
            // The serial counts days, so 0.01 ends the row 14 minutes 24 seconds after its start.
            loader.AddTypedValue(TBulkValue::Date(vb::Date{start.serial + 0.01}));
            loader.AddTypedValue(TBulkValue::Text(i % 2 ? "1" : "2"));
            loader.AddTypedValue(TBulkValue::Text(audit));
            loader.AddTypedValue(TBulkValue::Text("MVS1"));
            loader.AddTypedValue(TBulkValue::Text(rate));
            loader.AddTypedValue(TBulkValue::Double(static_cast<double>(i % 1000) * 0.125 + 0.5));
            loader.AddTypedValue(TBulkValue::Date(vb::MakeDate(2026, 1, 1)));
            loader.AddTypedValue(TBulkValue::Date(vb::MakeDate(2026, 1, 31)));
            loader.CommitRow();
        }
        // Finishing before the commit keeps whatever the loader still writes inside the
        // transaction.
        loader.Finish();
        conn->CommitTrans();
    }
    // Each call uses a new manager with an empty filter and no date limits. The manager gets a
    // bare pointer to the settings, which the fixture keeps alive beyond the call.
    std::vector<CLoadArchiveEntry> List() {
        CLoadArchiveMgrDB mgr;
        mgr.SetAdoConnectionRef(conn);
        mgr.SetConfigSettingsRef(settings.get());
        std::vector<CLoadArchiveEntry> list;
        mgr.GetFilteredLoadList("", vb::Date::NoDate(), vb::Date::NoDate(), true, true, true, true,
                                true, list);
        return list;
    }
    // Looks only at the top level of the archive folder. The iteration order is unspecified, so
    // with several zips the choice is not fixed; with none the path is empty.
    std::filesystem::path Archive() {
        for (const auto& f : std::filesystem::directory_iterator(archive.path()))
            if (f.path().extension() == ".zip") return f.path();
        return {};
    }
    // Resets every tracking row, as the update has no condition. Detail rows are left as they are,
    // and Fill() is what adds them.
    void ClearArchives() {
        for (const auto& f : std::filesystem::directory_iterator(archive.path()))
            std::filesystem::remove_all(f.path());
        conn->Execute("UPDATE TAVOLoadTracking SET DateArchived=NULL, ArchiveLocation=NULL");
    }
    test::DbKind kind;
    test::TestDatabase db;
    long rows, loads;
    test::TempDir archive, work;
    // Declared after db and the folders, so the fixture lets go of its connection before they are
    // destroyed.
    std::shared_ptr<ado::Connection> conn;
    std::shared_ptr<CConfigSettings> settings;
};

}  // namespace tavo::bench
