/*
 * Runs a test's action from inside libsqlite3 as a matching statement begins. The constructor
 * registers Install, which libsqlite3 then calls for each connection it opens, and Install makes
 * OnTrace that connection's trace callback. OnTrace compares the statement's text with what Arm
 * stored in the one static Armed, guarded by its mutex.
 */
#include "testsupport/SqliteStatementStart.h"

#include <sqlite3.h>

#include <cassert>
#include <mutex>
#include <utility>

namespace tavo::test {
namespace {

struct Armed {
    std::mutex mutex;
    bool alive = false;
    bool fired = false;
    std::string fragment;
    std::function<void()> action;
};

Armed& State() {
    static Armed state;
    return state;
}

int OnTrace(unsigned /*event*/, void* /*context*/, void* statement, void* /*text*/) {
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    if (sql == nullptr) return 0;
    std::function<void()> action;
    {
        Armed& state = State();
        const std::lock_guard<std::mutex> lock(state.mutex);
        // The match is a plain, case-sensitive substring: "UPDATE t" also fits "UPDATE t2 SET a =
        // 1".
        if (!state.alive || !state.action ||
            std::string(sql).find(state.fragment) == std::string::npos)
            return 0;
        // The action is taken out under the mutex but called after it is unlocked: SQL run by the
        // action can enter OnTrace again on this thread, which would lock the same mutex twice.
        action = std::move(state.action);
        state.action = nullptr;
        state.fired = true;
    }
    action();
    return 0;
}

int Install(sqlite3* db, char** /*error*/, const sqlite3_api_routines* /*api*/) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &OnTrace, nullptr);
    return SQLITE_OK;
}

using EntryPoint = void (*)();

EntryPoint InstallEntry() {
    // libsqlite3 calls the entry point with the arguments of an extension's.
    return reinterpret_cast<EntryPoint>(&Install);
}

}  // namespace

SqliteStatementStart::SqliteStatementStart() {
    Armed& state = State();
    {
        const std::lock_guard<std::mutex> lock(state.mutex);
        assert(!state.alive && "one SqliteStatementStart at a time");
        state.alive = true;
        state.fired = false;
    }
    sqlite3_auto_extension(InstallEntry());
}

SqliteStatementStart::~SqliteStatementStart() {
    sqlite3_cancel_auto_extension(InstallEntry());
    Armed& state = State();
    const std::lock_guard<std::mutex> lock(state.mutex);
    // Connections opened earlier keep OnTrace after the extension is cancelled; with alive false
    // it returns without acting.
    state.alive = false;
    state.action = nullptr;
    state.fragment.clear();
}

void SqliteStatementStart::Arm(std::string Fragment, std::function<void()> Action) {
    Armed& state = State();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.fragment = std::move(Fragment);
    state.action = std::move(Action);
    state.fired = false;
}

bool SqliteStatementStart::Fired() const {
    Armed& state = State();
    const std::lock_guard<std::mutex> lock(state.mutex);
    return state.fired;
}

}  // namespace tavo::test
