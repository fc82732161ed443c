/*
 * Loads one stored headline into controls and writes back what the user changed. RefreshHeadline
 * must succeed before OK is used: it puts the id into the label that onOk reads and keeps a
 * snapshot in `read_`. Edited() produces both the snapshot and the values to save, so the two are
 * compared in the same form.
 */
#include "reports/forms/FHeadlineMaint.h"

#include <QDate>
#include <QPushButton>

#include "host/Host.h"
#include "platform/CLockWaitInAll.h"
#include "reports/CTableHeadline.h"
#include "ui_FHeadlineMaint.h"
#include "vb/OleDate.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

QDate ToQDate(vb::Date date) {
    return QDate(vb::Year(date), vb::Month(date), vb::Day(date));
}

// Only year, month and day pass through the control; a time of day in the stored value is not
// carried along.
vb::Date FromQDate(const QDate& date) {
    return vb::MakeDate(date.year(), date.month(), date.day());
}

}  // namespace

FHeadlineMaint::FHeadlineMaint(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FHeadlineMaint>()) {
    ui->setupUi(this);
    HelpTopic("headline_maintenance");
    UserCancel(false);
    // OLE dates begin in the year 100, so an old stored date does not fall below the control's
    // minimum.
    ui->dtpHeadlineDate->setMinimumDate(QDate(100, 1, 1));
    ui->dtpHeadlineDate->setDate(ToQDate(host::Today()));
    SetCancelButton(ui->btnCancel);
    connect(ui->btnOk, &QPushButton::clicked, this, &FHeadlineMaint::onOk);
    connect(ui->btnCancel, &QPushButton::clicked, this, &FHeadlineMaint::onCancel);
}

FHeadlineMaint::~FHeadlineMaint() = default;

bool FHeadlineMaint::RefreshHeadline(int32_t HeadlineUID) {
    CTableHeadline store;
    store.SetAdoConnectionRef(AdoConnectionRef());
    store.SetConfigSettingsRef(ConfigSettingsRef().get());
    vb::Date date;
    std::string text, link;
    // Reset before the read, so that error and flag describe this call and not an earlier one.
    refreshError_.clear();
    removed_ = false;
    if (!store.GetHeadline(HeadlineUID, date, text, link)) {
        refreshError_ = store.LastErrorMessage();
        removed_ = store.HeadlineNotFound();
        return false;
    }
    ui->lblHeadlineUID->setText(QString::number(HeadlineUID));
    ui->dtpHeadlineDate->setDate(ToQDate(date));
    ui->txtHeadline->setText(QString::fromStdString(vb::Trim(text)));
    ui->txtHeadlineLink->setText(QString::fromStdString(vb::Trim(link)));
    // Taken from the controls rather than from the stored values: a stored " News " is shown and
    // kept as "News", so trimming alone does not count as a change by the user.
    read_ = Edited();
    return true;
}

CTableHeadline::HeadlineValues FHeadlineMaint::Edited() const {
    return {FromQDate(ui->dtpHeadlineDate->date()), vb::Trim(ui->txtHeadline->text().toStdString()),
            vb::Trim(ui->txtHeadlineLink->text().toStdString())};
}

void FHeadlineMaint::onOk() {
    const CLockWaitInAll lockWait(AdoConnectionRef());
    CTableHeadline store;
    store.SetAdoConnectionRef(AdoConnectionRef());
    store.SetConfigSettingsRef(ConfigSettingsRef().get());
    // The id comes back from the label, so that text must remain the bare number RefreshHeadline
    // put there.
    if (!store.UpdateHeadlineChanges(ui->lblHeadlineUID->text().toInt(), read_, Edited())) {
        host::MsgBox("Unable to update headline : " +
                         lockWait.Reason(store.LastErrorMessage(),
                                         "the headline was not saved. Try again when that "
                                         "program has finished."),
                     host::vbCritical | host::vbOKOnly);
        return;
    }
    UserCancel(false);
    hide();
}

void FHeadlineMaint::onCancel() {
    UserCancel(true);
    hide();
}

void FHeadlineMaint::FormCloseBox() {
    onCancel();
}

}  // namespace tavo
