#pragma once

#include <functional>
#include <string>
#include <vector>

/// The navigation tree of the main window: its nodes, keys, captions,
/// pictures and the conditions under which each is added, and the table ids
/// of the table-viewer entries.
namespace tavo::MNavigationMenu {

/// Pictures of the tree's image list (1-based).
inline constexpr int PictureFolderClosed = 1;
inline constexpr int PictureFolderOpen = 2;
inline constexpr int PicturePage = 3;

/// The root's key and the keys the main window itself refers to.
inline constexpr const char* KeyRoot = "KEY_MENU_MAIN";
inline constexpr const char* KeyDataSourceMaintenance = "KEY_MAINT_WEBDSN";
inline constexpr const char* KeySysAdmin = "KEY_MENU_SYSADMIN";
inline constexpr const char* KeyTableViewPrefix = "KEY_TABLEVIEW_";

/// One node of the tree, in order of addition.
struct MenuNode {
    std::string key;
    std::string caption;
    std::string parentKey;  ///< "" for the root
    int picture = PicturePage;
    int selectedPicture = PicturePage;
    bool expanded = false;  ///< set expanded as soon as it is added
};

/// Reads the database type (EDBType) of the connected database; may throw
/// when it cannot be read, which counts as SQL Server.
using DBTypeReader = std::function<long()>;

/// The nodes of the tree for the two rights, in order of addition: the root,
/// the chargeback block when `allowCBAdmin`, the system administration block
/// (with the 50 table viewers) when `allowSysAdmin`. "KEY_DATALOAD_ARCHIVING"
/// needs a database the load archive runs on (type 3 SQL Server, 4 SQLite or
/// 5 PostgreSQL) and "KEY_MAINT_DBSPEXEC" needs type 3; the type is read
/// afresh before each of them.
std::vector<MenuNode> BuildMenu(bool allowCBAdmin, bool allowSysAdmin, const DBTypeReader& dbType);

/// True for the keys of branch nodes ("KEY_MENU_...").
bool IsBranchKey(const std::string& key);

/// The EAdminTables id of a table-viewer key ("KEY_TABLEVIEW_CLIENT" gives 7);
/// 0 for any other key.
long TableViewTableId(const std::string& key);

/// Every key the tree can hold, in the order of addition with all conditions true.
std::vector<std::string> AllKeys();

}  // namespace tavo::MNavigationMenu
