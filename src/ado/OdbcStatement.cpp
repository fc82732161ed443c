/*
 * Prepares one SQL text and runs it for many parameter sets at a time. ExecuteArray hands its rows
 * to the array binder chunk by chunk, while ExecuteRecords points the driver straight into the
 * caller's record buffer. Both work on the same statement handle, so they set the timeout and the
 * bindings before they go through Execute, which runs the statement, closes its cursor and lets
 * the session raise on failure.
 */
#include "OdbcStatement.h"

#include <algorithm>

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

void OdbcStatement::Execute(SQLHSTMT stmt, long timeoutSeconds, Errors& errors) {
    // The session is told which handle is executing and then, before CheckRun can raise, that none
    // is. The second call therefore also happens when the execution failed.
    session_.Running(stmt, timeoutSeconds);
    SQLRETURN rc = SQLExecute(stmt);
    session_.Running(SQL_NULL_HSTMT);
    // The execution's cursor is closed whether it succeeded or not: the
    // result a driver keeps of a failed one would stay allocated.
    struct CloseCursor {
        SQLHSTMT stmt;
        ~CloseCursor() { SQLFreeStmt(stmt, SQL_CLOSE); }
    } close{stmt};
    // `close` is destroyed after this call, also when it raises. CheckRun thus finds the
    // diagnostics of SQLExecute still on the handle; an earlier SQLFreeStmt would have discarded
    // them.
    session_.CheckRun(rc, stmt, "SQLExecute", errors);
}

long OdbcStatement::ExecuteArray(const std::vector<Row>& rows, std::size_t arraySize,
                                 long timeoutSeconds, Errors& errors) {
    const std::string& driver = session_.DriverName();
    SQLSetStmtAttr(stmt_.get(), SQL_ATTR_QUERY_TIMEOUT,
                   reinterpret_cast<SQLPOINTER>(timeoutSeconds), 0);
    long affected = 0;
    // With 250 rows and an arraySize of 100 the chunks are 0-100, 100-200 and 200-250. arraySize
    // must be at least 1, or `begin` would not advance. A chunk that raises ends the loop, and the
    // count of the earlier chunks is not returned.
    for (std::size_t begin = 0; begin < rows.size(); begin += arraySize) {
        const std::size_t end = std::min(rows.size(), begin + arraySize);
        arrays_.Bind(stmt_.get(), params_, rows, begin, end, session_.DatesAsText(), driver,
                     errors);
        Execute(stmt_.get(), timeoutSeconds, errors);
        affected += static_cast<long>(arrays_.Succeeded());
    }
    return affected;
}

long OdbcStatement::ExecuteRecords(const ParameterRecords& records, std::size_t begin,
                                   std::size_t end, std::size_t rowsPerExecution,
                                   long timeoutSeconds, Errors& errors) {
    const std::string& driver = session_.DriverName();
    SQLHSTMT stmt = stmt_.get();
    if (rowsPerExecution == 0 || end <= begin) return 0;
    // Whole executions are sent: 10 records at 3 per execution give 3 executions, and the tenth
    // record stays unsent.
    const std::size_t executions = (end - begin) / rowsPerExecution;
    if (executions == 0) return 0;
    SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(timeoutSeconds), 0);
    // Drops the bindings of an earlier call, which point into other buffers.
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    // One execution's records follow each other: the stride of every parameter.
    const std::size_t stride = rowsPerExecution * records.RecordSize();
    // A non-zero bind type selects row-wise binding: for execution s the driver adds s * stride to
    // the value and indicator addresses alike. With 32-byte records and 3 rows the stride is 96,
    // so row 1 of execution 2 is read at 32 + 192 = 224, which is record 7.
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(stride), 0);
    // Checked because a refused size would leave the driver running a different number of sets
    // than the count below assumes.
    odbc::Check(
        SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(executions), 0),
        SQL_HANDLE_STMT, stmt, "SQLSetStmtAttr(SQL_ATTR_PARAMSET_SIZE)", driver, errors);
    // Zero is SQL_PARAM_SUCCESS, so sets whose status the driver leaves unwritten count as
    // succeeded. The vector must keep its storage until Execute returns.
    statuses_.assign(executions, 0);
    processed_ = 0;
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_STATUS_PTR, statuses_.data(), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed_, 0);
    const auto& fields = records.Fields();
    // The driver reads the records where they are; it takes non-const pointers.
    char* base = const_cast<char*>(records.Record(begin));
    SQLUSMALLINT number = 0;
    for (std::size_t r = 0; r < rowsPerExecution; ++r) {
        char* record = base + r * records.RecordSize();
        for (const ParameterRecords::Field& f : fields) {
            SQLSMALLINT cType = SQL_C_CHAR, sqlType = SQL_VARCHAR;
            // Leaves out the terminator byte that the slot includes.
            SQLULEN size = f.width - 1;
            switch (f.kind) {
                case ParameterRecords::Kind::Integer:
                    cType = SQL_C_SLONG;
                    sqlType = SQL_INTEGER;
                    size = 10;
                    break;
                case ParameterRecords::Kind::Double:
                    cType = SQL_C_DOUBLE;
                    sqlType = SQL_DOUBLE;
                    size = 15;
                    break;
                case ParameterRecords::Kind::DateTime:
                    if (!records.DatesAsText()) {
                        cType = SQL_C_TYPE_TIMESTAMP;
                        sqlType = SQL_TYPE_TIMESTAMP;
                    }
                    size = 19;
                    break;
                case ParameterRecords::Kind::Text:
                    // A text field defined with 0 bytes has a width of 1, and drivers may refuse a
                    // VARCHAR of size 0.
                    if (size == 0) size = 1;
                    break;
            }
            // Numbers run on across the rows: with 4 fields, field 2 of row 1 is parameter 7. The
            // addresses are those of the first execution, and the records must not grow before
            // Execute has read them.
            SQLRETURN rc = SQLBindParameter(stmt, ++number, SQL_PARAM_INPUT, cType, sqlType, size,
                                            0, record + f.offset, static_cast<SQLLEN>(f.width),
                                            reinterpret_cast<SQLLEN*>(record + f.lengthOffset));
            odbc::Check(rc, SQL_HANDLE_STMT, stmt, "SQLBindParameter", driver, errors);
        }
    }
    Execute(stmt, timeoutSeconds, errors);
    // A processed count of 0 is taken as not reported, so all statuses are examined. The result
    // counts executions, not records.
    const std::size_t done =
        std::min<std::size_t>(processed_ == 0 ? executions : processed_, executions);
    return static_cast<long>(std::count_if(
        statuses_.begin(), statuses_.begin() + static_cast<std::ptrdiff_t>(done),
        [](SQLUSMALLINT s) { return s == SQL_PARAM_SUCCESS || s == SQL_PARAM_SUCCESS_WITH_INFO; }));
}

}  // namespace tavo::ado
