/*
 * Lists the stored identifiers and lets the user add, edit and remove them, or clear out the
 * unused ones in one go. RefreshList turns the rows read by idents_ into list rows keyed by
 * identifier number and attaches number and name, which the handlers read back from the selection.
 * Buttons, context menu entries and the double click share these handlers, and a handler refills
 * the list once its change has gone through. The connection must be set before the first read.
 */
#include "clients/forms/FIdentLstMaint.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "clients/forms/CFIdentMaint.h"
#include "clients/forms/MClientForms.h"
#include "host/Host.h"
#include "platform/CLockWaitInAll.h"
#include "platform/MAdoHelper.h"
#include "utilities/forms/CFInputBox.h"
#include "utilities/forms/CKeyedList.h"
#include "utilities/forms/CListRemoveWalk.h"
#include "utilities/forms/MErrorBox.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo {

namespace {

using host::MsgBox;

using MClientForms::Q;

// Positions in the values RefreshList attaches to a row, {number, name}; both lists must keep the
// same order.
constexpr int ValueNumber = 0;
constexpr int ValueName = 1;

}  // namespace

// Builds the window in code and wires it up. No identifier is read here, as the connection is
// handed over later.
FIdentLstMaint::FIdentLstMaint(QWidget* parent) : CFormWindow(parent) {
    setObjectName("FIdentLstMaint");
    setWindowTitle("Identifier List Maintenance");
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("identifier");

    lvwMain_ = new CKeyedList(this);
    lvwMain_->setObjectName("lvwMain");
    lvwMain_->SetColumns({{"Identifier #"}, {"Identifier Name"}, {"Identifier Description"}});
    lvwMain_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With this policy Qt shows no menu itself but emits customContextMenuRequested, which is
    // connected at the end of the constructor.
    lvwMain_->setContextMenuPolicy(Qt::CustomContextMenu);

    auto button = [this](const char* name, const char* caption) {
        return MClientForms::NewButton(this, name, caption);
    };
    QPushButton* edit = button("btnEdit", "&Edit");
    QPushButton* removeUnused = button("btnRemoveUnusedIdentifiers", "Remove &Unused Identifiers");
    QPushButton* close = button("btnOK", "C&lose");
    close->setDefault(true);
    // Add and Remove are offered by the context menu alone.
    QPushButton* add = button("btnAdd", "&Add");
    QPushButton* remove = button("btnRemove", "&Remove");
    // The hidden buttons stay connected to the same handlers as the menu entries, so a click sent
    // to them by code still works.
    add->setVisible(false);
    remove->setVisible(false);

    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName("mnuMain");
    QMenu* view = menuBar->addMenu("View");
    view->setObjectName("mnuView");
    QAction* refresh = view->addAction("Refresh");
    refresh->setObjectName("mnuRefresh");
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    mnuIdentifiers_ = new QMenu("Identifiers", this);
    mnuIdentifiers_->setObjectName("mnuIdentifiers");
    QAction* menuEdit = mnuIdentifiers_->addAction("Edit");
    menuEdit->setObjectName("mnuIdentifiersEdit");
    QAction* menuAdd = mnuIdentifiers_->addAction("Add ");
    menuAdd->setObjectName("mnuIdentifiersAdd");
    QAction* menuRemove = mnuIdentifiers_->addAction("Remove");
    menuRemove->setObjectName("mnuIdentifiersRemove");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(edit);
    buttons->addWidget(removeUnused);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* main = new QVBoxLayout(this);
    main->setMenuBar(menuBar);
    main->addWidget(lvwMain_);
    main->addLayout(buttons);
    resize(560, 340);

    connect(refresh, &QAction::triggered, this, [this] { RefreshList(); });
    connect(edit, &QPushButton::clicked, this, &FIdentLstMaint::onEdit);
    connect(menuEdit, &QAction::triggered, this, &FIdentLstMaint::onEdit);
    connect(lvwMain_, &QAbstractItemView::doubleClicked, this, &FIdentLstMaint::onEdit);
    connect(add, &QPushButton::clicked, this, &FIdentLstMaint::onAdd);
    connect(menuAdd, &QAction::triggered, this, &FIdentLstMaint::onAdd);
    connect(remove, &QPushButton::clicked, this, &FIdentLstMaint::onRemove);
    connect(menuRemove, &QAction::triggered, this, &FIdentLstMaint::onRemove);
    connect(removeUnused, &QPushButton::clicked, this, &FIdentLstMaint::onRemoveUnused);
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    // The menu opens only when a row is selected. The position arrives in viewport coordinates, so
    // it is mapped from the viewport and not from the list widget.
    connect(lvwMain_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (lvwMain_->SelectedRow() >= 0)
            mnuIdentifiers_->popup(lvwMain_->viewport()->mapToGlobal(at));
    });
}

FIdentLstMaint::~FIdentLstMaint() = default;

// The pointer is copied to idents_ first, since the move to the base class leaves the parameter
// empty.
void FIdentLstMaint::AdoConnectionRef(std::shared_ptr<ado::Connection> connection) {
    idents_.SetAdoConnectionRef(connection);
    CFormWindow::AdoConnectionRef(std::move(connection));
}

void FIdentLstMaint::ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings) {
    idents_.SetConfigSettingsRef(settings.get());
    CFormWindow::ConfigSettingsRef(std::move(settings));
}

// Shows its own message on a failed read and on a run-time error while filling, so callers can
// ignore the result. Having no identifiers gives an empty list and true.
bool FIdentLstMaint::RefreshList() {
    CKeyedList& list = *lvwMain_;
    vb::Variant rows;
    long count = 0;
    const CLockWaitInAll lockWait(AdoConnectionRef());
    // Read before the list is emptied: a list that cannot be read keeps the
    // identifiers last read rather than showing none as if none were stored.
    if (!idents_.GetIdentList(rows, count)) {
        MsgBox("Unable to load identifier list: " +
                   lockWait.Unread(idents_.LastErrorMessage(), "the identifiers"),
               host::vbCritical);
        return false;
    }
    auto fill = list.Refill();
    try {
        for (long r = 1; r <= count; ++r) {
            const vb::VariantArray& a = rows.Array();
            const std::string number = vb::CStr(a.At(1, r));
            const std::string name = vb::Trim(vb::CStr(a.At(2, r)));
            // The key is "I#" and the number, so identifier 12 becomes "I#12"; onAdd builds the
            // same text to find a new row. The name is attached trimmed, while the number is what
            // the table calls use.
            fill.Add(Q("I#" + number), {Q(number), Q(name), Q(vb::Trim(vb::CStr(a.At(3, r))))},
                     {number, name});
        }
    } catch (const vb::RuntimeError& e) {
        fill.End();
        MErrorBox::ShowRunTimeError(e);
        return false;
    }
    // When End gives false and there are rows, the first one is selected, so that Edit has a row
    // to work on.
    if (!fill.End() && list.Count() > 0) list.SelectRow(0);
    if (isVisible()) list.setFocus();
    return true;
}

// Asks for a name, turns down one that is already in use, and otherwise adds the identifier and
// selects its row. Cancel and an empty answer add nothing and show no message.
void FIdentLstMaint::onAdd() {
    CFInputBox box;
    box.Title("Add New Identifier");
    box.Prompt("Enter the name of a new identifier:");
    box.MaxValueLength(32);
    box.HelpTopic("identifier");
    box.ShowForm(1);
    const std::string name = box.UserCancel() ? std::string() : box.Value();
    if (!name.empty()) {
        int32_t number = -1;
        // A result of 0 or more is the number of an existing identifier with that name, so 0
        // counts as found too.
        if (idents_.GetIdentNumberFromIdentName(name) >= 0) {
            MsgBox("Identifier '" + name + "' already exists.", host::vbCritical);
        } else if (idents_.AddIdent(name, name, number)) {
            RefreshList();
            lvwMain_->SelectKey(Q("I#" + std::to_string(number)));
        } else {
            MsgBox("Unable to add new identifier '" + name + "': " + idents_.LastErrorMessage(),
                   host::vbCritical);
        }
    }
    lvwMain_->setFocus();
}

// The number travels as text in the list and is converted back for the editor. The list is read
// again only when the editor was left without Cancel.
void FIdentLstMaint::onEdit() {
    const int row = lvwMain_->SelectedRow();
    if (row < 0) return;
    CFIdentMaint editor;
    editor.AdoConnectionRef(AdoConnectionRef());
    editor.ConfigSettingsRef(ConfigSettingsRef());
    if (editor.RefreshIdentifier(vb::CLng(vb::Variant(lvwMain_->Value(row, ValueNumber))))) {
        editor.ShowForm(1);
        if (!editor.UserCancel()) RefreshList();
    } else {
        // A read that failed says why; a removed identifier has no reason.
        const std::string reason = editor.LastErrorMessage();
        // The blank line and the reason are added only if there is a reason; otherwise the
        // sentence stands alone.
        MsgBox("Unable to edit identifier." + (reason.empty() ? "" : "\r\n\r\n" + reason),
               host::vbCritical);
    }
    lvwMain_->setFocus();
}

// Hands the loop over the selection to CListRemoveWalk and supplies the question, the removal and
// the failure text as steps. The steps capture locals by reference, so they must not be kept
// beyond this method.
void FIdentLstMaint::onRemove() {
    CKeyedList& list = *lvwMain_;
    const QList<int> selected = list.SelectedRows();
    if (selected.isEmpty()) return;
    // The steps get a position in the selection, not a row: with rows 2 and 5 selected, position 1
    // means row 5.
    auto name = [&](long i) { return list.Value(selected[static_cast<int>(i)], ValueName); };
    // The removals and the refill after them wait for another program's
    // lock once in all.
    const CLockWaitInAll lockWait(AdoConnectionRef());
    QStringList removed;
    CListRemoveWalk::Steps steps;
    steps.Visit = [](long) {};
    steps.Question = [&](long i) {
        return "Do you want to remove the identifier '" + name(i) + "'?";
    };
    // A successful removal only notes the row's key. Taking the row out at once would shift the
    // rows below it and make the later numbers in selected point at the wrong identifiers.
    steps.Remove = [&](long i) {
        const int row = selected[static_cast<int>(i)];
        if (!idents_.RemoveIdent(vb::CLng(vb::Variant(list.Value(row, ValueNumber))))) return false;
        removed << list.Key(row);
        return true;
    };
    steps.Failure = [&](long i) {
        return "Unable to remove identifier '" + name(i) + "': " +
               lockWait.Reason(idents_.LastErrorMessage(),
                               "the identifier was not removed. Remove it again when that "
                               "program has finished.");
    };
    const CListRemoveWalk::End end =
        CListRemoveWalk::Run(selected.size(), "Would you like to confirm deleting each identifier?",
                             steps)
            .end;
    // The identifiers removed leave the list; a failed removal ends without
    // a refill, which could not read the list either.
    for (const QString& key : removed) list.RemoveRow(list.Row(key));
    // Any end other than Finished skips the refill; the rows noted as removed have already been
    // taken out by then.
    if (end == CListRemoveWalk::End::Finished) RefreshList();
}

// Counts first, asks with that count, then removes. It uses a table object of its own, and the
// block around the count ends lockWait before the user is asked anything.
void FIdentLstMaint::onRemoveUnused() {
    CTableIdent idents;
    idents.SetAdoConnectionRef(AdoConnectionRef());
    idents.SetConfigSettingsRef(ConfigSettingsRef().get());
    int32_t count = 0;
    {
        const CLockWaitInAll lockWait(AdoConnectionRef());
        count = idents.GetUnusedIdentifiersCount();
        // A count that could not be made is not none: nothing is removed.
        if (!idents.LastErrorMessage().empty()) {
            std::string reason =
                lockWait.Unread(idents.LastErrorMessage(), "the unused identifiers");
            // The connection is dereferenced for the fuller reason, so a window without one keeps
            // the plain text.
            if (AdoConnectionRef())
                reason = MAdoHelper::LostConnectionReason(*AdoConnectionRef(), reason);
            MsgBox("Unable to count unused identifiers: " + reason, host::vbCritical);
            return;
        }
    }
    if (count <= 0) {
        MsgBox("There are no unused identifiers to remove.", host::vbInformation);
        return;
    }
    // Chooses the wording of both messages: a count of 1 gives "one unused identifier", a count of
    // 3 gives "3 unused identifiers".
    const bool one = count == 1;
    if (MsgBox(
            std::string("Okay to remove ") +
                (one ? "one unused identifier?" : std::to_string(count) + " unused identifiers?"),
            host::vbYesNo | host::vbQuestion | host::vbDefaultButton2,
            "Remove Unused Identifiers") != host::vbYes)
        return;
    if (!idents.RemoveUnusedIdentifiers()) {
        MsgBox("Unable to remove unused identifiers: " + idents.LastErrorMessage(),
               host::vbCritical);
        return;
    }
    MsgBox((one ? std::string("One unused identifier has")
                : std::to_string(count) + " unused identifiers have") +
               " been removed.",
           host::vbInformation);
    RefreshList();
}

}  // namespace tavo
