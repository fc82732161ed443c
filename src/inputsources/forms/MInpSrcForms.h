#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QString>

class QComboBox;
class QDialog;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace tavo {
namespace ado {
class Connection;
}
class CConfigSettings;
class CInpSrcCategoryTree;
}  // namespace tavo

/// What the input-source windows share: the machine selector and the add
/// machine window.
namespace tavo::MInpSrcForms {

/// The open and save dialog options of the windows' file dialogs: hide the
/// read-only box, keep the current folder, the folder (and, to open, the
/// file) must exist, no read-only file.
inline constexpr long kOpenFileFlags = 0x4 | 0x8 | 0x800 | 0x1000 | 0x8000;
inline constexpr long kSaveFileFlags = 0x4 | 0x8 | 0x800 | 0x8000;

/// Adds the window's menu bar with the menu `Title` ("mnuView") holding
/// "Refresh" ("mnuViewRefresh", F5), which runs `Refresh`.
void AddViewMenu(QDialog& Window, const char* Title, std::function<void()> Refresh);

/// Lends a window's connection and configuration object to a data class.
template <class Table, class Window>
void Lend(Table& table, const Window& window) {
    table.SetAdoConnectionRef(window.AdoConnectionRef());
    table.SetConfigSettingsRef(window.ConfigSettingsRef().get());
}

/// The first entry of every machine selector: this machine.
inline constexpr const char* LocalMachine = "(local)";

/// Reads the machine list in name order into `Names`, waiting for another
/// program's lock once in all. False, with `Names` empty and the reason in
/// `Failure`: where the read gave up waiting for another program's lock, the
/// sentence that says so and that the list could not be read
/// (CLockWaitInAll::Unread).
bool ReadMachineList(const std::shared_ptr<ado::Connection>& Conn, CConfigSettings* Settings,
                     std::vector<std::string>& Names, std::string& Failure);
/// Reads the category tree, with the input sources of the categories when
/// `WithMembers`, into `Tree`, waiting for another program's lock once in
/// all. False with the reason in `Failure`: where the read gave up waiting
/// for another program's lock, the sentence that says so and that the
/// categories could not be read (CLockWaitInAll::Unread).
bool ReadCategoryTree(const std::shared_ptr<ado::Connection>& Conn, CConfigSettings* Settings,
                      bool WithMembers, CInpSrcCategoryTree& Tree, std::string& Failure);
/// Fills a machine selector: "(local)", then the machine list in name order
/// (nothing more when it cannot be read: a box then says why), with "Loading
/// machine list ..." in the status bar meanwhile; then selects "(local)",
/// which runs the selector's change handler.
void LoadMachineList(QComboBox& Combo, const std::shared_ptr<ado::Connection>& Conn,
                     CConfigSettings* Settings, QStatusBar* Status);
/// The critical box of a machine list that could not be read, with the
/// reason `Failure`.
void MachineListNotRead(const std::string& Failure);

/// The machine a selector's text names: "" for "(local)" in any case.
std::string MachineOf(const QString& ComboText);

/// Shows "Input Sources - Add Machine" modally over `Owner` with the two
/// references; returns when it closes.
void ShowAddMachine(QWidget* Owner, const std::shared_ptr<ado::Connection>& Conn,
                    const std::shared_ptr<CConfigSettings>& Settings);

/// Item data of the nodes of the category trees, beside the key (Qt::UserRole).
enum NodeRole {
    KeyRole = 0x0100,  ///< the node key (QString)
    CategoryRole,      ///< the category id of a category node; the category of a source node
    ParentRole,        ///< the parent category's id
    SourceRole,        ///< the input-source id of an input-source node (QString)
};

/// Adds a category node (`SrcUID` empty) or an input-source node (blue text)
/// under `Parent`, with its key and ids in its data; collapsed.
QTreeWidgetItem* AddTreeNode(QTreeWidgetItem* Parent, const std::string& Key,
                             const std::string& Text, int32_t CategoryId, int32_t ParentId,
                             const std::string& SrcUID = {});
/// Adds the root node (key "C000000P000000", category 0) to the emptied
/// `Tree`, expanded, scrolled to and selected.
QTreeWidgetItem* AddRootNode(QTreeWidget& Tree, const std::string& Text);
/// A node's key, "" for none.
std::string KeyOf(const QTreeWidgetItem* Item);

}  // namespace tavo::MInpSrcForms
