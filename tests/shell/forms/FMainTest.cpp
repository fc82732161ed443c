/*
 * Runs the real main window against the in-memory environment and checks what a user meets: the
 * tree, the selector, focus and Enter, the busy state, opened windows, and help. The controller
 * looks up an opener by the key of the clicked node, so tests put their own opener or hook there
 * and make their checks while it runs. Loading the window connects to the default data source and
 * fills the tree, and must come before anything else. Opened windows are answered by a
 * WindowScript and message boxes by the scripted host.
 */
#include "FMain.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QWindow>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "WindowOpeners.h"
#include "host/Scripted.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/TempDir.h"
#include "utilities/forms/CFInputBox.h"
#include "utilities/forms/CFormWrapper.h"
#include "utilities/forms/CTavoHelp.h"
#include "utilities/forms/MFormHelper.h"
#include "utilities/forms/MQtHost.h"
#include "utilities/forms/MTavoHelp.h"

namespace tavo {
namespace {

using test::Find;

/// One tick of a timer, without waiting for it.
void Tick(QTimer& timer) {
    // The signal cannot be emitted from outside QTimer, so it is invoked by name. The direct
    // connection runs the connected slots before this call returns, so a test can check the result
    // on its next line, whether or not the timer is active.
    QMetaObject::invokeMethod(&timer, "timeout", Qt::DirectConnection);
}

/// A window of another area and its wrapper, as an openers file registers them.
class FProbe : public CFormWindow {
  public:
    FProbe() {
        // The WindowScript handlers find the window by this object name.
        setObjectName("FProbe");
        setWindowTitle("Probe");
        resize(240, 120);
    }
};
// The using declarations make the two setters public in the wrapper, so that the code opening the
// window can hand it the connection and the settings.
class CFProbe : public CFormWrapper<FProbe> {
  public:
    using CFormWrapper<FProbe>::AdoConnectionRef;
    using CFormWrapper<FProbe>::ConfigSettingsRef;
};

/// A window of another area that closes with Escape (its Close button).
class FClosingProbe : public CFormWindow {
  public:
    FClosingProbe() {
        setObjectName("FClosingProbe");
        setWindowTitle("Closing probe");
        auto* close = new QPushButton("C&lose", this);
        // The button hides the window and does not destroy it; for a window shown by its wrapper,
        // being hidden is what ends the showing.
        connect(close, &QPushButton::clicked, this, &QWidget::hide);
        resize(240, 120);
    }
};
class CFClosingProbe : public CFormWrapper<FClosingProbe> {
  public:
    using CFormWrapper<FClosingProbe>::AdoConnectionRef;
    using CFormWrapper<FClosingProbe>::ConfigSettingsRef;
};

// Global because an openers file is registered as a plain function, which cannot capture a test's
// variables. A test that reads it sets it to 0 first.
int refreshes = 0;

/// An openers file: the client list opens the probe; the rate list's refresh fails.
void AddProbeWindows(CMainController::Windows& windows) {
    AddWindow<CFProbe>(windows, "KEY_MAINT_CLIENT");
    // The third argument runs before the window would be shown; returning false keeps it from
    // appearing.
    AddWindow<CFProbe>(windows, "KEY_MAINT_RATE", [](CFProbe&, CMainController&) {
        ++refreshes;
        return false;
    });
}

// Both data sources have the DSN "good" and so open the same database. They differ in id and user,
// which is enough for a switch from one to the other to reconnect.
class MainWindow : public testing::Test {
  protected:
    MainWindow() {
        env.Add("Main", {"good", "admin", "pw", "", ""});
        env.Add("Spare", {"good", "other", "pw2", "", ""});
        env.defaultId = "Main";
    }
    // The window keeps a pointer to `env`, a member of the fixture, so it must be gone before the
    // fixture is; a local of the test body is.
    std::unique_ptr<FMain> LoadedWindow() {
        auto window = std::make_unique<FMain>(&env);
        window->Load();
        return window;
    }
    // The tree keeps the menu key in the user role of column 0, since captions such as "Event
    // Viewer" occur twice. Gives null when the key is not in the tree.
    QTreeWidgetItem* Item(FMain& window, const std::string& key) {
        auto* tree = Find<QTreeWidget>(&window, "tvwMenu");
        QTreeWidgetItemIterator it(tree);
        for (; *it != nullptr; ++it)
            if ((*it)->data(0, Qt::UserRole).toString().toStdString() == key) return *it;
        return nullptr;
    }
    int CountItems(FMain& window) {
        int count = 0;
        for (QTreeWidgetItemIterator it(Find<QTreeWidget>(&window, "tvwMenu")); *it; ++it) ++count;
        return count;
    }

    // Declared before `env`, so the scripted services are in place first and are taken away last.
    host::ScopedScriptedHost host;
    test::MemoryEnvironment env;
};

TEST_F(MainWindow, LoadingConnectsAndShowsTheTreeSelectorAndCaption) {
    auto window = LoadedWindow();
    // The environment reports database type 5 unless told otherwise, and that type with both
    // rights makes 93 nodes.
    EXPECT_EQ(CountItems(*window), 93);
    EXPECT_EQ(window->windowTitle().toStdString(), "Main - TAVO Administrator");
    EXPECT_EQ(Find<QStatusBar>(window.get(), "StatusBar")->currentMessage(), "Ready");
    auto* selector = Find<QComboBox>(window.get(), "cmbTAVODataSource");
    EXPECT_EQ(selector->count(), 2);
    EXPECT_EQ(selector->currentText(), "Main");
    EXPECT_TRUE(Item(*window, "KEY_MENU_PROCESSING")->isExpanded());
    EXPECT_FALSE(Item(*window, "KEY_MENU_SYSADMIN")->isExpanded());
    EXPECT_EQ(Item(*window, "KEY_MAINT_CLIENT")->text(0), "Clients");
    EXPECT_EQ(Find<QPushButton>(window.get(), "btnOK")->text(), "E&xit");
    for (const char* name : {"mnuFileExit", "mnuViewConnectionInformation",
                             "mnuViewResetFormPosition", "mnuHelpContents", "mnuHelpAbout"})
        EXPECT_NE(window->findChild<QAction*>(name), nullptr) << name;
}

TEST_F(MainWindow, AnOpenedWindowSeesTheMainWindowBusyAndLeavesItUsable) {
    auto window = LoadedWindow();
    bool checked = false;
    // The replaced opener runs in the middle of the click, the one moment at which the busy state
    // can be seen from the test.
    window->Controller().RegisteredWindows().byKey["KEY_MAINT_CLIENT"] = [&](CMainController&) {
        checked = true;
        EXPECT_FALSE(Find<QTreeWidget>(window.get(), "tvwMenu")->isEnabled());
        EXPECT_FALSE(Find<QComboBox>(window.get(), "cmbTAVODataSource")->isEnabled());
        EXPECT_FALSE(Find<QPushButton>(window.get(), "btnOK")->isEnabled());
        EXPECT_TRUE(window->findChild<QTimer*>("Timer1")->isActive());
        EXPECT_EQ(window->StatusText(), CMainController::LoadingText);
    };
    auto* tree = Find<QTreeWidget>(window.get(), "tvwMenu");
    // The window must be shown first: the click goes to a position on the viewport, and the item
    // has a usable rectangle only once the tree is laid out.
    window->show();
    auto* item = Item(*window, "KEY_MAINT_CLIENT");
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    // Without this flag the test would pass even if the click had never reached the opener.
    EXPECT_TRUE(checked);
    EXPECT_TRUE(tree->isEnabled());
    EXPECT_FALSE(window->findChild<QTimer*>("Timer1")->isActive());
    EXPECT_EQ(window->StatusText(), "Ready") << "the status line of before the window";
    window->hide();
}

TEST_F(MainWindow, AnEntryAddedThroughAnOpenersFileOpensOverTheMainWindow) {
    auto window = LoadedWindow();
    auto& windows = window->Controller().RegisteredWindows();
    EXPECT_EQ(windows.owner, window.get());
    AddWindows(windows, {{"ProbeWindows", &AddProbeWindows}});
    window->show();
    test::WindowScript script;
    script.When("FProbe", [&](QWidget& shown) {
        auto& probe = static_cast<FProbe&>(shown);
        EXPECT_TRUE(probe.isModal());
        EXPECT_NE(probe.AdoConnectionRef(), nullptr);
        EXPECT_EQ(probe.AdoConnectionRef(), window->Controller().ConnectionMember());
        // The transient parent tells the window system to keep the opened window above the main
        // one.
        EXPECT_EQ(probe.windowHandle()->transientParent(), window->windowHandle());
        EXPECT_EQ(window->StatusText(), CMainController::LoadingText);
        EXPECT_FALSE(test::SaveScreenshot({window.get(), &shown}, "shell_opened_window").empty());
        shown.hide();
    });
    auto* tree = Find<QTreeWidget>(window.get(), "tvwMenu");
    auto* item = Item(*window, "KEY_MAINT_CLIENT");
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    EXPECT_EQ(script.Shown(), std::vector<std::string>{"FProbe"});
    EXPECT_TRUE(tree->isEnabled());

    refreshes = 0;
    // The client key above opened one window; the rate key runs its refresh, which returns false,
    // so the list of shown windows stays at one and no message appears.
    window->Controller().NodeClick("KEY_MAINT_RATE");
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(script.Shown().size(), 1u) << "a failed refresh shows no window";
    EXPECT_TRUE(host.msgBox->shown.empty());
    window->hide();
}

TEST_F(MainWindow, EnterOnTheTreeOpensItsEntryAndPressesExitElsewhere) {
    auto window = LoadedWindow();
    int opened = 0;
    window->Controller().RegisteredWindows().byKey["KEY_MAINT_CLIENT"] = [&](CMainController&) {
        ++opened;
    };
    window->show();
    auto* tree = Find<QTreeWidget>(window.get(), "tvwMenu");
    tree->setCurrentItem(Item(*window, "KEY_MAINT_CLIENT"));
    QTest::keyClick(tree, Qt::Key_Return);
    // Qt has two key codes, Return for the main keyboard and Enter for the keypad, and the tree
    // has to take both.
    QTest::keyClick(tree, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(window->isVisible()) << "Enter on the tree is not Exit";
    EXPECT_TRUE(window->IsLoaded());
    // Exit stays the default button, but Enter presses it only with the focus on it.
    auto* exit = Find<QPushButton>(window.get(), "btnOK");
    EXPECT_TRUE(exit->isDefault());
    QTest::keyClick(Find<QComboBox>(window.get(), "cmbTAVODataSource"), Qt::Key_Return);
    EXPECT_TRUE(window->IsLoaded()) << "Enter on the selector is not Exit";
    // QTest::keyClick on a widget delivers the key to that widget whatever has the focus, so this
    // press reaches the window itself.
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_TRUE(window->IsLoaded()) << "Enter with the focus nowhere is not Exit";
    exit->setFocus();
    QTest::keyClick(exit, Qt::Key_Return);
    EXPECT_FALSE(window->IsLoaded()) << "Enter on Exit exits";
    EXPECT_FALSE(window->isVisible());
}

/// The main window shown and active, as the user has it in front of them.
void ShowActive(FMain& window) {
    window.show();
    window.activateWindow();
    // QApplication::focusWidget is null while no window of the program is active, so the focus
    // checks need the activation to have arrived. A failed assertion leaves this helper only, not
    // the test.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

/// A key as the window system delivers it: to the window's focused widget.
void Press(FMain& window, Qt::Key key) {
    // Going through the window handle lets Qt pick the receiver, so a misplaced focus shows up as
    // wrong behaviour. The handle exists only after the window was shown, so ShowActive comes
    // first.
    QTest::keyClick(window.windowHandle(), key);
}

TEST_F(MainWindow, EnterAfterAFolderClickFoldsAndUnfoldsItAndNeverExits) {
    auto window = LoadedWindow();
    ShowActive(*window);
    auto* tree = Find<QTreeWidget>(window.get(), "tvwMenu");
    auto* folder = Item(*window, "KEY_MENU_SYSADMIN");
    ASSERT_FALSE(folder->isExpanded());
    // The click opens the closed folder, the first Enter closes it and the second opens it again.
    // Each step goes through the busy state, which disables the tree and would lose its focus; the
    // next Enter would then land elsewhere.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(folder).center());
    EXPECT_TRUE(folder->isExpanded());
    EXPECT_EQ(QApplication::focusWidget(), tree) << "the busy state gives the focus back";
    Press(*window, Qt::Key_Return);
    EXPECT_FALSE(folder->isExpanded());
    Press(*window, Qt::Key_Return);
    EXPECT_TRUE(window->IsLoaded()) << "the second Enter ended the program";
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(folder->isExpanded()) << "the folder is open again";

    // The same from the keyboard alone: Home, Down onto a folder, Enter, Enter.
    Press(*window, Qt::Key_Home);
    Press(*window, Qt::Key_Down);
    auto* first = tree->currentItem();
    ASSERT_NE(first, nullptr);
    ASSERT_GT(first->childCount(), 0) << "the row below the root is a folder";
    // Two presses cancel each other out, so the folder must end as it was here, whether it started
    // open or closed.
    const bool open = first->isExpanded();
    Press(*window, Qt::Key_Return);
    Press(*window, Qt::Key_Return);
    EXPECT_TRUE(window->IsLoaded());
    EXPECT_EQ(first->isExpanded(), open);
    EXPECT_EQ(QApplication::focusWidget(), tree);
    window->hide();
}

TEST_F(MainWindow, AfterAWindowOpenedFromTheTreeClosesEnterStaysInTheTree) {
    auto window = LoadedWindow();
    AddWindow<CFClosingProbe>(window->Controller().RegisteredWindows(), "KEY_MAINT_CLIENT");
    ShowActive(*window);
    auto* tree = Find<QTreeWidget>(window.get(), "tvwMenu");
    test::WindowScript script;
    const auto closeWithEscape = [](QWidget& shown) {
        QTest::keyClick(shown.windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(shown.isVisible()) << "Escape closes the window";
    };
    // Two handlers for the same name, one for each time the window is shown: first by the click,
    // then by Enter.
    script.When("FClosingProbe", closeWithEscape).When("FClosingProbe", closeWithEscape);
    auto* item = Item(*window, "KEY_MAINT_CLIENT");
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    ASSERT_EQ(script.Shown().size(), 1u);
    // QWidget::focusWidget tells which child has the focus within this window, even while the
    // window is not active. The check after the activation uses the application's focus instead,
    // which needs an active window.
    EXPECT_EQ(window->focusWidget(), tree) << "the tree has the focus when the window is active";
    // The window system makes the main window active again.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(QApplication::focusWidget(), tree);
    // Enter opens the entry again, from the tree, and the program goes on.
    Press(*window, Qt::Key_Return);
    EXPECT_EQ(script.Shown().size(), 2u);
    EXPECT_TRUE(window->IsLoaded()) << "Enter after the window closed ended the program";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->focusWidget(), tree);
    window->hide();
}

TEST_F(MainWindow, TheFocusOfBeforeABusyActionComesBack) {
    auto window = LoadedWindow();
    ShowActive(*window);
    auto* selector = Find<QComboBox>(window.get(), "cmbTAVODataSource");
    selector->setFocus();
    // Disabling a widget takes the focus from it in Qt, so the window has to remember the selector
    // here and give the focus back when the controls are enabled again.
    window->ControlsEnabled(false);
    window->ControlsEnabled(true);
    EXPECT_EQ(QApplication::focusWidget(), selector);
    window->hide();
}

TEST_F(MainWindow, StarExpandsEveryBranchAfterAFolderClick) {
    auto window = LoadedWindow();
    ShowActive(*window);
    auto* tree = Find<QTreeWidget>(window.get(), "tvwMenu");
    auto* root = Item(*window, "KEY_MENU_MAIN");
    // The asterisk opens everything below the current item, so the root has to be current for the
    // whole tree to be covered.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(root).center());
    ASSERT_EQ(tree->currentItem(), root);
    Press(*window, Qt::Key_Asterisk);
    // Collecting the keys, and not just counting, makes a failure name the folders that stayed
    // closed. Entries without children are left out, as they have nothing to expand.
    std::vector<std::string> closed;
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
        if ((*it)->childCount() > 0 && !(*it)->isExpanded())
            closed.push_back((*it)->data(0, Qt::UserRole).toString().toStdString());
    EXPECT_EQ(closed, std::vector<std::string>{}) << "every branch is open";
    EXPECT_TRUE(window->IsLoaded());
    window->hide();
}

TEST_F(MainWindow, AnEntryWithoutAnOpenerSaysItIsNotAvailable) {
    auto window = LoadedWindow();
    // Erasing a key that was never registered does no harm, so the test does not depend on which
    // openers are linked in.
    window->Controller().RegisteredWindows().byKey.erase("KEY_MAINT_USERS");
    window->Controller().NodeClick("KEY_MAINT_USERS");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt, CMainController::NotAvailableText);
}

/// What the hooks that an openers file fills were called with.
struct HookCalls {
    // Connection string, table name and owner window of each call, in that order.
    std::vector<std::tuple<std::string, std::string, QWidget*>> tableViewer;
    std::vector<ConnectionInformation> connectionInformation;
    int dataSourceMaintenance = 0;
};
// Shared between tests for the same reason as `refreshes`, so the test that reads it empties it
// first.
HookCalls hookCalls;

/// An openers file that fills the hooks of the main window.
void AddProbeHooks(CMainController::Windows& windows) {
    windows.tableViewer = [](const std::string& connection, const std::string& table,
                             QWidget* owner) {
        hookCalls.tableViewer.emplace_back(connection, table, owner);
    };
    windows.connectionInformation = [](const ConnectionInformation& info) {
        hookCalls.connectionInformation.push_back(info);
    };
    windows.dataSourceMaintenance = [] {
        ++hookCalls.dataSourceMaintenance;
        return true;
    };
}

TEST_F(MainWindow, HooksFilledThroughAnOpenersFileAreWhatTheMainWindowCalls) {
    hookCalls = {};
    auto window = LoadedWindow();
    AddWindows(window->Controller().RegisteredWindows(), {{"ProbeHooks", &AddProbeHooks}});

    window->Controller().NodeClick("KEY_TABLEVIEW_CLIENT");
    // Fatal, because the lines below index the first call.
    ASSERT_EQ(hookCalls.tableViewer.size(), 1u);
    EXPECT_EQ(std::get<0>(hookCalls.tableViewer[0]), window->Controller().AdoConnectionString());
    // The hook gets the table's name and not the menu key: the key leads to a table id, and the id
    // to this name.
    EXPECT_EQ(std::get<1>(hookCalls.tableViewer[0]), "TAVOClient");
    EXPECT_EQ(std::get<2>(hookCalls.tableViewer[0]), window.get()) << "shown over the main window";

    window->findChild<QAction*>("mnuViewConnectionInformation")->trigger();
    ASSERT_EQ(hookCalls.connectionInformation.size(), 1u);
    // The name passed on is the DSN "good", not the id "Main" under which the source is stored.
    EXPECT_EQ(hookCalls.connectionInformation[0].dataSourceName, "good");
    EXPECT_EQ(hookCalls.connectionInformation[0].userId, "admin");
    // The stored password is "pw"; the hook gets eight asterisks, which tell neither the text nor
    // its length.
    EXPECT_EQ(hookCalls.connectionInformation[0].password, "********");

    window->Controller().NodeClick("KEY_MAINT_WEBDSN");
    EXPECT_EQ(hookCalls.dataSourceMaintenance, 1);
    EXPECT_TRUE(host.msgBox->shown.empty());
}

TEST_F(MainWindow, HooksThatNoOpenerFillsSayTheWindowIsNotAvailable) {
    auto window = LoadedWindow();
    auto& windows = window->Controller().RegisteredWindows();
    // Assigning null empties the hook. The click on the viewer and the menu action must each
    // answer with a message, hence two boxes in the order of the calls.
    windows.tableViewer = nullptr;
    windows.connectionInformation = nullptr;
    window->Controller().NodeClick("KEY_TABLEVIEW_CLIENT");
    window->findChild<QAction*>("mnuViewConnectionInformation")->trigger();
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(host.msgBox->shown[0].prompt, CMainController::NotAvailableText);
    EXPECT_EQ(host.msgBox->shown[1].prompt, CMainController::NotAvailableText);
}

TEST(WindowOpenerList, EveryAreaHasItsOpenerOnce) {
    std::set<std::string> names;
    for (const WindowOpener& opener : WindowOpeners()) {
        EXPECT_NE(opener.add, nullptr) << opener.name;
        // The insert fails for a name already seen, so a double entry is reported by its name and
        // not just by a count that is off.
        EXPECT_TRUE(names.insert(opener.name).second) << opener.name;
    }
    EXPECT_EQ(names.size(), 15u);
}

TEST_F(MainWindow, TheLoadingTextStaysUntilTheOpenedWindowIsVisible) {
    auto window = LoadedWindow();
    auto* timer = window->findChild<QTimer*>("Timer1");
    // The opener stands for the time between the click and the new window. A first tick finds no
    // other window and changes nothing; the tick inside the input box's handler finds one, clears
    // the loading text and stops the timer.
    window->Controller().RegisteredWindows().byKey["KEY_MAINT_CLIENT"] = [&](CMainController&) {
        Tick(*timer);  // only the main window is loaded
        EXPECT_EQ(window->StatusText(), CMainController::LoadingText);
        EXPECT_TRUE(timer->isActive());
        CFInputBox box;
        test::WindowScript script;
        script.When("FInputBox", [&](QWidget& shown) {
            Tick(*timer);
            EXPECT_EQ(window->StatusText(), "");
            EXPECT_FALSE(timer->isActive());
            shown.hide();
        });
        box.ShowForm(1);
    };
    window->Controller().NodeClick("KEY_MAINT_CLIENT");
    // The last part is the idle case: the status holds some text other than the loading text. The
    // tick stops the restarted timer and leaves that text alone.
    window->StatusText("Ready");
    timer->start();
    Tick(*timer);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(window->StatusText(), "Ready");
}

TEST_F(MainWindow, TheRootCannotBeCollapsed) {
    auto window = LoadedWindow();
    auto* root = Item(*window, "KEY_MENU_MAIN");
    // The window answers the collapse by opening the root again before the call returns, so the
    // state can be checked at once. The other branch shows that this is limited to the root.
    root->setExpanded(false);
    EXPECT_TRUE(root->isExpanded());
    auto* processing = Item(*window, "KEY_MENU_PROCESSING");
    processing->setExpanded(false);
    EXPECT_FALSE(processing->isExpanded());
}

TEST_F(MainWindow, TheSelectedEntryIsRememberedForTheNextRun) {
    {
        auto window = LoadedWindow();
        // Selected without making it visible, so this call does not open the parent folder. The
        // expanded folder in the second window therefore comes from restoring the selection.
        window->TreeSelect("KEY_MAINT_USERS", false);
        // Unloading is the regular end of a window; the block then destroys it before the second
        // one loads and reads the remembered key.
        MFormHelper::UnloadForm(*window);
    }
    auto window = LoadedWindow();
    EXPECT_EQ(window->TreeSelectedKey(), "KEY_MAINT_USERS");
    EXPECT_TRUE(Item(*window, "KEY_MENU_USERSANDGROUPS")->isExpanded());
}

TEST_F(MainWindow, ChoosingAnotherSourceInTheSelectorReconnects) {
    auto window = LoadedWindow();
    // Holding the old connection keeps its address in use, so the comparison below cannot mistake
    // a new object at the same address for the old one.
    const auto before = window->Controller().ConnectionMember();
    auto* selector = Find<QComboBox>(window.get(), "cmbTAVODataSource");
    selector->setCurrentIndex(1);
    // QComboBox emits `activated` for a user's choice but not for setCurrentIndex, so the test
    // sends the signal itself.
    emit selector->activated(1);
    EXPECT_EQ(env.defaultId, "Spare");
    EXPECT_NE(window->Controller().ConnectionMember(), before);
    EXPECT_EQ(window->windowTitle().toStdString(), "Spare - TAVO Administrator");
}

// Every use of data-source maintenance that changes the data source in use
// rebuilds the tree: the rebuilt tree shows the same icons, not new ones whose
// pictures the pixmap cache would keep beside the old ones (about 40 kB a use,
// until the cache is full).
TEST_F(MainWindow, ARebuiltTreeShowsTheIconsOfBefore) {
    auto window = LoadedWindow();
    int changes = 0;
    window->Controller().RegisteredWindows().dataSourceMaintenance = [&] {
        // Entry 0 is "Main", the source in use. The password differs at each use, "changed-1",
        // "changed-2" and so on, so each use counts as a change and leads to a new connection.
        env.sources[0].second.password = "changed-" + std::to_string(++changes);
        return true;
    };
    window->resize(501, 700);
    window->show();
    // Lets the pending paint events run, so the icons have been drawn before their keys are taken.
    QTest::qWait(0);
    const auto icons = [&] {
        std::map<std::string, qint64> keys;
        // QIcon::cacheKey names the icon's contents: copies of one icon share it, while an icon
        // built anew gets another even if it looks the same.
        for (QTreeWidgetItemIterator it(Find<QTreeWidget>(window.get(), "tvwMenu")); *it; ++it)
            keys[(*it)->data(0, Qt::UserRole).toString().toStdString()] = (*it)->icon(0).cacheKey();
        return keys;
    };
    const auto before = icons();
    ASSERT_EQ(before.size(), 93u);
    std::set<qint64> distinct;
    for (const auto& [key, icon] : before) distinct.insert(icon);
    EXPECT_EQ(distinct.size(), 2u) << "one icon for the branches, one for the entries";
    for (int use = 0; use < 3; ++use) {
        window->Controller().NodeClick("KEY_MAINT_WEBDSN");
        QTest::qWait(0);
    }
    EXPECT_TRUE(host.msgBox->shown.empty());
    // One open for loading the window and one for each of the three uses: 1 + 3 = 4.
    EXPECT_EQ(env.opens, 4) << "the tree was rebuilt after each use";
    EXPECT_EQ(icons(), before);
    window->hide();
}

TEST_F(MainWindow, NotStandaloneLosesItsMinimizeButton) {
    auto window = LoadedWindow();
    window->Standalone(true);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    window->Standalone(false);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    // The change goes one way: once the button has been removed, setting the property to true
    // again does not bring it back.
    window->Standalone(true);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
}

TEST_F(MainWindow, Screenshot) {
    auto window = LoadedWindow();
    window->resize(501, 521);
    window->show();
    QTest::qWait(0);
    EXPECT_FALSE(test::SaveScreenshot({window.get()}, "shell_main_window").empty());
    window->hide();
}

// F1 opens the main window's help topic through the desktop's opener, which
// runs beside the window: while the opener (a browser it runs in the
// foreground) is still open, the window goes on taking events.
TEST_F(MainWindow, F1OpensTheHelpBesideTheWindowWhichStaysUsable) {
    // The desktop's help viewer; the other services stay scripted.
    MQtHost::InstallQtHost();
    host::SetMessageBox(host.msgBox);
    host::SetYield(host.yield);
    host::SetClipboard(host.clipboard);
    host::SetShell(host.shell);
    host::SetKeyboard(host.keyboard);
    host::SetLocale(nullptr);
    test::TempDir dir;
    const auto opener = dir.Write("bin/xdg-open",
                                  "#!/bin/sh\nprintf %s \"$1\" > \"$0.got\"\n"
                                  "echo $$ > \"$0.pid.part\"\n/bin/mv \"$0.pid.part\" \"$0.pid\"\n"
                                  "exec /bin/sleep 20\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    // PATH and BROWSER are copied, since setenv and unsetenv may make the pointers from getenv
    // invalid. Afterwards `browser` is used only to tell whether the variable was set.
    const std::string path = std::getenv("PATH");
    const char* browser = std::getenv("BROWSER");
    const std::string browserBefore = browser != nullptr ? browser : "";
    setenv("PATH", (dir / "bin").c_str(), 1);
    unsetenv("BROWSER");
    // The start page in the help folder of the shared help object.
    const std::filesystem::path start =
        QUrl(QString::fromStdString(MTavoHelp::GetHelpInstance().BaseUrl()))
            .toLocalFile()
            .toStdString();
    // An existing start page is left as it is; only a page made here is removed at the end.
    const bool made = !std::filesystem::exists(start);
    if (made) {
        std::filesystem::create_directories(start.parent_path());
        std::ofstream(start) << "<html></html>";
    }

    auto window = LoadedWindow();
    window->resize(501, 521);
    window->show();
    // Help answers the release of F1, not the press.
    QTest::keyRelease(Find<QTreeWidget>(window.get(), "tvwMenu"), Qt::Key_F1);
    bool eventsRan = false;
    QTimer::singleShot(0, [&] { eventsRan = true; });
    const std::filesystem::path pidFile = dir / "bin" / "xdg-open.pid";
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(pidFile); }, 20000));
    const pid_t pid = static_cast<pid_t>(std::stol(test::ReadFile(pidFile)));
    // Signal 0 sends nothing and only asks whether the process exists. The opener sleeps for 20
    // seconds, so had the window waited for it, it would be gone by now.
    EXPECT_EQ(::kill(pid, 0), 0) << "the window waited for the opener to end";
    EXPECT_TRUE(QTest::qWaitFor([&] { return eventsRan; }, 5000));
    EXPECT_NE(test::ReadFile(dir / "bin" / "xdg-open.got").find("tavo_admin"), std::string::npos);
    EXPECT_TRUE(host.msgBox->shown.empty());
    EXPECT_FALSE(test::SaveScreenshot({window.get()}, "shell_main_window_help").empty());

    ::kill(pid, SIGTERM);
    // Waits until the host has noticed the end of the program, so no running opener is carried
    // over into later tests.
    EXPECT_TRUE(QTest::qWaitFor([] { return MQtHost::OpenedProgramsRunning() == 0; }, 20000));
    window->hide();
    // The environment belongs to the whole process, so later tests would otherwise look for
    // programs in the temporary folder.
    setenv("PATH", path.c_str(), 1);
    if (browser != nullptr) setenv("BROWSER", browserBefore.c_str(), 1);
    if (made) std::filesystem::remove(start);
}

}  // namespace
}  // namespace tavo
