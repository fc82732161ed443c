/*
 * Edits one account's budgets, a year and a tree node at a time, as a total and up to 13 periods
 * in amounts and units. CClientBudgetState holds the figures and does the reading, saving and
 * arithmetic; the window copies typed text into it and redraws the boxes from it after each
 * operation. Choosing another year or node first offers to save the edits, then loads the new
 * budget, or moves the selection back if the save did not go through. Code that moves the year or
 * the node itself blocks their signals, unless it wants that load to happen.
 */
#include "clients/forms/FClientBudgetMaint.h"

#include <tuple>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "clients/forms/MClientForms.h"
#include "host/Host.h"
#include "platform/CLockWaitInAll.h"
#include "rates/forms/CFSelectRateCode.h"
#include "utilities/forms/CFInputBox.h"
#include "utilities/forms/MNumberBoxes.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo {

namespace {

using host::MsgBox;
using MClientForms::NewButton;
using MClientForms::Q;
using State = CClientBudgetState;

// Each tree item carries its node key here, apart from the text shown. Selecting, removing and
// excluding rate codes work from this key, not from the caption.
constexpr int KeyRole = Qt::UserRole;

QAction* NewAction(QMenu* menu, const char* name, const char* caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

}  // namespace

FClientBudgetMaint::FClientBudgetMaint(QWidget* parent) : CFormWindow(parent) {
    setObjectName("FClientBudgetMaint");
    setWindowTitle("Client Budget Maintenance");
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("budgets");

    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName("mnuMain");
    mnuBudget_ = menuBar->addMenu("Budget");
    mnuBudget_->setObjectName("mnuBudget");
    QAction* addYear = NewAction(mnuBudget_, "mnuAddYear", "Add Year");
    QAction* removeYear = NewAction(mnuBudget_, "mnuRemoveYear", "Remove Year");
    mnuBudget_->addSeparator();
    mnuAddResourceBudget_ = NewAction(mnuBudget_, "mnuAddResourceBudget", "Add Resource Budget ");
    mnuRemoveResourceBudget_ =
        NewAction(mnuBudget_, "mnuRemoveResourceBudget", "Remove Resource Budget ");
    mnuBudget_->addSeparator();
    QAction* divideAmount =
        NewAction(mnuBudget_, "mnuDivideBudgetAmount", "Divide Total Budget Amount Into Periods");
    QAction* divideUnits =
        NewAction(mnuBudget_, "mnuDivideBudgetUnits", "Divide Total Budget Units Into Periods");
    mnuBudget_->addSeparator();
    QAction* sumAmount =
        NewAction(mnuBudget_, "mnuSumBudgetAmount", "Sum Total Budget Amount From Periods");
    QAction* sumUnits =
        NewAction(mnuBudget_, "mnuSumBudgetUnits", "Sum Total Budget Units From Periods");
    QMenu* view = menuBar->addMenu("View");
    view->setObjectName("mnuView");
    QAction* refreshList = NewAction(view, "mnuRefreshBudgetList", "Refresh Budget List");
    refreshList->setShortcut(QKeySequence(Qt::Key_F5));
    QAction* refreshDetail = NewAction(view, "mnuRefreshBudgetDetail", "Refresh Budget Detail");

    lblAccountCode_ = new QLabel(this);
    lblAccountCode_->setObjectName("lblAccountCode");
    cmbYear_ = new QComboBox(this);
    cmbYear_->setObjectName("cmbYear");
    cmbYear_->setEditable(false);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Account:", this));
    top->addWidget(lblAccountCode_, 1);
    top->addWidget(new QLabel("Year:", this));
    top->addWidget(cmbYear_);

    tvwBudgets_ = new QTreeWidget(this);
    tvwBudgets_->setObjectName("tvwBudgets");
    tvwBudgets_->setHeaderHidden(true);
    tvwBudgets_->setContextMenuPolicy(Qt::CustomContextMenu);
    tvwBudgets_->setMinimumWidth(220);
    // Mouse events of a scrolling widget arrive at its viewport, so the filter has to sit there
    // and not on the tree itself.
    tvwBudgets_->viewport()->installEventFilter(this);

    auto* frame = new QGroupBox("[ Budget Detail ]", this);
    frame->setObjectName("fraBudgetDetail");
    auto* grid = new QGridLayout(frame);
    grid->addWidget(new QLabel("Budget Amount", frame), 0, 1, Qt::AlignCenter);
    grid->addWidget(new QLabel("Budget Units", frame), 0, 2, Qt::AlignCenter);
    // Box 0 is the total and box i is period i. Grid row 0 holds the headings, so box i sits in
    // row i + 1: the total in row 1, period 13 in row 14.
    for (int i = 0; i < State::BoxCount; ++i) {
        auto* label = new QLabel(i == 0 ? QString("Total:") : QString("Period %1:").arg(i), frame);
        label->setObjectName(QString("lblPeriodTitle(%1)").arg(i));
        grid->addWidget(label, i + 1, 0);
        for (Column column : {State::Amount, State::Units}) {
            const std::string name =
                std::string(column == State::Amount ? "txtBudgetAmt(" : "txtBudgetUnits(") +
                std::to_string(i) + ")";
            QLineEdit* box = MClientForms::NewTextBox(frame, name.c_str());
            box->setAlignment(Qt::AlignRight);
            MNumberBoxes::AcceptNumbers(*box, MNumberBoxes::Form::Decimal);
            grid->addWidget(box, i + 1, column == State::Amount ? 1 : 2);
            boxes_[column][static_cast<std::size_t>(i)] = box;
            connect(box, &QLineEdit::textChanged, this, [this, column, i](const QString& text) {
                // textChanged also fires when the program sets the text. The flag keeps ShowBoxes
                // from writing its own output back into the state as if the user had typed it.
                if (!filling_) state_.SetBox(column, i, text.toStdString());
            });
        }
    }
    // The labels are not kept in a member, so the one for period 13 is fetched back from its grid
    // cell, row 13 + 1. RefreshBudget shows or hides these three widgets together.
    period13_ = {grid->itemAtPosition(14, 0)->widget(), boxes_[State::Amount][13],
                 boxes_[State::Units][13]};
    QPushButton* btnDivideAmount = NewButton(frame, "btnDivideBudgetAmount", "Divide Total");
    QPushButton* btnDivideUnits = NewButton(frame, "btnDivideBudgetUnits", "Divide Total");
    QPushButton* btnSumAmount = NewButton(frame, "btnRetotalBudgetAmount", "Sum Periods");
    QPushButton* btnSumUnits = NewButton(frame, "btnRetotalBudgetUnits", "Sum Periods");
    grid->addWidget(btnDivideAmount, State::BoxCount + 1, 1);
    grid->addWidget(btnDivideUnits, State::BoxCount + 1, 2);
    grid->addWidget(btnSumAmount, State::BoxCount + 2, 1);
    grid->addWidget(btnSumUnits, State::BoxCount + 2, 2);

    auto* middle = new QHBoxLayout;
    middle->addWidget(tvwBudgets_, 1);
    middle->addWidget(frame);

    QPushButton* ok = NewButton(this, "btnOK", "OK");
    ok->setDefault(true);
    QPushButton* cancel = NewButton(this, "btnCancel", "Cancel");
    QPushButton* apply = NewButton(this, "btnApply", "Apply");
    SetCancelButton(cancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);

    auto* main = new QVBoxLayout(this);
    main->setMenuBar(menuBar);
    main->addLayout(top);
    main->addLayout(middle, 1);
    main->addLayout(buttons);
    resize(620, 560);

    connect(addYear, &QAction::triggered, this, &FClientBudgetMaint::onAddYear);
    connect(removeYear, &QAction::triggered, this, &FClientBudgetMaint::onRemoveYear);
    connect(mnuAddResourceBudget_, &QAction::triggered, this,
            &FClientBudgetMaint::onAddResourceBudget);
    connect(mnuRemoveResourceBudget_, &QAction::triggered, this,
            &FClientBudgetMaint::onRemoveResourceBudget);
    // Menu item and button of a column share one handler. The column is captured by value because
    // the loop variable is gone by the time of the click.
    for (auto [action, button, column] : {std::tuple{divideAmount, btnDivideAmount, State::Amount},
                                          std::tuple{divideUnits, btnDivideUnits, State::Units}}) {
        connect(action, &QAction::triggered, this, [this, column] { onDivide(column); });
        connect(button, &QPushButton::clicked, this, [this, column] { onDivide(column); });
    }
    for (auto [action, button, column] : {std::tuple{sumAmount, btnSumAmount, State::Amount},
                                          std::tuple{sumUnits, btnSumUnits, State::Units}}) {
        connect(action, &QAction::triggered, this, [this, column] { onSum(column); });
        connect(button, &QPushButton::clicked, this, [this, column] { onSum(column); });
    }
    connect(refreshList, &QAction::triggered, this,
            [this] { RefreshBudget(state_.AccountCode(), state_.AccountTitle()); });
    connect(refreshDetail, &QAction::triggered, this, [this] { RefreshBudgetDetail(); });
    // Two signals are needed because Qt keeps the current node and the selected node apart: a
    // change of the current node loads a budget, while a change of the selection only puts the
    // highlight back on the current node.
    connect(tvwBudgets_, &QTreeWidget::currentItemChanged, this,
            &FClientBudgetMaint::onNodeChanged);
    connect(tvwBudgets_, &QTreeWidget::itemSelectionChanged, this,
            &FClientBudgetMaint::SelectCurrentNode);
    connect(tvwBudgets_, &QWidget::customContextMenuRequested, this,
            &FClientBudgetMaint::onTreeMenu);
    // Fires for changes made by the program as well as by the user, which is why code that refills
    // or resets the year list blocks it.
    connect(cmbYear_, &QComboBox::currentIndexChanged, this, &FClientBudgetMaint::onYearChanged);
    connect(ok, &QPushButton::clicked, this, &FClientBudgetMaint::onOk);
    connect(cancel, &QPushButton::clicked, this, &FClientBudgetMaint::onCancel);
    connect(apply, &QPushButton::clicked, this, [this] { Apply(); });
}

FClientBudgetMaint::~FClientBudgetMaint() = default;

// Reads the years and nodes first and rebuilds the two lists only when that worked, then loads the
// detail for the selection it has made. It asks nothing about unsaved edits, so a caller that
// wants them kept must ask beforehand. The result is true only when both the list and the detail
// were read.
bool FClientBudgetMaint::RefreshBudget(const std::string& accountCode,
                                       const std::string& accountTitle) {
    // The lists, the settings and the budget shown wait for another
    // program's lock once in all.
    const CLockWaitInAll lockWait(AdoConnectionRef());
    state_.References(AdoConnectionRef(), ConfigSettingsRef());
    state_.Account(accountCode, accountTitle);
    lblAccountCode_->setText(Q(state_.AccountCaption()));
    // A list that cannot be read leaves the window as it was: the current
    // year with the top node alone would look like an account without budgets.
    std::vector<std::string> years;
    std::vector<State::Node> nodes;
    if (!state_.ReadBudgetList(years, nodes)) {
        MsgBox(state_.LastErrorMessage(), host::vbCritical);
        return false;
    }
    tvwBudgets_->hide();
    {
        // Clearing, filling and selecting would otherwise run onYearChanged and onNodeChanged at
        // each step, with save questions and loads for half-filled lists. The blocks end with this
        // scope, and the detail is loaded once afterwards.
        const QSignalBlocker yearBlock(cmbYear_);
        const QSignalBlocker treeBlock(tvwBudgets_);
        cmbYear_->clear();
        for (const std::string& year : years) cmbYear_->addItem(Q(year));
        // An account without stored years still gets the current year, so there is a year to load
        // and to enter a budget for.
        if (cmbYear_->count() == 0) cmbYear_->addItem(QString::number(State::CurrentYear()));
        const int current = cmbYear_->findText(QString::number(State::CurrentYear()));
        // findText gives -1 when the current year is not listed; the first year in the list is
        // then selected.
        cmbYear_->setCurrentIndex(current >= 0 ? current : 0);

        tvwBudgets_->clear();
        // The first node becomes the root and the later ones its direct children, so the list has
        // to start with the top node.
        QTreeWidgetItem* topNode = nullptr;
        for (const State::Node& node : nodes) {
            auto* item = topNode == nullptr ? new QTreeWidgetItem(tvwBudgets_)
                                            : new QTreeWidgetItem(topNode);
            item->setText(0, Q(node.text));
            item->setData(0, KeyRole, Q(node.key));
            if (topNode == nullptr) topNode = item;
        }
        topNode->setExpanded(true);
        tvwBudgets_->setCurrentItem(topNode);
        tvwBudgets_->scrollToItem(topNode);
        // Runs after the top node was made current: a remembered key that is no longer in the tree
        // changes nothing, and the top node stays selected.
        SelectKey(state_.RememberedKey());
    }
    // The setting may have changed since the last refresh, so the widgets of period 13 are set to
    // visible or hidden each time.
    const bool thirteen = state_.Periods() == 13;
    for (QWidget* w : period13_) w->setVisible(thirteen);
    const bool detail = RefreshBudgetDetail();
    tvwBudgets_->show();
    if (isVisible()) tvwBudgets_->setFocus();
    return detail;
}

// Loads the budget of the selected year and node into the state and redraws from there. It
// replaces what the state holds, so the callers that react to a change of selection ask about
// unsaved edits first.
bool FClientBudgetMaint::RefreshBudgetDetail() {
    const bool loaded = state_.LoadDetail(cmbYear_->currentText().toStdString(), SelectedKey());
    // Not read: the year and node go back to the budget the boxes still
    // show, or, when that is no longer listed, the boxes show none.
    if (!loaded && !ReturnToShownBudget()) state_.ForgetShown();
    ShowBoxes();
    UpdateMenus();
    // The message comes last, when the year, node, boxes and menu agree with each other again.
    if (!loaded) MsgBox(state_.LastErrorMessage(), host::vbCritical);
    return loaded;
}

// Redraws both columns from the state, hidden period 13 included. Call it after each operation
// that changes figures in the state, or the boxes keep showing the old ones.
void FClientBudgetMaint::ShowBoxes() {
    filling_ = true;
    for (Column column : {State::Amount, State::Units})
        for (int i = 0; i < State::BoxCount; ++i)
            boxes_[column][static_cast<std::size_t>(i)]->setText(Q(state_.Box(column, i)));
    filling_ = false;
}

std::string FClientBudgetMaint::SelectedKey() const {
    const QTreeWidgetItem* item = tvwBudgets_->currentItem();
    return item != nullptr ? item->data(0, KeyRole).toString().toStdString() : std::string();
}

// Makes the first node with this key current; without a match the current node stays and the
// result is false. The move emits the tree's signals, so both callers block them.
bool FClientBudgetMaint::SelectKey(const std::string& key) {
    for (QTreeWidgetItemIterator it(tvwBudgets_); *it != nullptr; ++it) {
        if ((*it)->data(0, KeyRole).toString().toStdString() == key) {
            tvwBudgets_->setCurrentItem(*it);
            return true;
        }
    }
    return false;
}

void FClientBudgetMaint::UpdateMenus() {
    mnuRemoveResourceBudget_->setEnabled(State::CanRemoveRateBudget(SelectedKey()));
}

// True means the caller may go on: nothing to save, the user declined, or the save succeeded.
// False comes only from a chosen save that did not go through, and the caller must then stay with
// the budget shown. Declining does not reset the state; the edits go when the next budget is
// loaded.
bool FClientBudgetMaint::AskSaveBudgetChanges() {
    const std::string question = state_.SaveQuestion();
    if (question.empty()) return true;
    if (MsgBox(question, host::vbYesNo | host::vbQuestion) != host::vbYes) return true;
    return Apply();
}

// Puts the year and node back to the budget the state still holds. Without the blocks, moving them
// would run the change handlers again and repeat the save question. The result is true only when a
// budget is shown and both its year and its node were found; a part that is found is selected even
// when the other is not.
bool FClientBudgetMaint::ReturnToShownBudget() {
    const QSignalBlocker yearBlock(cmbYear_);
    const QSignalBlocker treeBlock(tvwBudgets_);
    const int year = cmbYear_->findText(QString::number(state_.ShownYear()));
    if (year >= 0) cmbYear_->setCurrentIndex(year);
    // Rate nodes are keyed by "R#" and the code, so code ABC is looked up as "R#ABC".
    const bool node = SelectKey("R#" + state_.ShownRateCode());
    UpdateMenus();
    return state_.DetailShown() && year >= 0 && node;
}

// Shared by OK, Apply and the save question. It goes from check to question to save, and each
// refusal returns false with nothing saved and the typed figures still in place.
bool FClientBudgetMaint::Apply() {
    // The settings the checks read and the save wait for another program's
    // lock once in all.
    const CLockWaitInAll lockWait(AdoConnectionRef());
    // A slip in a shown box is refused: read as 0 it would replace the budget.
    std::vector<MNumberBoxes::Field> shown;
    // Only boxes in use are checked: with 12 periods, i runs from 0 to 12, which gives 13 boxes
    // per column and 26 in all. Each field carries a name such as "Budget Units Period 3" to
    // identify it to the user.
    const int periods = state_.Periods();
    for (Column column : {State::Amount, State::Units})
        for (int i = 0; i <= periods; ++i)
            shown.push_back(
                {boxes_[column][static_cast<std::size_t>(i)],
                 std::string(column == State::Amount ? "Budget Amount" : "Budget Units") +
                     (i == 0 ? std::string(" Total") : " Period " + std::to_string(i))});
    if (!MNumberBoxes::CheckNumbers(shown)) return false;
    state_.ZeroNonNumericBoxes();
    // The call before may have changed figures in the state, so the user sees them in the boxes
    // before answering the questions below.
    ShowBoxes();
    // A total that differs from its periods is allowed, but has to be confirmed for each column.
    // Any answer other than Yes stops the save, even when the other column was already accepted.
    for (Column column : {State::Units, State::Amount}) {
        if (!state_.MatchesTotal(column) && MsgBox(State::MismatchQuestion(column),
                                                   host::vbYesNo | host::vbQuestion) != host::vbYes)
            return false;
    }
    if (!state_.Save()) {
        MsgBox(state_.LastErrorMessage(), host::vbCritical);
        return false;
    }
    return true;
}

// A refused save leaves the window open with the entries. The cancel flag is set before hiding, so
// it is in place once the window has gone.
void FClientBudgetMaint::onOk() {
    if (!Apply()) return;
    UserCancel(false);
    hide();
}

// Closes without the save question: edits not yet applied are not written.
void FClientBudgetMaint::onCancel() {
    UserCancel(true);
    hide();
}

void FClientBudgetMaint::FormCloseBox() {
    onCancel();
}

// Swallows mouse moves over the tree while a button is held, so dragging across the nodes does not
// select one after another and load a budget for each. Moves without a button pass through.
bool FClientBudgetMaint::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tvwBudgets_->viewport() && event->type() == QEvent::MouseMove &&
        static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton)
        return true;
    return CFormWindow::eventFilter(watched, event);
}

// Makes the current node the one highlighted node. They can drift apart when a click is refused:
// the current node goes back to the shown budget while the highlight goes to the clicked one.
void FClientBudgetMaint::SelectCurrentNode() {
    const QModelIndex current = tvwBudgets_->currentIndex();
    if (!current.isValid()) return;
    const QList<QTreeWidgetItem*> selected = tvwBudgets_->selectedItems();
    if (selected.size() == 1 && selected.front() == tvwBudgets_->currentItem()) return;
    // Selecting would emit itemSelectionChanged and call this method again. Only the tree's own
    // signals are blocked; the selection model still tells the view, so the highlight is redrawn.
    const QSignalBlocker block(tvwBudgets_);
    tvwBudgets_->selectionModel()->select(
        current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The tree already stands on the new node here, while the state still holds the budget of the old
// one. The save question therefore concerns the old budget, and a failed save moves the tree back
// to it.
void FClientBudgetMaint::onNodeChanged() {
    if (!AskSaveBudgetChanges())
        ReturnToShownBudget();
    else
        RefreshBudgetDetail();
    SelectCurrentNode();
}

// Works like onNodeChanged, for the year. After a load the focus goes to the tree, so that the
// arrow keys move between nodes and not between years.
void FClientBudgetMaint::onYearChanged() {
    if (!AskSaveBudgetChanges()) {
        ReturnToShownBudget();
        return;
    }
    RefreshBudgetDetail();
    if (isVisible() && tvwBudgets_->isVisible()) tvwBudgets_->setFocus();
}

// Overwrites the periods of one column from its total. A reason not to divide is reported before
// the question, and No is the default button because typed periods are replaced. The result is
// stored only by a later Apply.
void FClientBudgetMaint::onDivide(Column column) {
    const std::string refusal = state_.DivideRefusal(column);
    if (!refusal.empty()) {
        MsgBox(refusal, host::vbCritical);
        return;
    }
    if (MsgBox(state_.DivideQuestion(column),
               host::vbYesNo | host::vbDefaultButton2 | host::vbQuestion,
               State::DivideTitle(column)) != host::vbYes)
        return;
    state_.Divide(column);
    ShowBoxes();
    boxes_[column][0]->setFocus();
}

// The counterpart of onDivide: replaces the total with the sum of the periods, without a question
// and, like it, without saving.
void FClientBudgetMaint::onSum(Column column) {
    state_.Sum(column);
    ShowBoxes();
    boxes_[column][0]->setFocus();
}

void FClientBudgetMaint::onAddYear() {
    // Asked first because the refresh at the end reloads the budget and would drop unsaved edits.
    if (!AskSaveBudgetChanges()) return;
    CFInputBox box;
    box.Title("Add New Budget Year");
    box.Prompt("Enter new year to add:");
    box.MaxValueLength(4);
    box.WholeNumber("Year");
    box.ShowForm(1);
    if (box.UserCancel()) return;
    std::vector<std::string> years;
    // The years already listed go into the check of the entry. An entry that YearToAdd turns down
    // ends the method without a message from here.
    for (int i = 0; i < cmbYear_->count(); ++i)
        years.push_back(cmbYear_->itemText(i).toStdString());
    long year = 0;
    if (!State::YearToAdd(box.Value(), years, year)) return;
    if (!state_.AddYear(year)) {
        MsgBox(state_.LastErrorMessage(), host::vbCritical);
        return;
    }
    RefreshBudget(state_.AccountCode(), state_.AccountTitle());
    const int added = cmbYear_->findText(QString::number(year));
    // RefreshBudget has selected the current year or the first one. This change is deliberately
    // not blocked: it runs onYearChanged, which loads the added year. If that year is already
    // selected, no signal fires and its detail is already loaded.
    if (added >= 0) cmbYear_->setCurrentIndex(added);
}

// Unsaved edits are not asked about here; the refresh after a removal reloads the budget. The year
// comes from the list, and the removal covers the account's whole year, not just the selected
// node.
void FClientBudgetMaint::onRemoveYear() {
    const std::string yearText = cmbYear_->currentText().toStdString();
    if (MsgBox("Okay to remove ALL budget information for the year '" + yearText + "'?",
               host::vbYesNo | host::vbQuestion) != host::vbYes)
        return;
    if (!state_.RemoveYear(State::YearOfText(yearText))) {
        MsgBox(state_.LastErrorMessage(), host::vbCritical);
        return;
    }
    // RefreshBudget returns before touching the boxes when the list cannot be read, so they are
    // first brought in line with the state.
    ShowBoxes();  // the budget shown may be gone
    RefreshBudget(state_.AccountCode(), state_.AccountTitle());
}

void FClientBudgetMaint::onAddResourceBudget() {
    if (!AskSaveBudgetChanges()) return;
    // The year is read from the list before the picker opens, and the new budgets are added for
    // that year.
    const long year = State::YearOfText(cmbYear_->currentText().toStdString());
    CFSelectRateCode picker;
    picker.AdoConnectionRef(AdoConnectionRef());
    picker.ConfigSettingsRef(ConfigSettingsRef());
    // Rate codes that already have a node under the top node are left out of the picker, so they
    // cannot be added twice. This has to be set up before the picker is shown.
    if (QTreeWidgetItem* topNode = tvwBudgets_->topLevelItem(0))
        for (int i = 0; i < topNode->childCount(); ++i)
            picker.ExcludeListAdd(
                "",
                State::RateCodeOfKey(topNode->child(i)->data(0, KeyRole).toString().toStdString()));
    if (!picker.RefreshList("")) return;
    picker.ShowRateTables(false);
    picker.AllowMultiSelect(true);
    picker.ShowForm(1);
    if (picker.UserCancelFlag()) return;
    vb::Variant list;
    long count = 0;
    picker.GetSelectList(list, count);
    std::vector<std::string> codes;
    // The picked rows count from 1, and the column is the first index: At(2, r) is the rate code
    // of row r.
    for (long r = 1; r <= count; ++r) codes.push_back(vb::CStr(list.Array().At(2, r)));
    // Each failure gets its own box, and the refresh follows in any case, so codes that were added
    // appear even when others failed.
    for (const std::string& failure : state_.AddRateBudgets(codes, year))
        MsgBox(failure, host::vbCritical);
    RefreshBudget(state_.AccountCode(), state_.AccountTitle());
}

// Checks the key itself and does not rely on the menu item being disabled. Unlike the year list
// suggests, the removal covers every year of this rate code, hence the question with No as its
// default.
void FClientBudgetMaint::onRemoveResourceBudget() {
    const std::string key = SelectedKey();
    if (!State::CanRemoveRateBudget(key)) return;
    if (MsgBox("Okay to remove the rate code budget for all years for this account?",
               host::vbYesNo | host::vbDefaultButton2 | host::vbQuestion) != host::vbYes)
        return;
    if (!state_.RemoveRateBudget(key)) {
        MsgBox(state_.LastErrorMessage(), host::vbCritical);
        return;
    }
    ShowBoxes();  // the budget shown may be gone
    RefreshBudget(state_.AccountCode(), state_.AccountTitle());
}

// Offers the menu bar's own actions, so both menus run the same handlers. The choice depends on
// the current node, not on the point clicked; the point only places the menu and is relative to
// the viewport.
void FClientBudgetMaint::onTreeMenu(const QPoint& pos) {
    if (tvwBudgets_->currentItem() == nullptr) return;
    QMenu popup(this);
    popup.setObjectName("mnuBudgetPopup");
    popup.addAction(mnuAddResourceBudget_);
    if (State::CanRemoveRateBudget(SelectedKey())) popup.addAction(mnuRemoveResourceBudget_);
    popup.exec(tvwBudgets_->viewport()->mapToGlobal(pos));
}

// Ctrl+Shift+R offers to reset the periods. The held keys must match exactly: with Alt or Meta
// added, the release goes to the base class like any other key. Masking leaves other modifier
// bits, such as the keypad's, out of the comparison.
bool FClientBudgetMaint::PreviewKeyRelease(QKeyEvent& e) {
    const Qt::KeyboardModifiers held = e.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                        Qt::AltModifier | Qt::MetaModifier);
    if (e.key() != Qt::Key_R || held != (Qt::ShiftModifier | Qt::ControlModifier))
        return CFormWindow::PreviewKeyRelease(e);
    // Amounts and units are asked about separately, so either column can be reset alone. The
    // change stays in the state until Apply saves it.
    if (MsgBox("Okay to reset budget amounts to 0?", host::vbYesNo | host::vbQuestion) ==
        host::vbYes)
        state_.ResetPeriods(State::Amount);
    if (MsgBox("Okay to reset budget units to 0?", host::vbYesNo | host::vbQuestion) == host::vbYes)
        state_.ResetPeriods(State::Units);
    ShowBoxes();
    return true;
}

}  // namespace tavo
