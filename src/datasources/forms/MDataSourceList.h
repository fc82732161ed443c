#pragma once

#include <string>
#include <vector>

class QAction;
class QDialog;

#include "datasources/CDataSourceRows.h"

namespace tavo {

class CKeyedList;
class CWebDSN;

/// The six-column data-source lists of the selection and defaults windows.
namespace MDataSourceList {

/// Sets the six headers and fills the rows (key "W#" + id, the id kept as
/// the row's value); nothing is selected afterwards.
void Fill(CKeyedList& list, const std::vector<TDataSourceRow>& rows);
/// Selects the row of `key` and only it; a key not listed (or "") selects nothing.
void SelectKey(CKeyedList& list, const std::string& key);
/// Selects the row whose id equals `id` without regard to case, and only it;
/// nothing when none does.
void SelectId(CKeyedList& list, const std::string& id);
/// The id of the list's current selected row; "" when none is selected.
std::string SelectedId(const CKeyedList& list);

/// How an edit of a data source ended.
enum class Edited {
    Written,    ///< OK wrote the editor's values
    Missing,    ///< the store has no such entry: the editor was not shown
    Cancelled,  ///< the editor was cancelled
    Failed,     ///< the write was refused, and its text shown
};

/// Edits one data source of the store in the data-source editor (machine
/// selection off, shown without an owner), preset from the entry's own values
/// (an entry without a DSN is edited as empty). OK writes the values its user
/// changed, and never makes again an entry removed or renamed meanwhile; a
/// refused write shows `failurePrefix` + the store's text.
Edited EditDataSource(CWebDSN& store, const std::string& id, const std::string& machine,
                      const std::string& failurePrefix);

/// Gives `window` (a dialog with a layout) the menu "View" with "Refresh" on
/// F5, named `actionName`, and returns that action.
QAction* AddViewRefreshMenu(QDialog& window, const char* actionName);

}  // namespace MDataSourceList
}  // namespace tavo
