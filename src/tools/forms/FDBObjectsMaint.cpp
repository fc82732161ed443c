/*
 * Keeps the object definitions of one folder in loaded_ and shows them as checkable rows.
 * FillObjectList is the centre: it reads the definitions when loaded_ is empty, so clearing
 * loaded_ is how a caller forces a reload, and then rebuilds the rows for one type. A row carries
 * a key made from its one-based position in loaded_, which leads details, create and drop back to
 * the object however the list is sorted. busy_ stops the selectors from starting a fill inside a
 * fill, and working_ shuts out user actions while Work runs.
 */
#include "tools/forms/FDBObjectsMaint.h"

#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "schema/CDBObjectFactory.h"
#include "schema/IDBObject.h"
#include "tools/CDBObjectRows.h"
#include "tools/MAdminWarning.h"
#include "ui_FDBObjectsMaint.h"
#include "utilities/forms/CFormSettings.h"
#include "utilities/forms/MFormMenus.h"
#include "utilities/forms/MListViewHelper.h"

namespace tavo {

namespace {
constexpr const char* kObjectLocation = "ObjectLocation";

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}
}  // namespace

FDBObjectsMaint::FDBObjectsMaint(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FDBObjectsMaint>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("select_objects");
    RememberPlacement("DatabaseObjectsMaint");

    auto* menuBar = new QMenuBar(this);
    viewMenu_ = menuBar->addMenu("&View");
    viewMenu_->setObjectName("mnuView");
    QAction* refresh = viewMenu_->addAction("Refresh");
    refresh->setObjectName("mnuViewRefresh");
    refresh->setShortcut(Qt::Key_F5);
    connect(refresh, &QAction::triggered, this, &FDBObjectsMaint::Refresh);
    QAction* reset =
        MFormMenus::AddResetFormPosition(*viewMenu_, *this, "mnuViewResetFormPosition");
    viewMenu_->addSeparator();
    QAction* details = viewMenu_->addAction("Object Details");
    details->setObjectName("mnuViewObjectDetails");
    connect(details, &QAction::triggered, this, &FDBObjectsMaint::ShowDetails);
    actions_ = {refresh, reset, details};
    layout()->setMenuBar(menuBar);

    ui->lvwMain->header()->setSectionsClickable(true);
    connect(ui->lvwMain->header(), &QHeaderView::sectionClicked, this, &FDBObjectsMaint::SortBy);
    connect(ui->lvwMain, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (!working_) viewMenu_->popup(ui->lvwMain->viewport()->mapToGlobal(at));
    });
    connect(ui->lvwMain, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item == nullptr || working_) return;
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    connect(ui->cmbObjectLocation, &QComboBox::currentIndexChanged, this,
            &FDBObjectsMaint::LocationChanged);
    connect(ui->cmbObjectType, &QComboBox::currentIndexChanged, this,
            &FDBObjectsMaint::TypeChanged);
    connect(ui->btnSelectAll, &QPushButton::clicked, this, &FDBObjectsMaint::SelectAll);
    connect(ui->btnCreate, &QPushButton::clicked, this, &FDBObjectsMaint::CreateObjects);
    connect(ui->btnDrop, &QPushButton::clicked, this, &FDBObjectsMaint::DropObjects);
    connect(ui->btnClose, &QPushButton::clicked, this, [this] {
        if (!working_) hide();
    });
}

FDBObjectsMaint::~FDBObjectsMaint() = default;

void FDBObjectsMaint::FormLoad() {
    const std::string stored =
        FormSettings() ? FormSettings()->GetSettingValue(kObjectLocation) : std::string();
    {
        // addItems selects the first entry of an empty box. Unblocked, that would run
        // LocationChanged with "Standard", overwrite the stored choice and read a folder that may
        // not be wanted.
        const QSignalBlocker block(ui->cmbObjectLocation);
        ui->cmbObjectLocation->addItems({"Standard", "Custom"});
        const int found = ui->cmbObjectLocation->findText(Text(stored), Qt::MatchExactly);
        // A stored "Custom" is found at 1 and selected; a text that matches neither entry gives -1
        // and so selects 0, "Standard".
        ui->cmbObjectLocation->setCurrentIndex(found < 0 ? 0 : found);
    }
    // The blocked signal is made up for here: this one call stores the location and makes the
    // first fill.
    LocationChanged();
}

std::string FDBObjectsMaint::Location() const {
    return ui->cmbObjectLocation->currentText().toStdString();
}

// Work runs in the thread of the window, so the text is painted at once and waiting events get a
// turn. User input can arrive during that turn, which is why Work calls SetWorking before its
// first Status.
void FDBObjectsMaint::Status(const std::string& text) {
    ui->StatusBar->showMessage(Text(text));
    ui->StatusBar->repaint();
    host::Yield();
}

bool FDBObjectsMaint::RefreshList() {
    return FillObjectList("All");
}

void FDBObjectsMaint::LocationChanged() {
    if (busy_ || working_) return;
    if (FormSettings()) FormSettings()->UpdateSettingValue(kObjectLocation, Location());
    busy_ = true;
    // An empty loaded_ makes the fill below read the definitions of the new location.
    loaded_.clear();
    FillObjectList(ui->cmbObjectType->currentText().isEmpty()
                       ? std::string("All")
                       : ui->cmbObjectType->currentText().toStdString());
    busy_ = false;
}

void FDBObjectsMaint::TypeChanged() {
    if (busy_ || working_) return;
    busy_ = true;
    FillObjectList(ui->cmbObjectType->currentText().toStdString());
    busy_ = false;
}

void FDBObjectsMaint::Refresh() {
    if (working_) return;
    loaded_.clear();
    FillObjectList("All");
}

// Rebuilds the list for typeText. False means that an exception or a failed lookup was shown; a
// failed load shows its box too, but the fill goes on with what loaded_ holds.
bool FDBObjectsMaint::FillObjectList(const std::string& typeText) {
    QTreeWidget* list = ui->lvwMain;
    // The current row's key is noted before the list is cleared, to select the row again below.
    // Keys are positions in loaded_, so the key is sure to stand for the same object only as long
    // as the definitions are not read anew.
    const QString noted = list->currentItem() ? list->currentItem()->data(0, Qt::UserRole).toString()
                                              : QString();
    list->hide();
    list->clear();
    bool filled = true;
    std::string lookupFailure;
    try {
        if (loaded_.empty()) {
            ascending_ = true;
            // Sorting the still empty list sets column 0 as the sort column, which the sort after
            // the loop reads back.
            list->sortItems(0, Qt::AscendingOrder);
            {
                // Clearing and adding change the current index. Refresh, RefreshList and Work come
                // here without busy_ set, so the blocked signal is what keeps TypeChanged from
                // starting a nested fill.
                const QSignalBlocker block(ui->cmbObjectType);
                ui->cmbObjectType->clear();
                ui->cmbObjectType->addItem("All");
            }
            const std::filesystem::path folder =
                std::filesystem::current_path() / "DBObjects" / Location();
            ui->txtDBObjectsPath->setText(Text(folder.string()));
            const auto settings = ConfigSettingsRef();
            const auto dialect = settings ? settings->DBInfo() : nullptr;
            CDBObjectFactory factory;
            factory.SetAdoConnectionRef(AdoConnectionRef());
            factory.SetConfigSettingsRef(settings);
            if (!factory.LoadFromXMLPath(dialect ? dialect->DBTypeIdentifier() : std::string(),
                                         folder.string(), EDBObjectTypes_All, loaded_))
                host::MsgBox("Error loading database objects: " + factory.LastErrorMessage(),
                             host::vbCritical);
        }
        // Goes through the definitions of the other types as well, since the type box is filled
        // from them in the same pass.
        for (std::size_t i = 0; i < loaded_.size(); ++i) {
            IDBObject& object = *loaded_[i];
            // Upgrade definitions get neither a row nor a type entry. They keep their place in
            // loaded_, so the keys of the later objects still fit.
            if (object.ObjectType() == EDBObjectTypes_DBUpgrade) continue;
            const QString type = Text(object.ObjectTypeDescription());
            if (ui->cmbObjectType->findText(type, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
                const QSignalBlocker block(ui->cmbObjectType);
                ui->cmbObjectType->addItem(type);
            }
            if (!CDBObjectRows::Matches(typeText, object.ObjectTypeDescription())) continue;
            // After a lookup that cannot be made the others are not tried,
            // and no row shows "Yes" or "No" it could not look up.
            bool exists = false;
            std::string owner;
            if (lookupFailure.empty()) {
                try {
                    exists = object.ObjectExistsOrRaise();
                    owner = object.ObjectOwner();
                } catch (const std::exception& e) {
                    lookupFailure = e.what();
                    // lookupFailure doubles as the flag for a failed lookup, so it must not stay
                    // empty when the exception has no text.
                    if (lookupFailure.empty()) lookupFailure = "The object could not be looked up.";
                }
            }
            const bool known = lookupFailure.empty();
            auto* item = new QTreeWidgetItem(
                list, {Text(object.ObjectName()), type, Text(object.ObjectVersion()),
                       known ? (exists ? "Yes" : "No") : "", Text(owner),
                       Text(CDBObjectRows::ShortDescription(object.ObjectDescription()))});
            // Keys count from 1 because a 0 from IndexOfKey is taken as no object: loaded_[0] gets
            // the key of 1, and the readers subtract 1 again.
            item->setData(0, Qt::UserRole, Text(CDBObjectRows::Key(i + 1)));
            item->setCheckState(0, Qt::Unchecked);
            // Red marks an object known to be missing; a row that could not be looked up stays
            // blank and uncoloured.
            if (known && !exists) item->setForeground(3, QBrush(QColor(255, 0, 0)));
        }
        list->sortItems(list->sortColumn() < 0 ? 0 : list->sortColumn(),
                        ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
        MListViewHelper::AutoSizeColumns(*list, /*useHeader=*/true);
        if (list->topLevelItemCount() > 0) {
            QTreeWidgetItem* select = list->topLevelItem(0);
            for (int r = 0; !noted.isEmpty() && r < list->topLevelItemCount(); ++r)
                if (list->topLevelItem(r)->data(0, Qt::UserRole).toString() == noted)
                    select = list->topLevelItem(r);
            list->setCurrentItem(select);
            list->scrollToItem(select);
        }
        {
            // Selects index 0 first, then the entry equal to typeText if there is one; blocked,
            // because either step could otherwise call TypeChanged.
            const QSignalBlocker block(ui->cmbObjectType);
            ui->cmbObjectType->setCurrentIndex(0);
            const int exact =
                ui->cmbObjectType->findText(Text(typeText), Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (exact >= 0) ui->cmbObjectType->setCurrentIndex(exact);
        }
        // The new rows are unchecked and SelectAll reads its state from this caption, so both
        // start over together.
        ui->btnSelectAll->setText("&Select All");
        if (!lookupFailure.empty()) {
            host::MsgBox("Error#: " + lookupFailure, host::vbCritical);
            filled = false;
        }
    } catch (const std::exception& e) {
        host::MsgBox(std::string("Error#: ") + e.what(), host::vbCritical);
        filled = false;
    }
    list->show();
    if (isVisible()) list->setFocus();
    lastFillRead_ = filled;
    return filled;
}

// The direction flips at each click, whichever column it hits: after a load the order is
// ascending, so the first click on a header sorts descending and the next ascending.
void FDBObjectsMaint::SortBy(int column) {
    ascending_ = !ascending_;
    ui->lvwMain->sortItems(column, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void FDBObjectsMaint::SelectAll() {
    if (working_) return;
    // The caption is the state: it tells whether this click checks or unchecks. Rows left out by
    // the type filter are not in the list and so are not touched.
    const bool check = ui->btnSelectAll->text() == "&Select All";
    ui->btnSelectAll->setText(check ? "&Unselect All" : "&Select All");
    for (int r = 0; r < ui->lvwMain->topLevelItemCount(); ++r)
        ui->lvwMain->topLevelItem(r)->setCheckState(0, check ? Qt::Checked : Qt::Unchecked);
    ui->lvwMain->setFocus();
}

void FDBObjectsMaint::ShowDetails() {
    QTreeWidgetItem* item = ui->lvwMain->currentItem();
    const std::size_t index =
        item ? CDBObjectRows::IndexOfKey(item->data(0, Qt::UserRole).toString().toStdString()) : 0;
    if (index == 0 || index > loaded_.size()) {
        host::MsgBox("No object selected.", host::vbInformation);
        return;
    }
    IDBObject& object = *loaded_[index - 1];
    bool exists = false;
    try {
        exists = object.ObjectExistsOrRaise();
    } catch (const std::exception& e) {
        // Not "does not exist": the box says why it is not known.
        host::MsgBox(std::string("Error#: ") + e.what(), host::vbCritical);
        return;
    }
    host::MsgBox(CDBObjectRows::Details(object.ObjectName(), object.ObjectVersion(),
                                        object.ObjectTypeDescription(), exists,
                                        exists ? object.ObjectOwner() : std::string(),
                                        object.ObjectDescription()),
                 host::vbInformation, "Database Object Details");
}

void FDBObjectsMaint::SetWorking(bool working) {
    // A location change or F5 inside the loop would discard the definitions
    // it is working through.
    working_ = working;
    for (QWidget* control :
         std::initializer_list<QWidget*>{ui->cmbObjectLocation, ui->cmbObjectType, ui->btnSelectAll,
                                         ui->btnCreate, ui->btnDrop, ui->btnClose})
        control->setEnabled(!working);
    // A disabled action ignores its shortcut as well, which silences F5 along with the menu entry.
    for (QAction* action : actions_) action->setEnabled(!working);
}

long FDBObjectsMaint::Work(bool create) {
    long done = 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SetWorking(true);
    Status(create ? "Creating selected objects..." : "Dropping selected objects...");
    // Works through the rows in the order shown, so the current sorting decides which object comes
    // first.
    for (int r = 0; r < ui->lvwMain->topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = ui->lvwMain->topLevelItem(r);
        if (item->checkState(0) != Qt::Checked) continue;
        const std::size_t index =
            CDBObjectRows::IndexOfKey(item->data(0, Qt::UserRole).toString().toStdString());
        if (index == 0 || index > loaded_.size()) continue;
        IDBObject& object = *loaded_[index - 1];
        Status(std::string(create ? "Creating  " : "Deleting  ") + object.ObjectTypeDescription() +
               " " + object.ObjectName() +
               (object.ObjectType() == EDBObjectTypes_Index ? " (may take a while)..." : "..."));
        const bool ok = create ? object.CreateObjectInDB(/*DropIfExists=*/false)
                               : object.DropObjectInDB();
        if (ok) {
            ++done;
            continue;
        }
        const std::string verb = create ? "creating" : "dropping";
        // The failed object is not counted. Yes goes on with the next checked row; anything else
        // ends the loop, and what was done before stays done.
        if (host::MsgBox("Error " + verb + " database object '" + object.ObjectName() + "': " +
                             object.LastErrorMessage() + "\n\nDo you want to continue " + verb +
                             " objects?",
                         host::vbCritical | host::vbYesNo) != host::vbYes)
            break;
    }
    // Controls and cursor are released before the refill and its message box, so the user meets a
    // working window.
    Status("");
    SetWorking(false);
    QApplication::restoreOverrideCursor();
    // With three rows checked and one failing, done is 2, and the refill shows the new state and
    // clears the check marks. With 0 the list is left as it is, check marks included.
    if (done > 0) {
        FillObjectList(ui->cmbObjectType->currentText().toStdString());
        host::MsgBox(CDBObjectRows::CountText(done, create ? "created" : "dropped"),
                     host::vbInformation);
    }
    return done;
}

void FDBObjectsMaint::CreateObjects() {
    if (working_) return;
    const auto settings = ConfigSettingsRef();
    const auto dialect = settings ? settings->DBInfo() : nullptr;
    if (dialect && !MAdminWarning::Confirm(*dialect)) return;
    Work(/*create=*/true);
}

void FDBObjectsMaint::DropObjects() {
    if (working_) return;
    Work(/*create=*/false);
}

}  // namespace tavo
