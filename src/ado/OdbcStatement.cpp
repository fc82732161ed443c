#include "OdbcStatement.h"

#include "Errors.h"
#include "OdbcSession.h"

namespace tavo::ado {

OdbcStatement::OdbcStatement(OdbcSession& session, const std::string& sql,
                             std::vector<Parameter> params, Errors& errors)
    : session_(session),
      connection_(session.Handle()),
      stmt_(connection_->get(), session.DriverName(), errors),
      params_(std::move(params)) {
    SQLRETURN rc = SQLPrepare(stmt_.get(),
                              reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
    odbc::Check(rc, SQL_HANDLE_STMT, stmt_.get(), "SQLPrepare", session_.DriverName(), errors);
}

long OdbcStatement::ExecuteArray(const std::vector<Row>& rows, std::size_t arraySize,
                                 long timeoutSeconds, Errors& errors) {
    const std::string& driver = session_.DriverName();
    SQLSetStmtAttr(stmt_.get(), SQL_ATTR_QUERY_TIMEOUT,
                   reinterpret_cast<SQLPOINTER>(timeoutSeconds), 0);
    long affected = 0;
    for (std::size_t begin = 0; begin < rows.size(); begin += arraySize) {
        const std::size_t end = std::min(rows.size(), begin + arraySize);
        arrays_.Bind(stmt_.get(), params_, rows, begin, end, session_.DatesAsText(), driver,
                     errors);
        session_.Running(stmt_.get());
        SQLRETURN rc = SQLExecute(stmt_.get());
        session_.Running(SQL_NULL_HSTMT);
        session_.CheckRun(rc, stmt_.get(), "SQLExecute", errors);
        affected += static_cast<long>(arrays_.Succeeded());
        SQLFreeStmt(stmt_.get(), SQL_CLOSE);
    }
    return affected;
}

}  // namespace tavo::ado
