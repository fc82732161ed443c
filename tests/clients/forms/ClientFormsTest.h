#pragma once

#include <QLineEdit>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "clients/CTableClient.h"
#include "testsupport/Database.h"
#include "testsupport/FormsHarness.h"
#include "utilities/forms/CEditGrid.h"
#include "utilities/forms/CKeyedList.h"
#include "vb/Currency.h"
#include "vb/Variant.h"

namespace tavo::test {

/// Makes exactly these rows of the list selected.
inline void SelectRows(CKeyedList& list, const std::vector<int>& rows) {
    list.clearSelection();
    for (int row : rows)
        list.selectionModel()->select(list.model()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

/// Types `text` into a cell of a window's grid "grdMain" as the user does.
inline void TypeCell(QWidget& w, int row, int col, const char* text) {
    auto* grid = Find<CEditGrid>(&w, "grdMain");
    grid->SetCurrentCell(row, col);
    ASSERT_TRUE(grid->EditCell());
    qobject_cast<QLineEdit*>(grid->Editor())->setText(text);
    ASSERT_TRUE(grid->CommitEdit());
}

/// A contact with only its name.
inline CTableClient::Contact Named(const std::string& name) {
    CTableClient::Contact contact;
    contact.ContactName = name;
    return contact;
}

/// Adds one budget row of the account "ACME" (load 0, no actual values).
inline bool AddBudgetRow(CTableClient& clients, const std::string& rate, long year, long period,
                         double amount, double units = 0) {
    return clients.AddClientBudget(0, "ACME", rate, year, period, vb::Currency::FromDouble(amount),
                                   vb::Currency::FromDouble(units), {}, {});
}

/// "period:amount/units" of one stored budget of "ACME" by period, exact
/// Currency texts.
inline std::vector<std::string> StoredBudget(const std::shared_ptr<ado::Connection>& conn,
                                             const std::string& rate, long year) {
    ado::Recordset rs;
    rs.Open("SELECT Period, BudgetAmt, BudgetUnits FROM TAVOClientBudget WHERE "
            "AccountCode = 'ACME' AND RateCode = '" + rate + "' AND Year = " +
                std::to_string(year) + " ORDER BY Period",
            conn);
    std::vector<std::string> rows;
    for (; !rs.Eof(); rs.MoveNext())
        rows.push_back(vb::CStr(rs.Fields("Period").Value()) + ":" +
                       vb::CStr(vb::Variant(vb::CCur(rs.Fields("BudgetAmt").Value()))) + "/" +
                       vb::CStr(vb::Variant(vb::CCur(rs.Fields("BudgetUnits").Value()))));
    return rows;
}

/// Makes every insert and update of a budget row matching `condition` (a
/// condition on NEW) fail, until AllowBudgetRows.
inline void RefuseBudgetRows(DbKind kind, ado::Connection& conn, const std::string& condition) {
    if (kind == DbKind::SQLite) {
        for (const char* event : {"INSERT", "UPDATE"})
            conn.Execute(std::string("CREATE TRIGGER refuse_") + event + " BEFORE " + event +
                         " ON TAVOClientBudget WHEN " + condition +
                         " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
        return;
    }
    conn.Execute("CREATE OR REPLACE FUNCTION refuse_row() RETURNS trigger LANGUAGE plpgsql "
                 "AS 'BEGIN RAISE EXCEPTION ''refused by the test''; END'");
    conn.Execute("CREATE TRIGGER refuse_rows BEFORE INSERT OR UPDATE ON TAVOClientBudget "
                 "FOR EACH ROW WHEN (" + condition + ") EXECUTE FUNCTION refuse_row()");
}

inline void AllowBudgetRows(DbKind kind, ado::Connection& conn) {
    if (kind == DbKind::SQLite) {
        conn.Execute("DROP TRIGGER refuse_INSERT");
        conn.Execute("DROP TRIGGER refuse_UPDATE");
        return;
    }
    conn.Execute("DROP TRIGGER refuse_rows ON TAVOClientBudget");
}

}  // namespace tavo::test
