#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include "CFTestList.h"
#include "host/Scripted.h"
#include "testsupport/FormsHarness.h"
#include "utilities/forms/CFInputBox.h"
#include "utilities/forms/CFormSettings.h"
#include "utilities/forms/CSysMenu.h"
#include "utilities/forms/MFormHelper.h"
#include "utilities/forms/MFormMenus.h"

namespace tavo::test {
namespace {

// Centred at the size the window had before it was shown (a frame that the
// platform adds on showing is not known before).
QPoint CentreOf(const QWidget& w) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    return {area.x() + (area.width() - w.width()) / 2, area.y() + (area.height() - w.height()) / 2};
}

class ShowFormTest : public ::testing::Test {
  protected:
    ~ShowFormTest() override { MFormHelper::SetAllowModeless(true); }
    host::ScopedScriptedHost host;
};

TEST_F(ShowFormTest, DefaultShowIsModalCentredAndKeepsValuesAfterOk) {
    CFTestList list;
    ASSERT_TRUE(list.RefreshList({{"alpha", "1", ""}}));
    QPoint shownAt;
    bool wasModal = false;
    WindowScript script;
    script.When("FTestList", [&](QWidget& w) {
        shownAt = w.pos();
        wasModal = QApplication::activeModalWidget() == &w;
        Find<QPushButton>(&w, "cmdClose")->click();
    });
    EXPECT_EQ(list.ShowForm(), 1);
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(shownAt, CentreOf(*list.Widget()));
    EXPECT_FALSE(list.Widget()->isVisible());
    EXPECT_EQ(list.Names(), std::vector<std::string>{"alpha"});  // hidden, not unloaded
    EXPECT_EQ(list.Form()->loads, 1);
    EXPECT_GE(list.Form()->activations, 1);
}

TEST_F(ShowFormTest, ModelessRequestBecomesModalWhenTheHostAllowsNone) {
    MFormHelper::SetAllowModeless(false);
    CFTestList list;
    bool wasModal = false;
    WindowScript script;
    script.When("FTestList", [&](QWidget& w) {
        wasModal = QApplication::activeModalWidget() == &w;
        w.hide();
    });
    EXPECT_EQ(list.ShowForm(0), 1);
    EXPECT_TRUE(wasModal);
}

TEST_F(ShowFormTest, ModelessShowReturnsAtOnceWithTheWindowOpen) {
    CFTestList list;
    WindowScript script;
    script.When("FTestList", [](QWidget&) {});
    EXPECT_EQ(list.ShowForm(0), 0);
    EXPECT_TRUE(list.Widget()->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ShowFormTest, OwnerPartlyOffTheScreenStillGivesItsCorner) {
    QWidget owner;
    owner.resize(300, 200);
    owner.move(-100, -50);
    owner.show();
    CFTestList list;
    QPoint shownAt;
    WindowScript script;
    script.When("FTestList", [&](QWidget& w) {
        shownAt = w.pos();
        w.hide();
    });
    list.ShowForm(1, &owner);
    EXPECT_EQ(shownAt, owner.pos());
}

TEST_F(ShowFormTest, CloseBoxAndEscapeOnlyHide) {
    CFTestList list;
    list.RefreshList({{"kept", "", ""}});
    WindowScript script;
    script.When("FTestList", [](QWidget& w) {
        QTest::keyClick(&w, Qt::Key_Escape);
        QTest::keyClick(&w, Qt::Key_Escape, Qt::ShiftModifier);
        EXPECT_TRUE(w.isVisible()) << "Escape must not close the window";
        w.close();
    });
    list.ShowForm(1);
    EXPECT_FALSE(list.Widget()->isVisible());
    EXPECT_EQ(list.Form()->unloads, 0);
    EXPECT_EQ(list.Names(), std::vector<std::string>{"kept"});
}

/// A window whose Cancel button answers Escape.
class EscapeWindow : public CFormWindow {
  public:
    EscapeWindow() {
        setObjectName("FEscape");
        cancel = new QPushButton("Cancel", this);
        connect(cancel, &QPushButton::clicked, this, [this] {
            UserCancel(true);
            hide();
        });
        SetCancelButton(cancel);
    }
    QPushButton* cancel;
};

TEST_F(ShowFormTest, EscapeClicksTheCancelButtonWhenTheWindowNamesOne) {
    CFormWrapper<EscapeWindow> wrapper;
    WindowScript script;
    script.When("FEscape", [](QWidget& w) {
        QTest::keyClick(&w, Qt::Key_Escape);
        if (!w.isVisible()) return;
        ADD_FAILURE() << "Escape left the window open";
        w.hide();
    });
    wrapper.ShowForm(1);
    EXPECT_FALSE(wrapper.Widget()->isVisible());
    EXPECT_TRUE(static_cast<CFormWindow*>(wrapper.Widget())->UserCancel());
}

TEST_F(ShowFormTest, UnshownWindowFailsTheTestInsteadOfHanging) {
    CFTestList list;
    EXPECT_NONFATAL_FAILURE(
        {
            WindowScript script;
            list.ShowForm(1);
        },
        "no window was expected");
    EXPECT_FALSE(list.Widget()->isVisible());
}

TEST_F(ShowFormTest, WindowShownWithoutAnyScriptFailsTheTestInsteadOfHanging) {
    CFTestList list;
    EXPECT_NONFATAL_FAILURE(list.ShowForm(1), "no WindowScript");
    EXPECT_FALSE(list.Widget()->isVisible());
}

TEST_F(ShowFormTest, F1OpensTheWindowsHelpTopicFromAnyControl) {
    CFTestList list;
    WindowScript script;
    script.When("FTestList", [](QWidget& w) {
        QTest::keyRelease(Find<QTreeWidget>(&w, "lvwMain"), Qt::Key_F1);
        QTest::keyRelease(&w, Qt::Key_F2);
        w.hide();
    });
    list.ShowForm(1);
    ASSERT_EQ(host.help->calls.size(), 1u);
    EXPECT_EQ(host.help->calls[0].topic, "test_list");
    EXPECT_EQ(host.help->calls[0].context, "TAVO_Server_Administrator");
}

TEST(FormLifecycle, UnloadRunsOnceAndLeavesNoWindow) {
    CFTestList list;
    ASSERT_TRUE(list.RefreshList({}));
    FTestList* form = list.Form();
    EXPECT_EQ(form->loads, 1);
    list.UnloadForm();
    EXPECT_EQ(list.Widget(), nullptr);
    list.UnloadForm();  // the second call does nothing
    EXPECT_FALSE(list.RefreshList({}));
    EXPECT_TRUE(list.UserCancel());
    EXPECT_EQ(list.ShowForm(), -1);
    EXPECT_TRUE(list.Names().empty());
}

TEST(FormLifecycle, NeverLoadedWindowUnloadsWithoutHandlers) {
    const auto before = MFormHelper::LoadedForms().size();
    int unloads = -1;
    {
        CFTestList list;
        list.AdoConnectionRef(nullptr);  // references do not load the window
        EXPECT_EQ(list.Form()->loads, 0);
        EXPECT_EQ(MFormHelper::LoadedForms().size(), before);
        unloads = list.Form()->unloads;
        list.UnloadForm();
    }
    EXPECT_EQ(unloads, 0);
    EXPECT_EQ(MFormHelper::LoadedForms().size(), before);
}

TEST(FormLifecycle, LoadedListKeepsLoadOrderAndMatchesByName) {
    CFTestList first, second;
    CFInputBox box;
    box.Prompt("loads the box");
    first.RefreshList({});
    auto loaded = MFormHelper::LoadedForms();
    ASSERT_GE(loaded.size(), 2u);
    EXPECT_EQ(loaded[loaded.size() - 2]->objectName(), "FInputBox");
    EXPECT_EQ(loaded.back()->objectName(), "FTestList");
    // Any loaded instance of a window counts, as the kit compares by name.
    EXPECT_TRUE(MFormHelper::IsFormLoaded(*static_cast<CFormWindow*>(second.Widget())));
    first.UnloadForm();
    EXPECT_FALSE(MFormHelper::IsFormLoaded(*static_cast<CFormWindow*>(second.Widget())));
}

TEST(FormLifecycle, ReleasingTheWrapperRunsTheUnloadHandler) {
    auto list = std::make_unique<CFTestList>();
    list->RefreshList({});
    CFormWindow* window = static_cast<CFormWindow*>(list->Widget());
    const auto count = [&] {
        const auto all = MFormHelper::LoadedForms();
        return std::count(all.begin(), all.end(), window);
    };
    EXPECT_EQ(count(), 1);
    list.reset();
    EXPECT_EQ(count(), 0);
}

TEST_F(ShowFormTest, RememberedWindowReopensWhereItWasLeft) {
    QPoint firstShownAt, centre;
    int designWidth = 0;
    {
        CFTestList list;
        list.RememberPlacement("RememberedTestList");
        WindowScript script;
        script.When("FTestList", [&](QWidget& w) {
            firstShownAt = w.pos();
            centre = CentreOf(w);
            designWidth = w.width();
            w.move(20, 30);
            w.resize(w.width() + 40, w.height());
            w.hide();
        });
        list.ShowForm(1);
        EXPECT_EQ(firstShownAt, centre);  // nothing saved: where ShowForm put it
    }
    CFTestList again;
    again.RememberPlacement("RememberedTestList");
    QPoint shownAt;
    QSize shownSize;
    WindowScript script;
    script.When("FTestList", [&](QWidget& w) {
        shownAt = w.pos();
        shownSize = w.size();
        w.hide();
    });
    again.ShowForm(1);
    EXPECT_EQ(shownAt, QPoint(20, 30));
    EXPECT_EQ(shownSize.width(), designWidth + 40);

    auto* form = static_cast<CFormWindow*>(again.Widget());
    form->FormSettings()->FormPositionInitial_Restore();  // "Reset Form Position to Default"
    EXPECT_EQ(form->width(), designWidth);
    EXPECT_EQ(form->pos(), CentreOf(*form));

    // The menu entry the windows add for it does the same.
    QMenu view;
    QAction* reset = MFormMenus::AddResetFormPosition(view, *form, "mnuViewResetFormPosition");
    EXPECT_EQ(reset->text(), "Reset Form Position to Default");
    EXPECT_EQ(reset->objectName(), "mnuViewResetFormPosition");
    EXPECT_EQ(view.actions(), QList<QAction*>{reset});
    form->move(20, 30);
    form->resize(designWidth + 40, form->height());
    reset->trigger();
    EXPECT_EQ(form->width(), designWidth);
    EXPECT_EQ(form->pos(), CentreOf(*form));
}

TEST_F(ShowFormTest, ResetEntryOfAWindowThatRemembersNoPlacementLeavesItWhereItIs) {
    CFTestList list;
    auto* form = static_cast<CFormWindow*>(list.Widget());
    ASSERT_EQ(form->FormSettings(), nullptr);
    QMenu view;
    QAction* reset =
        MFormMenus::AddResetFormPosition(view, *form, "mnuViewResetPosition", "Reset Position");
    EXPECT_EQ(reset->text(), "Reset Position");
    form->move(20, 30);
    reset->trigger();
    EXPECT_EQ(form->pos(), QPoint(20, 30));
}

TEST(SysMenu, RemovesOnlyOnceAWindowIsSet) {
    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    CSysMenu menu;
    menu.Disable_Minimize();
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    menu.WindowHandle(&window);
    menu.Disable_Minimize();
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    menu.Clear();
    menu.Disable_Maximize();
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST(ShowInTaskbar, OwnedWindowBecomesATopLevelWindowOfItsOwn) {
    QWidget owner;
    auto* child = new QWidget(&owner, Qt::Dialog);
    child->resize(120, 80);
    child->move(40, 30);
    MFormHelper::ShowInTaskbar(*child);
    EXPECT_EQ(child->parentWidget(), nullptr);
    EXPECT_TRUE(child->isVisible());
    EXPECT_EQ(child->size(), QSize(120, 80));
    delete child;
}

}  // namespace
}  // namespace tavo::test
