// The windows that show the machine list, opened through the main window
// while the database does not answer their reads: on SQLite another
// program's exclusive lock, on PostgreSQL a session the server ended. Each
// says why, and none shows an empty list as the machines listed or offers a
// listed machine as one to add.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QKeySequence>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include "UnreadWindowTest.h"
#include "WindowOpeners.h"
#include "ado/Connection.h"
#include "inputsources/CTableInpSrcCategory.h"
#include "inputsources/CTableInpSrcMachineList.h"
#include "platform/EAdminTables.h"
#include "platform/MAdoHelper.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"
#include "testsupport/TempDir.h"
#include "utilities/CNTMachineList.h"
#include "utilities/forms/CKeyedList.h"
#include "win/Registry.h"

namespace tavo {
namespace {

using test::Find;
using Names = std::vector<std::string>;

constexpr const char* kMachinesNotRead = "Unable to retrieve machine list: ";

/// The input-source windows registered on the main window, with ALPHA and
/// BETA listed; the machine enumeration finds alpha and gamma.
class UnreadMachineLists : public test::UnreadWindowTest {
  protected:
    void SetUp() override {
        UnreadWindowTest::SetUp();
        if (IsSkipped()) return;
        AddInputSourceWindows(main->controller.RegisteredWindows());
        test::CreateTables(conn, settings,
                           {EAdminTable_InpSrcMachineList, EAdminTable_InpSrcCategory,
                            EAdminTable_InpSrcCategorySource});
        CTableInpSrcMachineList machines;
        machines.SetAdoConnectionRef(conn);
        machines.SetConfigSettingsRef(settings.get());
        for (const char* name : {"ALPHA", "BETA"})
            ASSERT_TRUE(machines.AddMachine(name)) << machines.LastErrorMessage();
        ASSERT_EQ(win::Registry::SetValue(
                      win::Hive::LocalMachine, CNTMachineList::MachineListKey,
                      win::RegData::Multi(CNTMachineList::MachineListValue, {"alpha", "gamma"})),
                  win::RegOk);
        host.msgBox->shown.clear();
    }

    static Names Listed(QWidget& window) {
        auto* list = Find<CKeyedList>(&window, "lvwMachineList");
        Names names;
        for (int row = 0; row < list->Count(); ++row) names.push_back(list->Value(row, 0));
        return names;
    }
    Names Stored() { return test::Rows(Reader(), "SELECT MachineName FROM TAVOInpSrcMachineList"); }
    /// The captions of the category tree of `window`, top down.
    static Names Captions(QWidget& window) {
        Names names;
        auto* tree = Find<QTreeWidget>(&window, "tvwCategory");
        for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
            names.push_back((*it)->text(0).toStdString());
        return names;
    }
};

TEST_P(UnreadMachineLists, TheMachineListSaysWhyAndOffersNothingToRemove) {
    auto reads = FailReads({"TAVOInpSrcMachineList"});
    Names shown{"not shown"};
    bool listEnabled = true;
    bool removeEnabled = true;
    test::WindowScript script;
    script.When("FInpSrcMachineList", [&](QWidget& window) {
        shown = Listed(window);
        listEnabled = Find<CKeyedList>(&window, "lvwMachineList")->isEnabled();
        removeEnabled = Find<QPushButton>(&window, "btnRemoveMachine")->isEnabled();
        test::SaveScreenshot({&window}, "FInpSrcMachineListUnread");
        reads->Release();
        Find<QPushButton>(&window, "btnOK")->click();
    });
    main->controller.NodeClick("KEY_INPUTSOURCE_MAINT_MACHINELIST");
    ExpectReadFailureBox(kMachinesNotRead, reads->Ended());
    EXPECT_EQ(shown, Names{});
    EXPECT_FALSE(listEnabled) << "an empty list passes for no machine listed";
    EXPECT_FALSE(removeEnabled);
    EXPECT_EQ(Stored(), (Names{"ALPHA|", "BETA|"}));
}

// Both machines removed while the database refuses (another program's
// exclusive lock, a session the server ended): each refusal says why, and the
// refill after the walk, which cannot read either, keeps the machines the
// list showed, with its buttons, and no further box. On SQLite the removals
// and the refill wait for the lock once in all, and once it is gone a
// removal works again.
TEST_P(UnreadMachineLists, ARefusedRemovalKeepsTheListItShowed) {
    Names before{"not shown"}, after{"not shown"}, afterRelease{"not shown"};
    bool listEnabled = false;
    bool removeEnabled = false;
    bool ended = false;
    long waits = -1;
    Names prompts;
    test::WindowScript script;
    script.When("FInpSrcMachineList", [&](QWidget& window) {
        before = Listed(window);
        auto* list = Find<CKeyedList>(&window, "lvwMachineList");
        auto* remove = Find<QPushButton>(&window, "btnRemoveMachine");
        list->selectAll();
        auto reads = FailReads({"TAVOInpSrcMachineList"});
        ended = reads->Ended();
        for (host::MsgBoxResult answer : {host::vbYes, host::vbYes, host::vbOK, host::vbYes,
                                          host::vbOK})  // confirm each; ALPHA; BETA
            host.msgBox->Answer(answer);
        const long waitsBefore = ado::Connection::LockWaitsGivenUp();
        remove->click();
        waits = ado::Connection::LockWaitsGivenUp() - waitsBefore;
        prompts = host.msgBox->Prompts();
        host.msgBox->shown.clear();
        after = Listed(window);
        listEnabled = list->isEnabled();
        removeEnabled = remove->isEnabled();
        test::SaveScreenshot({&window}, "FInpSrcMachineListRefusedRemoval");
        reads->Release();
        if (!ended) {
            list->clearSelection();
            list->SelectRow(1);
            host.msgBox->Answer(host::vbNo);  // without confirming each
            remove->click();
            afterRelease = Listed(window);
        }
        Find<QPushButton>(&window, "btnOK")->click();
    });
    main->controller.NodeClick("KEY_INPUTSOURCE_MAINT_MACHINELIST");
    EXPECT_EQ(before, (Names{"ALPHA", "BETA"}));
    ASSERT_EQ(prompts.size(), 5u) << ::testing::PrintToString(prompts);
    EXPECT_EQ(prompts[1], "Do you want to remove machine 'ALPHA' from the list?");
    EXPECT_EQ(prompts[3], "Do you want to remove machine 'BETA' from the list?");
    for (const std::string& refusal : {prompts[2], prompts[4]}) {
        const std::string start = "Unable to remove machine from list: \r\n\r\n";
        ASSERT_EQ(refusal.rfind(start, 0), 0u) << refusal;
        if (ended) {
            EXPECT_NE(refusal.find(MAdoHelper::LostConnectionText()), std::string::npos) << refusal;
        } else {
            EXPECT_EQ(refusal.substr(start.size()),
                      "Another program kept the database locked for writing longer than the "
                      "data source's timeout; the machine was not removed. Remove it again when "
                      "that program has finished.");
        }
    }
    EXPECT_EQ(after, before);
    EXPECT_TRUE(listEnabled);
    EXPECT_TRUE(removeEnabled);
    if (ended) {
        EXPECT_EQ(Stored(), (Names{"ALPHA|", "BETA|"}));
        return;
    }
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(afterRelease, Names{"ALPHA"});
    EXPECT_EQ(Stored(), Names{"ALPHA|"});
}

/// A window that reads the machine list as it loads, reached through the
/// main window's node `key` (Add Machine from the machine list window).
struct MachineListRead {
    const char* name;
    const char* key;
    const char* window;
};

/// The same windows and the scheduler's on SQLite, where another program
/// holds an exclusive lock, with the settings stored in the database; the
/// scheduler finds no crontab of the account.
class InputSourcesUnderALock : public UnreadMachineLists {
  protected:
    void SetUp() override {
        UnreadMachineLists::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        AddTaskSchedulerWindows(main->controller.RegisteredWindows());
        test::CreateTables(conn, settings, {EAdminTable_Config, EAdminTable_ConfigOptions});
        host.clock->Advance(200);
        ASSERT_FALSE(settings->Use13Periods());
        ASSERT_EQ(settings->LastErrorMessage(), "");
        const auto crontab =
            bin.Write("crontab", "#!/bin/sh\necho 'no crontab for tester' >&2\nexit 1\n");
        std::filesystem::permissions(crontab, std::filesystem::perms::owner_all);
        setenv("PATH", (bin.path().string() + ":" + path).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", path.c_str(), 1);
        UnreadMachineLists::TearDown();
    }

    test::TempDir bin;
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
};

// Each window that reads the machine list waits for another program's lock
// once in all and then says, after the prefix of its box, that the other
// program kept the database locked, in the sentence the other lists give,
// not the driver's text. The settings are stale when the window reads, so a
// read of them would wait too.
TEST_P(InputSourcesUnderALock, EachReadOfTheMachineListWaitsOnceAndGivesTheLockSentence) {
    const std::string expected = std::string(kMachinesNotRead) +
                                 "Another program kept the database locked for writing longer "
                                 "than the data source's timeout; the machine list could not be "
                                 "read. Try again when that program has finished.";
    for (const MachineListRead& c :
         {MachineListRead{"the machine list", "KEY_INPUTSOURCE_MAINT_MACHINELIST",
                          "FInpSrcMachineList"},
          MachineListRead{"Add Machine", "KEY_INPUTSOURCE_MAINT_MACHINELIST", "FInpSrcAddMachine"},
          MachineListRead{"the machine selector of Input Sources", "KEY_INPUTSOURCE_MAINT_SOURCES",
                          "FInpSrcMaint"},
          MachineListRead{"the machine selector of the scheduler", "KEY_INPUTSOURCE_SCHED",
                          "FInpSrcScheduler"}}) {
        SCOPED_TRACE(c.name);
        host.msgBox->shown.clear();
        std::unique_ptr<test::FailingReads> reads;
        long waits = -1;
        long waitsBefore = 0;
        const auto lock = [&] {
            host.clock->Advance(200);
            reads = FailReads({"TAVOInpSrcMachineList"});
            waitsBefore = ado::Connection::LockWaitsGivenUp();
        };
        const auto release = [&] {
            waits = ado::Connection::LockWaitsGivenUp() - waitsBefore;
            reads->Release();
        };
        const bool addWindow = std::string(c.window) == "FInpSrcAddMachine";
        test::WindowScript script;
        script.When(addWindow ? "FInpSrcMachineList" : c.window, [&](QWidget& window) {
            if (addWindow) {
                lock();
                Find<QPushButton>(&window, "btnAddMachine")->click();
                Find<QPushButton>(&window, "btnOK")->click();
                return;
            }
            release();
            test::SaveScreenshot({&window}, std::string(c.window) + "LockedOut");
            window.hide();
        });
        if (addWindow) {
            script.When(c.window, [&](QWidget& add) {
                release();
                test::SaveScreenshot({&add}, std::string(c.window) + "LockedOut");
                Find<QPushButton>(&add, "btnOK")->click();
            });
        } else {
            lock();
        }
        main->controller.NodeClick(c.key);
        ASSERT_EQ(script.Shown().back(), c.window);
        const std::vector<std::string> prompts = host.msgBox->Prompts();
        ASSERT_FALSE(prompts.empty());
        EXPECT_EQ(prompts[0], expected);
        EXPECT_EQ(waits, 1);
    }
    EXPECT_EQ(Stored(), (Names{"ALPHA|", "BETA|"}));
}

// The category tree under the lock: opening "Input Sources Category
// Maintenance", its Refresh, and Add Task of the scheduler, whose picker
// reads the tree. Each waits once in all and says that the other program
// kept the database locked, not the driver's text; the window that could not
// read its tree when it opened is not shown.
TEST_P(InputSourcesUnderALock, EachReadOfTheCategoriesWaitsOnceAndGivesTheLockSentence) {
    struct Case {
        const char* name;
        const char* key;
        const char* window;  ///< nullptr: read as it opens, not shown
        const char* action;  ///< the window's menu entry or button
    };
    for (const Case& c :
         {Case{"the category window opened", "KEY_INPUTSOURCE_MAINT_CATEGORY", nullptr, nullptr},
          Case{"Refresh of the category window", "KEY_INPUTSOURCE_MAINT_CATEGORY",
               "FInpSrcCatMaint", "mnuViewRefresh"},
          Case{"Add Task of the scheduler", "KEY_INPUTSOURCE_SCHED", "FInpSrcScheduler",
               "btnAddTask"}}) {
        SCOPED_TRACE(c.name);
        host.msgBox->shown.clear();
        std::unique_ptr<test::FailingReads> reads;
        long waits = -1;
        const auto locked = [&](const std::function<void()>& read) {
            host.clock->Advance(200);
            reads = FailReads({"TAVOInpSrcCategory"});
            const long before = ado::Connection::LockWaitsGivenUp();
            read();
            waits = ado::Connection::LockWaitsGivenUp() - before;
            reads->Release();
        };
        test::WindowScript script;
        if (c.window == nullptr) {
            locked([&] { main->controller.NodeClick(c.key); });
            EXPECT_EQ(script.Shown(), Names{});
        } else {
            script.When(c.window, [&](QWidget& window) {
                locked([&] {
                    if (auto* action = window.findChild<QAction*>(c.action))
                        action->trigger();
                    else
                        Find<QPushButton>(&window, c.action)->click();
                });
                test::SaveScreenshot({&window}, std::string(c.window) + "CategoriesLockedOut");
                window.hide();
            });
            main->controller.NodeClick(c.key);
        }
        EXPECT_EQ(host.msgBox->Prompts(),
                  Names{"Another program kept the database locked for writing longer than the "
                        "data source's timeout; the categories could not be read. Try again "
                        "when that program has finished."});
        EXPECT_EQ(waits, 1);
    }
}

// Add of a category while another program holds the database (its
// exclusive lock, its write lock, its read transaction): the write waits for
// the lock once in all, the settings read again included, and then says,
// after the prefix of its box, that the other program kept the database
// locked, not the driver's text; the tree keeps the categories it showed and
// nothing is stored. The same Add once the lock is gone stores the category.
TEST_P(InputSourcesUnderALock, AddOfACategoryWaitsOnceAndGivesTheLockSentence) {
    std::vector<test::OtherProcessLock::NamedHold> holds{
        {"exclusive lock", test::OtherProcessLock::Hold::Exclusive}};
    for (const auto& hold : test::OtherProcessLock::Kinds()) holds.push_back(hold);
    for (const test::OtherProcessLock::NamedHold& hold : holds) {
        SCOPED_TRACE(hold.name);
        const std::string name = std::string("Added during the ") + hold.name;
        const Names stored = test::Rows(Reader(), "SELECT * FROM TAVOInpSrcCategory");
        host.msgBox->shown.clear();
        Names before, failures, after, storedUnderLock, afterUnlocked{"not added"}, treeAdded;
        long waits = -1;
        test::WindowScript script;
        script.When("FInpSrcCatMaint", [&](QWidget& window) {
            auto* tree = Find<QTreeWidget>(&window, "tvwCategory");
            tree->setCurrentItem(tree->topLevelItem(0));
            before = Captions(window);
            auto* add = Find<QPushButton>(&window, "btnAddCategory");
            host.clock->Advance(200);
            test::OtherProcessLock lock(main->env.Database(), {"TAVOInpSrcCategory"}, hold.hold);
            const long waitsBefore = ado::Connection::LockWaitsGivenUp();
            script.AnswerInputBox(name);
            add->click();
            waits = ado::Connection::LockWaitsGivenUp() - waitsBefore;
            lock.Release();
            failures = host.msgBox->Prompts();
            host.msgBox->shown.clear();
            after = Captions(window);
            storedUnderLock = test::Rows(Reader(), "SELECT * FROM TAVOInpSrcCategory");
            test::SaveScreenshot(
                {&window}, "FInpSrcCatMaintAddLockedOut_" + std::to_string(&hold - holds.data()));
            script.AnswerInputBox(name);
            add->click();
            afterUnlocked = host.msgBox->Prompts();
            treeAdded = Captions(window);
            window.hide();
        });
        main->controller.NodeClick("KEY_INPUTSOURCE_MAINT_CATEGORY");
        EXPECT_EQ(failures, Names{"Unable to add category: Another program kept the database "
                                  "locked for writing longer than the data source's timeout; the "
                                  "category was not added. Add it again when that program has "
                                  "finished."});
        EXPECT_EQ(waits, 1);
        EXPECT_EQ(after, before);
        EXPECT_EQ(storedUnderLock, stored);
        EXPECT_EQ(afterUnlocked, Names{});
        Names expected = before;
        expected.push_back(name);
        std::sort(expected.begin(), expected.end());
        std::sort(treeAdded.begin(), treeAdded.end());
        EXPECT_EQ(treeAdded, expected);
        EXPECT_EQ(
            test::Rows(Reader(), "SELECT Name FROM TAVOInpSrcCategory WHERE Name = '" + name + "'"),
            Names{name + "|"});
    }
}

// Add Machine offers the machines found that are not listed: without the
// list it offers none, rather than ALPHA again.
TEST_P(UnreadMachineLists, AddMachineOffersNoMachineItCouldNotCheck) {
    std::unique_ptr<test::FailingReads> reads;
    Names offered{"not shown"};
    bool offeredEnabled = true;
    test::WindowScript script;
    script.When("FInpSrcMachineList", [&](QWidget& window) {
        EXPECT_EQ(Listed(window), (Names{"ALPHA", "BETA"}));
        reads = FailReads({"TAVOInpSrcMachineList"});
        Find<QPushButton>(&window, "btnAddMachine")->click();
        Find<QPushButton>(&window, "btnOK")->click();
    });
    script.When("FInpSrcAddMachine", [&](QWidget& add) {
        offered = Listed(add);
        offeredEnabled = Find<CKeyedList>(&add, "lvwMachineList")->isEnabled();
        test::SaveScreenshot({&add}, "FInpSrcAddMachineUnread");
        reads->Release();
        Find<QPushButton>(&add, "btnOK")->click();
    });
    main->controller.NodeClick("KEY_INPUTSOURCE_MAINT_MACHINELIST");
    EXPECT_EQ(script.Shown(), (Names{"FInpSrcMachineList", "FInpSrcAddMachine"}));
    EXPECT_EQ(offered, Names{});
    EXPECT_FALSE(offeredEnabled);
    // On an ended session the list window's own refresh afterwards fails too.
    const std::vector<std::string> prompts = host.msgBox->Prompts();
    ASSERT_EQ(prompts.size(), reads->Ended() ? 2u : 1u);
    for (const std::string& prompt : prompts)
        EXPECT_EQ(prompt.rfind(kMachinesNotRead, 0), 0u) << prompt;
    EXPECT_EQ(Stored(), (Names{"ALPHA|", "BETA|"}));
}

// The machine selector of "Input Sources" offers only this machine when the
// list cannot be read, and says so.
TEST_P(UnreadMachineLists, TheMachineSelectorSaysWhyItOffersOnlyThisMachine) {
    auto reads = FailReads({"TAVOInpSrcMachineList"});
    Names machines{"not shown"};
    test::WindowScript script;
    script.When("FInpSrcMaint", [&](QWidget& window) {
        auto* box = Find<QComboBox>(&window, "cmbMachineList");
        machines.clear();
        for (int i = 0; i < box->count(); ++i) machines.push_back(box->itemText(i).toStdString());
        reads->Release();
        window.hide();
    });
    main->controller.NodeClick("KEY_INPUTSOURCE_MAINT_SOURCES");
    EXPECT_EQ(machines, Names{"(local)"});
    const std::vector<std::string> prompts = host.msgBox->Prompts();
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(prompts[0].rfind(kMachinesNotRead, 0), 0u) << prompts[0];
}

// "Input Sources Category Maintenance" builds its tree when it loads: a tree
// that cannot be read says why and the window does not open, where it showed
// the root alone as if no category were stored; opened, a refresh (F5) that
// cannot read keeps the categories it showed (SQLite: on PostgreSQL the
// session stays ended).
TEST_P(UnreadMachineLists, TheCategoryTreeIsNotShownEmptyWhenItCannotBeRead) {
    CTableInpSrcCategory categories;
    categories.SetAdoConnectionRef(conn);
    categories.SetConfigSettingsRef(settings.get());
    ASSERT_TRUE(categories.AddCategory(0, "Servers")) << categories.LastErrorMessage();
    const Names stored = test::Rows(Reader(), "SELECT * FROM TAVOInpSrcCategory");
    {
        SCOPED_TRACE("opened");
        test::WindowScript script;
        auto reads = FailReads({"TAVOInpSrcCategory"});
        main->controller.NodeClick("KEY_INPUTSOURCE_MAINT_CATEGORY");
        reads->Release();
        EXPECT_EQ(script.Shown(), Names{});
        ASSERT_EQ(host.msgBox->shown.size(), 1u);
        EXPECT_EQ(host.msgBox->shown[0].style & host::vbCritical, host::vbCritical);
        if (reads->Ended()) {
            EXPECT_NE(host.msgBox->shown[0].prompt.find(MAdoHelper::LostConnectionText()),
                      std::string::npos)
                << host.msgBox->shown[0].prompt;
            return;  // the session stays ended
        }
    }
    {
        SCOPED_TRACE("refreshed");
        host.msgBox->shown.clear();
        Names before, after;
        std::unique_ptr<test::FailingReads> reads;
        test::WindowScript script;
        script.When("FInpSrcCatMaint", [&](QWidget& window) {
            before = Captions(window);
            reads = FailReads({"TAVOInpSrcCategory"});
            for (QAction* action : window.findChildren<QAction*>())
                if (action->shortcut() == QKeySequence(Qt::Key_F5)) action->trigger();
            reads->Release();
            after = Captions(window);
            test::SaveScreenshot({&window}, "FInpSrcCatMaintRefreshUnread");
            window.hide();
        });
        main->controller.NodeClick("KEY_INPUTSOURCE_MAINT_CATEGORY");
        EXPECT_EQ(before, (Names{"Input Source Categories", "Servers"}));
        EXPECT_EQ(after, before);
        ASSERT_EQ(host.msgBox->shown.size(), 1u);
        EXPECT_GT(host.msgBox->shown[0].prompt.size(), 3u);
    }
    EXPECT_EQ(test::Rows(Reader(), "SELECT * FROM TAVOInpSrcCategory"), stored);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(UnreadMachineLists);
INSTANTIATE_TEST_SUITE_P(Db, InputSourcesUnderALock, ::testing::Values(test::DbKind::SQLite),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo
