// The group tree window's build (RefreshTree, offscreen) over 1,000 groups
// with 10 users, 10 report rows and 10 client rows each, on SQLite and (with
// scripts/test-env sourced) PostgreSQL. Peer in the same run: the lists read
// group by group (GetGroupList, then per group GetUserListForGroup,
// GetReportListForGroup and GetClientListForGroup, about 3,000 statements and
// one more per client row), their rows dropped; beside it the tree's own reads
// (GetGroupList and GetListsOfAllGroups, five statements). Target: the build
// under one second on both; the tree is hidden while it is built.
//   build/bench/bench_group_tree
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "WindowBench.h"
#include "ado/Connection.h"
#include "ado/Transaction.h"
#include "clients/CTableClient.h"
#include "platform/CConfigSettings.h"
#include "platform/EAdminTables.h"
#include "reports/CTableReport.h"
#include "testsupport/Database.h"
#include "testsupport/SchemaTables.h"
#include "users/CTableUserGroup.h"
#include "users/forms/CFGroupListMaint.h"
#include "vb/Variant.h"

namespace {

using namespace tavo;

constexpr int kGroups = 1000;
constexpr int kRowsPerGroup = 10;

struct Store {
    explicit Store(test::DbKind kind) : db(kind) {
        if (!db.Available()) return;
        conn = db.Open();
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db.ConnectionString());
        test::CreateTables(conn, settings,
                           {EAdminTable_Client, EAdminTable_ConfigAccountLevel, EAdminTable_Report,
                            EAdminTable_User, EAdminTable_UserConfigOptions, EAdminTable_UserGroup,
                            EAdminTable_UserGroupConfigOptions, EAdminTable_UserToUserGroup,
                            EAdminTable_UserGroupAccountCode, EAdminTable_UserGroupReport,
                            EAdminTable_UserGroupAccountStructure});
        CTableClient clients;
        clients.SetAdoConnectionRef(conn);
        clients.SetConfigSettingsRef(settings.get());
        CTableReport reports;
        reports.SetAdoConnectionRef(conn);
        reports.SetConfigSettingsRef(settings.get());
        ado::Transaction tx(*conn);
        for (int r = 1; r <= kRowsPerGroup; ++r) {
            int32_t id = 0;
            reports.AddReport("Report " + std::to_string(r), id);
            clients.AddClient(0, "C" + std::to_string(r), "STD", "Client " + std::to_string(r));
        }
        // The groups, users, memberships and access rows as the store writes
        // them, one statement per table and group.
        for (int g = 1; g <= kGroups; ++g) {
            const std::string group = "G" + std::to_string(g);
            conn->Execute(
                "INSERT INTO TAVOUserGroup (GroupID, GroupFullName, GroupType, "
                "TransactionSecurity, RateSecurity, ClientSecurity) VALUES ('" +
                group + "', '" + group + " Group', 1, '0', '0', '0')");
            std::string users, members, reportRows, clientRows;
            for (int r = 1; r <= kRowsPerGroup; ++r) {
                const std::string user = "U" + std::to_string(g) + "_" + std::to_string(r);
                const std::string sep = r == 1 ? "" : ", ";
                users += sep + "('" + user + "', -1, 0, 'User " + user + "', 'N', 'N', 1)";
                members += sep + "('" + user + "', '" + group + "')";
                reportRows += sep + "('" + group + "', " + std::to_string(r) + ", 'Y')";
                clientRows += sep + "('" + group + "', 'C" + std::to_string(r) + "')";
            }
            conn->Execute(
                "INSERT INTO TAVOUser (UserID, Password, SessionID, UserFullName, "
                "UserFlag1, UserFlag2, CrystalViewer) VALUES " +
                users);
            conn->Execute("INSERT INTO TAVOUserToUserGroup (UserID, GroupID) VALUES " + members);
            conn->Execute(
                "INSERT INTO TAVOUserGroupReport (GroupID, ReportID, ReportExecute) "
                "VALUES " +
                reportRows);
            conn->Execute("INSERT INTO TAVOUserGroupAccountCode (GroupID, AccountCode) VALUES " +
                          clientRows);
        }
        tx.commit();
    }
    test::TestDatabase db;
    std::shared_ptr<ado::Connection> conn;
    std::shared_ptr<CConfigSettings> settings;
};

/// The store on SQLite (0) or PostgreSQL (1), made once; nullptr when the
/// database is not there.
Store* StoreFor(int64_t product) {
    static std::map<int64_t, std::unique_ptr<Store>> stores;
    auto& store = stores[product];
    if (!store)
        store = std::make_unique<Store>(product == 0 ? test::DbKind::SQLite
                                                     : test::DbKind::PostgreSQL);
    return store->conn ? store.get() : nullptr;
}

Store* StoreOf(const benchmark::State& state) {
    return StoreFor(state.range(0));
}

/// The anchor: the build's calls with their rows dropped.
void BM_Calls(benchmark::State& state) {
    Store* s = StoreOf(state);
    if (s == nullptr) {
        state.SkipWithError("the database is not available");
        return;
    }
    long rows = 0;
    for (auto _ : state) {
        CTableUserGroup store;
        store.SetAdoConnectionRef(s->conn);
        store.SetConfigSettingsRef(s->settings.get());
        vb::Variant groups, list;
        long groupCount = 0, count = 0;
        store.GetGroupList(groups, groupCount);
        rows = groupCount;
        for (long g = 1; g <= groupCount; ++g) {
            const std::string id = vb::CStr(groups.Array().At(1, g));
            store.GetUserListForGroup(id, list, count);
            rows += count;
            store.GetReportListForGroup(id, list, count);
            rows += count;
            store.GetClientListForGroup(id, list, count);
            rows += count;
        }
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

/// The tree's reads: the groups, then every group's lists in one go; false
/// when the lists were not read.
bool SetReads(Store& s) {
    CTableUserGroup store;
    store.SetAdoConnectionRef(s.conn);
    store.SetConfigSettingsRef(s.settings.get());
    vb::Variant groups;
    long groupCount = 0;
    store.GetGroupList(groups, groupCount);
    CTableUserGroup::GroupLists lists;
    const bool read = store.GetListsOfAllGroups(lists);
    benchmark::DoNotOptimize(lists);
    return read;
}

void BM_SetReads(benchmark::State& state) {
    Store* s = StoreOf(state);
    if (s == nullptr) {
        state.SkipWithError("the database is not available");
        return;
    }
    for (auto _ : state)
        if (!SetReads(*s)) state.SkipWithError("the lists were not read");
}

/// The window's build of the shown tree.
void BM_RefreshTree(benchmark::State& state) {
    Store* s = StoreOf(state);
    if (s == nullptr) {
        state.SkipWithError("the database is not available");
        return;
    }
    CFGroupListMaint wrapper;
    wrapper.AdoConnectionRef(s->conn);
    wrapper.ConfigSettingsRef(s->settings);
    bench::TimeTreeRefresh(state, *dynamic_cast<FGroupListMaint*>(wrapper.Widget()));
}

BENCHMARK(BM_Calls)->Apply(bench::OnBothDatabases);
BENCHMARK(BM_SetReads)->Apply(bench::OnBothDatabases);
BENCHMARK(BM_RefreshTree)->Apply(bench::OnBothDatabases);

/// Five rounds of the tree's reads beside the shown window's build, each
/// round's time and ratio printed, on each database there is.
void PrintRatios() {
    for (int64_t product : {0, 1}) {
        Store* store = StoreFor(product);
        if (store == nullptr) continue;
        CFGroupListMaint wrapper;
        wrapper.AdoConnectionRef(store->conn);
        wrapper.ConfigSettingsRef(store->settings);
        bench::PrintTreeRounds(
            std::string(product == 0 ? "SQLite" : "PostgreSQL") + " tree build (target < 1000 ms)",
            *dynamic_cast<FGroupListMaint*>(wrapper.Widget()), [&] { SetReads(*store); });
    }
}

}  // namespace

int main(int argc, char** argv) {
    return tavo::bench::RunWindowBenchmarks(argc, argv, {}, PrintRatios);
}
