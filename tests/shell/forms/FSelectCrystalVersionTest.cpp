/*
 * Drives the version dialog through a scripted window: each test registers a handler under the
 * window's name, calls ShowForm, and checks CrystalVersion() once the handler has pressed OK.
 */
#include "CFSelectCrystalVersion.h"

#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "testsupport/FormsHarness.h"

namespace tavo {
namespace {

using test::Find;

TEST(SelectCrystalVersion, OpensOnNineAndGivesTheChosenCode) {
    CFSelectCrystalVersion dialog;
    test::WindowScript script;
    script.When("FSelectCrystalVersion", [](QWidget& window) {
        EXPECT_EQ(window.windowTitle(), "Select Web Reports Version");
        EXPECT_TRUE(Find<QRadioButton>(&window, "optCrystalVersion(1)")->isChecked());
        EXPECT_EQ(Find<QRadioButton>(&window, "optCrystalVersion(3)")->text(),
                  "Reporting Services ");
        window.close();  // the close box does not decline the question
        EXPECT_TRUE(window.isVisible());
        // Moves the choice off the preselected option 1, so the RS expected below can only come
        // from this click.
        Find<QRadioButton>(&window, "optCrystalVersion(3)")->click();
        Find<QPushButton>(&window, "btnOK")->click();
    });
    dialog.ShowForm(1);
    EXPECT_EQ(dialog.CrystalVersion(), "RS");
}

TEST(SelectCrystalVersion, ACodeOfNoOptionSelectsNone) {
    CFSelectCrystalVersion dialog;
    // Set before ShowForm so the dialog opens on a code that matches none of options 0 to 3;
    // pressing OK with nothing selected must keep 11.
    dialog.CrystalVersion("11");
    test::WindowScript script;
    script.When("FSelectCrystalVersion", [](QWidget& window) {
        for (int i = 0; i < 4; ++i) {
            const std::string name = "optCrystalVersion(" + std::to_string(i) + ")";
            EXPECT_FALSE(Find<QRadioButton>(&window, name.c_str())->isChecked()) << name;
        }
        Find<QPushButton>(&window, "btnOK")->click();
    });
    dialog.ShowForm(1);
    EXPECT_EQ(dialog.CrystalVersion(), "11");
}

}  // namespace
}  // namespace tavo
