/*
 * Checks the navigation menu as BuildMenu returns it: a flat list of nodes in the order they go
 * into the tree, linked by parent keys. The menu depends on two rights and on a callable that
 * yields the database type. A table of cases fixes the number of nodes, and the tests after it
 * look at order, parents, pictures, expansion and the way a viewer key leads to a table id.
 */
#include "shell/MNavigationMenu.h"

#include <set>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/EAdminTables.h"
#include "schema/CTableManager.h"

namespace tavo {
namespace {

using MNavigationMenu::BuildMenu;
using MNavigationMenu::MenuNode;

// The counts of the two rights add up with the root shared: on type 3, the 21 nodes of the
// Chargeback case and the 74 of the SysAdmin case give 21 + 74 - 1 = 94. With neither right the
// root alone is left.
struct CountCase {
    const char* name;
    bool cb;
    bool sys;
    // As the case names show, 1 is DB2, 2 Oracle, 3 SQL Server, 4 SQLite and 5 PostgreSQL; 0
    // stands for an unknown product.
    long dbType;
    std::size_t nodes;
};

class MenuSize : public testing::TestWithParam<CountCase> {};

TEST_P(MenuSize, FollowsTheRightsAndTheDatabaseType) {
    const CountCase& c = GetParam();
    const auto nodes = BuildMenu(c.cb, c.sys, [&] { return c.dbType; });
    EXPECT_EQ(nodes.size(), c.nodes);
}

INSTANTIATE_TEST_SUITE_P(Rights, MenuSize,
                         testing::Values(CountCase{"BothOnSqlServer", true, true, 3, 94},
                                         CountCase{"BothOnOracle", true, true, 2, 92},
                                         CountCase{"BothOnDB2", true, true, 1, 92},
                                         CountCase{"BothOnSQLite", true, true, 4, 93},
                                         CountCase{"BothOnPostgreSQL", true, true, 5, 93},
                                         CountCase{"ChargebackOnSQLite", true, false, 4, 21},
                                         CountCase{"ChargebackOnPostgreSQL", true, false, 5, 21},
                                         CountCase{"ChargebackOnOracle", true, false, 2, 20},
                                         CountCase{"ChargebackOnDB2", true, false, 1, 20},
                                         CountCase{"ChargebackOnSqlServer", true, false, 3, 21},
                                         CountCase{"ChargebackOnUnknown", true, false, 0, 20},
                                         CountCase{"SysAdminOnSqlServer", false, true, 3, 74},
                                         CountCase{"SysAdminOnPostgreSQL", false, true, 5, 73},
                                         CountCase{"NeitherRight", false, false, 3, 1}),
                         [](const testing::TestParamInfo<CountCase>& info) {
                             // GoogleTest builds the test name from this text, so the names must
                             // be unique and hold only letters, digits or underscores.
                             return std::string(info.param.name);
                         });

// The pointer leads into `nodes`, so it is valid only while that vector lives unchanged; an
// unknown key gives null.
const MenuNode* FindNode(const std::vector<MenuNode>& nodes, const std::string& key) {
    for (const MenuNode& n : nodes)
        if (n.key == key) return &n;
    return nullptr;
}

TEST(MNavigationMenu, KeysAreUniqueAndEveryParentIsAddedBeforeItsChildren) {
    const auto nodes = BuildMenu(true, true, [] { return 3L; });
    std::set<std::string> seen;
    // Nodes are taken in list order, so a parent that comes later is not in `seen` yet and the
    // check fails. A tree filled from front to back needs the parent to exist first.
    for (const MenuNode& n : nodes) {
        EXPECT_TRUE(seen.insert(n.key).second) << "duplicate key " << n.key;
        if (n.key == "KEY_MENU_MAIN")
            EXPECT_EQ(n.parentKey, "");
        else
            EXPECT_TRUE(seen.count(n.parentKey)) << n.key << " before its parent " << n.parentKey;
    }
    EXPECT_EQ(nodes.front().caption, "TAVO Administration Options");
}

TEST(MNavigationMenu, OnlyFourBranchesStartExpandedAndPicturesFollowTheKind) {
    const auto nodes = BuildMenu(true, true, [] { return 3L; });
    std::set<std::string> expanded;
    for (const MenuNode& n : nodes) {
        if (n.expanded) expanded.insert(n.key);
        // The key prefix tells a branch from an entry: a branch has picture 1, and 2 when
        // selected, while an entry has 3 for both.
        const bool branch = n.key.starts_with("KEY_MENU_");
        EXPECT_EQ(n.picture, branch ? 1 : 3) << n.key;
        EXPECT_EQ(n.selectedPicture, branch ? 2 : 3) << n.key;
    }
    EXPECT_EQ(expanded,
              (std::set<std::string>{"KEY_MENU_MAIN", "KEY_MENU_CHARGEBACK",
                                     "KEY_MENU_CHARGEBACK_MAINT_TABLE", "KEY_MENU_PROCESSING"}));
}

TEST(MNavigationMenu, TableViewersFollowTheirBranchInTheirOwnOrder) {
    const auto nodes = BuildMenu(false, true, [] { return 3L; });
    // The scan stops only at the branch, which the second right puts in the menu. The 50 places
    // after it, at + 1 to at + 50, match the 50 viewer keys counted in the last test; at + 51 is
    // back under the system administration branch.
    std::size_t at = 0;
    while (nodes[at].key != "KEY_MENU_TABLEVIEW") ++at;
    EXPECT_EQ(nodes[at + 1].key, "KEY_TABLEVIEW_AUDIT_CLIENT");
    EXPECT_EQ(nodes[at + 12].key, "KEY_TABLEVIEW_CONFIGOPTIONS");
    EXPECT_EQ(nodes[at + 13].key, "KEY_TABLEVIEW_ACCTCODESTRUCT");
    EXPECT_EQ(nodes[at + 50].key, "KEY_TABLEVIEW_USERGROUPACCOUNTSTRUCTURE");
    EXPECT_EQ(nodes[at + 51].key, "KEY_MAINT_CONFIG");
    EXPECT_EQ(FindNode(nodes, "KEY_MAINT_CONFIG")->parentKey, "KEY_MENU_SYSADMIN");
}

TEST(MNavigationMenu, TheSqlServerEntriesReadTheTypeEachTimeAndAnUnreadableTypeAddsThem) {
    int reads = 0;
    // The return type is spelled out because a body that only throws would be deduced as void. Two
    // reads for two conditional entries show that the type is not kept between them. The exception
    // counts as a yes for both, unlike the unknown type 0, which adds neither.
    const auto nodes = BuildMenu(true, true, [&]() -> long {
        ++reads;
        throw std::runtime_error("no dialect");
    });
    EXPECT_EQ(reads, 2);
    EXPECT_NE(FindNode(nodes, "KEY_DATALOAD_ARCHIVING"), nullptr);
    EXPECT_NE(FindNode(nodes, "KEY_MAINT_DBSPEXEC"), nullptr);
}

TEST(MNavigationMenu, LoadArchivingIsOfferedWhereTheArchiveRunsAndStoredProceduresOnSqlServer) {
    struct Case {
        long dbType;
        bool archiving, storedProcedures;
    };
    for (const Case c : {Case{3, true, true}, Case{4, true, false}, Case{5, true, false},
                         Case{2, false, false}, Case{1, false, false}, Case{0, false, false}}) {
        SCOPED_TRACE(c.dbType);
        const auto nodes = BuildMenu(true, true, [&] { return c.dbType; });
        const MenuNode* archiving = FindNode(nodes, "KEY_DATALOAD_ARCHIVING");
        EXPECT_EQ(archiving != nullptr, c.archiving);
        // EXPECT_EQ does not end the test, so a missing node must not be dereferenced here.
        if (archiving) {
            EXPECT_EQ(archiving->caption, "Load Archiving & Purging");
            EXPECT_EQ(archiving->parentKey, "KEY_MENU_DATALOAD");
        }
        EXPECT_EQ(FindNode(nodes, "KEY_MAINT_DBSPEXEC") != nullptr, c.storedProcedures);
    }
}

TEST(MNavigationMenu, SameCaptionsAreTakenApartByTheirKeys) {
    const auto nodes = BuildMenu(true, true, [] { return 3L; });
    EXPECT_EQ(FindNode(nodes, "KEY_PROCESS_EVENTVIEWER")->caption, "Event Viewer");
    EXPECT_EQ(FindNode(nodes, "KEY_MAINT_EVENTVIEWER")->caption, "Event Viewer");
    EXPECT_EQ(FindNode(nodes, "KEY_TABLEVIEW_CALENDAR")->caption, "Calendar");
    EXPECT_EQ(FindNode(nodes, "KEY_MAINT_CALENDAR")->caption, "Calendar");
}

TEST(MNavigationMenu, EveryTableButTwoHasOneViewerNamedAfterIt) {
    std::set<long> ids;
    for (const std::string& key : MNavigationMenu::AllKeys()) {
        if (!key.starts_with("KEY_TABLEVIEW_")) continue;
        const long id = MNavigationMenu::TableViewTableId(key);
        EXPECT_TRUE(ids.insert(id).second) << key;
    }
    EXPECT_EQ(ids.size(), 50u);
    EXPECT_FALSE(ids.count(EAdminTable_ReportReportingServices));
    EXPECT_FALSE(ids.count(EAdminTable_UserToUserGroup));
    EXPECT_EQ(MNavigationMenu::TableViewTableId("KEY_TABLEVIEW_CPUNORMALIZATION"),
              EAdminTable_CPUNormalization);
    // The key text is not always the table's name: CLIENTCONTACTNUM leads to ClientContactNumber,
    // and ACCTCODESTRUCT below to ConfigAccountLevel.
    EXPECT_EQ(MNavigationMenu::TableViewTableId("KEY_TABLEVIEW_CLIENTCONTACTNUM"),
              EAdminTable_ClientContactNumber);
    EXPECT_EQ(MNavigationMenu::TableViewTableId("KEY_TABLEVIEW_ACCTCODESTRUCT"),
              EAdminTable_ConfigAccountLevel);
    // A key that is no table viewer gives 0.
    EXPECT_EQ(MNavigationMenu::TableViewTableId("KEY_MAINT_CLIENT"), 0);
    CTableManager names;
    EXPECT_EQ(
        names.GetTableName(MNavigationMenu::TableViewTableId("KEY_TABLEVIEW_USERGROUPACCOUNT")),
        "TAVOUserGroupAccountCode");
}

}  // namespace
}  // namespace tavo
