/*
 * Keeps the data-source windows' lists and the editor in step with a store. A list is filled from
 * prepared rows, and the id kept as each row's value is what later selects a row or names the
 * entry to edit. An edit loads the entry, runs the editor, then gives the store both the starting
 * and the final values.
 */
#include "datasources/forms/MDataSourceList.h"

#include <QAction>
#include <QDialog>
#include <QLayout>
#include <QMenuBar>

#include "datasources/forms/CFSelectDSN.h"
#include "host/Host.h"
#include "platform/CWebDSN.h"
#include "utilities/forms/CKeyedList.h"
#include "vb/Strings.h"

namespace tavo::MDataSourceList {
namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

void Fill(CKeyedList& list, const std::vector<TDataSourceRow>& rows) {
    list.SetColumns({{"TAVO Data Source ID"},
                     {"ODBC Data Source Name"},
                     {"Database Type"},
                     {"User ID"},
                     {"Parameters"},
                     {"Database Object Prefix"}});
    {
        // The inner block ends the life of `fill` before the selection is cleared, so the clearing
        // has the last word.
        auto fill = list.Refill();
        for (const TDataSourceRow& row : rows)
            fill.Add(Q(row.key),
                     {Q(row.id), Q(row.dsn), Q(row.typeText), Q(row.userId), Q(row.parameters),
                      Q(row.prefix)},
                     {row.id});
    }
    list.clearSelection();
}

void SelectKey(CKeyedList& list, const std::string& key) {
    if (key.empty() || !list.SelectKey(Q(key))) list.clearSelection();
}

// Walks the rows from the top and stops at the first match, upper-casing both sides: "main" finds
// "MAIN". The selection is cleared first, so an empty or unlisted id leaves none.
void SelectId(CKeyedList& list, const std::string& id) {
    list.clearSelection();
    if (id.empty()) return;
    for (int row = 0; row < list.Count(); ++row) {
        if (vb::UCase(list.Value(row, 0)) == vb::UCase(id)) {
            list.SelectRow(row);
            return;
        }
    }
}

std::string SelectedId(const CKeyedList& list) {
    const int row = list.SelectedRow();
    return row < 0 ? std::string() : list.Value(row, 0);
}

Edited EditDataSource(CWebDSN& store, const std::string& id, const std::string& machine,
                      const std::string& failurePrefix) {
    CFSelectDSN editor;
    editor.LoadForm();
    editor.AllowMachineSelection(false);
    editor.MachineName(machine);
    CWebDSN::Entry read;
    // The lookup comes before anything is shown. A missing entry returns without a message, so
    // telling the user is left to the caller.
    if (!store.GetDSNEntry(id, read.DSNName, read.DSNUID, read.DSNPWD, read.DSNParameters,
                           read.DBObjectPrefix))
        return Edited::Missing;
    editor.DataSourceName(read.DSNName);
    editor.DataSourceUserID(read.DSNUID);
    editor.DataSourcePassword(read.DSNPWD);
    editor.DataSourceParams(read.DSNParameters);
    editor.DataSourcePrefix(read.DBObjectPrefix);
    // What the editor gives back untouched counts as read: only what its
    // user changed is written.
    read = {editor.DataSourceName(), editor.DataSourceUserID(), editor.DataSourcePassword(),
            editor.DataSourceParams(), editor.DataSourcePrefix()};
    // The baseline in `read` must be complete before this call, since afterwards the getters
    // return the user's values. The cancel flag is read as soon as it returns.
    editor.ShowForm(1);
    if (editor.UserCancelFlag()) return Edited::Cancelled;
    if (store.UpdateDataSourceChanges(
            id, read,
            {editor.DataSourceName(), editor.DataSourceUserID(), editor.DataSourcePassword(),
             editor.DataSourceParams(), editor.DataSourcePrefix()}))
        return Edited::Written;
    host::MsgBox(failurePrefix + store.LastErrorMessage(), host::vbCritical);
    return Edited::Failed;
}

// The window's layout must already be set, because `layout()` is used without a null check. Qt's
// parent chain from window to menu bar to menu owns the action, so the caller connects it but must
// not delete it.
QAction* AddViewRefreshMenu(QDialog& window, const char* actionName) {
    auto* menuBar = new QMenuBar(&window);
    menuBar->setObjectName("mnuMain");
    QMenu* view = menuBar->addMenu("View");
    view->setObjectName("mnuView");
    QAction* refresh = view->addAction("Refresh");
    refresh->setObjectName(actionName);
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    window.layout()->setMenuBar(menuBar);
    return refresh;
}

}  // namespace tavo::MDataSourceList
