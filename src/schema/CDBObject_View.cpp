/*
 * Fills the Oracle user placeholder of a view's create statements, keeping the answer in
 * currentUser_ until BeginCreate clears it.
 */
#include "schema/CDBObject_View.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "platform/MAdoHelper.h"
#include "vb/Strings.h"

namespace tavo {

std::string CDBObject_View::PrepareCreateStatement(const std::string& Sql) {
    // A failed or empty query leaves currentUser_ empty, so the next statement asks again.
    if (Dialect()->DBType() == EDBType_Oracle && currentUser_.empty()) {
        try {
            ado::Recordset rs;
            rs.Open("SELECT SYS_CONTEXT('USERENV', 'CURRENT_USER') AS UserId FROM DUAL", conn_);
            if (rs.State() == ado::adStateOpen && !rs.Eof())
                currentUser_ = vb::CStr(MAdoHelper::GetFieldValue(rs.Fields("UserId")));
            rs.Close();
        } catch (const vb::RuntimeError&) {
            // an unknown user leaves the placeholder to be removed
        }
    }
    return vb::Replace(Sql, "%ORACLE_CURRENT_USER%", currentUser_);
}

}  // namespace tavo
