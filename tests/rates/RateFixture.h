/*
 * Prepares the database, the settings and the `rates` object that the rate tests share, and gives
 * them short ways to read rows back. Tables are created before the view, since PostgreSQL checks
 * the sources of a view when it is created. A derived fixture that overrides SetUp calls this one
 * first and then asks IsSkipped() itself, because the early return here ends just this function.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "platform/EAdminTables.h"
#include "rates/CTableRate.h"
#include "schema/CDBObjectFactory.h"
#include "schema/IDBObject.h"
#include "testsupport/Database.h"
#include "testsupport/SchemaTables.h"

namespace tavo::test {

/// The rate model's tables, the detail tables and the rate detail view on a
/// fresh database, and a `CTableRate` with both references.
class RateTest : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped()) return;
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db->ConnectionString());
        CreateTables(conn, settings,
                     {EAdminTable_Rate, EAdminTable_RateGroup, EAdminTable_RateToRateGroup,
                      EAdminTable_RateShift, EAdminTable_RateIdentifiers, EAdminTable_Ident,
                      EAdminTable_DetailIdent, EAdminTable_Detail,
                      EAdminTable_CPUNormalization});
        CDBObjectFactory factory;
        factory.SetAdoConnectionRef(conn);
        factory.SetConfigSettingsRef(settings);
        std::shared_ptr<IDBObject> view;
        ASSERT_TRUE(factory.LoadFromXMLFile(
            settings->DBInfo()->DBTypeIdentifier(), EDBObjectTypes_View,
            std::string(TAVO_SOURCE_DIR) +
                "/product/Admin/DBObjects/Standard/vwTAVORateDetailUIDLine.xml",
            view))
            << factory.LastErrorMessage();
        ASSERT_TRUE(view->CreateObjectInDB()) << view->LastErrorMessage();
        rates.SetAdoConnectionRef(conn);
        // This hands over a plain pointer, so `settings` must live as long as `rates` uses it;
        // being declared before `rates`, it is destroyed after it.
        rates.SetConfigSettingsRef(settings.get());
    }

    std::vector<std::string> Query(const std::string& sql) { return Rows(conn, sql); }
    /// The one value of a query as text ("<NULL>" for NULL).
    std::string Scalar(const std::string& sql) {
        // Each value in a row ends with a bar, so the last character is cut off: "8|" becomes "8".
        // A query without rows gives "", the same as an empty value.
        const auto rows = Query(sql);
        return rows.empty() ? "" : rows.front().substr(0, rows.front().size() - 1);
    }

    host::ScopedScriptedHost host;
    std::shared_ptr<CConfigSettings> settings;
    CTableRate rates;
};

}  // namespace tavo::test
