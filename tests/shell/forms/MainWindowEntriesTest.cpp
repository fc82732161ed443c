#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "FMain.h"
#include "ShellTestSupport.h"
#include "ado/ComError.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "host/Scripted.h"
#include "inputsources/CTableInpSrcCategory.h"
#include "platform/CConfigSettings.h"
#include "platform/IDBInfo.h"
#include "schema/CDatabaseInitialize.h"
#include "schema/CDatabaseUpgrade.h"
#include "shell/CMainEnvironment.h"
#include "testsupport/AdminFolder.h"
#include "testsupport/Database.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/OtherProgramLock.h"
#include "testsupport/TempDir.h"
#include "usage/CTableCalendar.h"
#include "utilities/forms/CKeyedList.h"
#include "utilities/forms/MFormHelper.h"
#include "utilities/forms/MQtHost.h"
#include "vb/Variant.h"

namespace fs = std::filesystem;

namespace tavo {
namespace {

// ---- The machine around the main window ------------------------------------

/// The main window's configuration object on the test database.
class DatabaseSettings : public IMainSettings {
  public:
    explicit DatabaseSettings(const std::string& connectionString)
        : settings_(std::make_shared<CConfigSettings>()),
          calendar_(std::make_shared<CTableCalendar>()) {
        settings_->SetConnectionString(connectionString);
        calendar_->SetConfigSettingsRef(settings_.get());
        settings_->SetCalendarRef(calendar_);
    }
    std::shared_ptr<CConfigSettings> Object() const override { return settings_; }
    std::shared_ptr<IDBInfoSource> InfoSource() override { return settings_; }
    DataSourceInfo DataSource() override { return {"Test", "", "", "", ""}; }
    void Load() override { settings_->Load(); }
    long DBType() override { return static_cast<long>(settings_->DBInfo()->DBType()); }
    void PrepareConnection(const std::shared_ptr<ado::Connection>& connection, bool) override {
        if (auto dbInfo = settings_->DBInfo()) dbInfo->SetAdoConnectionRef(connection);
    }
    // The connection keeps its own time-out, as PrepareConnection leaves it.
    void TakeStoredTimeout(const std::shared_ptr<ado::Connection>&) override {}

  private:
    std::shared_ptr<CConfigSettings> settings_;
    std::shared_ptr<CTableCalendar> calendar_;
};

/// This machine's environment (its start-up steps, its store for the
/// data-source window) with the one data source "Test" on the test database.
class DatabaseEnvironment : public CMainEnvironment {
  public:
    explicit DatabaseEnvironment(const test::TestDatabase& db) : db_(db) {}
    std::string DefaultAdminWebSiteUID() override { return "Test"; }
    void DefaultAdminWebSiteUID(const std::string&) override {}
    bool DataSourceIds(std::vector<std::string>& ids, std::string&) override {
        ids = {"Test"};
        return true;
    }
    std::unique_ptr<IMainSettings> NewSettings() override {
        return std::make_unique<DatabaseSettings>(db_.ConnectionString());
    }
    std::string ConnectionString(const DataSourceInfo&) override { return db_.ConnectionString(); }
    std::shared_ptr<ado::Connection> OpenConnection(const DataSourceInfo&) override {
        return db_.Open();
    }
    std::string DriverOf(const std::string&) override {
        return db_.Kind() == test::DbKind::SQLite ? "SQLite3" : "PostgreSQL ANSI";
    }

  private:
    const test::TestDatabase& db_;
};

// ---- The user in front of it -----------------------------------------------

/// Real message boxes of the Qt host; the driver answers them.
class ShownMessageBoxes : public host::IMessageBox {
  public:
    host::MsgBoxResult Show(const std::string& prompt, int style,
                            const std::string& title) override {
        auto box = MQtHost::BuildMessageBox(prompt, style, title);
        box->exec();
        return MQtHost::ResultOf(*box);
    }
};

/// Plays the user from the event loop: every window the kit shows is left to
/// the event loop until it is active, then recorded, photographed and closed
/// as a user would (Escape, else its close box); every message box is
/// recorded and answered (by the first answer whose prompt start matches,
/// else its default button).
class Driver {
  public:
    explicit Driver(QWidget& main) : main_(main) {
        MFormHelper::SetShowHook([this](CFormWindow& window) {
            window.setProperty("entryShownId", ++lastId_);
            shownIds_.insert(lastId_);
        });
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start();
    }
    ~Driver() { test::InstallUnexpectedWindowGuard(); }

    /// What the user saw since the last call, in order: window object names
    /// and "msg:" + the start of each message (its first line).
    std::vector<std::string> TakeSeen() { return std::exchange(seen_, {}); }
    /// Windows that were gone before the driver closed them.
    int ClosedUnasked() const {
        int count = 0;
        for (int id : shownIds_)
            if (!closedIds_.count(id)) ++count;
        return count;
    }
    /// The windows that Escape left open, in the order they were shown.
    std::vector<std::string> TakeKeptByEscape() { return std::exchange(keptByEscape_, {}); }
    /// The answer to a message box whose prompt starts with `start`.
    void Answer(const std::string& start, QMessageBox::StandardButton button) {
        answers_[start] = button;
    }
    /// Runs on the window named `name` (once active), before it is closed.
    void Before(const std::string& name, std::function<void(QWidget&)> action) {
        before_[name] = std::move(action);
    }
    /// The screenshot name prefix ("" for none).
    std::string screenshotPrefix;
    /// Runs on every window once it is active, before anything else.
    std::function<void(QWidget&)> onEachWindow;

  private:
    void Tick() {
        QWidget* modal = QApplication::activeModalWidget();
        if (busy_ || modal == nullptr || modal == &main_ || !modal->isVisible()) return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) return AnswerBox(*box);
        auto* form = qobject_cast<CFormWindow*>(modal);
        if (form == nullptr) {
            // A dialog outside the kit: left unanswered it would hold the test.
            seen_.push_back("other:" + modal->objectName().toStdString());
            Later(modal, [modal] { modal->hide(); });
            return;
        }
        const int id = form->property("entryShownId").toInt();
        if (handled_.count(id)) return;
        // The event loop runs the window's activation first; a window that
        // never becomes active would not take the user's keys.
        const std::string name = form->objectName().toStdString();
        if (!form->isActiveWindow() && ++waits_ < 200) return;
        if (!form->isActiveWindow()) ADD_FAILURE() << name << " never became the active window";
        waits_ = 0;
        handled_.insert(id);
        seen_.push_back(name);
        if (onEachWindow) onEachWindow(*form);
        if (!screenshotPrefix.empty())
            test::SaveScreenshot({&main_, form}, screenshotPrefix + name);
        QPointer<CFormWindow> guard(form);
        Later(form, [this, guard, name] {
            if (auto action = before_.find(name); action != before_.end()) action->second(*guard);
            if (!guard) return;
            closedIds_.insert(guard->property("entryShownId").toInt());
            // Escape as the window system delivers it: to the focused field first.
            QTest::keyClick(guard->windowHandle(), Qt::Key_Escape);
            if (guard && guard->isVisible()) {
                keptByEscape_.push_back(name);
                guard->close();
            }
            if (guard && guard->isVisible()) guard->hide();
        });
    }

    void AnswerBox(QMessageBox& box) {
        const std::string text = box.text().toStdString();
        seen_.push_back("msg:" + text.substr(0, text.find('\n')));
        QPointer<QMessageBox> guard(&box);
        QMessageBox::StandardButton answer = QMessageBox::NoButton;
        for (const auto& [start, button] : answers_)
            if (text.rfind(start, 0) == 0) answer = button;
        Later(&box, [guard, answer] {
            if (!guard) return;
            QAbstractButton* button =
                answer != QMessageBox::NoButton ? guard->button(answer) : guard->defaultButton();
            if (button == nullptr) button = guard->escapeButton();
            if (button != nullptr) button->click();
        });
    }

    /// Acts from the event loop once this tick has returned (a timer does not
    /// fire again while its own slot runs, and acting may open another modal).
    void Later(QObject* context, std::function<void()> action) {
        busy_ = true;
        QTimer::singleShot(0, context, [this, action = std::move(action)] {
            busy_ = false;
            action();
        });
    }

    QWidget& main_;
    QTimer timer_;
    bool busy_ = false;
    int waits_ = 0;
    int lastId_ = 0;
    std::set<int> shownIds_;
    std::set<int> closedIds_;
    std::set<int> handled_;
    std::vector<std::string> seen_;
    std::vector<std::string> keptByEscape_;
    std::map<std::string, QMessageBox::StandardButton> answers_;
    std::map<std::string, std::function<void(QWidget&)>> before_;
};

// ---- Mnemonics ---------------------------------------------------------------

/// The letter Alt presses in `text` (its "&" letter), 0 for none.
QChar MnemonicOf(const QString& text) {
    const QKeySequence mnemonic = QKeySequence::mnemonic(text);
    if (mnemonic.isEmpty()) return QChar();
    return QChar(mnemonic[0].key()).toUpper();
}

/// The tab and stack pages a widget of `window` sits on, outermost last;
/// nullopt for a widget hidden in its own right (not by a page not shown).
std::optional<std::vector<std::pair<const QWidget*, int>>> PagesOf(const QWidget& widget,
                                                                  const QWidget& window) {
    std::vector<std::pair<const QWidget*, int>> pages;
    for (const QWidget* w = &widget; w != nullptr && w != &window; w = w->parentWidget()) {
        auto* stack = qobject_cast<const QStackedWidget*>(w->parentWidget());
        if (stack != nullptr) pages.emplace_back(stack, stack->indexOf(const_cast<QWidget*>(w)));
        else if (w->isHidden()) return std::nullopt;
    }
    return pages;
}

/// True when both can be seen at once: no tab or stack shows one page of
/// them and another page of the other.
bool SeenTogether(const std::vector<std::pair<const QWidget*, int>>& a,
                  const std::vector<std::pair<const QWidget*, int>>& b) {
    for (const auto& [stack, page] : a)
        for (const auto& [otherStack, otherPage] : b)
            if (stack == otherStack && page != otherPage) return false;
    return true;
}

/// The frame a button stands in, nullptr for none.
const QGroupBox* FrameOf(const QWidget& button) {
    for (const QWidget* w = button.parentWidget(); w != nullptr; w = w->parentWidget())
        if (auto* frame = qobject_cast<const QGroupBox*>(w)) return frame;
    return nullptr;
}

/// A caption as read, without its "&" and outer blanks.
QString Caption(const QString& text) {
    QString caption = text.trimmed();
    caption.remove(QRegularExpression("&(?!&)"));
    return caption;
}

/// What is wrong with the Alt keys of the window's buttons: a button shown
/// without an "&" letter, two buttons seen together (or a button and a menu of
/// the menu bar) with the same one. Twins are the exception: buttons of the
/// same caption, each in a frame of its own, may share their letter (Alt then
/// moves the focus from one to the other and presses neither).
std::vector<std::string> MnemonicFaults(QWidget& window) {
    struct Key {
        QString text;
        QChar letter;
        std::vector<std::pair<const QWidget*, int>> pages;
        const QGroupBox* frame = nullptr;
    };
    const auto twins = [](const Key& a, const Key& b) {
        return a.frame != nullptr && b.frame != nullptr && a.frame != b.frame &&
               Caption(a.text) == Caption(b.text);
    };
    std::vector<Key> keys;
    std::vector<std::string> faults;
    const std::string name = window.objectName().toStdString();
    for (const QMenuBar* bar : window.findChildren<QMenuBar*>()) {
        if (bar->window() != &window || bar->isHidden()) continue;
        for (const QAction* menu : bar->actions())
            if (menu->isVisible() && !MnemonicOf(menu->text()).isNull())
                keys.push_back({menu->text(), MnemonicOf(menu->text()), {}, nullptr});
    }
    for (const QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->window() != &window || button->text().isEmpty()) continue;
        const auto pages = PagesOf(*button, window);
        if (!pages) continue;
        const QChar letter = MnemonicOf(button->text());
        if (letter.isNull())
            faults.push_back(name + ": \"" + button->text().toStdString() + "\" has no Alt key");
        else
            keys.push_back({button->text(), letter, *pages, FrameOf(*button)});
    }
    for (std::size_t i = 0; i < keys.size(); ++i)
        for (std::size_t j = i + 1; j < keys.size(); ++j)
            if (keys[i].letter == keys[j].letter && SeenTogether(keys[i].pages, keys[j].pages) &&
                !twins(keys[i], keys[j]))
                faults.push_back(name + ": \"" + keys[i].text.toStdString() + "\" and \"" +
                                 keys[j].text.toStdString() + "\" share Alt+" +
                                 QString(keys[i].letter).toStdString());
    return faults;
}

// ---- Whole texts ---------------------------------------------------------------

/// True when the widget and every widget above it in `window` is shown.
bool Shown(const QWidget& widget, const QWidget& window) {
    return widget.isVisibleTo(&window) && window.isVisible();
}

/// What the window shows cut at its size: a button or a one-line label
/// narrower than its text needs, a list column narrower than its header text,
/// an empty list of a few columns whose columns do not fit beside each other.
std::vector<std::string> CutFaults(QWidget& window) {
    constexpr int kFewColumns = 4;
    std::vector<std::string> faults;
    const std::string name = window.objectName().toStdString() + ": ";
    for (const QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->window() != &window || !Shown(*button, window)) continue;
        if (button->width() < button->sizeHint().width())
            faults.push_back(name + "button \"" + button->text().toStdString() + "\" " +
                             std::to_string(button->width()) + " < " +
                             std::to_string(button->sizeHint().width()));
    }
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->window() != &window || !Shown(*label, window) || label->wordWrap() ||
            label->text().isEmpty() || !label->pixmap().isNull())
            continue;
        if (label->width() < label->sizeHint().width())
            faults.push_back(name + "label \"" + label->text().toStdString() + "\" " +
                             std::to_string(label->width()) + " < " +
                             std::to_string(label->sizeHint().width()));
    }
    for (const QTreeView* list : window.findChildren<QTreeView*>()) {
        if (list->window() != &window || !Shown(*list, window) || list->isHeaderHidden()) continue;
        const QHeaderView* header = list->header();
        const QFontMetrics metrics(header->font());
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column)) continue;
            const QString text =
                list->model()->headerData(column, Qt::Horizontal).toString();
            if (header->sectionSize(column) < metrics.horizontalAdvance(text))
                faults.push_back(name + "column \"" + text.toStdString() + "\" " +
                                 std::to_string(header->sectionSize(column)) + " < " +
                                 std::to_string(metrics.horizontalAdvance(text)));
        }
        // A list of a few columns shows them side by side; a wider one scrolls.
        if (list->model()->rowCount() == 0 && header->count() <= kFewColumns &&
            header->length() > list->viewport()->width())
            faults.push_back(name + "the columns of the empty list " +
                             list->objectName().toStdString() + " need " +
                             std::to_string(header->length()) + " of " +
                             std::to_string(list->viewport()->width()));
    }
    return faults;
}

// ---- What each entry shows -------------------------------------------------

/// What a user sees after choosing each entry on an initialised database
/// (a table viewer for every KEY_TABLEVIEW_ entry); "msg:" starts a message.
const std::map<std::string, std::vector<std::string>>& Expected() {
    static const std::map<std::string, std::vector<std::string>> expected{
        {"KEY_MAINT_CLIENT", {"FClientLstMaint"}},
        {"KEY_MAINT_RATE", {"FRateCodeLstMaint"}},
        {"KEY_MAINT_RATEGROUP", {"FRateGroupMaint"}},
        {"KEY_MAINT_CBTABLES", {"FCBTableManager"}},
        {"KEY_MAINT_ACCTCODESTRUCT", {"FAcctStructLstMaint"}},
        {"KEY_MAINT_CALENDAR", {"FCalendar"}},
        {"KEY_PROCESS_DEFINITIONS", {"FProcessDefLstMaint"}},
        {"KEY_PROCESS_CPUNORM", {"FCpuNormLstMaint"}},
        {"KEY_PROCESS_CEBUILDER", {"msg:TAVO Conversion Builder is not available."}},
        {"KEY_PROCESS_EVENTVIEWER", {"FEventViewer"}},
        {"KEY_PROCESS_VERSIONS", {"FProcessVersions"}},
        {"KEY_DATALOAD_TRACKING", {"FLoadTrackingMaint"}},
        {"KEY_DATALOAD_ARCHIVING", {"FLoadArchiving"}},
        {"KEY_DATALOAD_TAVOCBS", {"FTavoCBSLoad"}},
        {"KEY_DATALOAD_TAVOMVS", {"FTavoMVSLoad"}},
        {"KEY_DATALOAD_TAVODT", {"FTavoDesktopLoad"}},
        {"KEY_MAINT_RATEIDENTIFIERS",
         {"msg:You are about to update the Rate Identifiers table with the latest Rate Code "
          "and Identifiers information from the Detail and Ident table loads.\r"}},
        {"KEY_MAINT_WEBDSN", {"FWebDSNLstMaint"}},
        {"KEY_MAINT_DBTABLES", {"FDBTableManager"}},
        {"KEY_MAINT_DBOBJECTS", {"FDBObjectsMaint"}},
        {"KEY_MAINT_DBINITIALIZE", {"FDBInitialize"}},
        {"KEY_MAINT_DBUPGRADE", {"FDBUpgrade"}},
        {"KEY_MAINT_DBSPEXEC", {"FDBSPExec"}},
        {"KEY_DATABASE_PROFILER", {"FDatabaseProfiler"}},
        {"KEY_MAINT_CONFIG", {"FConfig"}},
        {"KEY_MAINT_IDENTDESC", {"FIdentLstMaint"}},
        {"KEY_MAINT_USERS", {"FUserLstMaint"}},
        {"KEY_MAINT_GROUPS", {"FGroupListMaint"}},
        {"KEY_MAINT_REPORTLIST", {"FReportLstMaint"}},
        {"KEY_MAINT_REPORTGROUPS", {"FReportGroupMaint"}},
        {"KEY_MAINT_REPORTDISTRIBUTION", {"FReportCycleLstMaint"}},
        {"KEY_MAINT_HEADLINE", {"FHeadlineLstMaint"}},
        {"KEY_MAINT_RESTARTIIS", {"FRestartIIS"}},
        {"KEY_MAINT_DEPLOYREPORTIMAGE",
         {"msg:Please run the Administrator from the TAVO Server PC to use this option"}},
        {"KEY_MAINT_EVENTVIEWER", {"FEventViewer"}},
        {"KEY_INPUTSOURCE_MAINT_SOURCES", {"FInpSrcMaint"}},
        {"KEY_INPUTSOURCE_MAINT_CATEGORY", {"FInpSrcCatMaint"}},
        {"KEY_INPUTSOURCE_MAINT_MACHINELIST", {"FInpSrcMachineList"}},
        {"KEY_INPUTSOURCE_SCHED", {"FInpSrcScheduler"}},
    };
    return expected;
}

std::vector<std::string> ExpectedFor(const std::string& key) {
    if (key.starts_with("KEY_TABLEVIEW_")) return {"FDBTableViewer"};
    const auto found = Expected().find(key);
    if (found == Expected().end()) return {"<no row for this key>"};
    return found->second;
}

// ---- The tests -------------------------------------------------------------

/// The administrator on a freshly initialised database of each product, run
/// from a copy of the administration folder.
class MainWindowEntries : public test::DatabaseTest {
  protected:
    void SetUp() override {
        test::DatabaseTest::SetUp();
        if (IsSkipped()) return;
        fs::copy(test::ShippedAdminFolder(), folder.path() / "Admin", fs::copy_options::recursive);
        inFolder = std::make_unique<test::InFolder>(folder.path() / "Admin");
        Initialize();
        hostSeams = std::make_unique<host::ScopedScriptedHost>();
        host::SetMessageBox(std::make_shared<ShownMessageBoxes>());
        dialogs = std::make_unique<test::ScopedCommonDialogs>();
    }
    void TearDown() override {
        window.reset();
        environment.reset();
        dialogs.reset();
        hostSeams.reset();
        inFolder.reset();
        test::DatabaseTest::TearDown();
    }
    void Initialize() {
        auto settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db->ConnectionString());
        CDatabaseInitialize initialize;
        initialize.SetAdoConnectionRef(conn);
        initialize.SetConfigSettingsRef(settings);
        ASSERT_TRUE(initialize.DatabaseInitialize()) << initialize.LastErrorMessage();
    }
    std::string RecordedVersion() {
        ado::Recordset rs;
        rs.Open("SELECT DatabaseVersion FROM TAVOConfig", conn);
        return vb::CStr(rs.Fields().Item(0L).Value());
    }
    /// The main window on the test database, not loaded yet.
    FMain& Make() {
        environment = std::make_unique<DatabaseEnvironment>(*db);
        window = std::make_unique<FMain>(environment.get());
        window->resize(501, 521);
        return *window;
    }
    /// Loads (connects, runs the start-up steps) and shows the main window.
    void LoadAndShow() {
        window->Load();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    QTreeWidget* Tree() { return test::Find<QTreeWidget>(window.get(), "tvwMenu"); }
    QTreeWidgetItem* Item(const std::string& key) {
        for (QTreeWidgetItemIterator it(Tree()); *it != nullptr; ++it)
            if ((*it)->data(0, Qt::UserRole).toString().toStdString() == key) return *it;
        return nullptr;
    }
    /// A click on the entry as the window system delivers it (a modal window
    /// left behind would swallow it); false when it did not reach the tree.
    bool Click(const std::string& key) {
        QTreeWidgetItem* item = Item(key);
        if (item == nullptr) return false;
        for (QTreeWidgetItem* up = item->parent(); up != nullptr; up = up->parent())
            up->setExpanded(true);
        Tree()->scrollToItem(item);
        Tree()->clearSelection();
        Tree()->setCurrentItem(nullptr);
        const QPoint at = Tree()->viewport()->mapTo(window.get(), Tree()->visualItemRect(item).center());
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
        item = Item(key);  // the data-source window rebuilds the tree
        return item != nullptr && Tree()->currentItem() == item;
    }

    /// The faults `faultsOf` finds in the main window and in every window a
    /// registered key opens (each looked at once, when it is first active);
    /// `inspected` gets the names of the windows looked at.
    std::vector<std::string> FaultsOfEveryWindow(
        const std::function<std::vector<std::string>(QWidget&)>& faultsOf,
        std::set<std::string>& inspected) {
        FMain& main = Make();
        Driver driver(main);
        std::vector<std::string> faults;
        driver.onEachWindow = [&](QWidget& window) {
            if (!inspected.insert(window.objectName().toStdString()).second) return;
            for (std::string& fault : faultsOf(window)) faults.push_back(std::move(fault));
        };
        LoadAndShow();
        for (std::string& fault : faultsOf(main)) faults.push_back(std::move(fault));
        for (const auto& [key, open] : main.Controller().RegisteredWindows().byKey)
            main.Controller().NodeClick(key);
        driver.TakeSeen();
        main.hide();
        return faults;
    }

    test::TempDir folder;
    std::unique_ptr<test::InFolder> inFolder;
    std::unique_ptr<host::ScopedScriptedHost> hostSeams;
    std::unique_ptr<test::ScopedCommonDialogs> dialogs;
    std::unique_ptr<DatabaseEnvironment> environment;
    std::unique_ptr<FMain> window;
};

TEST_P(MainWindowEntries, EveryEntryAndKeyShowsItsWindowAndTheMainWindowTakesClicksAfter) {
    FMain& main = Make();
    Driver driver(main);
    if (GetParam() == test::DbKind::SQLite) driver.screenshotPrefix = "entry_";
    LoadAndShow();
    EXPECT_EQ(driver.TakeSeen(), std::vector<std::string>{}) << "nothing to upgrade";

    std::vector<std::string> treeKeys;
    for (QTreeWidgetItemIterator it(Tree()); *it != nullptr; ++it)
        treeKeys.push_back((*it)->data(0, Qt::UserRole).toString().toStdString());
    for (const std::string& key : treeKeys) {
        SCOPED_TRACE(key);
        if (key.starts_with("KEY_MENU_")) {
            // A branch opens or closes (the root stays open); a second click undoes it.
            const bool before = Item(key)->isExpanded();
            ASSERT_TRUE(Click(key));
            EXPECT_EQ(Item(key)->isExpanded(), key == "KEY_MENU_MAIN" || !before);
            ASSERT_TRUE(Click(key));
            EXPECT_EQ(Item(key)->isExpanded(), before);
            EXPECT_EQ(driver.TakeSeen(), std::vector<std::string>{});
            continue;
        }
        ASSERT_TRUE(Click(key)) << "the click did not reach the tree";
        EXPECT_EQ(driver.TakeSeen(), ExpectedFor(key));
        EXPECT_EQ(driver.ClosedUnasked(), 0) << "a window went before it was closed";
        EXPECT_TRUE(Tree()->isEnabled());
        EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
        EXPECT_TRUE(Click("KEY_MENU_MAIN")) << "the main window takes no click after " << key;
    }

    // Registered keys without a tree entry open as --open opens them.
    for (const auto& [key, open] : main.Controller().RegisteredWindows().byKey) {
        if (Item(key) != nullptr) continue;
        SCOPED_TRACE(key);
        main.Controller().NodeClick(key);
        EXPECT_EQ(driver.TakeSeen(), ExpectedFor(key));
        EXPECT_EQ(driver.ClosedUnasked(), 0) << "a window went before it was closed";
        EXPECT_TRUE(Click("KEY_MENU_MAIN")) << "the main window takes no click after " << key;
    }
    const std::vector<std::string> kept = driver.TakeKeptByEscape();
    EXPECT_EQ(kept, std::vector<std::string>{}) << "Escape left these windows open";
    main.hide();
}

TEST_P(MainWindowEntries, EveryButtonOfTheMainWindowAndItsWindowsHasAnAltKeyOfItsOwn) {
    std::set<std::string> inspected;
    EXPECT_EQ(FaultsOfEveryWindow(MnemonicFaults, inspected), std::vector<std::string>{});
    // Among them the windows with pages of buttons and those built without a form file.
    for (const char* window : {"FConfig", "FLoadArchiving", "FEventViewer", "FDBSPExec",
                               "FLoadTrackingMaint", "FClientLstMaint", "FInpSrcScheduler"})
        EXPECT_TRUE(inspected.count(window)) << window;
}

/// The input-source category window's keys as a user presses them: Alt+R
/// renames the selected category, Alt+O goes from one Load to the other and
/// presses neither, Alt+L closes the window.
TEST_P(MainWindowEntries, TheCategoryWindowRenamesWithAltRAndClosesWithAltL) {
    auto settings = std::make_shared<CConfigSettings>();
    settings->SetConnectionString(db->ConnectionString());
    CTableInpSrcCategory categories;
    categories.SetAdoConnectionRef(conn);
    categories.SetConfigSettingsRef(settings.get());
    int32_t apps = 0;
    ASSERT_TRUE(categories.AddCategory(0, "Apps", apps)) << categories.LastErrorMessage();

    FMain& main = Make();
    Driver driver(main);
    LoadAndShow();
    driver.TakeSeen();
    std::string selected, editing;
    std::vector<std::string> focusedByAltO;
    bool closedByAltL = false;
    driver.Before("FInpSrcCatMaint", [&](QWidget& window) {
        QWindow* handle = window.windowHandle();
        const auto focused = [] {
            QWidget* w = QApplication::focusWidget();
            return w == nullptr ? std::string() : w->objectName().toStdString();
        };
        auto* tree = test::Find<QTreeWidget>(&window, "tvwCategory");
        tree->setFocus();
        QTest::keyClick(handle, Qt::Key_Down);  // from the root onto "Apps"
        selected = tree->currentItem()->text(0).toStdString();

        QTest::keyClick(handle, Qt::Key_R, Qt::AltModifier);
        const auto labelEditor = [&] {
            return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr &&
                   tree->isAncestorOf(QApplication::focusWidget());
        };
        if (!QTest::qWaitFor(labelEditor, 5000)) return;
        editing = qobject_cast<QLineEdit*>(QApplication::focusWidget())->text().toStdString();
        QTest::keyClick(handle, Qt::Key_A, Qt::ControlModifier);
        for (char c : std::string("nightly")) QTest::keyClick(handle, c);
        QTest::keyClick(handle, Qt::Key_Return);
        if (GetParam() == test::DbKind::SQLite)
            test::SaveScreenshot({&window}, "category_alt_keys_renamed");

        for (int press = 0; press < 2; ++press) {
            QTest::keyClick(handle, Qt::Key_O, Qt::AltModifier);
            QCoreApplication::processEvents();
            focusedByAltO.push_back(focused());
        }
        QTest::keyClick(handle, Qt::Key_L, Qt::AltModifier);
        closedByAltL = QTest::qWaitFor([&] { return !window.isVisible(); }, 5000);
    });
    // A registered key without a tree entry: the dispatch a tree click runs.
    main.Controller().NodeClick("KEY_INPUTSOURCE_MAINT_CATEGORY");
    EXPECT_EQ(driver.TakeSeen(), std::vector<std::string>{"FInpSrcCatMaint"})
        << "no Load was pressed, so nothing asked";
    EXPECT_EQ(selected, "Apps");
    EXPECT_EQ(editing, "Apps") << "Alt+R opens the selected category's name for editing";
    ado::Recordset rs;
    rs.Open("SELECT Name FROM TAVOInpSrcCategory WHERE CategoryUID = " + std::to_string(apps),
            conn);
    EXPECT_EQ(vb::CStr(rs.Fields().Item(0L).Value()), "nightly");
    EXPECT_EQ(focusedByAltO,
              (std::vector<std::string>{"btnLoadCatDefFile", "btnLoadInpSrcDefFile"}));
    EXPECT_TRUE(closedByAltL) << "Alt+L closes the window";
    EXPECT_EQ(driver.TakeKeptByEscape(), std::vector<std::string>{});
    main.hide();
}

TEST_P(MainWindowEntries, EveryWindowShowsItsButtonsLabelsAndColumnHeadersWholeAtItsFirstSize) {
    std::set<std::string> inspected;
    const auto onEveryPage = [](QWidget& window) {
        // Every page of its tabs, as the user would turn them.
        std::vector<std::string> found = CutFaults(window);
        for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
            if (!Shown(*tabs, window)) continue;
            const int shown = tabs->currentIndex();
            for (int page = 0; page < tabs->count(); ++page) {
                if (!tabs->isTabVisible(page) || page == shown) continue;
                tabs->setCurrentIndex(page);
                for (std::string& fault : CutFaults(window)) found.push_back(std::move(fault));
            }
            tabs->setCurrentIndex(shown);
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    };
    EXPECT_EQ(FaultsOfEveryWindow(onEveryPage, inspected), std::vector<std::string>{});
    EXPECT_TRUE(inspected.count("FConfig"));
    EXPECT_TRUE(inspected.count("FCpuNormLstMaint"));
}

TEST_P(MainWindowEntries, YesToTheStartUpUpgradeOfferUpgradesInTheWindow) {
    CDatabaseUpgrade upgrade;
    auto settings = std::make_shared<CConfigSettings>();
    settings->SetConnectionString(db->ConnectionString());
    upgrade.SetAdoConnectionRef(conn);
    upgrade.SetConfigSettingsRef(settings);
    // One version behind: the version of the step before the newest one.
    ASSERT_TRUE(upgrade.InitializeFrom("000.000")) << upgrade.LastErrorMessage();
    const std::string latest = upgrade.LatestDatabaseVersion();
    const std::vector<std::string> steps = upgrade.GetUpgradeList();
    ASSERT_GE(steps.size(), 2u);
    conn->Execute("UPDATE TAVOConfig SET DatabaseVersion = '" + steps[steps.size() - 2] + "'");

    Driver driver(Make());
    if (GetParam() == test::DbKind::SQLite) driver.screenshotPrefix = "startup_upgrade_";
    driver.Answer("A database upgrade is available.", QMessageBox::Yes);
    driver.Answer("WARNING: Depending on your database size", QMessageBox::Yes);
    driver.Answer("You are currently logged into the database", QMessageBox::Yes);
    driver.Answer("This userid may not have sufficient", QMessageBox::Yes);
    std::vector<std::string> before;
    driver.Before("FDBUpgrade", [&](QWidget& upgradeWindow) {
        auto* tree = upgradeWindow.findChild<QTreeWidget*>("tvwStatus");
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            before.push_back(tree->topLevelItem(i)->text(0).toStdString());
        upgradeWindow.findChild<QPushButton*>("btnUpgradeDatabase")->click();
    });
    LoadAndShow();
    const std::vector<std::string> seen = driver.TakeSeen();
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), "msg:A database upgrade is available.\r");
    EXPECT_EQ(seen[1], "FDBUpgrade");
    EXPECT_EQ(seen.back(), "msg:Database successfully upgraded to version " + latest);
    EXPECT_EQ(driver.ClosedUnasked(), 0) << "the upgrade window went before it was closed";
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before.front(), "There is 1 database upgrade available:");
    EXPECT_EQ(RecordedVersion(), latest);

    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
    EXPECT_TRUE(Click("KEY_MENU_MAIN")) << "the main window takes no click after the upgrade";
    window->hide();
}

/// The host's yield as the Qt host runs it: the pending events of the event loop.
class EventLoopYield : public host::IYield {
  public:
    void Yield() override { QCoreApplication::processEvents(); }
};

/// Counts the paint events a widget gets.
class PaintCounter : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return QObject::eventFilter(watched, event);
    }
    int count = 0;
};

TEST_P(MainWindowEntries, TheConversionBuilderKeepsTheMainWindowDrawnAndDisabledWhileItRuns) {
    // A stand-in builder that runs until the test lets it end (15 s at most).
    const fs::path started = folder.path() / "builder-started";
    const fs::path mayEnd = folder.path() / "builder-may-end";
    const fs::path builder =
        folder.Write("builder.sh", "#!/bin/sh\n: > '" + started.string() +
                                       "'\ni=0\nwhile [ ! -e '" + mayEnd.string() +
                                       "' ] && [ $i -lt 300 ]; do sleep 0.05; i=$((i+1)); done\n");
    fs::permissions(builder, fs::perms::owner_all);
    test::RegisterProgram("TavoCeGuiLib.CFMain", builder.string());
    host::SetYield(std::make_shared<EventLoopYield>());

    FMain& main = Make();
    Driver driver(main);
    LoadAndShow();
    PaintCounter paints;
    main.installEventFilter(&paints);
    int ticksWhileRunning = 0;
    int paintsBefore = 0;
    bool treeEnabledWhileRunning = false;
    bool exitEnabledWhileRunning = false;
    bool visibleAfterCloseBox = false;
    std::size_t helpShownWhileRunning = 0;
    QTimer watcher;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!fs::exists(started) || fs::exists(mayEnd)) return;
        if (++ticksWhileRunning == 1) {
            paintsBefore = paints.count;
            treeEnabledWhileRunning = Tree()->isEnabled();
            exitEnabledWhileRunning = test::Find<QPushButton>(&main, "btnOK")->isEnabled();
            main.update();
            // The close box, as behind a modal window, does nothing; nor
            // does F1, wherever the focus was left.
            main.close();
            visibleAfterCloseBox = main.isVisible();
            QTest::keyClick(main.focusWidget() != nullptr ? main.focusWidget()
                                                          : static_cast<QWidget*>(&main),
                            Qt::Key_F1);
            QTest::keyClick(&main, Qt::Key_F1);
            helpShownWhileRunning = hostSeams->help->calls.size();
            test::SaveScreenshot({&main},
                                 "conversion_builder_running_" + test::DbKindName(GetParam()));
            return;
        }
        if (ticksWhileRunning >= 5 && paints.count > paintsBefore)
            folder.Write(mayEnd.filename().string(), "");
    });
    watcher.start();
    ASSERT_TRUE(Click("KEY_PROCESS_CEBUILDER"));
    watcher.stop();
    main.removeEventFilter(&paints);
    EXPECT_GE(ticksWhileRunning, 5) << "the main window ran no events while the builder ran";
    EXPECT_GT(paints.count, paintsBefore) << "the main window was not drawn while the builder ran";
    EXPECT_FALSE(treeEnabledWhileRunning);
    EXPECT_FALSE(exitEnabledWhileRunning);
    EXPECT_TRUE(visibleAfterCloseBox);
    EXPECT_EQ(helpShownWhileRunning, 0u) << "F1 opened the help behind the builder";
    EXPECT_TRUE(fs::exists(mayEnd)) << "the builder ended before the test let it";
    EXPECT_EQ(driver.TakeSeen(), std::vector<std::string>{});
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(Tree()->isEnabled());
    EXPECT_TRUE(Click("KEY_MENU_MAIN")) << "the main window takes no click after the builder";
    // Afterwards F1 opens the main window's help again.
    QTest::keyClick(Tree(), Qt::Key_F1);
    ASSERT_EQ(hostSeams->help->calls.size(), 1u);
    EXPECT_EQ(hostSeams->help->calls[0].topic, "tavo_admin");

    // A builder that cannot start still gets its message.
    test::RegisterProgram("TavoCeGuiLib.CFMain", (folder.path() / "no-such-builder").string());
    ASSERT_TRUE(Click("KEY_PROCESS_CEBUILDER"));
    EXPECT_EQ(driver.TakeSeen(),
              std::vector<std::string>{"msg:TAVO Conversion Builder is not available."});
    EXPECT_TRUE(Tree()->isEnabled());
    main.hide();
}

TEST_P(MainWindowEntries, CancelEndsTheUpgradesWaitForAnotherProgramsLock) {
    // A step newer than the shipped ones that needs a table another program
    // holds locked (on SQLite the whole file).
    conn->Execute("CREATE TABLE UpgLock (A INTEGER)");
    folder.Write("Admin/DBObjects/Standard/TAVOUpg_LockTest.xml",
                 "<TAVODbObject ObjectType=\"DBUPGRADE\"><Name>Lock test</Name><Version "
                 "VersionNumber=\"900.000\"/><CreateStatements Id=\"SQLITE\"><Statement>ALTER "
                 "TABLE UpgLock ADD B INTEGER</Statement></CreateStatements><CreateStatements "
                 "Id=\"POSTGRESQL\"><Statement>ALTER TABLE UpgLock ADD B INTEGER</Statement>"
                 "</CreateStatements></TAVODbObject>");
    const std::string version = RecordedVersion();
    host::SetYield(std::make_shared<EventLoopYield>());

    FMain& main = Make();
    Driver driver(main);
    driver.Answer("A database upgrade is available.", QMessageBox::No);
    driver.Answer("WARNING: Depending on your database size", QMessageBox::Yes);
    driver.Answer("You are currently logged into the database", QMessageBox::Yes);
    driver.Answer("This userid may not have sufficient", QMessageBox::Yes);
    std::vector<std::string> lines;
    bool cancelClicked = false;
    bool heldAtEnd = false;
    driver.Before("FDBUpgrade", [&](QWidget& upgradeWindow) {
        auto* tree = upgradeWindow.findChild<QTreeWidget*>("tvwStatus");
        auto* cancel = upgradeWindow.findChild<QPushButton*>("btnUpgradeCancel");
        // The user reads the window while the step runs and clicks Cancel
        // once it says that it waits.
        QTimer user;
        user.setInterval(20);
        QObject::connect(&user, &QTimer::timeout, [&] {
            const QString waiting =
                "Waiting for another program that is writing to the database ...";
            if (cancelClicked ||
                tree->findItems(waiting, Qt::MatchExactly | Qt::MatchRecursive).isEmpty())
                return;
            if (!cancel->isVisible() || !cancel->isEnabled()) return;
            cancelClicked = true;
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        user.start();
        test::OtherProgramLock lock(*db, "UpgLock");
        // Should the wait not end otherwise, the other program lets go at last.
        lock.ReleaseAfter(20000);
        upgradeWindow.findChild<QPushButton*>("btnUpgradeDatabase")->click();
        heldAtEnd = lock.Holds();
        user.stop();
        for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
            lines.push_back((*it)->text(0).toStdString());
        test::SaveScreenshot({&main, &upgradeWindow},
                             "upgrade_lock_cancel_" + test::DbKindName(GetParam()));
    });
    LoadAndShow();
    ASSERT_TRUE(Click("KEY_MAINT_DBUPGRADE"));
    const std::vector<std::string> seen = driver.TakeSeen();
    EXPECT_TRUE(cancelClicked) << "the window never said that the upgrade waits: "
                               << ::testing::PrintToString(lines);
    EXPECT_TRUE(heldAtEnd) << "the upgrade ended only when the other program let go";
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "msg:Error upgrading database: Cancelled by user");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Error upgrading database: Cancelled by user"),
              lines.end())
        << ::testing::PrintToString(lines);
    EXPECT_EQ(RecordedVersion(), version);
    EXPECT_THROW(conn->Execute("SELECT B FROM UpgLock"), ado::ComError) << "the step was undone";
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
    EXPECT_TRUE(Click("KEY_MENU_MAIN")) << "the main window takes no click after the upgrade";
    main.hide();
}

/// The README's steps for the shipped samples, in its order and as a user
/// takes them through the windows, on a new database.
TEST_P(MainWindowEntries, TheReadmeSampleStepsLoadEverySampleFile) {
    FMain& main = Make();
    Driver driver(main);
    LoadAndShow();
    driver.TakeSeen();
    const fs::path samples = folder.path() / "Admin" / "Samples";
    const auto press = [](QWidget& window, const char* name) {
        test::Find<QAbstractButton>(&window, name)->click();
    };
    const auto choose = [](QWidget& window, const QString& caption) {
        for (QRadioButton* option : window.findChildren<QRadioButton*>())
            if (option->text() == caption) return option->click();
        ADD_FAILURE() << "no option " << caption.toStdString();
    };
    const auto count = [&](const std::string& table) {
        ado::Recordset rs;
        rs.Open("SELECT COUNT(*) FROM " + table, conn);
        return vb::CLng(rs.Fields().Item(0L).Value());
    };

    // 1. Table Manager: tick "Client", "Load Selected Tables", the folder.
    driver.Before("FCBTableManager", [&](QWidget& window) {
        press(window, "chkTableClient");
        dialogs->dialogs->ChooseFolder(samples.string());
        press(window, "btnLoadTables");
    });
    ASSERT_TRUE(Click("KEY_MAINT_CBTABLES"));
    EXPECT_EQ(driver.TakeSeen(), (std::vector<std::string>{
                                     "FCBTableManager", "msg:Selected tables have been loaded."}));
    EXPECT_EQ(count("TAVOClient"), 20);
    EXPECT_EQ(count("TAVOClientBudget"), 20 * 13);
    EXPECT_EQ(count("TAVOClientContact"), 20);
    EXPECT_EQ(count("TAVOClientContactNumber"), 40);

    // 2. From TAVO Mainframe: "Rate", "Select File ...", "Load Data", Yes.
    driver.Answer("Warning: Existing Rate information will be removed.", QMessageBox::Yes);
    driver.Before("FTavoMVSLoad", [&](QWidget& window) {
        choose(window, "Rate");
        dialogs->dialogs->ChooseFile((samples / "MainframeRates.txt").string());
        press(window, "btnSelectFileName");
        press(window, "btnLoad");
    });
    ASSERT_TRUE(Click("KEY_DATALOAD_TAVOMVS"));
    EXPECT_EQ(driver.TakeSeen(),
              (std::vector<std::string>{"FTavoMVSLoad",
                                        "msg:Warning: Existing Rate information will be removed.\r",
                                        "msg:9 records loaded."}));
    EXPECT_EQ(count("TAVORate"), 6);

    // 3. From TAVO Server: Summary, then TAVOBILL Detail, then Ident.
    driver.Before("FTavoCBSLoad", [&](QWidget& window) {
        for (const auto& [type, file] : std::vector<std::pair<QString, const char*>>{
                 {"Summary", "ServerSummary.txt"},
                 {"TAVOBILL Detail", "ServerDetail.txt"},
                 {"Ident", "ServerIdent.txt"}}) {
            choose(window, type);
            dialogs->dialogs->ChooseFile((samples / file).string());
            press(window, "btnSelectFileName");
            press(window, "btnLoad");
        }
    });
    ASSERT_TRUE(Click("KEY_DATALOAD_TAVOCBS"));
    EXPECT_EQ(driver.TakeSeen(),
              (std::vector<std::string>{"FTavoCBSLoad", "msg:120 records loaded.",
                                        "msg:300 records loaded.", "msg:600 records loaded."}));
    EXPECT_EQ(count("TAVOSummary"), 120);
    EXPECT_EQ(count("TAVODetail"), 600);
    EXPECT_EQ(count("TAVODetailIdent"), 600);

    // Load Tracking lists the three server loads, each with the rows it wrote.
    std::vector<std::string> listed;
    driver.Before("FLoadTrackingMaint", [&](QWidget& window) {
        auto* list = test::Find<CKeyedList>(&window, "lvwLoadTracking");
        for (int row = 0; row < list->Count(); ++row)
            if (!list->Text(row, 1).isEmpty())  // not a separator between load groups
                listed.push_back(list->Text(row, 1).toStdString() + " " +
                             list->Text(row, 5).toStdString());
    });
    ASSERT_TRUE(Click("KEY_DATALOAD_TRACKING"));
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"Ident 600", "Summary 120",
                                                "TAVOBILL Detail 600"}));
    EXPECT_EQ(driver.TakeSeen(), std::vector<std::string>{"FLoadTrackingMaint"});
    main.hide();
}

TEST_P(MainWindowEntries, AnIncompleteDatabaseStopsTheStartUpAfterItsMessage) {
    // The tables are there, the version and the report release are not: the
    // initialisation did not finish.
    conn->Execute("UPDATE TAVOConfig SET DatabaseVersion = ''");
    conn->Execute("DELETE FROM TAVOConfigOptions WHERE PropertyName = 'CrystalRelease'");
    FMain& main = Make();
    int versionQuestions = 0;
    environment->ReportVersionChooser([&] {
        ++versionQuestions;
        return std::string();
    });
    Driver driver(main);
    LoadAndShow();
    EXPECT_EQ(driver.TakeSeen(),
              std::vector<std::string>{std::string("msg:Checking for database upgrade failed: ") +
                                       CDatabaseInitialize::IncompleteDatabaseText});
    EXPECT_EQ(versionQuestions, 0) << "the report version is not asked after that message";
    // The tree stays, so that Database Initialization can finish the database.
    EXPECT_NE(Item("KEY_MAINT_DBINITIALIZE"), nullptr);
    main.hide();
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(MainWindowEntries);

}  // namespace
}  // namespace tavo
