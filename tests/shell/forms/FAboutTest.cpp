/*
 * Drives the about box and the splash window as a user would, with clicks and keys, and reads
 * their labels. A WindowScript holds a handler for a window's object name; the handler runs while
 * that window is shown and has the duty to close it, and Shown then lists the windows that
 * appeared. Message boxes go to the scripted host, where the tests read their text and style.
 */
#include "FAbout.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "CFSplash.h"
#include "FMain.h"
#include "FSplash.h"
#include "ShellTestSupport.h"
#include "host/Scripted.h"
#include "testsupport/FormsHarness.h"

namespace tavo {
namespace {

using test::Find;

TEST(AboutBox, OpensFromTheHelpMenuWithTheConnectionsDatabaseAndWidensOnCtrlShiftAltL) {
    host::ScopedScriptedHost host;
    test::MemoryEnvironment env;
    env.Add("Main", {"good", "admin", "pw", "", ""});
    env.defaultId = "Main";
    FMain main(&env);
    main.Load();

    test::WindowScript script;
    // The handler is set before the menu action is triggered, because it runs inside that trigger
    // and closes the box through its OK button.
    script.When("FAbout", [](QWidget& about) {
        EXPECT_EQ(about.windowTitle(), "About TAVO Administrator");
        EXPECT_TRUE(Find<QLabel>(&about, "lblVersion")->text().startsWith("Version 4.1, Build "));
        const QString details = Find<QPlainTextEdit>(&about, "lblDescription")->toPlainText();
        EXPECT_TRUE(details.contains("Install Version: Unknown")) << details.toStdString();
        EXPECT_TRUE(details.contains("DBMS Name: SQLite")) << details.toStdString();
        EXPECT_TRUE(details.contains("TAVOSORT not installed")) << details.toStdString();

        // Without Shift the key changes nothing. With all three modifiers it works as a toggle: at
        // least 225 wider on the first press, back to the width taken here on the second.
        const int width = about.width();
        QTest::keyClick(&about, Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(about.width(), width);
        QTest::keyClick(&about, Qt::Key_L,
                        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        EXPECT_GE(about.width(), width + 225);
        QTest::keyClick(&about, Qt::Key_L,
                        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(about.width(), width);
        Find<QPushButton>(&about, "cmdOK")->click();
    });
    main.findChild<QAction*>("mnuHelpAbout")->trigger();
    EXPECT_EQ(script.Shown(), std::vector<std::string>{"FAbout"});
}

TEST(AboutBox, WithoutTheSystemInformationProgramSaysItIsUnavailable) {
    host::ScopedScriptedHost host;
    FAbout about;
    about.Load();
    Find<QPushButton>(&about, "cmdSysInfo")->click();
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt, "System Information Is Unavailable At This Time");
    // vbOKOnly is 0, so equality also means that the style carries no icon.
    EXPECT_EQ(host.msgBox->shown[0].style, host::vbOKOnly);
}

TEST(Splash, IgnoresClicksWhileStartingAndClosesOnTheFirstClickAfterwards) {
    CFSplash splash;
    test::WindowScript script;
    script.When("FSplash", [](QWidget& window) {
        auto& splashWindow = static_cast<FSplash&>(window);
        auto* action = Find<QLabel>(&window, "lblAction");
        // The action text decides whether input counts. With this one a click and a key are both
        // ignored; after the "Click on form to remove..." text below, one click on a label is
        // enough to hide the window.
        splashWindow.ActionDescription("Starting...");
        QTest::mouseClick(action, Qt::LeftButton);
        QTest::keyClick(&window, Qt::Key_Space);
        EXPECT_TRUE(window.isVisible());
        splashWindow.ActionDescription("Click on form to remove...");
        QTest::mouseClick(Find<QLabel>(&window, "lblProductName"), Qt::LeftButton);
        EXPECT_FALSE(window.isVisible());
    });
    splash.ActionDescription("Click on form to remove...");
    splash.ShowForm(1);
    EXPECT_EQ(script.Shown(), std::vector<std::string>{"FSplash"});
}

TEST(Splash, ShowsStartingUntilTheHostGivesAnAction) {
    CFSplash splash;
    // The window exists before it is shown, so a text given to the wrapper can be read from it at
    // once.
    auto* window = static_cast<FSplash*>(splash.Widget());
    splash.ActionDescription("Loading data");
    EXPECT_EQ(window->ActionDescription(), "Loading data");
    EXPECT_TRUE(Find<QLabel>(window, "lblVersion")->text().startsWith("Version "));
}

}  // namespace
}  // namespace tavo
