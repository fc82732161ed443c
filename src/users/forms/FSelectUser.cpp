/*
 * Lets one or several stored users be picked from a list. RefreshList reads the rows through a
 * user store made for that one call, so the connection and settings must be set on the window
 * first. onOk copies the chosen rows into list_ and listCount_ and hides the window, after which
 * the caller reads them; onCancel only sets the cancel flag.
 */
#include "users/forms/FSelectUser.h"

#include <QPushButton>

#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "ui_FSelectUser.h"
#include "users/CTableUserGroup.h"
#include "users/forms/MUserForms.h"
#include "vb/RuntimeError.h"

namespace tavo {

FSelectUser::FSelectUser(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FSelectUser>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("groups_add_user");
    UserCancel(false);
    ui->lvwMain->SetColumns({{"User ID"}, {"Full Name"}});
    connect(ui->btnOK, &QPushButton::clicked, this, &FSelectUser::onOk);
    connect(ui->btnCancel, &QPushButton::clicked, this, &FSelectUser::onCancel);
}

// Defined here, where the Ui class is complete, because unique_ptr needs the full type to delete
// it.
FSelectUser::~FSelectUser() = default;

bool FSelectUser::RefreshList() {
    CKeyedList& list = *ui->lvwMain;
    auto fill = list.Refill();
    try {
        CTableUserGroup store;
        store.SetAdoConnectionRef(AdoConnectionRef());
        store.SetConfigSettingsRef(ConfigSettingsRef().get());
        // A list that cannot be read is not offered as if no user existed.
        if (!MUserForms::AddUserRows(fill, store, false)) {
            // The refill is ended before the message box opens, so the list is not still being
            // filled behind it.
            fill.End();
            host::MsgBox("Unable to load user list: " + store.LastErrorMessage(), host::vbCritical);
            return false;
        }
    } catch (const vb::RuntimeError& e) {
        fill.End();
        host::MsgBox(MUserForms::UnexpectedErrorText(e.Number, e.Description), host::vbCritical);
        return false;
    }
    if (!fill.End() && list.Count() > 0) list.SelectRow(0);
    list.setSelectionMode(multiSelect_ ? QAbstractItemView::ExtendedSelection
                                       : QAbstractItemView::SingleSelection);
    return true;
}

void FSelectUser::onOk() {
    UserCancel(false);
    listCount_ = 0;
    const QList<int> selected = ui->lvwMain->SelectedRows();
    if (!selected.isEmpty()) {
        // The second dimension runs from 1 to the number of rows, so the array is built only for a
        // non-empty selection. If rows 2 and 5 come in that order, row 2 fills (1, 1) and (2, 1),
        // and row 5 fills (1, 2) and (2, 2).
        vb::VariantArray chosen({{1, 2}, {1, static_cast<long>(selected.size())}});
        for (int row : selected) {
            ++listCount_;
            chosen.At(1, listCount_) = ui->lvwMain->Value(row, 0);
            chosen.At(2, listCount_) = ui->lvwMain->Value(row, 1);
        }
        list_ = vb::Variant(std::move(chosen));
    }
    hide();
}

void FSelectUser::onCancel() {
    UserCancel(true);
    hide();
}

void FSelectUser::FormCloseBox() {
    onCancel();
}

}  // namespace tavo
