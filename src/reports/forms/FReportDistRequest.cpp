/*
 * Runs the window that edits one request of a report cycle: it reads the stored request with the
 * lists behind its boxes, and writes the choices on OK. RefreshDistribution comes first, because
 * it sets the cycle, the request, stored_ and read_, on which onOk and onParameters depend. Fill
 * and BoxOf translate between a combo and a Box, so the rules of choosing stay in
 * CDistRequestChoices and the combos carry exact values next to their texts. Chosen turns the
 * boxes into request values, both right after loading and on OK, and the difference between the
 * two is what the user changed.
 */
#include "reports/forms/FReportDistRequest.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include "host/Host.h"
#include "platform/CLockWaitInAll.h"
#include "reports/CTableReport.h"
#include "reports/CTableReportDistribution.h"
#include "reports/forms/CDistRequestChoices.h"
#include "reports/forms/CFReportDistParms.h"
#include "ui_FReportDistRequest.h"
#include "users/CTableUserGroup.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

using Box = CDistRequestChoices::Box;

// The value travels as item data beside the shown text, which lets BoxOf rebuild the same Box
// later. The index is set last because a combo makes its first added item current by itself, which
// would hide a choice of -1 (nothing chosen).
void Fill(QComboBox* combo, const Box& box) {
    combo->clear();
    for (const CDistRequestChoices::Entry& entry : box.entries) {
        combo->addItem(QString::fromStdString(entry.text), QString::fromStdString(entry.value));
    }
    combo->setCurrentIndex(box.chosen);
}

/// The box as the combo shows it now.
Box BoxOf(const QComboBox* combo) {
    Box box;
    // Reverses Fill item by item, so entry i of the Box is item i of the combo. An empty combo
    // gives no entries and a chosen index of -1.
    for (int i = 0; i < combo->count(); ++i) {
        box.entries.push_back(
            {combo->itemText(i).toStdString(), combo->itemData(i).toString().toStdString()});
    }
    box.chosen = combo->currentIndex();
    return box;
}

/// Column `column` of each row of a (column, row) list.
std::vector<std::string> Column(const vb::Variant& list, long count, long column) {
    std::vector<std::string> values;
    // Rows and columns count from 1, so a count of 0 gives an empty vector without touching the
    // array.
    for (long r = 1; r <= count; ++r) values.push_back(vb::CStr(list.Array().At(column, r)));
    return values;
}

}  // namespace

FReportDistRequest::FReportDistRequest(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FReportDistRequest>()) {
    ui->setupUi(this);
    HelpTopic("report_cycle_request_edit");
    UserCancel(false);
    SetCancelButton(ui->btnCancel);
    ui->optUser->setObjectName("chkUser(0)");
    ui->optUserGroup->setObjectName("chkUser(1)");
    // clicked comes from the user's own action and not from setChecked, so code that sets an
    // option must call onUserOption itself, as RefreshDistribution does.
    connect(ui->optUser, &QRadioButton::clicked, this, [this] { onUserOption(0); });
    connect(ui->optUserGroup, &QRadioButton::clicked, this, [this] { onUserOption(1); });
    connect(ui->btnOk, &QPushButton::clicked, this, &FReportDistRequest::onOk);
    connect(ui->btnCancel, &QPushButton::clicked, this, &FReportDistRequest::onCancel);
    connect(ui->btnParmsAllUsers, &QPushButton::clicked, this, [this] { onParameters(true); });
    connect(ui->btnParmsByUser, &QPushButton::clicked, this, [this] { onParameters(false); });
    // The boxes keep the window's width whatever the names: a long entry is
    // cut in its box and shown whole in its tooltip and drop-down list.
    for (QComboBox* box : {ui->cmbReportFormat, ui->cmbReport, ui->cmbUser, ui->cmbUserGroup})
        connect(box, &QComboBox::currentTextChanged, box, &QWidget::setToolTip);
}

FReportDistRequest::~FReportDistRequest() = default;

bool FReportDistRequest::RefreshDistribution(int32_t CycleID, int32_t RequestID) {
    cycle_ = CycleID;
    request_ = RequestID;
    ui->lblReportCycleID->setText(QString::number(CycleID));
    ui->lblRequestID->setText(QString::number(RequestID));
    // Every read must succeed: a box left empty by a failed read would be
    // taken for the stored choices, and OK would store what was picked there.
    // The reads wait for another program's lock once in all.
    const CLockWaitInAll lockWait(AdoConnectionRef());
    // Returns False whatever the reason, so a failed read can show its box and leave
    // RefreshDistribution in one statement.
    const auto failed = [&lockWait](const std::string& reason) {
        host::MsgBox(
            "Unable to load report distribution request: " + lockWait.Unread(reason, "the request"),
            host::vbCritical);
        return false;
    };
    CTableReportDistribution store;
    store.SetAdoConnectionRef(AdoConnectionRef());
    store.SetConfigSettingsRef(ConfigSettingsRef().get());
    const QString cycleName = QString::fromStdString(store.GetReportCycleName(CycleID));
    // The name is the return value, so a failed read can be told only by the error text.
    if (!store.LastErrorMessage().empty()) return failed(store.LastErrorMessage());
    ui->lblReportCycleName->setText(cycleName);
    ui->lblReportCycleName->setToolTip(cycleName);
    std::string user, group;
    int32_t report = 0, format = 0;
    stored_ = store.GetReportDistribution(CycleID, RequestID, user, group, report, format);
    // The reason is copied before the list is read through the same store, whose error text may
    // then be replaced. If the cycle lists requests 1, 2 and 5, a failure for request 5 is a real
    // read error and ends here, while request 6 is simply new and the window goes on with stored_
    // False.
    if (!stored_) {
        // Not stored yet, or not readable: the cycle's requests tell which.
        const std::string reason = store.LastErrorMessage();
        vb::Variant requests;
        long count = 0;
        if (!store.GetReportDistributionList(CycleID, requests, count))
            return failed(store.LastErrorMessage());
        for (long r = 1; r <= count; ++r)
            if (vb::CLng(requests.Array().At(1, r)) == RequestID) return failed(reason);
    }

    vb::Variant list;
    long count = 0;
    std::vector<CDistRequestChoices::Entry> types;
    // The same list and count serve the types, the users and the groups in turn, so the rows of
    // each read are copied out before the next read.
    if (!store.GetReportDistributionTypes(list, count)) return failed(store.LastErrorMessage());
    for (long r = 1; r <= count; ++r)
        types.push_back({vb::CStr(list.Array().At(2, r)), vb::CStr(list.Array().At(1, r))});

    CTableUserGroup users;
    users.SetAdoConnectionRef(AdoConnectionRef());
    users.SetConfigSettingsRef(ConfigSettingsRef().get());
    // Each user is keyed by his stored id, so that ids stored with blanks
    // before ids were trimmed stay users of their own.
    std::vector<CDistRequestChoices::User> listed;
    if (!users.GetUserList(list, count)) return failed(users.LastErrorMessage());
    for (long r = 1; r <= count; ++r)
        listed.push_back({vb::CStr(list.Array().At(9, r)), vb::CStr(list.Array().At(4, r))});
    if (!users.GetGroupList(list, count)) return failed(users.LastErrorMessage());
    const std::vector<std::string> ids = Column(list, count, 1);
    std::string reason;
    // The last read, so the other boxes are filled after it and a failure up to here leaves them
    // alone. The stored report is passed twice because there is no second candidate at loading.
    if (!FillReports(report, report, reason)) return failed(reason);

    // A group of nothing but blanks counts as no group, and the request is then shown as one for a
    // user.
    const bool forGroup = !vb::Trim(group).empty();
    (forGroup ? ui->optUserGroup : ui->optUser)->setChecked(true);
    onUserOption(forGroup ? 1 : 0);
    Fill(ui->cmbReportFormat, CDistRequestChoices::Formats(types, format));
    Fill(ui->cmbUser, CDistRequestChoices::Users(listed, user));
    Fill(ui->cmbUserGroup, CDistRequestChoices::Ids(ids, group));
    // Taken from the filled boxes and not from the stored columns, so a default that a box put in
    // is not mistaken later for a change made by the user.
    read_ = Chosen();
    return true;
}

bool FReportDistRequest::FillReports(int32_t wanted, int32_t otherwise, std::string& reason) {
    CTableReport reports;
    reports.SetAdoConnectionRef(AdoConnectionRef());
    reports.SetConfigSettingsRef(ConfigSettingsRef().get());
    vb::Variant list;
    long count = 0;
    if (!reports.GetReportList(list, count)) {
        reason = reports.LastErrorMessage();
        return false;
    }
    std::vector<std::vector<std::string>> rows;
    bool listed = false;
    for (long r = 1; r <= count; ++r) {
        rows.push_back({vb::CStr(list.Array().At(1, r)), vb::CStr(list.Array().At(3, r)),
                        vb::CStr(list.Array().At(2, r))});
        // The catalogue is searched before the box is filled, to decide which id to ask for. With
        // reports 1, 3 and 5, wanted 7 and otherwise 3, nothing matches 7 and the box is asked to
        // choose 3.
        listed = listed || vb::CLng(list.Array().At(1, r)) == wanted;
    }
    Fill(ui->cmbReport, CDistRequestChoices::Reports(rows, listed ? wanted : otherwise));
    return true;
}

// Reads the id from the box of the checked option and leaves the other id empty, so the values
// name a user or a group but not both, even though the disabled box keeps its choice.
CTableReportDistribution::RequestValues FReportDistRequest::Chosen() const {
    const bool group = ui->optUserGroup->isChecked();
    const std::string id =
        CDistRequestChoices::ChosenValue(BoxOf(group ? ui->cmbUserGroup : ui->cmbUser));
    CTableReportDistribution::RequestValues values;
    values.UserId = group ? std::string() : id;
    values.GroupID = group ? id : std::string();
    values.ReportID = ChosenReport();
    values.ReportFormat = CDistRequestChoices::FormatToWrite(BoxOf(ui->cmbReportFormat));
    return values;
}

void FReportDistRequest::onUserOption(int index) {
    const bool group = index == 1;
    ui->cmbUser->setEnabled(!group);
    ui->cmbUserGroup->setEnabled(group);
    ui->btnParmsByUser->setText(group ? "Set optional override parameters for this user group"
                                      : "Set optional override parameters for this user");
}

int32_t FReportDistRequest::ChosenReport() const {
    return vb::CLng(vb::Variant(CDistRequestChoices::ChosenValue(BoxOf(ui->cmbReport))));
}

void FReportDistRequest::onOk() {
    const bool group = ui->optUserGroup->isChecked();
    const Box reports = BoxOf(ui->cmbReport);
    const Box ids = BoxOf(group ? ui->cmbUserGroup : ui->cmbUser);
    // Checked before the store is opened, with the id box of the checked option, so an empty box
    // on the disabled side does not block OK.
    const std::string refusal = CDistRequestChoices::Refusal(reports, ids, group);
    if (!refusal.empty()) {
        host::MsgBox(refusal, host::vbCritical);
        return;
    }
    // The save and the catalogue read again after a refused one wait for
    // another program's lock once in all.
    const CLockWaitInAll lockWait(AdoConnectionRef());
    CTableReportDistribution store;
    store.SetAdoConnectionRef(AdoConnectionRef());
    store.SetConfigSettingsRef(ConfigSettingsRef().get());
    const CTableReportDistribution::RequestValues chosen = Chosen();
    // stored_ picks between adding and updating. The update gets the values as read beside the
    // chosen ones, so it can tell the user's changes from fields left alone.
    if (!(stored_ ? store.UpdateReportDistributionChanges(cycle_, request_, read_, chosen)
                  : store.AddReportDistribution(cycle_, request_, chosen))) {
        host::MsgBox("Unable to update report cycle: " +
                         lockWait.Reason(store.LastErrorMessage(),
                                         "the request was not saved. Try again when that "
                                         "program has finished."),
                     host::vbCritical);
        // The catalogue as stored now; a catalogue that cannot be read
        // leaves the box as it was.
        std::string unread;
        // The user's pick stays chosen while it is still listed, otherwise the report the window
        // was loaded with. The result is not tested because the failed save has already been
        // shown.
        FillReports(chosen.ReportID, read_.ReportID, unread);
        return;
    }
    // The saved values become the new starting point, so a further OK on this window updates the
    // request and compares with what was just written.
    stored_ = true;
    read_ = chosen;
    UserCancel(false);
    hide();
}

void FReportDistRequest::onCancel() {
    UserCancel(true);
    hide();
}

// Closing by the close box takes the same path as the Cancel button, so the caller finds the
// cancel flag set in both cases.
void FReportDistRequest::FormCloseBox() {
    onCancel();
}

// Request 0 holds the defaults of all users, any other number the overrides of that request. The
// report is the one shown in the box now, which may differ from the saved one until OK.
void FReportDistRequest::onParameters(bool allUsers) {
    if (ui->cmbReport->count() == 0) return;
    CFReportDistParms parameters;
    parameters.AdoConnectionRef(AdoConnectionRef());
    parameters.ConfigSettingsRef(ConfigSettingsRef());
    if (parameters.RefreshParms(cycle_, allUsers ? 0 : request_, ChosenReport())) {
        parameters.ShowForm(1, nullptr);
    }
}

}  // namespace tavo
