#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "users/forms/CGroupTreeBuilder.h"
#include "users/forms/CGroupTreeMenus.h"
#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FGroupListMaint;
}

class QAction;
class QMenu;
class QTreeWidgetItem;

namespace tavo {

class CTableUserGroup;

/// "Group List Maintenance": every user group as a tree with, under each
/// group, its users, the reports it may run and the account-code prefixes
/// (clients) it may see; groups, memberships, reports and prefixes are
/// changed through the node menus (also the tree's context menus). Every node
/// keeps its kind and its exact ids; its key serves only to find it again.
class FGroupListMaint : public CFormWindow {
    Q_OBJECT
  public:
    /// The windows of other areas that the tree opens, lent by its opener.
    /// Each hook gets the tree, whose connection and configuration object the
    /// window borrows; a command whose hook is missing opens nothing.
    struct OtherWindows {
        /// The report picker with several choices: the ids chosen, none when
        /// the picker could not be filled or was cancelled.
        std::function<std::vector<int32_t>(CFormWindow& tree)> pickReports;
        /// The client picker with several choices: the account code and name
        /// of each client chosen, none as for the reports.
        std::function<std::vector<std::pair<std::string, std::string>>(CFormWindow& tree)>
            pickClients;
        /// The report editor on one report: True when it was shown and left
        /// with the report saved.
        std::function<bool(CFormWindow& tree, int32_t reportId)> editReport;
        /// The client editor on one client, as the report editor.
        std::function<bool(CFormWindow& tree, const std::string& accountCode)> editClient;
        /// The report list and the client list, shown over the tree when they
        /// could be filled.
        std::function<void(CFormWindow& tree)> reportList;
        std::function<void(CFormWindow& tree)> clientList;
    };

    explicit FGroupListMaint(QWidget* parent = nullptr);
    ~FGroupListMaint() override;

    /// What the report and client commands and buttons open.
    void LendWindows(OtherWindows windows) { others_ = std::move(windows); }

    /// Rebuilds the tree from the store, selecting the node selected before
    /// when its key still exists (else the root); False without a connection
    /// (the tree unchanged) or after showing a run-time error or
    /// "Unable to load group list: " + the reason (the root alone shown).
    bool RefreshTree();

    /// The menu entry named `name` (for the host's tests and scripts).
    QAction* Entry(const std::string& name) const;
    /// The item of a key; nullptr when there is none.
    QTreeWidgetItem* Item(const std::string& key) const;

  protected:
    void FormLoad() override;

  private:
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const GroupTreeNode& node);
    GroupTreeNode Node(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* Selected() const;
    /// The group item above (or at) an item.
    QTreeWidgetItem* GroupItem(QTreeWidgetItem* item) const;
    CGroupTreeMenus::Node MenuNode(const QTreeWidgetItem* item) const;
    void ApplyMenus(const CGroupTreeMenus::State& state);
    void onNodeSelected();
    void onContextMenu(const QPoint& pos);
    void onDoubleClick(QTreeWidgetItem* item);
    QAction* AddEntry(QMenu& menu, const char* name, const char* caption);
    /// Hands the window's connection and configuration to a store.
    void Lend(CTableUserGroup& store) const;
    /// Hands them to the wrapper of another window.
    template <class Wrapper>
    void LendTo(Wrapper& window) const;
    /// Opens a node's editor once `refresh` (its Refresh member) has read the
    /// node's `id` into it, and rebuilds the tree unless the editor was
    /// cancelled. An editor that could not read its row is not shown:
    /// `unable` + ": " + the editor's reason, or + `gone` and a rebuild when
    /// no row has the id.
    template <class Editor, class Id>
    void EditNode(bool (Editor::*refresh)(Id), const std::remove_cvref_t<Id>& id,
                  const std::string& unable, const std::string& gone);
    /// Shows the configuration options of a group or user over this window;
    /// "Unable to edit configuration options for <what> '<id>'" when they
    /// cannot be read.
    template <class Options>
    void EditOptions(const std::string& what, const std::string& id);
    /// Asks "Okay to remove <what> '<caption>' from group '<group>'?"; True
    /// for Yes. A `consequence` follows the question after an empty line and
    /// makes No the default answer.
    bool AskRemoval(QTreeWidgetItem* item, const std::string& what, const std::string& caption,
                    const std::string& consequence);
    /// `AskRemoval`, and on Yes runs `remove`; false after No or a failure
    /// (shown after `failure`).
    bool ConfirmRemoval(QTreeWidgetItem* item, const std::string& what, const std::string& caption,
                        const std::string& failure,
                        const std::function<bool(CTableUserGroup&)>& remove,
                        const std::string& consequence = "");

    /// The group's allowed reports as stored, by report id: id and name.
    bool ReadReports(CTableUserGroup& store, const std::string& groupId,
                     std::vector<std::array<std::string, 2>>& reports) const;
    /// Fills a "Reports Allowed" folder again with `reports`, keeping the
    /// selected node when it is still there (else the folder is selected).
    void ShowReports(QTreeWidgetItem* folder,
                     const std::vector<std::array<std::string, 2>>& reports);

    void AddGroup();
    void EditGroup();
    void GroupOptions();
    void AddUsers();
    void RemoveGroup();
    void EditUser();
    void UserOptions();
    void RemoveUser();
    void AddReports();
    void AllowAllReports();
    void EditReport();
    void RemoveReport();
    void AddClients();
    void AllowAllClients();
    void EditClient();
    void RemoveClient();
    template <class Wrapper>
    void OpenList();

    std::unique_ptr<Ui::FGroupListMaint> ui;
    std::map<std::string, QAction*> entries_;
    QMenu* groupMenu_ = nullptr;
    QMenu* userMenu_ = nullptr;
    QMenu* reportMenu_ = nullptr;
    QMenu* clientMenu_ = nullptr;
    CGroupTreeMenus::State menus_;
    OtherWindows others_;
    bool building_ = false;
};

}  // namespace tavo
