/*
 * Checks that a navigation key opens its input-source window modally, and that the window of each
 * wrapper names the expected help topic. The opener test registers the windows with the
 * controller, scripts the expected one and then sends the key; the handler closes the window with
 * its button. The help topics are read from freshly built wrappers, without showing a window.
 */
#include <QPushButton>

#include <gtest/gtest.h>

#include "ConnectedMainWindow.h"
#include "WindowOpeners.h"
#include "host/Scripted.h"
#include "inputsources/forms/CFInpSrcAddMachine.h"
#include "inputsources/forms/CFInpSrcCatMaint.h"
#include "inputsources/forms/CFInpSrcMachineList.h"
#include "inputsources/forms/CFInpSrcMaint.h"
#include "inputsources/forms/CFSelectInpSrc.h"
#include "inputsources/forms/CFSelectInpSrcFromCat.h"
#include "shell/CMainController.h"
#include "testsupport/FormsHarness.h"

namespace tavo {
namespace {

// The close field names the button that the handler clicks to end the modal window.
struct KeyCase {
    const char* key;
    const char* window;
    const char* close;
};

class InputSourceOpeners : public testing::TestWithParam<KeyCase> {};

TEST_P(InputSourceOpeners, TheKeyOpensItsWindowModallyOverTheMainWindow) {
    host::ScopedScriptedHost host;
    test::ConnectedMainWindow main;
    CMainController& controller = main.controller;
    QWidget owner;
    controller.RegisteredWindows().owner = &owner;
    AddInputSourceWindows(controller.RegisteredWindows());
    host.msgBox->shown.clear();

    // The checks in the handler do not run if the window never opens; this flag turns that case
    // into a failure.
    bool shown = false;
    test::WindowScript script;
    script.When(GetParam().window, [&](QWidget& w) {
        shown = true;
        EXPECT_TRUE(w.isModal());
        test::Find<QPushButton>(&w, GetParam().close)->click();
    });
    controller.NodeClick(GetParam().key);
    EXPECT_TRUE(shown);
}

// Test names come from the window name, which must be unique and alphanumeric for googletest; the
// key contains underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, InputSourceOpeners,
    testing::Values(KeyCase{"KEY_INPUTSOURCE_MAINT_MACHINELIST", "FInpSrcMachineList", "btnOK"}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.window); });

// The cast is unchecked: Wrapper::Widget() must really return a CFormWindow.
template <class Wrapper>
std::string HelpTopicOf() {
    Wrapper wrapper;
    return static_cast<CFormWindow*>(wrapper.Widget())->HelpTopic();
}

TEST(InputSourceWindows, EachWindowOpensItsHelpTopic) {
    EXPECT_EQ(HelpTopicOf<CFInpSrcMaint>(), "add_input_sources");
    EXPECT_EQ(HelpTopicOf<CFInpSrcCatMaint>(), "categorizing_input");
    EXPECT_EQ(HelpTopicOf<CFInpSrcMachineList>(), "adding_input");
    EXPECT_EQ(HelpTopicOf<CFInpSrcAddMachine>(), "tavo_admin");
    EXPECT_EQ(HelpTopicOf<CFSelectInpSrc>(), "tavo_admin");
    EXPECT_EQ(HelpTopicOf<CFSelectInpSrcFromCat>(), "tavo_admin");
}

}  // namespace
}  // namespace tavo
