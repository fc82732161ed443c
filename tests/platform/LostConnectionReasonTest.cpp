// The text of a failure on a connection the database ended, as the
// administrator is told it (MAdoHelper::LostConnectionReason): on
// PostgreSQL, whose server ended the session, the sentence of a lost
// connection once, after what the text says before the driver's words; on
// SQLite, whose text names the database file removed or replaced, the text
// as it is.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ado/AnswerWatch.h"
#include "ado/ComError.h"
#include "ado/Connection.h"
#include "ado/Errors.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "platform/MAdoHelper.h"
#include "testsupport/Database.h"
#include "vb/RuntimeError.h"
#include "vb/Variant.h"

namespace tavo {
namespace {

using MAdoHelper::BuildErrorMessage;
using MAdoHelper::LostConnectionReason;
using MAdoHelper::LostConnectionText;

/// A connection whose session the database ended, and the failure of the
/// call that found it ended: its error and its records.
struct EndedConnection {
    std::shared_ptr<ado::Connection> conn;
    std::string description;
    vb::RuntimeError error{0, ""};
    ado::Errors records;
};

/// Ends the session of `conn`, a connection to `db`: on PostgreSQL the
/// server ends it (as a restart does); on SQLite another file takes the
/// database file's place. Then a write fails on it.
EndedConnection EndAndFail(const test::TestDatabase& db) {
    EndedConnection ended;
    ended.conn = db.Open();
    ended.conn->Execute("CREATE TABLE T (A INTEGER)");
    if (db.Kind() == test::DbKind::PostgreSQL) {
        const std::string pid =
            vb::CStr(ended.conn->Execute("SELECT pg_backend_pid()")->Fields(0L).Value());
        db.Open()->Execute("SELECT pg_terminate_backend(" + pid + ", 10000)");
    } else {
        const std::filesystem::path copy = db.File().parent_path() / "copy.db";
        std::filesystem::copy_file(db.File(), copy);
        std::filesystem::rename(copy, db.File());
    }
    try {
        ended.conn->Execute("INSERT INTO T (A) VALUES (1)");
    } catch (const ado::ComError& e) {
        ended.error = e;
    }
    EXPECT_TRUE(ended.conn->IsLost());
    ended.records = ended.conn->Errors();
    EXPECT_GT(ended.records.Count(), 0);
    if (ended.records.Count() > 0) ended.description = ended.records[0].Description();
    return ended;
}

TEST(LostConnectionReason, GivesTheSentenceOnceInPlaceOfTheDriversWordsOnPostgreSQL) {
    test::TestDatabase db(test::DbKind::PostgreSQL);
    if (!db.Available()) GTEST_SKIP() << db.SkipReason();
    const EndedConnection ended = EndAndFail(db);
    ASSERT_FALSE(ended.description.empty());
    const std::string library = BuildErrorMessage(&ended.error, &ended.records);
    const std::string blocks = BuildErrorMessage(nullptr, &ended.records);
    const std::string sentence = LostConnectionText();
    struct Case {
        const char* what;
        std::string reason;
        std::string told;
    };
    const std::vector<Case> cases = {
        {"the record's words", ended.description, sentence},
        {"the library's text", library, sentence},
        {"the records' blocks", blocks, sentence},
        {"after what failed", "Unable to remove Detail load #7: " + library,
         "Unable to remove Detail load #7: " + sentence},
        {"the words after what failed", "Unable to add restore load#5: " + ended.description,
         "Unable to add restore load#5: " + sentence},
        {"with the way back already", "Unable to read: " + library + "\n\n" + sentence,
         "Unable to read: " + sentence},
        {"after another failure's number", "Err#5: Not marked. Then: " + library,
         "Err#5: Not marked. Then: " + sentence},
        {"another failure", "Load #1 changed after it was archived.",
         "Load #1 changed after it was archived."},
        {"a server that did not answer",
         ado::AnswerWatch::UnansweredText(4) + "\r\n" + ended.description,
         ado::AnswerWatch::UnansweredText(4) + "\r\n" + ended.description},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LostConnectionReason(*ended.conn, c.reason), c.told) << c.what;

    const std::shared_ptr<ado::Connection> alive = db.Open();
    EXPECT_EQ(LostConnectionReason(*alive, library), sentence)
        << "the failure tells, whichever connection shows it";
    ended.conn->Close();
    EXPECT_EQ(LostConnectionReason(*alive, library), library)
        << "no longer known once its session has gone";
}

TEST(LostConnectionReason, KeepsTheTextThatNamesTheReplacedFileOnSQLite) {
    test::TestDatabase db(test::DbKind::SQLite);
    ASSERT_TRUE(db.Available()) << db.SkipReason();
    const EndedConnection ended = EndAndFail(db);
    const std::string library = BuildErrorMessage(&ended.error, &ended.records);
    ASSERT_EQ(MAdoHelper::LostConnectionAdvice(library), LostConnectionText()) << library;
    EXPECT_EQ(LostConnectionReason(*ended.conn, library), library);
}

}  // namespace
}  // namespace tavo
