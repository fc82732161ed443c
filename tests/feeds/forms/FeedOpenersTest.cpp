/*
 * Checks that clicking a load entry in the main window's navigation tree opens the matching load
 * window, once for each pair of key and window name.
 */
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>

#include "FMain.h"
#include "ShellTestSupport.h"
#include "host/Scripted.h"
#include "testsupport/FormsHarness.h"

namespace tavo {
namespace {

struct Opener {
    const char* key;
    const char* window;
};

class FeedOpeners : public ::testing::TestWithParam<Opener> {};

TEST_P(FeedOpeners, TheMainWindowOpensTheLoadWindowFromTheNavigationTree) {
    // The main window is given a pointer to `env`, so `host` and `env` are declared first and
    // outlive it.
    host::ScopedScriptedHost host;
    test::MemoryEnvironment env;
    env.Add("Main", {"good", "admin", "pw", "", ""});
    env.defaultId = "Main";
    FMain main(&env);
    main.Load();
    test::WindowScript script;
    bool shown = false;
    // Has to be set before the click, since the window opens during NodeClick; the button press
    // closes it again.
    script.When(GetParam().window, [&](QWidget& window) {
        shown = true;
        test::Find<QPushButton>(&window, "btnCancel")->click();
    });
    main.Controller().NodeClick(GetParam().key);
    EXPECT_TRUE(shown);
}

INSTANTIATE_TEST_SUITE_P(Keys, FeedOpeners,
                         ::testing::Values(Opener{"KEY_DATALOAD_TAVOCBS", "FTavoCBSLoad"},
                                           Opener{"KEY_DATALOAD_TAVOMVS", "FTavoMVSLoad"},
                                           Opener{"KEY_DATALOAD_TAVODT", "FTavoDesktopLoad"}),
                         [](const ::testing::TestParamInfo<Opener>& info) {
                             // Names each case after its window; the test library accepts only
                             // letters, digits and underscores here, without duplicates.
                             return std::string(info.param.window);
                         });

}  // namespace
}  // namespace tavo
