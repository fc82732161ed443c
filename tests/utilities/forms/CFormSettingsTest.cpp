/*
 * Checks how a window's placement is saved, read back and fitted to the screen. DecideFormRestore
 * is tested as plain arithmetic on placements, ParseNumber on texts under different regional
 * settings, and CFormSettings with real widgets whose values go through the current user's
 * registry. Placements are in twips, 15 to the pixel, while widgets are in pixels. A window is
 * named with FormName and bound with FormReference before it is saved; a second CFormSettings then
 * stands for the window being opened again.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "utilities/forms/CFormSettings.h"
#include "vb/Regional.h"
#include "win/Registry.h"

namespace tavo::test {
namespace {

using Kind = FormRestoreDecision::Kind;

// Left, top, width and height of a 400 x 300 pixel window at 100, 80, the same as in the
// FormSettingsTest fixture.
constexpr FormPlacement Design{1500, 1200, 6000, 4500};
// Same size as Design but another corner, so keeping the present position cannot pass for the
// design placement.
constexpr FormPlacement Current{3000, 3000, 6000, 4500};
constexpr FormPlacement Screen{0, 0, 19200, 14400};  // 1280 x 960 pixels

struct RestoreCase {
    const char* name;
    SavedFormPlacement saved;
    Kind kind;
    FormPlacement expected;  // Place: all four; Centre: left and top
};

class DecideRestore : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(DecideRestore, AppliesTheRule) {
    const RestoreCase& c = GetParam();
    const FormRestoreDecision d = DecideFormRestore(c.saved, Design, "4.1.0", Current, Screen);
    ASSERT_EQ(d.kind, c.kind);
    // The placement of a maximised result is not compared, so its case can leave `expected` empty.
    if (c.kind == Kind::Maximize) return;
    EXPECT_DOUBLE_EQ(d.placement.left, c.expected.left);
    EXPECT_DOUBLE_EQ(d.placement.top, c.expected.top);
    if (c.kind == Kind::Place) {
        EXPECT_DOUBLE_EQ(d.placement.width, c.expected.width);
        EXPECT_DOUBLE_EQ(d.placement.height, c.expected.height);
    }
}

// A negative left centres by the 6000 x 4500 size, not the saved 9000 x 7500, at 6600, 4950. After
// an upgrade a saved width of 5000 is below the design's 6000, so the design wins even over the
// maximised mark, while 9000 x 7500 is kept. Off the screen, left 30000 comes back to 19200 - 9000
// = 10200 and top 20000 to 14400 - 7500 = 6900. A width of 30000 is cut to 19200 and left becomes
// 0, but top 300 stays, as 300 + 7500 still fits.
INSTANTIATE_TEST_SUITE_P(
    Placements, DecideRestore,
    ::testing::Values(
        RestoreCase{"NothingSavedGivesTheDesignPlacement", {{}, false, ""}, Kind::Place, Design},
        RestoreCase{"SavedPlacementSameVersion",
                    {{750, 600, 9000, 7500}, false, "4.1.0"},
                    Kind::Place,
                    {750, 600, 9000, 7500}},
        RestoreCase{
            "MaximisedStaysMaximised", {{750, 600, 9000, 7500}, true, "4.1.0"}, Kind::Maximize, {}},
        RestoreCase{"NegativeLeftCentres",
                    {{-30, 600, 9000, 7500}, false, "4.1.0"},
                    Kind::Centre,
                    {(19200 - 6000) / 2.0, (14400 - 4500) / 2.0, 0, 0}},
        RestoreCase{"ZeroHeightSameVersionCentres",
                    {{750, 600, 9000, 0}, false, "4.1.0"},
                    Kind::Centre,
                    {(19200 - 6000) / 2.0, (14400 - 4500) / 2.0, 0, 0}},
        RestoreCase{"UpgradeWithSmallerSizeTakesDesign",
                    {{750, 600, 5000, 7500}, true, "4.0.9"},
                    Kind::Place,
                    Design},
        RestoreCase{"UpgradeWithLargerSizeKeepsSaved",
                    {{750, 600, 9000, 7500}, false, "4.0.9"},
                    Kind::Place,
                    {750, 600, 9000, 7500}},
        RestoreCase{"BeyondTheRightAndBottomIsClampedOntoTheScreen",
                    {{30000, 20000, 9000, 7500}, false, "4.1.0"},
                    Kind::Place,
                    {19200 - 9000, 14400 - 7500, 9000, 7500}},
        RestoreCase{"WiderThanTheScreenIsCutToItsWidth",
                    {{300, 300, 30000, 7500}, false, "4.1.0"},
                    Kind::Place,
                    {0, 300, 19200, 7500}},
        RestoreCase{"LargerThanTheScreenBothWaysFillsIt",
                    {{1500, 900, 24390, 16000}, false, "4.1.0"},
                    Kind::Place,
                    {0, 0, 19200, 14400}}),
    [](const auto& info) { return std::string(info.param.name); });

// A window's frame (borders, title bar) lies outside its size: the whole
// framed window is kept on the screen.
TEST(DecideRestoreWithAFrame, TheFramedWindowFitsTheScreen) {
    constexpr FormPlacement Frame{0, 0, 60, 450};
    const FormRestoreDecision large = DecideFormRestore({{300, 300, 30000, 20000}, false, "4.1.0"},
                                                        Design, "4.1.0", Current, Screen, Frame);
    ASSERT_EQ(large.kind, Kind::Place);
    EXPECT_DOUBLE_EQ(large.placement.left, 0);
    EXPECT_DOUBLE_EQ(large.placement.top, 0);
    EXPECT_DOUBLE_EQ(large.placement.width, 19200 - 60);
    EXPECT_DOUBLE_EQ(large.placement.height, 14400 - 450);
    // The size fits, so only the corner moves: 18000 + 6000 + 60 is past 19200, giving left 13140,
    // and top becomes 9450 likewise.
    const FormRestoreDecision atTheEdge = DecideFormRestore(
        {{18000, 12000, 6000, 4500}, false, "4.1.0"}, Design, "4.1.0", Current, Screen, Frame);
    ASSERT_EQ(atTheEdge.kind, Kind::Place);
    EXPECT_DOUBLE_EQ(atTheEdge.placement.left, 19200 - 6000 - 60);
    EXPECT_DOUBLE_EQ(atTheEdge.placement.top, 14400 - 4500 - 450);
}

// A window cannot be smaller than its minimum: a saved size below it is
// placed at the size the window will have, so that size fits the screen.
TEST(DecideRestoreWithAMinimum, TheSizeTheWindowWillHaveFitsTheScreen) {
    constexpr FormPlacement Minimum{0, 0, 6000, 6975};
    // Height 6000 grows to 6975 before the corner is fitted, giving top 7425. Fitted by the saved
    // height, top would be 8400 and the window would end at 15375, below the screen's 14400.
    const FormRestoreDecision corner = DecideFormRestore(
        {{18000, 12000, 6000, 6000}, false, "4.1.0"}, Design, "4.1.0", Current, Screen, {}, Minimum);
    ASSERT_EQ(corner.kind, Kind::Place);
    EXPECT_DOUBLE_EQ(corner.placement.height, 6975);
    EXPECT_DOUBLE_EQ(corner.placement.top, 14400 - 6975);
    EXPECT_DOUBLE_EQ(corner.placement.left, 19200 - 6000);
    // Centring uses the minimum too: the current height of 300 is raised to 6975, so top is
    // 3712.5.
    const FormRestoreDecision centred = DecideFormRestore({{-1, -1, 0, 0}, false, "4.1.0"}, Design,
                                                          "4.1.0", {0, 0, 6000, 300}, Screen, {},
                                                          Minimum);
    ASSERT_EQ(centred.kind, Kind::Centre);
    EXPECT_DOUBLE_EQ(centred.placement.top, (14400 - 6975) / 2.0);
}

struct NumberCase {
    const char* name;
    const char* text;
    char decimal;
    double expected;
};

class FormSettingsNumber : public ::testing::TestWithParam<NumberCase> {
  protected:
    // The regional settings outlive the test that sets them, so the defaults are put back for the
    // tests that follow.
    ~FormSettingsNumber() override { vb::SetRegional(vb::RegionalSettings{}); }
};

TEST_P(FormSettingsNumber, ReadsInvariantAndTheUsersForm) {
    vb::RegionalSettings s;
    s.decimalSeparator = GetParam().decimal;
    // Keeps the two separators different; in the comma cases the point becomes the group
    // separator.
    s.groupSeparator = GetParam().decimal == ',' ? '.' : ',';
    vb::SetRegional(s);
    EXPECT_DOUBLE_EQ(CFormSettings::ParseNumber(GetParam().text), GetParam().expected);
}

// 1234.5 is read with its point even where the user's decimal separator is a comma. 1234,5 gives
// 0, not 12345, where the comma is the group separator, and 12ab gives 0, not 12: a text is read
// whole or not at all.
INSTANTIATE_TEST_SUITE_P(Texts, FormSettingsNumber,
                         ::testing::Values(NumberCase{"Whole", "4515", '.', 4515},
                                           NumberCase{"Invariant", "1234.5", ',', 1234.5},
                                           NumberCase{"UsersComma", "1234,5", ',', 1234.5},
                                           NumberCase{"CommaWhereNotTheUsers", "1234,5", '.', 0},
                                           NumberCase{"Letters", "12ab", '.', 0},
                                           NumberCase{"Empty", "", '.', 0},
                                           NumberCase{"Negative", "-30", '.', -30}),
                         [](const auto& info) { return std::string(info.param.name); });

class FormSettingsTest : public ::testing::Test {
  protected:
    FormSettingsTest() {
        window.resize(400, 300);
        window.move(100, 80);
        settings.FormName(name);
        settings.FormReference(&window);
    }
    static std::string Key(const std::string& form) {
        return "SOFTWARE\\TAVO\\Admin\\FormSettings\\" + form;
    }
    std::string Stored(const std::string& value) const {
        win::RegData data;
        // Gives a mark of its own for a missing value, to tell it from one stored empty.
        if (win::Registry::QueryValue(win::Hive::CurrentUser, Key(name), value, data) != win::RegOk)
            return "<missing>";
        return data.text;
    }
    QPoint Centred(QSize size) const {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        return {area.x() + (area.width() - size.width()) / 2,
                area.y() + (area.height() - size.height()) / 2};
    }

    /// `again` opened as the window is (at 400 x 300, its design size), with
    /// its remembered placement restored.
    void Reopen(QWidget& again, CFormSettings& reopened) const {
        again.resize(400, 300);
        reopened.FormName(name);
        reopened.FormReference(&again);
        // Records the design size first; after the restore the window may already have its
        // remembered size.
        reopened.FormPositionInitial_Save();
        reopened.FormPositionSettings_Restore();
    }

    // The running test's name, so each test works under a registry key of its own.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    QWidget window;
    CFormSettings settings;
};

TEST_F(FormSettingsTest, SaveWritesInvariantTwipsAndTheVersion) {
    settings.FormPositionSettings_Save();
    EXPECT_EQ(Stored("PosMaximized"), "N");
    EXPECT_EQ(Stored("PosHeight"), "4500");
    // 100 pixels x 15 = 1500 twips; top 80, width 400 and height 300 scale alike.
    EXPECT_EQ(Stored("PosLeft"), "1500");
    EXPECT_EQ(Stored("PosTop"), "1200");
    EXPECT_EQ(Stored("PosWidth"), "6000");
    EXPECT_EQ(Stored("LastAppVersion"), CFormSettings::AppVersion());
}

TEST_F(FormSettingsTest, ReopenedWindowReturnsWhereItWasLeft) {
    settings.FormPositionInitial_Save();
    window.move(200, 150);
    window.resize(500, 350);
    settings.FormPositionSettings_Save();

    QWidget again;
    CFormSettings reopened;
    Reopen(again, reopened);
    EXPECT_EQ(again.pos(), QPoint(200, 150));
    EXPECT_EQ(again.size(), QSize(500, 350));

    again.move(10, 10);  // a second activation does not move it back ...
    // A CFormSettings object restores once unless the argument says otherwise, so a window moved
    // since then stays put.
    reopened.FormPositionSettings_Restore();
    EXPECT_EQ(again.pos(), QPoint(10, 10));
    reopened.FormPositionSettings_Restore(/*AllowMoreThanOneRestore=*/true);  // ... unless asked
    EXPECT_EQ(again.pos(), QPoint(200, 150));
}

// A window left larger than the screen (a screen since made smaller, or a
// window once widened by its contents) comes back within the screen's
// available area, whole, and is saved so.
TEST_F(FormSettingsTest, AWindowSavedLargerThanTheScreenReopensWithinIt) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    window.resize(area.width() + 26, area.height() + 40);
    // Starts 10 pixels in and runs over both far edges, so the restore has to shift it as well as
    // cut it.
    window.move(area.topLeft() + QPoint(10, 10));
    settings.FormPositionSettings_Save();

    QWidget again;
    CFormSettings reopened;
    Reopen(again, reopened);
    EXPECT_EQ(again.frameGeometry(), area);
    reopened.FormPositionSettings_Save();
    EXPECT_EQ(CFormSettings::ParseNumber(Stored("PosWidth")), area.width() * 15.0);
}

// A window saved smaller than its minimum near the screen's bottom right
// corner grows to its minimum and still lies wholly on the screen.
TEST_F(FormSettingsTest, AWindowSavedBelowItsMinimumNearTheCornerReopensWithinTheScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    window.resize(400, 400);
    // As saved, the window just fits. Grown to 465 high at the same top it would end 64 pixels
    // below the area, so the restore has to move it up.
    window.move(area.right() - 400, area.bottom() - 400);
    settings.FormPositionSettings_Save();

    QWidget again;
    // Set before Reopen, since the restore has to know the minimum to place the window by it.
    again.setMinimumSize(400, 465);
    CFormSettings reopened;
    Reopen(again, reopened);
    EXPECT_EQ(again.size(), QSize(400, 465));
    EXPECT_TRUE(area.contains(again.frameGeometry())) << "placed at " << again.frameGeometry().y()
                                                      << ", " << again.frameGeometry().height()
                                                      << " high";
}

TEST_F(FormSettingsTest, MaximisedSaveWritesOnlyTheMark) {
    settings.FormPositionSettings_Save();
    window.setWindowState(Qt::WindowMaximized);
    settings.FormPositionSettings_Save();
    EXPECT_EQ(Stored("PosMaximized"), "Y");
    EXPECT_EQ(Stored("PosWidth"), "6000");  // from the earlier save

    window.setWindowState(Qt::WindowNoState);
    window.move(5, 5);
    CFormSettings reopened;
    reopened.FormName(name);
    reopened.FormReference(&window);
    // The saved corner is 100, 80; the window staying at 5, 5 shows that a maximised restore sets
    // the state without moving it.
    reopened.FormPositionSettings_Restore();
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(window.pos(), QPoint(5, 5));
}

TEST_F(FormSettingsTest, LettersInTheHeightCentreTheWindow) {
    settings.FormPositionSettings_Save();
    // Letters read as 0, and a height of 0 saved under the same version centres the window, as in
    // the ZeroHeightSameVersionCentres case.
    ASSERT_TRUE(settings.UpdateSettingValue("PosHeight", "tall"));
    settings.FormPositionSettings_Restore();
    EXPECT_EQ(window.pos(), Centred(window.size()));
}

TEST_F(FormSettingsTest, ResetPutsTheDesignSizeInTheCentre) {
    settings.FormPositionInitial_Save();
    window.resize(700, 500);
    window.move(0, 0);
    // Brings back the recorded size but not the recorded corner 100, 80: the window is centred
    // instead.
    settings.FormPositionInitial_Restore();
    EXPECT_EQ(window.size(), QSize(400, 300));
    EXPECT_EQ(window.pos(), Centred(QSize(400, 300)));
    EXPECT_EQ(Stored("PosMaximized"), "<missing>");  // nothing written
}

TEST_F(FormSettingsTest, OwnValuesRoundTripUnderTheWindowsKey) {
    EXPECT_EQ(settings.GetSettingValue("LastUnloadPath"), "");
    EXPECT_TRUE(settings.UpdateSettingValue("LastUnloadPath", "/tmp/unload/"));
    // Value names are matched without regard to case.
    EXPECT_EQ(settings.GetSettingValue("lastunloadpath"), "/tmp/unload/");
    EXPECT_TRUE(settings.SettingValueExists("LastUnloadPath"));
    // Writing an empty text succeeds, yet the value then counts as not existing; a missing value
    // reads as empty as well.
    EXPECT_TRUE(settings.UpdateSettingValue("Empty", ""));
    EXPECT_FALSE(settings.SettingValueExists("Empty"));

    CFormSettings other;  // "Default" key
    EXPECT_EQ(other.FormName(), "Default");
    EXPECT_EQ(other.GetSettingValue("LastUnloadPath"), "");
}

}  // namespace
}  // namespace tavo::test
