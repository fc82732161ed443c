/*
 * Shows the stored clients in a list and starts the work a user can do on them: adding, removing,
 * editing, opening budgets or contacts, and dividing yearly budgets. RefreshList attaches the code
 * and name to every row, and the handlers read them back from there, not from the visible cells.
 * Database work goes through clients_ or through a child window given the same connection and
 * settings, so AdoConnectionRef has to come before RefreshList. A new client, a removal and a
 * saved edit refill the list.
 */
#include "clients/forms/FClientLstMaint.h"

#include <QAction>
#include <QDate>
#include <QMenuBar>
#include <QPushButton>

#include "clients/forms/CFClientBudgetMaint.h"
#include "clients/forms/CFClientContactLstMaint.h"
#include "clients/forms/CFClientMaint.h"
#include "clients/forms/MClientEntries.h"
#include "clients/forms/MClientForms.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "platform/CLockWaitInAll.h"
#include "ui_FClientLstMaint.h"
#include "utilities/forms/CFInputBox.h"
#include "utilities/forms/CWaitCursor.h"
#include "utilities/forms/MErrorBox.h"
#include "vb/Information.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo {

namespace {

using host::MsgBox;

using MClientForms::Q;

// Positions in the values RefreshList attaches to a row, {code, name}; they are not column
// numbers, although the first two columns show the same texts.
constexpr int ValueAccountCode = 0;
constexpr int ValueAccountName = 1;
const char* const LineBreaks = "\r\n\r\n";

}  // namespace

FClientLstMaint::FClientLstMaint(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FClientLstMaint>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("client_table");
    // RefreshList supplies the cells of a row in this order, so a column moved here must be moved
    // there too.
    ui->lvwClients->SetColumns(
        {{"Account Code"}, {"Account Name"}, {"Rate Table"}, {"Alternate Account Code"}});
    ui->lvwClients->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName("mnuMain");
    QMenu* tools = menuBar->addMenu("Tools");
    tools->setObjectName("mnuTools");
    QAction* amounts = tools->addAction("Divide Total Budget Amounts for All Clients");
    amounts->setObjectName("mnuDivideTotalBudgetAmounts");
    QAction* units = tools->addAction("Divide Total Budget Units for All Clients");
    units->setObjectName("mnuDivideTotalBudgetUnits");
    QMenu* view = menuBar->addMenu("View");
    view->setObjectName("mnuView");
    QAction* refresh = view->addAction("Refresh");
    refresh->setObjectName("mnuRefresh");
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    layout()->setMenuBar(menuBar);

    // Static because the lambdas below use these texts when a menu entry is chosen, after the
    // constructor has returned. Each set pairs its wording with the CTableClient method onDivide
    // will call.
    static const DivideTexts amountTexts{
        "Divide Total Budget Amount for All Clients",
        "Enter year to update client total budgets for:",
        "You are about to divide the total budget amount for each client into ",
        "Unable to divide total budget amounts for all clients: ",
        &CTableClient::DivideClientTotalBudgetAmounts};
    static const DivideTexts unitTexts{
        "Divide Total Budget Units for All Clients", "Enter year to update client total units for:",
        "You are about to divide the total budget units for each client into ",
        "Unable to divide total budget units for all clients: ",
        &CTableClient::DivideClientTotalBudgetUnits};
    connect(amounts, &QAction::triggered, this, [this] { onDivide(amountTexts); });
    connect(units, &QAction::triggered, this, [this] { onDivide(unitTexts); });
    connect(refresh, &QAction::triggered, this, [this] { RefreshList(); });
    connect(ui->btnAdd, &QPushButton::clicked, this, &FClientLstMaint::onAdd);
    connect(ui->btnRemove, &QPushButton::clicked, this, &FClientLstMaint::onRemove);
    connect(ui->btnEdit, &QPushButton::clicked, this, &FClientLstMaint::onEdit);
    connect(ui->lvwClients, &QAbstractItemView::doubleClicked, this, &FClientLstMaint::onEdit);
    connect(ui->btnOK, &QPushButton::clicked, this, &QWidget::hide);
    connect(ui->btnBudget, &QPushButton::clicked, this, &FClientLstMaint::onBudgets);
    connect(ui->btnContact, &QPushButton::clicked, this, &FClientLstMaint::onContacts);
}

// Defined here, where ui_FClientLstMaint.h completes the type held by the unique_ptr; the header
// only declares it, which is not enough to delete it.
FClientLstMaint::~FClientLstMaint() = default;

// clients_ gets its copy before the pointer is moved to the base class; in the other order it
// would receive an empty one.
void FClientLstMaint::AdoConnectionRef(std::shared_ptr<ado::Connection> connection) {
    clients_.SetAdoConnectionRef(connection);
    CFormWindow::AdoConnectionRef(std::move(connection));
}

void FClientLstMaint::ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings) {
    clients_.SetConfigSettingsRef(settings.get());
    CFormWindow::ConfigSettingsRef(std::move(settings));
}

// Shows its own message for either kind of failure, so callers need not report a false result. No
// clients at all is not a failure: the loop runs zero times and the result is true.
bool FClientLstMaint::RefreshList() {
    CKeyedList& list = *ui->lvwClients;
    bool refreshed = true;
    vb::Variant rows;
    long count = 0;
    const CLockWaitInAll lockWait(AdoConnectionRef());
    // Read before the list is emptied: a list that cannot be read keeps the
    // clients last read rather than showing none as if none were stored.
    if (!clients_.GetClientList(rows, count)) {
        MsgBox("Unable to load client list: " +
                   lockWait.Unread(clients_.LastErrorMessage(), "the clients"),
               host::vbCritical);
        refreshed = false;
    } else {
        auto fill = list.Refill();
        try {
            for (long r = 1; r <= count; ++r) {
                const vb::VariantArray& a = rows.Array();
                const std::string code = vb::CStr(a.At(1, r));
                const std::string name = vb::CStr(a.At(3, r));
                // The array columns are not in display order: a row read as A1, 77, Smith,
                // STANDARD is shown as A1, Smith, STANDARD, 77. Code and name are attached
                // untrimmed, because the code is later passed to the table as a key.
                fill.Add(Q(MClientEntries::ClientKey(code)),
                         {Q(code), Q(name), Q(vb::CStr(a.At(4, r))), Q(vb::CStr(a.At(2, r)))},
                         {code, name});
            }
        } catch (const vb::RuntimeError& e) {
            fill.End();
            MErrorBox::ShowRunTimeError(e);
            refreshed = false;
        }
    }
    // The list can be filled before the window is shown, and then it leaves the focus alone.
    if (isVisible()) list.setFocus();
    return refreshed;
}

void FClientLstMaint::onAdd() {
    CKeyedList& list = *ui->lvwClients;
    CFInputBox box;
    box.Title("Add Account Code");
    box.Prompt("Enter a new account code:");
    box.MaxValueLength(128);
    box.HelpTopic("client_add");
    box.ShowForm(1);
    const std::string value = box.UserCancel() ? std::string() : box.Value();
    if (value.empty()) {
        list.setFocus();
        return;
    }
    // Codes are stored trimmed, as their keys are made.
    const std::string code = vb::Trim(value);
    if (!clients_.AddClient(0, code, "STANDARD")) {
        MsgBox("Unable to add account code '" + value + "': " + clients_.LastErrorMessage(),
               host::vbCritical);
        return;
    }
    // The row must be in the list before it can be selected by the key made from the trimmed code.
    RefreshList();
    // The new client's row opens in the editor.
    if (list.SelectKey(Q(MClientEntries::ClientKey(code)))) onEdit();
    list.setFocus();
}

// A single selected client is confirmed by code and name inside the loop; several are confirmed by
// one question beforehand and then removed without asking again.
void FClientLstMaint::onRemove() {
    CKeyedList& list = *ui->lvwClients;
    const QList<int> selected = list.SelectedRows();
    if (selected.isEmpty()) return;
    const bool single = selected.size() == 1;
    if (!single &&
        MsgBox("Remove all selected clients?", host::vbYesNo | host::vbQuestion) == host::vbNo)
        return;
    // The removals and the refill after them wait for another program's
    // lock once in all.
    const CLockWaitInAll lockWait(AdoConnectionRef());
    // Keys are collected instead of row numbers because taking out a row shifts those below it:
    // once row 2 is gone, the old row 3 is row 2. No row leaves the list inside the loop, so the
    // numbers in selected hold there.
    QStringList removed;
    bool failed = false;
    for (const int row : selected) {
        const std::string code = list.Value(row, ValueAccountCode);
        const std::string name = list.Value(row, ValueAccountName);
        if (single) {
            const host::MsgBoxResult answer =
                MsgBox("Do you want to remove account code '" + code + "'" +
                           (name.empty() ? std::string() : " - '" + name + "'"),
                       host::vbYesNoCancel | host::vbQuestion | host::vbDefaultButton2);
            // With a single selection Cancel and No both end the loop with nothing removed.
            // Neither counts as a failure, so the list is still refilled.
            if (answer == host::vbCancel) break;
            if (answer == host::vbNo) continue;
        }
        // The code exactly as stored, trailing blanks and all.
        if (!clients_.RemoveClient(code)) {
            MsgBox("Unable to remove account code '" + code + "': " +
                       lockWait.Reason(clients_.LastErrorMessage(),
                                       "the client was not removed. Remove it again when that "
                                       "program has finished."),
                   host::vbCritical);
            failed = true;
            break;
        }
        removed << list.Key(row);
    }
    // The clients removed leave the list; a failed removal ends without a
    // refill, which could not read the list either.
    for (const QString& key : removed) list.RemoveRow(list.Row(key));
    if (!failed) RefreshList();
}

// Separates three outcomes of the editor's read: the client was found, the read failed with a
// reason, or there is no reason because the client is gone. The list is refilled in the last case
// and after OK.
void FClientLstMaint::onEdit() {
    CKeyedList& list = *ui->lvwClients;
    const int row = list.SelectedRow();
    if (row < 0) return;
    CFClientMaint editor;
    editor.AdoConnectionRef(AdoConnectionRef());
    editor.ConfigSettingsRef(ConfigSettingsRef());
    const std::string code = list.Value(row, ValueAccountCode);
    if (editor.RefreshClient(code)) {
        editor.ShowForm(1);
        if (!editor.UserCancel()) RefreshList();
    } else if (const std::string error = editor.LastErrorMessage(); !error.empty()) {
        MsgBox("Unable to read account code '" + code + "': " + error, host::vbCritical);
    } else {
        // Another administrator removed it since the list was filled.
        MsgBox("The client '" + code + "' no longer exists.", host::vbExclamation);
        RefreshList();
    }
    list.setFocus();
}

// When RefreshBudget gives false, nothing opens and no message is shown here. No column shows
// budget figures, so the list is not refilled afterwards.
void FClientLstMaint::onBudgets() {
    CKeyedList& list = *ui->lvwClients;
    const int row = list.SelectedRow();
    if (row < 0) return;
    CFClientBudgetMaint budgets;
    budgets.AdoConnectionRef(AdoConnectionRef());
    budgets.ConfigSettingsRef(ConfigSettingsRef());
    if (budgets.RefreshBudget(list.Value(row, ValueAccountCode), list.Value(row, ValueAccountName)))
        budgets.ShowForm(1);
    list.setFocus();
}

// Makes sure the client still exists before loading its contacts. Check and load sit in a block of
// their own, so lockWait is destroyed before the contact window opens and does not span the user's
// time in it.
void FClientLstMaint::onContacts() {
    CKeyedList& list = *ui->lvwClients;
    const int row = list.SelectedRow();
    if (row < 0) return;
    const std::string code = list.Value(row, ValueAccountCode);
    CFClientContactLstMaint contacts;
    {
        // The client and its contacts wait for another program's lock once
        // in all.
        const CLockWaitInAll lockWait(AdoConnectionRef());
        // A client another administrator removed since the list was filled
        // has no contacts to show: the list shows the clients as stored
        // instead. One that could not be looked up opens nothing and the list
        // stays.
        if (!clients_.RequireClient(code)) {
            // RequireClient gives false for two reasons. With an error the table could not be read
            // and the list is kept; without one the client is missing, and the refill drops its
            // row.
            if (clients_.LastFailureWasAnError()) {
                MsgBox("Unable to load client contact list: " +
                           lockWait.Unread(clients_.LastErrorMessage(), "the contacts"),
                       host::vbCritical);
                list.setFocus();
                return;
            }
            MsgBox(clients_.LastErrorMessage(), host::vbExclamation);
            RefreshList();
            return;
        }
        contacts.AdoConnectionRef(AdoConnectionRef());
        contacts.ConfigSettingsRef(ConfigSettingsRef());
        if (!contacts.RefreshList(code)) {
            list.setFocus();
            return;
        }
    }
    contacts.ShowForm(1);
    list.setFocus();
}

// Serves both Tools entries, with texts deciding the wording and the table method. Cancelling,
// entering an unusable year or not confirming returns before the division is called, so nothing
// has been written by then.
void FClientLstMaint::onDivide(const DivideTexts& texts) {
    // The settings read for the question and the division wait for another
    // program's lock once in all.
    const CLockWaitInAll lockWait(AdoConnectionRef());
    // Without settings the number is 12. It is used in the question alone and is not passed to the
    // division.
    const long periods =
        ConfigSettingsRef() != nullptr && ConfigSettingsRef()->Use13Periods() ? 13 : 12;
    std::string value;
    {
        // While the user answers, whatever runs waits as the database has it.
        const ado::SharedLockWait::Pause answering;
        CFInputBox box;
        box.Title(texts.title);
        box.Prompt(texts.prompt);
        box.MaxValueLength(4);
        box.WholeNumber("Year");
        box.Value(std::to_string(QDate::currentDate().year()));
        box.ShowForm(1);
        if (box.UserCancel()) return;
        value = box.Value();
        if (value.empty() || !vb::IsNumericText(value)) return;
        // With 13 periods the first sentence ends in "into 13 periods." No is the default button,
        // and any answer but Yes stops here.
        if (MsgBox(texts.sentence + std::to_string(periods) + " periods." + LineBreaks +
                       "All clients will be updated. The update cannot be reversed." + LineBreaks +
                       "Do you want to do this?",
                   host::vbYesNo | host::vbExclamation | host::vbDefaultButton2,
                   texts.title) != host::vbYes)
            return;
    }
    long updated = 0;
    bool divided = false;
    // Converting the year can throw as well as the division, so both are inside. The wait cursor
    // belongs to this block and is destroyed before a message box appears.
    try {
        const long year = vb::CLng(vb::Variant(value));
        CWaitCursor hourglass;
        // divide points to one of two CTableClient methods; updated comes back with the number of
        // budgets for the closing message.
        divided = (clients_.*texts.divide)(year, updated);
    } catch (const vb::RuntimeError& e) {
        MErrorBox::ShowRunTimeError(e);
        return;
    }
    if (divided)
        MsgBox(std::string("Update complete.") + LineBreaks + std::to_string(updated) +
                   " budgets were updated.",
               host::vbInformation);
    else
        MsgBox(texts.failure +
                   lockWait.Reason(clients_.LastErrorMessage(),
                                   "no budget was divided. Divide them again when that program "
                                   "has finished."),
               host::vbCritical);
}

}  // namespace tavo
