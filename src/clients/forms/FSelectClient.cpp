/*
 * Shows the clients in a keyed list and hands the picked rows to the caller as a two-dimensional
 * variant array. The connection and settings have to be set before RefreshList, because both
 * setters also pass them to the clients_ member that reads the rows. RefreshList fills the list,
 * onOk copies the selection into list_ and listCount_, and onCancel leaves both alone. The close
 * box takes the same path as Cancel.
 */
#include "clients/forms/FSelectClient.h"

#include <QPushButton>

#include "clients/forms/MClientForms.h"
#include "host/Host.h"
#include "platform/CLockWaitInAll.h"
#include "ui_FSelectClient.h"
#include "utilities/forms/MErrorBox.h"
#include "vb/RuntimeError.h"

namespace tavo {

namespace {

using host::MsgBox;

using MClientForms::Q;

// Positions in the value pair that RefreshList stores with each row; they must match the order
// given to fill.Add.
constexpr int ValueAccountCode = 0;
constexpr int ValueAccountName = 1;

}  // namespace

FSelectClient::FSelectClient(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FSelectClient>()) {
    ui->setupUi(this);
    HelpTopic("select_clients");
    ui->lvwMain->SetColumns({{"Account Code"}, {"Name"}});
    SetCancelButton(ui->btnCancel);
    connect(ui->btnOK, &QPushButton::clicked, this, &FSelectClient::onOk);
    connect(ui->btnCancel, &QPushButton::clicked, this, &FSelectClient::onCancel);
}

FSelectClient::~FSelectClient() = default;

void FSelectClient::AdoConnectionRef(std::shared_ptr<ado::Connection> connection) {
    // Has to come first, since the next line moves the pointer away.
    clients_.SetAdoConnectionRef(connection);
    CFormWindow::AdoConnectionRef(std::move(connection));
}

void FSelectClient::ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings) {
    // A raw pointer, taken while settings still holds the object; after the move below, get()
    // would return null.
    clients_.SetConfigSettingsRef(settings.get());
    CFormWindow::ConfigSettingsRef(std::move(settings));
}

bool FSelectClient::RefreshList() {
    CKeyedList& list = *ui->lvwMain;
    auto fill = list.Refill();
    try {
        vb::Variant rows;
        long count = 0;
        const CLockWaitInAll lockWait(AdoConnectionRef());
        if (!clients_.GetClientList(rows, count)) {
            fill.End();
            MsgBox("Unable to load Client list: " +
                       lockWait.Unread(clients_.LastErrorMessage(), "the clients"),
                   host::vbCritical);
            return false;
        }
        for (long r = 1; r <= count; ++r) {
            // Columns 1 and 3 of the result are used as code and name; rows count from 1.
            const std::string code = vb::CStr(rows.Array().At(1, r));
            const std::string name = vb::CStr(rows.Array().At(3, r));
            fill.Add(Q("ID#" + code), {Q(code), Q(name)}, {code, name});
        }
    } catch (const vb::RuntimeError& e) {
        fill.End();
        MErrorBox::ShowRunTimeError(e);
        return false;
    }
    fill.End();
    list.clearSelection();
    list.setSelectionMode(multiSelect_ ? QAbstractItemView::ExtendedSelection
                                       : QAbstractItemView::SingleSelection);
    return true;
}

void FSelectClient::onOk() {
    UserCancel(false);
    const CKeyedList& list = *ui->lvwMain;
    const QList<int> selected = list.SelectedRows();
    listCount_ = 0;
    if (!selected.isEmpty()) {
        // The first dimension is the field, the second the client: three selected rows give bounds
        // 1 To 4 by 1 To 3.
        vb::VariantArray picked(
            {{1, 4}, {1, static_cast<long>(selected.size())}});
        for (const int row : selected) {
            ++listCount_;
            picked.At(1, listCount_) = list.Value(row, ValueAccountCode);
            picked.At(2, listCount_) = list.Value(row, ValueAccountName);
            picked.At(3, listCount_) = std::string();
            picked.At(4, listCount_) = std::string();
        }
        list_ = vb::Variant(std::move(picked));
    }
    hide();
}

void FSelectClient::onCancel() {
    UserCancel(true);
    hide();
}

void FSelectClient::FormCloseBox() {
    onCancel();
}

}  // namespace tavo
