/*
 * Checks how windows of the kit are shown, placed, closed, unloaded and given a taskbar entry. A
 * modal ShowForm blocks, so what must be seen or done while a window is open happens in a
 * WindowScript handler or a timer, which stores values for the checks after the call. Several
 * tests touch state shared by the whole process, such as the modeless switch, the show hook, the
 * locale of loaded forms and the saved placements, and put back what later tests rely on.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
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
    // The available area leaves out space taken by taskbars and may not start at 0. With an area
    // 1920 wide at x 0 and a window 400 wide, x is (1920 - 400) / 2 = 760.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    return {area.x() + (area.width() - w.width()) / 2, area.y() + (area.height() - w.height()) / 2};
}

class ShowFormTest : public ::testing::Test {
  protected:
    // The switch is static and outlives the test, so it is set back here even when a test fails
    // halfway.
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
        // Position and modality are read while the window is open; once the close button hides it,
        // the modal state is gone.
        shownAt = w.pos();
        wasModal = QApplication::activeModalWidget() == &w;
        Find<QPushButton>(&w, "cmdClose")->click();
    });
    EXPECT_EQ(list.ShowForm(), 1);
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(shownAt, CentreOf(*list.Widget()));
    EXPECT_FALSE(list.Widget()->isVisible());
    EXPECT_EQ(list.Names(), std::vector<std::string>{"alpha"});  // hidden, not unloaded
    // RefreshList had already loaded the window, so showing it must not run FormLoad a second
    // time.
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
    // Mode 0 was asked for, yet the result is 1, the value a modal run returns.
    EXPECT_EQ(list.ShowForm(0), 1);
    EXPECT_TRUE(wasModal);
}

TEST_F(ShowFormTest, ModelessShowReturnsAtOnceWithTheWindowOpen) {
    CFTestList list;
    WindowScript script;
    script.When("FTestList", [](QWidget&) {});
    // Mode 0 returns 0 without waiting, so no handler has to close the window.
    EXPECT_EQ(list.ShowForm(0), 0);
    EXPECT_TRUE(list.Widget()->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ShowFormTest, OwnerPartlyOffTheScreenStillGivesItsCorner) {
    QWidget owner;
    owner.resize(300, 200);
    // The owner's corner lies outside the screen. The window must open at exactly that corner,
    // neither centred nor pulled back into view.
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
        // The shifted key comes first because the plain Escape hides the window, after which the
        // first check could no longer be made.
        QTest::keyClick(&w, Qt::Key_Escape, Qt::ShiftModifier);
        EXPECT_TRUE(w.isVisible()) << "Shift+Escape must not close the window";
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible()) << "Escape presses Close";
    });
    // A second handler for the same name serves the second ShowForm call; this one closes the
    // window as its close box would.
    script.When("FTestList", [](QWidget& w) { w.close(); });
    list.ShowForm(1);
    EXPECT_FALSE(list.Widget()->isVisible());
    list.ShowForm(1);
    EXPECT_FALSE(list.Widget()->isVisible());
    // Neither way of closing may unload the form: the row is still listed and FormUnload has not
    // run.
    EXPECT_EQ(list.Form()->unloads, 0);
    EXPECT_EQ(list.Names(), std::vector<std::string>{"kept"});
}

/// A window with push buttons of the given captions; a click records the
/// caption and hides the window.
class FButtons : public CFormWindow {
  public:
    explicit FButtons(const std::vector<std::string>& captions) {
        setObjectName("FButtons");
        auto* row = new QHBoxLayout(this);
        for (const std::string& caption : captions) {
            auto* button = new QPushButton(QString::fromStdString(caption), this);
            row->addWidget(button);
            // The caption is captured by value, since the loop's reference is gone by the time of
            // a click.
            connect(button, &QPushButton::clicked, this, [this, caption] {
                clicked = caption;
                hide();
            });
        }
    }
    QPushButton* Button(const std::string& caption) {
        // Compares the full text with its "&" marks, so "C&lose" is found but "Close" is not.
        // Returns null when no button has the caption.
        for (auto* button : findChildren<QPushButton*>())
            if (button->text().toStdString() == caption) return button;
        return nullptr;
    }
    std::string clicked;
};

struct EscapeCase {
    const char* name;
    std::vector<std::string> captions;
    std::string disabled;  ///< a caption whose button is disabled
    std::string pressed;   ///< what Escape presses; "" for nothing
};

class EscapeKey : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeKey, PressesTheCancelOrCloseButtonOfTheWindow) {
    const EscapeCase& c = GetParam();
    FButtons window(c.captions);
    // The result is used without a null check, so a case's disabled caption must be one of its
    // captions.
    if (!c.disabled.empty()) window.Button(c.disabled)->setEnabled(false);
    window.show();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(window.clicked, c.pressed);
    // The window stays open exactly when no button was expected to be pressed.
    EXPECT_EQ(window.isVisible(), c.pressed.empty());
    window.hide();
}

// The "&" marks do not count when Escape looks for its button, but the rest of the caption must
// match as a whole: "Cancel Upgrade" and "Close Date" are passed over. Cancel wins over Close even
// when it stands later in the row, and a disabled button gets no press. The texts before the
// captions become the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Windows, EscapeKey,
    ::testing::Values(
        EscapeCase{"OnlyOk", {"OK"}, "", ""},
        EscapeCase{"ListWindowClose", {"&Add...", "&Remove", "C&lose"}, "", "C&lose"},
        EscapeCase{"EditorCancel", {"&OK", "&Cancel"}, "", "&Cancel"},
        EscapeCase{"CancelBeforeClose", {"C&lose", "Cancel"}, "", "Cancel"},
        EscapeCase{"OtherCancelCaptionsDoNotCount", {"Cancel Upgrade", "C&lose"}, "", "C&lose"},
        EscapeCase{"DisabledCloseIsNotPressed", {"Run", "C&lose"}, "C&lose", ""},
        EscapeCase{"CloseDateIsNoClose", {"OK", "Close Date"}, "", ""}),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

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
        // Names the button explicitly, through the kit's own call.
        SetCancelButton(cancel);
    }
    QPushButton* cancel;
};

TEST_F(ShowFormTest, EscapeClicksTheCancelButtonWhenTheWindowNamesOne) {
    CFormWrapper<EscapeWindow> wrapper;
    WindowScript script;
    script.When("FEscape", [](QWidget& w) {
        QTest::keyClick(&w, Qt::Key_Escape);
        // If Escape failed to hide the window, the modal run would not end, so the handler reports
        // the failure and hides the window itself.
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
    // Passes when the block raises exactly one non-fatal failure containing the given text. The
    // script is created inside the block, so a failure raised when it is destroyed would be caught
    // as well.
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
    // With no script alive, the guard that watches for unexpected windows has to report the window
    // and end its modal run.
    EXPECT_NONFATAL_FAILURE(list.ShowForm(1), "no WindowScript");
    EXPECT_FALSE(list.Widget()->isVisible());
}

TEST_F(ShowFormTest, F1OpensTheWindowsHelpTopicFromAnyControl) {
    CFTestList list;
    WindowScript script;
    script.When("FTestList", [](QWidget& w) {
        // The key goes to the list rather than the window, to show that help works from a child
        // control. F2 is sent too, and the single recorded call proves that it opens nothing.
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
    // Valid until UnloadForm, so the load count is read before that call.
    FTestList* form = list.Form();
    EXPECT_EQ(form->loads, 1);
    list.UnloadForm();
    EXPECT_EQ(list.Widget(), nullptr);
    list.UnloadForm();  // the second call does nothing
    // An unloaded wrapper stays callable but does not load the form again: RefreshList gives
    // false, ShowForm gives -1, the cancel flag reads true and the names are empty.
    EXPECT_FALSE(list.RefreshList({}));
    EXPECT_TRUE(list.UserCancel());
    EXPECT_EQ(list.ShowForm(), -1);
    EXPECT_TRUE(list.Names().empty());
}

TEST(FormLifecycle, NeverLoadedWindowUnloadsWithoutHandlers) {
    // The list of loaded forms is shared by the process, so the test compares with the count at
    // its start instead of expecting 0.
    const auto before = MFormHelper::LoadedForms().size();
    int unloads = -1;
    {
        CFTestList list;
        list.AdoConnectionRef(nullptr);  // references do not load the window
        // Creating the form object and handing it a reference must leave FormLoad unrun and the
        // form out of the loaded list.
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
    // Setting the prompt loads the input box, and RefreshList then loads the first list, so these
    // two end the loaded list in that order. The second list is never loaded.
    box.Prompt("loads the box");
    first.RefreshList({});
    auto loaded = MFormHelper::LoadedForms();
    ASSERT_GE(loaded.size(), 2u);
    EXPECT_EQ(loaded[loaded.size() - 2]->objectName(), "FInputBox");
    EXPECT_EQ(loaded.back()->objectName(), "FTestList");
    // Any loaded instance of a window counts, as the kit compares by name.
    EXPECT_TRUE(MFormHelper::IsFormLoaded(*static_cast<CFormWindow*>(second.Widget())));
    // With the one loaded "FTestList" gone, the same question about the second window now gives
    // false.
    first.UnloadForm();
    EXPECT_FALSE(MFormHelper::IsFormLoaded(*static_cast<CFormWindow*>(second.Widget())));
}

TEST(FormLifecycle, ReleasingTheWrapperRunsTheUnloadHandler) {
    auto list = std::make_unique<CFTestList>();
    list->RefreshList({});
    // After the wrapper is released, this pointer is compared with the entries of the loaded list
    // but not dereferenced.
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
        // The first window is gone before the second is created, so the second can get its place
        // and size from nothing but the saved settings.
        CFTestList list;
        list.RememberPlacement("RememberedTestList");
        WindowScript script;
        script.When("FTestList", [&](QWidget& w) {
            // These values are taken before the move and resize. CentreOf works from the current
            // width, so reading it later would give the centre of the widened window.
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
    // The same name as above ties this window to the placement the first one left; it has to be
    // given before the window is shown.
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
    // The width is checked first because CentreOf uses it: the window must be back at its design
    // width for the centre to be the default one.
    EXPECT_EQ(form->width(), designWidth);
    EXPECT_EQ(form->pos(), CentreOf(*form));

    // The menu entry the windows add for it does the same.
    QMenu view;
    QAction* reset = MFormMenus::AddResetFormPosition(view, *form, "mnuViewResetFormPosition");
    EXPECT_EQ(reset->text(), "Reset Form Position to Default");
    EXPECT_EQ(reset->objectName(), "mnuViewResetFormPosition");
    EXPECT_EQ(view.actions(), QList<QAction*>{reset});
    // Moves and widens the window again, since after the direct restore above the menu entry would
    // have nothing to undo.
    form->move(20, 30);
    form->resize(designWidth + 40, form->height());
    reset->trigger();
    EXPECT_EQ(form->width(), designWidth);
    EXPECT_EQ(form->pos(), CentreOf(*form));
}

TEST_F(ShowFormTest, ResetEntryOfAWindowThatRemembersNoPlacementLeavesItWhereItIs) {
    CFTestList list;
    auto* form = static_cast<CFormWindow*>(list.Widget());
    // Without a RememberPlacement call there are no settings. The menu entry must still be
    // created, and triggering it must leave the window at (20, 30).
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
    // No window is set yet, so this call must change nothing and must not fail.
    menu.Disable_Minimize();
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    menu.WindowHandle(&window);
    menu.Disable_Minimize();
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    // Clear drops the window again, so the next call leaves the maximize button in place.
    menu.Clear();
    menu.Disable_Maximize();
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST(ShowInTaskbar, OwnedWindowBecomesATopLevelWindowOfItsOwn) {
    QWidget owner;
    // The owner would normally delete this child. ShowInTaskbar removes the parent, which is why
    // the test deletes it at the end.
    auto* child = new QWidget(&owner, Qt::Dialog);
    child->resize(120, 80);
    child->move(40, 30);
    MFormHelper::ShowInTaskbar(*child);
    EXPECT_EQ(child->parentWidget(), nullptr);
    EXPECT_TRUE(child->isVisible());
    // Changing a widget's parent resets its window state and hides it, so the helper must show it
    // again at its old size.
    EXPECT_EQ(child->size(), QSize(120, 80));
    delete child;
}


/// A window that acts on its first activation: it gives itself a taskbar
/// entry, or it closes itself.
class FActivatedWindow : public CFormWindow {
  public:
    enum class OnFirstActivation { ShowInTaskbar, CloseItself };
    explicit FActivatedWindow(OnFirstActivation action) : action_(action) {
        setObjectName("FActivatedWindow");
        resize(160, 90);
    }
    int activations = 0;

  protected:
    void FormActivate() override {
        // Taking a taskbar entry shows the window again and may activate it again. The guard keeps
        // the action to the first activation, while the counter goes on counting.
        if (activations++ != 0) return;
        if (action_ == OnFirstActivation::ShowInTaskbar)
            MFormHelper::ShowInTaskbar(*this);
        else
            hide();
    }

  private:
    OnFirstActivation action_;
};

/// An owner window with a button that counts the clicks reaching it through
/// the window system (where a modal window blocks them).
struct ClickableOwner {
    ClickableOwner() {
        owner.resize(200, 120);
        button = new QPushButton("Go", &owner);
        button->setGeometry(10, 10, 80, 30);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        owner.show();
        // Clicks are sent to the native window, so it has to be on the screen before the first
        // one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }
    ~ClickableOwner() { owner.hide(); }
    bool TakesAClick() {
        const int before = clicks;
        // The click goes to the window handle, because sending it straight to the button would
        // bypass the modal block. The button is a direct child, so its geometry is already in
        // window coordinates: (10, 10, 80, 30) has its centre at (49, 24).
        QTest::mouseClick(owner.windowHandle(), Qt::LeftButton, {},
                          button->geometry().center());
        return clicks == before + 1;
    }
    QWidget owner;
    QPushButton* button = nullptr;
    int clicks = 0;
};

TEST(ShowInTaskbar, AModalWindowStaysInItsModalRunUntilItIsClosed) {
    host::ScopedScriptedHost host;
    ClickableOwner main;
    FActivatedWindow window(FActivatedWindow::OnFirstActivation::ShowInTaskbar);
    // Closes the window once it was activated and is showing again.
    bool closedHere = false;
    QTimer closer;
    // An interval of 0 fires whenever the event loop is idle, also inside the modal run. Early
    // ticks return until the window was activated and is visible, as it may be hidden for a moment
    // while it takes its taskbar entry.
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (window.activations == 0 || !window.isVisible()) return;
        EXPECT_EQ(QApplication::activeModalWidget(), &window);
        EXPECT_FALSE(main.TakesAClick()) << "the owner is blocked while the window runs";
        // Set before the window is hidden, so a modal run that ends too early leaves it false and
        // the check below fails.
        closedHere = true;
        closer.stop();
        window.hide();
    });
    closer.start();
    // The unexpected-window guard would step in here, as no WindowScript is used. The hook is
    // taken off for this one show and the guard installed again right after, so that later tests
    // keep it.
    MFormHelper::SetShowHook(nullptr);
    MFormHelper::ShowFormOver(window, 1, &main.owner);
    InstallUnexpectedWindowGuard();
    EXPECT_TRUE(closedHere) << "the modal run ended before the window was closed";
    EXPECT_FALSE(window.isVisible());
    // Without a transient parent the window system no longer treats the window as belonging to the
    // owner.
    EXPECT_EQ(window.windowHandle()->transientParent(), nullptr);
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
    EXPECT_TRUE(main.TakesAClick());
}

TEST(ShowInTaskbar, AModalWindowIsTheActiveWindowAgainAndTakesTheKeysTyped) {
    host::ScopedScriptedHost host;
    ClickableOwner main;
    FActivatedWindow window(FActivatedWindow::OnFirstActivation::ShowInTaskbar);
    auto* field = new QLineEdit(&window);
    field->setObjectName("txtTyped");
    bool active = false;
    // Runs once the modal loop starts. The wait is limited to 5000 ms and its result only stored,
    // so the window is hidden and the run ends even if activation never comes.
    QTimer::singleShot(0, &window, [&] {
        active = QTest::qWaitFor([&] { return window.isActiveWindow(); }, 5000);
        // Typed as the window system delivers it: to the active window's focused field.
        QTest::keyClick(window.windowHandle(), Qt::Key_A);
        QTest::keyClick(window.windowHandle(), Qt::Key_B);
        window.hide();
    });
    MFormHelper::SetShowHook(nullptr);
    MFormHelper::ShowFormOver(window, 1, &main.owner);
    InstallUnexpectedWindowGuard();
    EXPECT_TRUE(active) << "the window is not active after it took its taskbar entry";
    EXPECT_EQ(field->text().toStdString(), "ab");
    EXPECT_EQ(window.windowHandle()->transientParent(), nullptr);
}

TEST(ShowInTaskbar, AWindowClosingItselfOnItsFirstActivationLeavesItsOwnerUsable) {
    host::ScopedScriptedHost host;
    ClickableOwner main;
    // The window hides itself while it is being shown, so the modal run must notice this and
    // return without a timer or handler. A modal state left behind would show as a blocked click
    // on the owner.
    FActivatedWindow window(FActivatedWindow::OnFirstActivation::CloseItself);
    MFormHelper::SetShowHook(nullptr);
    MFormHelper::ShowFormOver(window, 1, &main.owner);
    InstallUnexpectedWindowGuard();
    EXPECT_EQ(window.activations, 1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
    EXPECT_TRUE(main.TakesAClick());
}

}  // namespace
}  // namespace tavo::test
