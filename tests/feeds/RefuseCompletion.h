#pragma once

#include <memory>

#include "ado/Connection.h"
#include "testsupport/Database.h"

namespace tavo::test {

/// Makes the load registry refuse every completion of a load (an UPDATE that
/// sets FileType), with the text "completion refused".
inline void RefuseLoadCompletion(const std::shared_ptr<ado::Connection>& conn, DbKind kind) {
    if (kind == DbKind::SQLite) {
        conn->Execute(
            "CREATE TRIGGER RefuseCompletion BEFORE UPDATE OF FileType ON "
            "TAVOLoadTracking BEGIN SELECT RAISE(ABORT, 'completion refused'); END");
        return;
    }
    conn->Execute(
        "CREATE FUNCTION RefuseCompletion() RETURNS trigger AS $$ BEGIN RAISE "
        "EXCEPTION 'completion refused'; END $$ LANGUAGE plpgsql");
    conn->Execute(
        "CREATE TRIGGER RefuseCompletion BEFORE UPDATE OF FileType ON TAVOLoadTracking "
        "FOR EACH ROW EXECUTE FUNCTION RefuseCompletion()");
}

}  // namespace tavo::test
