#include "UserWindows.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "WindowOpeners.h"
#include "clients/forms/CFClientLstMaint.h"
#include "clients/forms/CFClientMaint.h"
#include "clients/forms/CFSelectClient.h"
#include "host/Host.h"
#include "reports/forms/CFReportLstMaint.h"
#include "reports/forms/CFReportMaint.h"
#include "reports/forms/CFSelectReport.h"
#include "users/forms/CFGroupListMaint.h"
#include "users/forms/CFUserLstMaint.h"
#include "vb/Variant.h"

namespace tavo {
namespace {

/// Lends the tree's connection and configuration object to a window it opens.
template <class Wrapper>
void LendFrom(const CFormWindow& tree, Wrapper& window) {
    window.AdoConnectionRef(tree.AdoConnectionRef());
    window.ConfigSettingsRef(tree.ConfigSettingsRef());
}

/// Shows a list over the tree when it could be filled.
template <class Wrapper>
void ShowList(CFormWindow& tree) {
    Wrapper list;
    LendFrom(tree, list);
    if (list.RefreshList()) list.ShowForm(1, &tree);
}

/// Shows an editor once `refresh` has read `id` into it; True when it was
/// shown and left without cancelling.
template <class Editor, class Id>
bool Edit(CFormWindow& tree, bool (Editor::*refresh)(Id), const std::remove_cvref_t<Id>& id) {
    Editor editor;
    LendFrom(tree, editor);
    if (!(editor.*refresh)(id)) return false;
    editor.ShowForm(1);
    return !editor.UserCancel();
}

/// Shows a picker with several choices and hands each chosen row of its
/// (column, row) list to `take`; nothing when it could not be filled or was
/// cancelled.
template <class Picker, class Take>
void Pick(CFormWindow& tree, Take take) {
    Picker picker;
    LendFrom(tree, picker);
    picker.MultiSelect(true);
    if (!picker.RefreshList()) return;
    picker.ShowForm(1);
    const long picked = picker.ListCount();
    if (picker.UserCancelFlag() || picked < 1) return;
    const vb::Variant list = picker.List();
    for (long i = 1; i <= picked; ++i) take(list.Array(), i);
}

}  // namespace

FGroupListMaint::OtherWindows GroupTreeWindows() {
    FGroupListMaint::OtherWindows windows;
    windows.pickReports = [](CFormWindow& tree) {
        std::vector<int32_t> ids;
        Pick<CFSelectReport>(tree, [&](const vb::VariantArray& list, long row) {
            ids.push_back(static_cast<int32_t>(vb::CLng(list.At(1, row))));
        });
        return ids;
    };
    windows.pickClients = [](CFormWindow& tree) {
        std::vector<std::pair<std::string, std::string>> clients;
        Pick<CFSelectClient>(tree, [&](const vb::VariantArray& list, long row) {
            clients.emplace_back(vb::CStr(list.At(1, row)), vb::CStr(list.At(2, row)));
        });
        return clients;
    };
    windows.editReport = [](CFormWindow& tree, int32_t reportId) {
        return Edit(tree, &CFReportMaint::RefreshReport, reportId);
    };
    windows.editClient = [](CFormWindow& tree, const std::string& accountCode) {
        CFClientMaint editor;
        LendFrom(tree, editor);
        if (editor.RefreshClient(accountCode)) {
            editor.ShowForm(1);
            return !editor.UserCancel();
        }
        // A client that could not be read says why, as in the client list; a
        // prefix that is no client's code opens nothing.
        if (const std::string error = editor.LastErrorMessage(); !error.empty())
            host::MsgBox("Unable to read account code '" + accountCode + "': " + error,
                         host::vbCritical);
        return false;
    };
    windows.reportList = &ShowList<CFReportLstMaint>;
    windows.clientList = &ShowList<CFClientLstMaint>;
    return windows;
}

/// Registers the user windows with the main window.
void AddUserWindows(CMainController::Windows& windows) {
    // "Users": shown only when the list could be read.
    AddWindow<CFUserLstMaint>(
        windows, "KEY_MAINT_USERS",
        [](CFUserLstMaint& wrapper, CMainController&) { return wrapper.RefreshList(); });
    // "Groups": always shown; the window builds its tree when it loads.
    AddWindow<CFGroupListMaint>(windows, "KEY_MAINT_GROUPS",
                                [](CFGroupListMaint& wrapper, CMainController&) {
                                    wrapper.LendWindows(GroupTreeWindows());
                                    return true;
                                });
}

}  // namespace tavo
