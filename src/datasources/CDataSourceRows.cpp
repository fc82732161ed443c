/*
 * Turns the store's list of data sources into display rows, and finds which of them use a given
 * ODBC name. Both readers ask the store afresh and walk its result by row from 1, with the column
 * as the first index.
 */
#include "datasources/CDataSourceRows.h"

#include <memory>

#include "platform/CWebDSN.h"
#include "platform/IDBInfo.h"
#include "platform/MAdoHelper.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo {

std::string CDataSourceRows::KeyOf(const std::string& id) {
    return "W#" + id;
}

std::string CDataSourceRows::DBTypeText(int dbType) {
    switch (dbType) {
        case 1:
            return "DB2";
        case 2:
            return "Oracle";
        case 3:
            return "SQL Server";
        case 4:
            return "SQLite";
        case 5:
            return "PostgreSQL";
        default:
            return "";
    }
}

bool CDataSourceRows::Read(const CWebDSN& store, std::vector<TDataSourceRow>& rows) {
    rows.clear();
    const std::string defaultId = vb::UCase(store.DefaultWebSiteUID());
    vb::Variant list;
    long count = 0;
    if (!store.GetDSNList(list, count)) return false;
    for (long i = 1; i <= count; ++i) {
        const auto cell = [&](long column) { return vb::NzStr(list.Array().At(column, i)); };
        TDataSourceRow row;
        row.id = cell(1);
        row.key = KeyOf(row.id);
        row.dsn = cell(2);
        row.userId = cell(3);
        row.parameters = cell(5);
        row.prefix = cell(6);
        // Declared inside the loop, so a lookup that finds no dialect cannot show the type of the
        // row before. A null dialect counts as type 0, which gives an empty text, and the row is
        // still listed.
        std::shared_ptr<IDBInfo> dialect;
        MAdoHelper::GetDBInfoFromDataSourceName(row.dsn, dialect, /*ShowWarning=*/false);
        row.typeText = DBTypeText(dialect ? static_cast<int>(dialect->DBType()) : 0);
        row.isDefault = vb::UCase(row.id) == defaultId ? "Yes" : "";
        rows.push_back(std::move(row));
    }
    return true;
}

std::vector<std::string> CDataSourceRows::IdsUsing(const CWebDSN& store, const std::string& dsn) {
    std::vector<std::string> ids;
    vb::Variant list;
    long count = 0;
    // An empty name is answered before the store is read, so entries with an empty DSN column are
    // not matched.
    if (dsn.empty() || !store.GetDSNList(list, count)) return ids;
    for (long i = 1; i <= count; ++i)
        if (vb::UCase(vb::NzStr(list.Array().At(2, i))) == vb::UCase(dsn))
            ids.push_back(vb::NzStr(list.Array().At(1, i)));
    return ids;
}

}  // namespace tavo
