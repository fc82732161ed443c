/*
 * Checks the rules behind the group tree without opening a window or a database: how node keys are
 * built and read back, which menu entries a node enables, and when a client prefix clashes with
 * those already present. The tests walk tables of cases, and a failure message names the case by
 * its key, name or picked prefix. The expectations are non-fatal, so one run reports every failing
 * case. Keys carry the node's type, id and group as text, so the builders and the readers must
 * agree on the layout.
 */
#include <gtest/gtest.h>

#include "users/forms/CClientPrefixCheck.h"
#include "users/forms/CGroupTreeBuilder.h"
#include "users/forms/CGroupTreeMenus.h"
#include "users/forms/MGroupTreeKeys.h"

namespace tavo {
namespace {

using namespace MGroupTreeKeys;

// A group, user or report id fills eight characters of a key and a client id 128. The readers hand
// the padding back, so "SALES" returns with three trailing blanks, and code that compares ids has
// to allow for them.
TEST(GroupTreeKeys, KeysAndTheirReadersKeepTheBlanks) {
    struct Case {
        std::string key;
        ENodeType type;
        std::string id;
        std::string groupId;
    };
    const std::string clientKey = MakeClientKey("ABC1", "SALES");
    // The folder and placeholder keys return their suffix unpadded and have no group. An unknown
    // first letter gives NodeNone but still yields the rest as the id, and an empty key gives
    // empty strings.
    const std::vector<Case> cases{
        {MakeGroupKey("SALES", false), NodeGroup, "SALES   ", "SALES   "},
        {MakeUserKey("jdoe", "SALES"), NodeUser, "jdoe    ", "SALES   "},
        {MakeReportKey(42, "SALES"), NodeReport, "42      ", "SALES   "},
        {clientKey, NodeClient, "ABC1" + std::string(124, ' '), "SALES   "},
        {MakeGroupKey("NINECHARS", true), NodeGroup, "NINECHAR", "NINECHAR"},
        {RootKey, NodeGroup, "ROOT    ", "Root"},
        {NoClientsKey("3"), NodeNoClients, "3", ""},
        {AllReportsKey("3"), NodeAllReports, "3", ""},
        {ClientsFolderKey("3"), NodeClientsFolder, "3", ""},
        {ReportsFolderKey("3"), NodeReportsFolder, "3", ""},
        {"Q123", NodeNone, "123", ""},
        {"", NodeNone, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetNodeType(c.key), c.type) << c.key;
        EXPECT_EQ(GetNodeID(c.key), c.id) << c.key;
        EXPECT_EQ(GetNodeGroupID(c.key), c.groupId) << c.key;
    }
    EXPECT_EQ(MakeGroupKey("SALES", false), "GSALES   N");
    EXPECT_EQ(MakeUserKey("jdoe", "SALES"), "Ujdoe    GSALES   ");
    EXPECT_EQ(MakeReportKey(42, "SALES"), "R42      GSALES   ");
    // 138 is one type letter, 128 for the client id, the letter G and eight for the group id.
    EXPECT_EQ(clientKey.size(), 138u);
    // The ninth character of the id is cut off, so the flag stays in the tenth position.
    EXPECT_EQ(MakeGroupKey("NINECHARS", true), "GNINECHARY");
    EXPECT_TRUE(IsAdminGroupKey("GNINECHARY"));
    // The root reads as a group node, yet it must not pass for an administrators' group.
    EXPECT_FALSE(IsAdminGroupKey(RootKey));
    // Padding also shortens: an id longer than the width loses its end.
    EXPECT_EQ(PadID("abc", 2), "ab");
    EXPECT_EQ(PadID("", 3), "   ");
    EXPECT_STREQ(UnknownNodeTypeText, "Internal Error: Unknown node type");
    // The id loses its trailing blanks, and the dash appears only when both id and name have text.
    EXPECT_EQ(CGroupTreeBuilder::ClientCaption("ABC1  ", "Acme"), "ABC1 - Acme");
    EXPECT_EQ(CGroupTreeBuilder::ClientCaption("", "All Clients"), "All Clients");
    EXPECT_EQ(CGroupTreeBuilder::ClientCaption("ABC ", ""), "ABC");
}

TEST(GroupTreeMenus, EachNodeEnablesItsMenu) {
    using Popup = CGroupTreeMenus::Popup;
    struct Case {
        const char* name;
        // Filled by position: type, root, administrators' group, the All Clients node, then a
        // folder already holding All Clients. Reordering the members of Node would silently change
        // these cases.
        CGroupTreeMenus::Node node;
        Popup popup;
        // group, members, user, report, add, edit/remove, client, add, allow all, edit, remove
        std::vector<bool> flags;
    };
    const std::vector<Case> cases{
        {"root", {NodeGroup, true}, Popup::Groups,
         {true, false, false, false, false, false, false, false, false, false, false}},
        {"group", {NodeGroup}, Popup::Groups,
         {true, true, false, false, false, false, false, false, false, false, false}},
        {"admin group", {NodeGroup, false, true}, Popup::Groups,
         {true, true, false, false, false, false, false, false, false, false, false}},
        {"user", {NodeUser}, Popup::Users,
         {false, false, true, false, false, false, false, false, false, false, false}},
        {"reports folder", {NodeReportsFolder}, Popup::Reports,
         {false, false, false, true, true, false, false, false, false, false, false}},
        {"admin reports folder", {NodeReportsFolder, false, true}, Popup::None,
         {false, false, false, true, false, false, false, false, false, false, false}},
        {"report", {NodeReport}, Popup::Reports,
         {false, false, false, true, false, true, false, false, false, false, false}},
        {"all reports", {NodeAllReports}, Popup::None,
         {false, false, false, false, false, false, false, false, false, false, false}},
        {"none", {NodeNoClients}, Popup::None,
         {false, false, false, false, false, false, false, false, false, false, false}},
        {"clients folder", {NodeClientsFolder}, Popup::Clients,
         {false, false, false, false, false, false, true, true, true, false, false}},
        {"clients folder with All Clients", {NodeClientsFolder, false, false, false, true},
         Popup::Clients, {false, false, false, false, false, false, true, true, false, false, false}},
        {"client", {NodeClient}, Popup::Clients,
         {false, false, false, false, false, false, true, false, false, true, true}},
        {"All Clients", {NodeClient, false, false, true}, Popup::Clients,
         {false, false, false, false, false, false, true, false, false, false, true}},
    };
    for (const Case& c : cases) {
        // Each case starts from a default state, so no flag carries over from the case before.
        const CGroupTreeMenus::State s = CGroupTreeMenus::For(c.node, CGroupTreeMenus::State{});
        // The order must match the expected flags, because the vectors are compared element by
        // element.
        const std::vector<bool> got{s.groupMenu,  s.groupMemberEntries, s.userMenu,
                                    s.reportMenu, s.reportAdd,          s.reportEdit,
                                    s.clientMenu, s.clientAdd,          s.clientAllowAll,
                                    s.clientEdit, s.clientRemove};
        EXPECT_EQ(got, c.flags) << c.name;
        // Edit and remove share one expected flag, so reportRemove is checked here.
        EXPECT_EQ(s.reportEdit, s.reportRemove) << c.name;
        EXPECT_EQ(CGroupTreeMenus::PopupFor(c.node), c.popup) << c.name;
    }
}

TEST(ClientPrefixCheck, PrefixesInEitherDirectionConflict) {
    struct Case {
        const char* picked;
        std::vector<std::string> existing;
        // The existing prefix that clashes, without trailing blanks; nullopt means the picked one
        // is free. An empty existing entry must not clash, although it begins every string.
        std::optional<std::string> conflict;
    };
    const std::vector<Case> cases{
        {"AB", {"ABC"}, "ABC"},       // AB begins ABC
        {"ABC12", {"ABC"}, "ABC"},    // ABC begins ABC12
        {"ABC", {"ABC"}, "ABC"},
        {"ABD", {"ABC"}, std::nullopt},
        {"ABX", {"AB"}, "AB"},        // AB added just before
        {"AB  ", {"ABC   "}, "ABC"},  // trailing blanks never count
        {"X", {"", "Y"}, std::nullopt},
        {"AB", {"ZZ", "ABCD", "A"}, "ABCD"},  // the first pass goes first
    };
    for (const Case& c : cases)
        EXPECT_EQ(CClientPrefixCheck::Conflict(c.picked, c.existing), c.conflict) << c.picked;
}

}  // namespace
}  // namespace tavo
