/*
 * Lists the stored headlines and lets the user add, edit and remove them, each change being
 * written at once. Reading and removing go through the one store object that Store() prepares,
 * while editing is left to a CFHeadlineMaint window that receives the same connection and
 * settings. The editor can only open a headline that is already stored, so adding inserts a row
 * first and deletes it again if the editor fails to open or is cancelled. After a successful
 * change RefreshList reads the list anew, and the id kept with each row leads the next action to
 * the right headline.
 */
#include "reports/forms/FHeadlineLstMaint.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "host/Host.h"
#include "platform/CLockWaitInAll.h"
#include "reports/CTableHeadline.h"
#include "reports/forms/CFHeadlineMaint.h"
#include "reports/forms/MListRemoval.h"
#include "ui_FHeadlineLstMaint.h"
#include "utilities/forms/CKeyedList.h"
#include "vb/OleDate.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

// The refill and the selection after an add both build their keys here, so they match: id 12 gives
// "H#12" in either place.
QString KeyOf(const std::string& id) {
    return QString::fromStdString("H#" + id);
}

/// The editor's failure with why it could not read the headline.
std::string WithReason(const std::string& failure, const std::string& reason) {
    return reason.empty() ? failure : failure + "\n\n" + reason;
}

}  // namespace

FHeadlineLstMaint::FHeadlineLstMaint(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FHeadlineLstMaint>()) {
    ui->setupUi(this);
    HelpTopic("headlines");
    ui->lvwMain->SetColumns({{"ID"}, {"Date"}, {"Headline"}, {"Headline Link"}});
    // Several rows can be selected at once, which the removal walk works through.
    ui->lvwMain->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Qt emits customContextMenuRequested only under this policy; without it onPopup would not
    // run.
    ui->lvwMain->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName("mnuMain");
    QMenu* view = menuBar->addMenu("View");
    view->setObjectName("mnuView");
    QAction* refresh = view->addAction("Refresh");
    refresh->setObjectName("mnuRefresh");
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    // The lambda drops the `checked` argument of the signal and the result of RefreshList, which
    // has already shown its own message on failure.
    connect(refresh, &QAction::triggered, this, [this] { RefreshList(); });
    // Needs the layout that setupUi installs, so it must come after that call.
    layout()->setMenuBar(menuBar);

    popup_ = new QMenu("Headlines", this);
    popup_->setObjectName("mnuHeadlines");
    QAction* edit = popup_->addAction("Edit");
    edit->setObjectName("mnuHeadlinesEdit");
    QAction* add = popup_->addAction("Add ");
    add->setObjectName("mnuHeadlinesAdd");
    QAction* remove = popup_->addAction("Remove");
    remove->setObjectName("mnuHeadlinesRemove");
    connect(edit, &QAction::triggered, this, &FHeadlineLstMaint::onEdit);
    connect(add, &QAction::triggered, this, &FHeadlineLstMaint::onAdd);
    connect(remove, &QAction::triggered, this, &FHeadlineLstMaint::onRemove);

    connect(ui->btnAdd, &QPushButton::clicked, this, &FHeadlineLstMaint::onAdd);
    connect(ui->btnEdit, &QPushButton::clicked, this, &FHeadlineLstMaint::onEdit);
    connect(ui->btnRemove, &QPushButton::clicked, this, &FHeadlineLstMaint::onRemove);
    // OK only hides the window: additions, edits and removals are already stored by then.
    connect(ui->btnOK, &QPushButton::clicked, this, &QWidget::hide);
    connect(ui->lvwMain, &QAbstractItemView::doubleClicked, this, &FHeadlineLstMaint::onEdit);
    connect(ui->lvwMain, &QWidget::customContextMenuRequested, this, &FHeadlineLstMaint::onPopup);
}

FHeadlineLstMaint::~FHeadlineLstMaint() = default;

// One store object serves the whole life of the window, but it gets the form's present connection
// and settings each time, so callers should fetch it here rather than use `store_` directly.
CTableHeadline& FHeadlineLstMaint::Store() {
    if (!store_) store_ = std::make_unique<CTableHeadline>();
    store_->SetAdoConnectionRef(AdoConnectionRef());
    store_->SetConfigSettingsRef(ConfigSettingsRef().get());
    return *store_;
}

bool FHeadlineLstMaint::RefreshList() {
    CKeyedList& list = *ui->lvwMain;
    vb::Variant rows;
    long count = 0;
    CTableHeadline& store = Store();
    const CLockWaitInAll lockWait(AdoConnectionRef());
    // Read before the list is emptied: a list that cannot be read keeps the
    // headlines last read rather than showing none as if none were stored.
    if (!store.GetHeadLineList(rows, count)) {
        host::MsgBox("Unable to load headline list: " +
                         lockWait.Unread(store.LastErrorMessage(), "the headlines"),
                     host::vbCritical | host::vbOKOnly);
        return false;
    }
    auto fill = list.Refill();
    for (long r = 1; r <= count; ++r) {
        const vb::VariantArray& a = rows.Array();
        const std::string id = vb::CStr(a.At(1, r));
        QStringList texts;
        // Columns 1 to 4 of the result fill the four headings in order. The id is also kept as the
        // row's value 0, from which editing and removing take it.
        for (long c = 1; c <= 4; ++c) texts << QString::fromStdString(vb::CStr(a.At(c, r)));
        fill.Add(KeyOf(id), texts, {id});
    }
    fill.End();
    // Selects the first row only if the refill left none selected, so a selection that was kept is
    // not overridden.
    if (list.Count() > 0 && list.SelectedRow() < 0) list.SelectRow(0);
    // The list may be filled before the window is shown; the focus is taken only when it is
    // visible.
    if (isVisible()) list.setFocus();
    return true;
}

void FHeadlineLstMaint::onAdd() {
    CTableHeadline& store = Store();
    int32_t id = 0;
    // Inserts a headline with today's date and empty texts; `id` receives the number that the
    // editor, the clean-up and the final selection rely on.
    if (!store.AddHeadline(id, vb::DateValueOf(host::Today()), "", "")) {
        host::MsgBox(
            "Unable to add a new headline to the Headline table: " + store.LastErrorMessage(),
            host::vbCritical | host::vbOKOnly);
        ui->lvwMain->setFocus();
        return;
    }
    CFHeadlineMaint editor;
    // Connection and settings must be set before RefreshHeadline, which reads the headline through
    // them.
    editor.AdoConnectionRef(AdoConnectionRef());
    editor.ConfigSettingsRef(ConfigSettingsRef());
    if (!editor.RefreshHeadline(id)) {
        // Without this a blank headline that the user never saw would stay stored.
        store.RemoveHeadline(id);
        host::MsgBox(WithReason("Unable to edit new headline.", editor.RefreshError()),
                     host::vbCritical | host::vbOKOnly);
        ui->lvwMain->setFocus();
        return;
    }
    editor.ShowForm(1, nullptr);
    if (editor.UserCancel()) {
        // Cancel, Escape and the close box: the dated row goes again.
        store.RemoveHeadline(id);
    } else {
        RefreshList();
        // Only the refill brings the new row into the list, so the selection has to follow it.
        ui->lvwMain->SelectKey(KeyOf(std::to_string(id)));
    }
    ui->lvwMain->setFocus();
}

void FHeadlineLstMaint::onEdit() {
    CKeyedList& list = *ui->lvwMain;
    const int row = list.SelectedRow();
    if (row < 0) return;
    CFHeadlineMaint editor;
    editor.AdoConnectionRef(AdoConnectionRef());
    editor.ConfigSettingsRef(ConfigSettingsRef());
    // Value 0 is the id as text, stored by RefreshList.
    if (editor.RefreshHeadline(vb::CLng(vb::Variant(list.Value(row, 0))))) {
        editor.ShowForm(1, nullptr);
        if (!editor.UserCancel()) RefreshList();
    } else {
        host::MsgBox(WithReason("Unable to edit headline.", editor.RefreshError()),
                     host::vbCritical | host::vbOKOnly);
        // A headline another administrator removed leaves the list.
        if (editor.Removed()) RefreshList();
    }
    list.setFocus();
}

void FHeadlineLstMaint::onRemove() {
    CKeyedList& list = *ui->lvwMain;
    CTableHeadline& store = Store();
    // The removals and the refill after them wait for another program's
    // lock once in all.
    const CLockWaitInAll lockWait(AdoConnectionRef());
    // The steps capture the list, the store and the lock wait by reference, so they may only run
    // while this method does.
    MListRemoval::Steps steps;
    steps.Question = [&](int row) {
        return "Do you want to remove the headline dated " + list.Text(row, 1).toStdString() +
               " with the headline of '" + list.Text(row, 2).toStdString() + "'?";
    };
    steps.Remove = [&](int row) {
        return store.RemoveHeadline(vb::CLng(vb::Variant(list.Value(row, 0))));
    };
    // Uses the store's last error, so it must be asked before another store call replaces that
    // message.
    steps.Failure = [&](int row) {
        return "Unable to remove headline '" + list.Text(row, 0).toStdString() + "': " +
               lockWait.Reason(store.LastErrorMessage(),
                               "the headline was not removed. Remove it again when that program "
                               "has finished.");
    };
    const CListRemoveWalk::Result result = MListRemoval::RunOnSelectedRows(
        list, "Would you like to confirm deleting each headline?", steps);
    // A failed removal ends the step without a refill, which could not read
    // the list either; the headlines removed before it have left the list.
    if (result.end != CListRemoveWalk::End::Finished) return;
    RefreshList();
}

void FHeadlineLstMaint::onPopup(const QPoint& at) {
    if (ui->lvwMain->SelectedRow() < 0) return;
    // The position is relative to the viewport, not to the whole list with its header. `popup`
    // returns at once while the menu is still open, so the menu has to be a member and not a
    // local.
    popup_->popup(ui->lvwMain->viewport()->mapToGlobal(at));
}

}  // namespace tavo
