#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ado/ComError.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "host/Scripted.h"
#include "platform/IDBInfo.h"
#include "platform/MAdoHelper.h"
#include "testsupport/Database.h"
#include "testsupport/OtherProcessLock.h"
#include "tools/MAdminWarning.h"
#include "vb/Variant.h"

// Whether the login may administer the database, as the database tool
// windows ask it before they create or drop objects, on a real database: an
// answer of the dialect's check goes on or warns, while a check that could
// not be made says why, asks nothing and lets no work go on.

namespace tavo {
namespace {

enum class Answer { Administrator, MayNot, Failed };

std::string Name(Answer answer) {
    switch (answer) {
        case Answer::Administrator:
            return "administrator";
        case Answer::MayNot:
            return "may not";
        case Answer::Failed:
            return "failed";
    }
    return "?";
}

/// A database with, on PostgreSQL, a role that may use the test's schema but
/// not create in it.
class AdminCheck : public test::DatabaseTest {
  public:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped() || IsSQLite()) return;
        login = vb::CStr(conn->Execute("SELECT current_user")->Fields(0L).Value());
        role = db->Schema() + "_nocreate";
        try {
            Run(*conn, "CREATE ROLE " + role);
        } catch (const std::exception& e) {
            GTEST_SKIP() << "the test login may not create roles: " << e.what();
        }
        roleMade = true;
        Run(*conn, "GRANT USAGE ON SCHEMA " + db->Schema() + " TO " + role);
    }
    void TearDown() override {
        if (roleMade) {
            Run(*conn, "DROP OWNED BY " + role);
            Run(*conn, "DROP ROLE " + role);
        }
        DatabaseTest::TearDown();
    }

    bool IsSQLite() const { return GetParam() == test::DbKind::SQLite; }
    const test::TestDatabase& Database() const { return *db; }
    static void Run(ado::Connection& on, const std::string& sql) {
        on.Execute(sql, nullptr, ado::adCmdText | ado::adExecuteNoRecords);
    }

    /// The dialect's own answer: Failed when the check raised.
    static Answer Check(IDBInfo& dialect, std::string& user) {
        try {
            return dialect.IsSysAdminOrRaise(user) ? Answer::Administrator : Answer::MayNot;
        } catch (const std::exception&) {
            return Answer::Failed;
        }
    }

    std::string login;
    std::string role;
    bool roleMade = false;
};

/// One state of the login's connection: what makes it, the check's answer
/// on PostgreSQL (SQLite's check asks the database nothing and answers
/// Administrator in every state), and the box of a check that failed.
struct State {
    const char* name;
    std::function<void(AdminCheck&, ado::Connection&)> make;
    Answer answer;
    std::string failure;
};

TEST_P(AdminCheck, AFailedCheckIsToldFromALoginThatMayNot) {
    const std::string prefix = MAdminWarning::CheckFailedPrefix;
    const std::vector<State> states = {
        {"the test login", [](AdminCheck&, ado::Connection&) {}, Answer::Administrator, ""},
        {"a role without the right to create in the schema",
         [](AdminCheck& test, ado::Connection& own) {
             if (!test.IsSQLite()) Run(own, "SET ROLE " + test.role);
         },
         Answer::MayNot, ""},
        {"a session the server ended",
         [](AdminCheck& test, ado::Connection& own) { test::EndConnection(test.Database(), own); },
         Answer::Failed, prefix + MAdoHelper::LostConnectionText()},
        {"a closed connection", [](AdminCheck&, ado::Connection& own) { own.Close(); },
         Answer::Failed,
         prefix + "Err#" + std::to_string(ado::adErrObjectClosed) +
             ": The connection to the database is not open."},
    };
    for (const State& state : states) {
        SCOPED_TRACE(state.name);
        std::shared_ptr<IDBInfo> dialect;
        auto own = db->Open();
        MAdoHelper::GetDBInfoFromADOConnection(own, dialect, /*ShowWarning=*/false);
        ASSERT_NE(dialect, nullptr);
        dialect->SetAdoConnectionRef(own);
        state.make(*this, *own);
        const Answer expected = IsSQLite() ? Answer::Administrator : state.answer;

        host::ScopedScriptedHost host;
        host.msgBox->Answer(host::vbNo);
        host.msgBox->Answer(host::vbYes);
        const bool createGoesOn = MAdminWarning::Confirm(*dialect);
        const bool dropGoesOn = MAdminWarning::Confirm(*dialect, /*forDrop=*/true);
        std::string user = "as passed";
        EXPECT_EQ(Name(Check(*dialect, user)), Name(expected)) << "asked again";
        std::string plain = "as passed";
        EXPECT_EQ(dialect->IsSysAdmin(plain), expected == Answer::Administrator)
            << "the plain check answers False where it could not ask";

        const auto& shown = host.msgBox->shown;
        switch (expected) {
            case Answer::Administrator:
                EXPECT_TRUE(createGoesOn);
                EXPECT_TRUE(dropGoesOn);
                EXPECT_TRUE(shown.empty());
                EXPECT_EQ(user, IsSQLite() ? "as passed" : login);
                break;
            case Answer::MayNot:
                EXPECT_FALSE(createGoesOn) << "No";
                EXPECT_TRUE(dropGoesOn) << "Yes";
                EXPECT_EQ(user, role);
                ASSERT_EQ(shown.size(), 2u);
                EXPECT_EQ(shown[0].prompt, MAdminWarning::Text(role));
                EXPECT_EQ(shown[1].prompt, MAdminWarning::DropText());
                for (const auto& box : shown) {
                    EXPECT_EQ(box.title, "Initialize Database");
                    EXPECT_EQ(box.style,
                              host::vbYesNo | host::vbExclamation | host::vbDefaultButton2);
                }
                break;
            case Answer::Failed:
                EXPECT_FALSE(createGoesOn);
                EXPECT_FALSE(dropGoesOn);
                EXPECT_EQ(user, "");
                ASSERT_EQ(shown.size(), 2u) << "one box for each work";
                for (const auto& box : shown) {
                    EXPECT_EQ(box.prompt, state.failure);
                    EXPECT_EQ(box.style, host::vbCritical);
                }
                break;
        }
        if (!IsSQLite() && own->State() == ado::adStateOpen && !own->IsLost())
            Run(*own, "RESET ROLE");
    }
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(AdminCheck);

}  // namespace
}  // namespace tavo
