/*
 * Refills an existing statement in place; the two-text form goes through the three-value one.
 */
#include "schema/CDBObjectStatement.h"

namespace tavo {

void CDBObjectStatement::Initialize(const std::string& SQLStatement,
                                    const std::string& Description) {
    // An object set to False earlier goes back to reporting its errors.
    Initialize2(SQLStatement, Description, /*ReportError=*/true);
}

void CDBObjectStatement::Initialize2(const std::string& SQLStatement,
                                     const std::string& Description, bool ReportError) {
    sql_ = SQLStatement;
    description_ = Description;
    reportError_ = ReportError;
}

}  // namespace tavo
