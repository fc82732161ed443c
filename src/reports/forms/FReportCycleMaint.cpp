/*
 * Fills, saves and closes the editor of one report cycle, and opens or removes the requests listed
 * in it. RefreshCycle must succeed before any save: it puts the id in a label, from which
 * CycleID() takes it, and records the shown values in read_. UpdateCycle hands the store that
 * record together with the current values, and moves the record forward once the save has worked.
 * OK and adding a request both go through UpdateCycle, while editing and removing requests leave
 * the typed cycle unsaved. The caller learns how the window ended from UserCancel, as the handlers
 * only hide it.
 */
#include "reports/forms/FReportCycleMaint.h"

#include <QAction>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>

#include "host/Host.h"
#include "platform/CLockWaitInAll.h"
#include "reports/CTableReportDistribution.h"
#include "reports/forms/CCycleEditorRules.h"
#include "reports/forms/CFReportDistRequest.h"
#include "reports/forms/MListRemoval.h"
#include "reports/forms/MReportGroupTree.h"
#include "ui_FReportCycleMaint.h"
#include "utilities/forms/CKeyedList.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

/// Whether a (column, row) list holds a row whose first column is `id`.
bool Lists(const vb::Variant& list, long count, int32_t id) {
    // Rows and columns count from 1. With a count of 0 the loop body is skipped, so an empty
    // Variant is not asked for its array.
    for (long r = 1; r <= count; ++r)
        if (vb::CLng(list.Array().At(1, r)) == id) return true;
    return false;
}

/// Why the cycle `id` could not be read: that it no longer exists when the
/// cycle list, read again, does not hold it (`removed`), else the store's
/// text.
std::string WhyUnread(CTableReportDistribution& store, int32_t id, bool& removed) {
    // Taken before the list read below, which runs on the same store and may replace its last
    // error text.
    const std::string reason = store.LastErrorMessage();
    removed = false;
    vb::Variant list;
    long count = 0;
    // When the second read fails too, nothing is known about the cycle, so the first reason is
    // reported and `removed` stays false.
    if (!store.GetReportDistributionCycleList(list, count) || Lists(list, count, id)) return reason;
    removed = true;
    return "Report cycle " + std::to_string(id) + " no longer exists.";
}

std::string Trimmed(const QLineEdit* box) {
    return vb::Trim(box->text().toStdString());
}

/// Stored texts break lines with CRLF; the editor with LF.
std::string WithCrLf(const std::string& text) {
    // Expects bare LF, as toPlainText gives it: "a\nb" becomes "a\r\nb". Text that already holds
    // CRLF would get a second CR.
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The way back from WithCrLf. Only CRLF pairs are replaced; a lone CR or LF stays as stored.
QString WithLf(const std::string& text) {
    QString shown = QString::fromStdString(text);
    shown.replace("\r\n", "\n");
    return shown;
}

}  // namespace

FReportCycleMaint::FReportCycleMaint(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FReportCycleMaint>()) {
    ui->setupUi(this);
    HelpTopic("report_cycle_edit");
    UserCancel(false);
    SetCancelButton(ui->btnCancel);
    // The order matters: LinkType() and RefreshCycle turn the index into the stored number by one,
    // so UNC is 1 and URL is 2.
    ui->cmbReportCycleLinkType->addItems({"UNC", "URL"});
    ui->cmbReportCycleLinkType->setCurrentIndex(0);
    ui->lvwRequests->SetColumns({{"Request ID #"}, {"User or Group"}, {"Report ID"}});
    // Several rows can be marked for one removal walk; Edit works on the single row that
    // SelectedRow returns.
    ui->lvwRequests->setSelectionMode(QAbstractItemView::ExtendedSelection);

    variables_ = new QMenu(this);
    variables_->setObjectName("mnuInsertEmailVariables");
    // The place in the menu and the number of the variable are separate things. The caption, the
    // object name and the inserted text all go by the number.
    for (int position = 0; position < CCycleEditorRules::VariableCount; ++position) {
        const int number = CCycleEditorRules::VariableAtMenuPosition(position);
        QAction* action = variables_->addAction(
            QString::fromStdString(CCycleEditorRules::VariableCaption(number)));
        action->setObjectName(QString("mnuInsertEmailVariable(%1)").arg(number));
        // The number is captured by value because the loop variable is gone by the time the action
        // is triggered.
        connect(action, &QAction::triggered, this, [this, number] { InsertEmailVariable(number); });
    }

    // textEdited comes from typing and pasting but not from setText, so loading a stored name does
    // not run the quote check.
    connect(ui->txtReportCycleName, &QLineEdit::textEdited, this, &FReportCycleMaint::onNameEdited);
    connect(ui->btnAddLinkToEmailSubject, &QPushButton::clicked, this,
            [this] { onAddVariable(Target::EmailSubject); });
    connect(ui->btnAddLinkToEmailBody, &QPushButton::clicked, this,
            [this] { onAddVariable(Target::EmailBody); });
    connect(ui->btnOk, &QPushButton::clicked, this, &FReportCycleMaint::onOk);
    connect(ui->btnCancel, &QPushButton::clicked, this, &FReportCycleMaint::onCancel);
    connect(ui->btnAdd, &QPushButton::clicked, this, &FReportCycleMaint::onAddRequest);
    connect(ui->btnEdit, &QPushButton::clicked, this, &FReportCycleMaint::onEditRequest);
    connect(ui->btnRemove, &QPushButton::clicked, this, &FReportCycleMaint::onRemoveRequests);
    connect(ui->lvwRequests, &QAbstractItemView::doubleClicked, this,
            &FReportCycleMaint::onEditRequest);
}

// Defined here because the header only declares the Ui class, and unique_ptr needs the complete
// type to delete it.
FReportCycleMaint::~FReportCycleMaint() = default;

// The store is made on first use and kept, but the connection and settings are handed over on each
// call, so a reference set on the form later still reaches it.
CTableReportDistribution& FReportCycleMaint::Store() {
    if (!store_) store_ = std::make_unique<CTableReportDistribution>();
    store_->SetAdoConnectionRef(AdoConnectionRef());
    store_->SetConfigSettingsRef(ConfigSettingsRef().get());
    return *store_;
}

// The label is the only place the id is kept. Text that is no number gives 0.
int32_t FReportCycleMaint::CycleID() const {
    return ui->lblReportCycleID->text().toInt();
}

int FReportCycleMaint::LinkType() const {
    return ui->cmbReportCycleLinkType->currentIndex() + 1;
}

bool FReportCycleMaint::RefreshCycle(int32_t CycleID) {
    // The cycle, the request list and the reads that say why the cycle could
    // not be read wait for another program's lock once in all.
    const CLockWaitInAll lockWait(AdoConnectionRef());
    CTableReportDistribution store;
    store.SetAdoConnectionRef(AdoConnectionRef());
    store.SetConfigSettingsRef(ConfigSettingsRef().get());
    std::string name, description, from, subject, text, tavo, reports, server, admin;
    int32_t linkType = 0, selectable = 0;
    // Cleared before the read, so that Removed() speaks of this call and not of an earlier
    // failure.
    removed_ = false;
    // A failed read returns before any box is touched: the editor keeps showing what it showed,
    // and read_ still belongs to it.
    if (!store.GetReportCycle(CycleID, name, description, from, subject, text, tavo, reports,
                              linkType, server, selectable, admin)) {
        host::MsgBox("Unable to load report cycle: " +
                         lockWait.Unread(WhyUnread(store, CycleID, removed_), "the cycle"),
                     host::vbCritical);
        return false;
    }
    ui->lblReportCycleID->setText(QString::number(CycleID));
    ui->txtReportCycleName->setText(QString::fromStdString(vb::Trim(name)));
    ui->txtReportCycleDescription->setText(QString::fromStdString(vb::Trim(description)));
    ui->txtEmailFromAddress->setText(QString::fromStdString(vb::Trim(from)));
    ui->txtEmailSubject->setText(QString::fromStdString(vb::Trim(subject)));
    ui->txtWebSiteTAVO->setText(QString::fromStdString(vb::Trim(tavo)));
    ui->txtWebSiteReports->setText(QString::fromStdString(vb::Trim(reports)));
    ui->txtMailServer->setText(QString::fromStdString(vb::Trim(server)));
    // Unlike the one-line boxes the body is not trimmed, here or in Edited(), so leading and
    // trailing blank lines survive.
    ui->txtEmailText->setPlainText(WithLf(text));
    // A stored 2 selects index 1, URL. Any other number than 1 or 2 leaves the choice as it
    // stands.
    if (linkType == 1 || linkType == 2) ui->cmbReportCycleLinkType->setCurrentIndex(linkType - 1);
    // Taken from the boxes and not from the strings read, so that trimming does not count as a
    // change: a stored " Weekly " is shown, recorded and later compared as "Weekly".
    read_ = Edited();
    // Every save through the editor makes the cycle one users may choose, as
    // it always has; the administrator's address, which it does not show,
    // stays as stored.
    read_.UserSelectable = selectable;
    // When only the requests cannot be read the result is false although the cycle is already
    // shown and recorded; Removed() is false then.
    return RefreshCycleRequests(CycleID);
}

// Builds both sides of the comparison, the record in RefreshCycle and the new values in
// UpdateCycle. A conversion added here therefore applies to both and does not look like an edit.
CTableReportDistribution::ReportCycleValues FReportCycleMaint::Edited() const {
    CTableReportDistribution::ReportCycleValues values;
    values.Name = Trimmed(ui->txtReportCycleName);
    values.Description = Trimmed(ui->txtReportCycleDescription);
    values.EmailFromAddress = Trimmed(ui->txtEmailFromAddress);
    values.EmailSubject = Trimmed(ui->txtEmailSubject);
    values.EmailText = WithCrLf(ui->txtEmailText->toPlainText().toStdString());
    values.WebSiteTAVO = Trimmed(ui->txtWebSiteTAVO);
    values.WebSiteReports = Trimmed(ui->txtWebSiteReports);
    values.LinkType = LinkType();
    values.MailServer = Trimmed(ui->txtMailServer);
    // RefreshCycle puts the stored number over this one in its record, so a cycle stored with 0 is
    // compared as 0 against 1.
    values.UserSelectable = 1;
    values.EmailAdminAddress = "";
    return values;
}

bool FReportCycleMaint::RefreshCycleRequests(int32_t CycleID) {
    CKeyedList& list = *ui->lvwRequests;
    vb::Variant rows;
    long count = 0;
    CTableReportDistribution& store = Store();
    const CLockWaitInAll lockWait(AdoConnectionRef());
    // Read before the list is emptied: a list that cannot be read keeps the
    // requests it showed, and the cycle as typed stays storable once the
    // database answers again. Its buttons follow the rows it shows, which a
    // removal stored before may have taken out.
    if (!store.GetReportDistributionList(CycleID, rows, count)) {
        ShowRequestButtons();
        host::MsgBox("Unable to load Report Distribution list: " +
                         lockWait.Unread(store.LastErrorMessage(), "the requests"),
                     host::vbCritical);
        return false;
    }
    auto fill = list.Refill();
    for (long r = 1; r <= count; ++r) {
        const vb::VariantArray& a = rows.Array();
        const std::string id = vb::CStr(a.At(1, r));
        // The nine digits serve the key and the first column: request 42 becomes "000000042", with
        // the key "ID#000000042".
        const std::string digits = MReportGroupTree::NineDigits(vb::CLng(a.At(1, r)));
        const std::string who = vb::CStr(a.At(2, r));
        const std::string report = vb::CStr(a.At(3, r));
        // After the key come the texts shown, then the values behind them. Value(row, 0) is the
        // plain id that editing and removing pass on, and Value(row, 2) the report named in the
        // removal question; keep their order.
        fill.Add(QString::fromStdString("ID#" + digits),
                 {QString::fromStdString(digits), QString::fromStdString(who),
                  QString::fromStdString(report)},
                 {id, who, report});
    }
    fill.End();
    // Gives Edit and Remove a row to work on when the refill left none selected.
    if (list.Count() > 0 && list.SelectedRow() < 0) list.SelectRow(0);
    ShowRequestButtons();
    return true;
}

void FReportCycleMaint::ShowRequestButtons() {
    // A cycle without requests cannot be confirmed with OK.
    const bool any = ui->lvwRequests->Count() > 0;
    ui->btnEdit->setEnabled(any);
    ui->btnRemove->setEnabled(any);
    ui->btnOk->setEnabled(any);
}

// Returns whether the cycle was saved and leaves the text for a failure in lastSaveError_. The
// text is composed here because lockWait, which words it, ends with this method; callers read it
// only after false.
bool FReportCycleMaint::UpdateCycle() {
    const CLockWaitInAll lockWait(AdoConnectionRef());
    CTableReportDistribution store;
    store.SetAdoConnectionRef(AdoConnectionRef());
    store.SetConfigSettingsRef(ConfigSettingsRef().get());
    const CTableReportDistribution::ReportCycleValues edited = Edited();
    const bool saved = store.UpdateReportCycleChanges(CycleID(), read_, edited);
    lastSaveError_ =
        lockWait.Reason(store.LastErrorMessage(),
                        "the cycle was not saved. Try again when that program has finished.");
    // The next save then compares with what was just stored, as when OK follows an added request.
    // After a failure the record stays, so a retry still carries the same changes.
    if (saved) read_ = edited;
    return saved;
}

void FReportCycleMaint::onOk() {
    const std::string question =
        CCycleEditorRules::OkQuestion(LinkType(), ui->txtEmailSubject->text().toStdString(),
                                      ui->txtEmailText->toPlainText().toStdString());
    // Yes means going back to the e-mail, so the focus moves to the body and nothing is saved. An
    // empty question or another answer goes on to the save.
    if (!question.empty() &&
        host::MsgBox(question, host::vbYesNo | host::vbInformation) == host::vbYes) {
        ui->txtEmailText->setFocus();
        return;
    }
    // A failed save leaves the window open with everything typed, ready for another OK.
    if (!UpdateCycle()) {
        host::MsgBox("Unable to update report cycle: " + lastSaveError_, host::vbCritical);
        return;
    }
    UserCancel(false);
    hide();
}

void FReportCycleMaint::onCancel() {
    // A cycle stored by adding a request is no cancelled edit: the list refills.
    UserCancel(!saved_);
    hide();
}

// The close box ends the edit just as the Cancel button does, so a cycle already stored by adding
// a request is reported here too.
void FReportCycleMaint::FormCloseBox() {
    onCancel();
}

void FReportCycleMaint::onAddRequest() {
    CFReportDistRequest request;
    request.AdoConnectionRef(AdoConnectionRef());
    request.ConfigSettingsRef(ConfigSettingsRef());
    // Takes the link type as chosen now, which the save below also stores.
    request.LinkType(static_cast<int16_t>(LinkType()));
    {
        // The cycle's save, the request's number and the request window's
        // reads wait for another program's lock once in all; the window is
        // shown after.
        const CLockWaitInAll lockWait(AdoConnectionRef());
        // The save comes first: when it fails, no request number is asked for and no window opens.
        if (!UpdateCycle()) {
            host::MsgBox("Unable to update report cycle: " + lastSaveError_, host::vbCritical);
            return;
        }
        // Set before the number is asked for, so that a failure further down still reports the
        // stored cycle to the caller.
        saved_ = true;
        UserCancel(false);
        CTableReportDistribution& store = Store();
        const int32_t id = store.GetNextRequestID(CycleID());
        // Real ids start at 1; zero or less is treated as a failure.
        if (id <= 0) {
            host::MsgBox("Unable to get the next request ID: " +
                             lockWait.Reason(store.LastErrorMessage(),
                                             "the request was not added. Try again when that "
                                             "program has finished."),
                         host::vbCritical);
            return;
        }
        if (!request.RefreshDistribution(CycleID(), id)) return;
    }
    request.ShowForm(1, nullptr);
    // Reloading the whole cycle loses no typing, since the boxes were saved before the request
    // window opened.
    if (!request.UserCancel()) RefreshCycle(CycleID());
}

void FReportCycleMaint::onEditRequest() {
    // Negative when no row is selected; a double click comes through here as well.
    const int row = ui->lvwRequests->SelectedRow();
    if (row < 0) return;
    // A request another administrator removed is not opened as a new one,
    // which OK would store again.
    const int32_t requestId = vb::CLng(vb::Variant(ui->lvwRequests->Value(row, 0)));
    CFReportDistRequest request;
    request.AdoConnectionRef(AdoConnectionRef());
    request.ConfigSettingsRef(ConfigSettingsRef());
    request.LinkType(static_cast<int16_t>(LinkType()));
    {
        // The look for the request and the request window's reads wait for
        // another program's lock once in all; the window is shown after.
        const CLockWaitInAll lockWait(AdoConnectionRef());
        CTableReportDistribution& store = Store();
        vb::Variant stored;
        long count = 0;
        if (!store.GetReportDistributionList(CycleID(), stored, count)) {
            host::MsgBox("Unable to load report distribution request: " +
                             lockWait.Unread(store.LastErrorMessage(), "the request"),
                         host::vbCritical);
            return;
        }
        // The first column of the stored list is the request id, the same one the row keeps as its
        // first value.
        if (!Lists(stored, count, requestId)) {
            host::MsgBox("Unable to load report distribution request: Request " +
                             std::to_string(requestId) + " of report cycle " +
                             std::to_string(CycleID()) + " no longer exists.",
                         host::vbCritical);
            // Takes the vanished request off the list, which was filled before it was removed.
            RefreshCycleRequests(CycleID());
            return;
        }
        if (!request.RefreshDistribution(CycleID(), requestId)) return;
    }
    request.ShowForm(1, nullptr);
    // Only the requests are read again. The cycle was not saved on this path, so RefreshCycle
    // would overwrite what has been typed.
    if (!request.UserCancel()) RefreshCycleRequests(CycleID());
}

void FReportCycleMaint::onRemoveRequests() {
    CKeyedList& list = *ui->lvwRequests;
    if (list.SelectedRows().isEmpty()) return;
    CTableReportDistribution& store = Store();
    // The removals and the refill after them wait for another program's
    // lock once in all.
    const CLockWaitInAll lockWait(AdoConnectionRef());
    MListRemoval::Steps steps;
    // For request 42 of report 7 the question ends in '000000042' - '7'; without a report the
    // second part is left out.
    steps.Question = [&](int row) {
        const std::string report = list.Value(row, 2);
        return "Do you want to remove Report Distribution '" + list.Text(row, 0).toStdString() +
               "'" + (report.empty() ? std::string() : " - '" + report + "'");
    };
    steps.Remove = [&](int row) {
        return store.RemoveReportDistribution(CycleID(), vb::CLng(vb::Variant(list.Value(row, 0))));
    };
    // Reads the last error of the same store that Remove uses, so no other call on that store may
    // come between the two.
    steps.Failure = [&](int row) {
        return "Unable to remove Report Distribution '" + list.Text(row, 0).toStdString() + "': " +
               lockWait.Reason(
                   store.LastErrorMessage(),
                   "the request was not removed. Remove it again when that program has finished.");
    };
    const CListRemoveWalk::Result result = MListRemoval::RunOnSelectedRows(
        list, "Would you like to confirm deleting each Report Distribution request?", steps);
    // A failed removal ends the step without a refill, which could not read
    // the list either.
    if (result.end == CListRemoveWalk::End::Failed) return;
    // Any end other than a failure refills, which also sets the buttons: removing the last request
    // disables OK.
    RefreshCycleRequests(CycleID());
}

void FReportCycleMaint::onNameEdited(const QString& text) {
    bool removed = false;
    const std::string kept = CCycleEditorRules::WithoutQuotes(text.toStdString(), removed);
    if (!removed) return;
    // Read before setText, which moves the cursor to the end.
    const int cursor = ui->txtReportCycleName->cursorPosition();
    {
        const QSignalBlocker block(ui->txtReportCycleName);
        ui->txtReportCycleName->setText(QString::fromStdString(kept));
        // A quote typed between "ab" and "cd" leaves the cursor at 3; without the quote the same
        // place is 2. The lower bound keeps it from going below 0.
        ui->txtReportCycleName->setCursorPosition(std::max(0, cursor - 1));
    }
    host::MsgBox(CCycleEditorRules::QuoteMessage, host::vbInformation,
                 CCycleEditorRules::QuoteTitle);
}

void FReportCycleMaint::onAddVariable(Target target) {
    // Both buttons share one menu and popup returns at once, so the target must be remembered
    // until an action is triggered.
    target_ = target;
    variables_->popup(QCursor::pos());
}

void FReportCycleMaint::InsertEmailVariable(int number) {
    const std::string insert = CCycleEditorRules::VariableText(number);
    if (target_ == Target::EmailSubject) {
        QLineEdit* box = ui->txtEmailSubject;
        // A selection is replaced, otherwise the text goes in at the cursor with length 0. With
        // "today" selected in "Report today", start is 7 and length 5.
        const int start = box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
        const int length =
            box->hasSelectedText() ? static_cast<int>(box->selectedText().size()) : 0;
        int caret = 0;
        const std::string text = CCycleEditorRules::InsertAtCursor(box->text().toStdString(), start,
                                                                   length, insert, caret);
        box->setText(QString::fromStdString(text));
        // Has to follow setText, which would leave the cursor at the end of the subject.
        box->setCursorPosition(caret);
        return;
    }
    // The cursor returned is a copy, but inserting through it changes the document itself and
    // replaces a selection.
    ui->txtEmailText->textCursor().insertText(QString::fromStdString(insert));
}

}  // namespace tavo
