/*
 * Checks the window that lists the versions and file paths of the processing engines, driving it
 * through its widgets' object names. Each test first sets up a scripted host and fake engines,
 * then registers the components it needs, because the window reports what is registered when it
 * refreshes. The first two tests build the form directly and call RefreshList themselves, while
 * the last reaches it through the main window's node click.
 */
#include "processing/forms/CFProcessVersions.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "FMain.h"
#include "FakeEngines.h"
#include "ShellTestSupport.h"
#include "host/Scripted.h"
#include "processing/MProcessingEngines.h"
#include "testsupport/FormsHarness.h"
#include "win/Components.h"

namespace tavo {
namespace {

using test::Find;
namespace Engines = MProcessingEngines;

// Looking up the common button base class lets one helper read both check boxes and push buttons.
std::string Caption(QWidget* window, const char* name) {
    return Find<QAbstractButton>(window, name)->text().toStdString();
}
std::string Label(QWidget* window, const char* name) {
    return Find<QLabel>(window, name)->text().toStdString();
}

/// Registers the account engine's resource library beside the engine.
void RegisterResourceLibrary(test::FakeEngines& engines, const std::string& version) {
    win::Component library;
    library.progId = "TavoResr1.Resources";
    library.classId = "{00000000-0000-0000-0000-0000000000AA}";
    library.kind = win::ComponentKind::BuiltIn;
    library.file =
        engines.MachineDir().Write(std::string("bin/") + Engines::ResourceLibraryName, "");
    library.fileVersion = version;
    // ASSERT_EQ needs a function returning void, and on failure it leaves only this helper, so the
    // calling test carries on.
    ASSERT_EQ(win::Components::Register(library), 0);
}

TEST(FProcessVersions, ShowsEachEngineItsLibraryAndWhatIsMissing) {
    host::ScopedScriptedHost host;
    test::FakeEngines engines;
    engines.Register(Engines::AccountEngineProgID, nullptr, "4.1.2200.3");
    engines.Register(Engines::SortProgID, nullptr, "4.1.0.9");
    RegisterResourceLibrary(engines, "4.1.7.0");

    CFProcessVersions wrapper;
    QWidget* window = wrapper.Widget();
    // Until the first refresh the path reads "Unknown", which is distinct from the "Not found"
    // that a refresh gives an unregistered engine.
    EXPECT_EQ(Label(window, "lblAcctEnginePath"), "Unknown");
    ASSERT_TRUE(wrapper.RefreshList());
    EXPECT_EQ(window->windowTitle().toStdString(), "Process Engines Version Information");
    EXPECT_EQ(Caption(window, "chkTavoAcct"), "TAVO Account 4.1.2200.3");
    EXPECT_EQ(Label(window, "lblAcctEnginePath"),
              engines.FileOf(Engines::AccountEngineProgID).string());
    EXPECT_EQ(Label(window, "lblAcctResr1Version"), "TAVOResr1 4.1.7.0");
    // The bill engine is not registered yet, so its caption stays the bare name with no version
    // after it.
    EXPECT_EQ(Caption(window, "chkTavoBill"), "TAVO Bill");
    EXPECT_EQ(Label(window, "lblBillEnginePath"), "Not found");
    EXPECT_EQ(Caption(window, "chkTavoSort"), "TAVO Sort 4.1.0.9");
    EXPECT_EQ(Label(window, "lblSortEnginePath"), engines.FileOf(Engines::SortProgID).string());
    EXPECT_TRUE(Find<QPushButton>(window, "btnOK")->isDefault());
    // In Qt the ampersand marks the mnemonic letter, and text() returns it along with the caption.
    EXPECT_EQ(Find<QPushButton>(window, "btnOK")->text().toStdString(), "C&lose");

    window->show();
    test::SaveScreenshot({window}, "FProcessVersions");

    // F5 after the bill engine was installed shows it in the open window.
    engines.Register(Engines::BillEngineProgID, nullptr, "4.1.2200.5");
    auto* refresh = window->findChild<QAction*>("mnuViewRefresh");
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->shortcut(), QKeySequence(Qt::Key_F5));
    // Triggering the action bypasses the keyboard, which is why the F5 shortcut is checked
    // separately.
    refresh->trigger();
    EXPECT_EQ(Caption(window, "chkTavoBill"), "TAVO Bill 4.1.2200.5");
    EXPECT_EQ(Label(window, "lblBillEnginePath"),
              engines.FileOf(Engines::BillEngineProgID).string());
    Find<QPushButton>(window, "btnOK")->click();
    EXPECT_FALSE(window->isVisible());
}

TEST(FProcessVersions, WithoutRegistrationsTheSortIsTheBuiltInOne) {
    host::ScopedScriptedHost host;
    test::FakeEngines engines;
    CFProcessVersions wrapper;
    // The refresh must succeed even when no engine is registered.
    ASSERT_TRUE(wrapper.RefreshList());
    QWidget* window = wrapper.Widget();
    EXPECT_EQ(Caption(window, "chkTavoAcct"), "TAVO Account");
    EXPECT_EQ(Label(window, "lblAcctEnginePath"), "Not found");
    EXPECT_EQ(Label(window, "lblAcctResr1Version"), "TAVOResr1 Version Unknown");
    // Only the marker is matched, so the rest of the caption may vary; the full text is printed on
    // failure.
    EXPECT_NE(Caption(window, "chkTavoSort").find("(built in)"), std::string::npos)
        << Caption(window, "chkTavoSort");
    EXPECT_FALSE(Label(window, "lblSortEnginePath").empty());
}

TEST(FProcessVersions, TheMainWindowOpensItByItsKey) {
    host::ScopedScriptedHost host;
    test::FakeEngines engines;
    engines.Register(Engines::AccountEngineProgID, nullptr, "4.1.2200.3");
    test::MemoryEnvironment env;
    env.Add("Main", {"good", "admin", "pw", "", ""});
    env.defaultId = "Main";
    FMain main(&env);
    main.Load();
    test::WindowScript script;
    bool shown = false;
    // The handler must be in place before the node click opens the window. Its expectations run
    // only if it is called, so the flag proves that the window appeared.
    script.When("FProcessVersions", [&](QWidget& window) {
        shown = true;
        EXPECT_EQ(Caption(&window, "chkTavoAcct"), "TAVO Account 4.1.2200.3");
        Find<QPushButton>(&window, "btnOK")->click();
    });
    main.Controller().NodeClick("KEY_PROCESS_VERSIONS");
    EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace tavo
