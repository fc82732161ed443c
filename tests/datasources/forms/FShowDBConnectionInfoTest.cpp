/*
 * These checks drive the connection information window through its real widgets: they fill it
 * through the wrapper, compare its layout in twips, expand and collapse it by clicking a caption,
 * and close it from the keyboard. The steps share one window and build on each other. The
 * collapsed sizes are read before the first click, and the key that closes the window comes last.
 */
#include "datasources/forms/CFShowDBConnectionInfo.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "host/Scripted.h"
#include "testsupport/FormsHarness.h"
#include "utilities/forms/MFormHelper.h"

namespace tavo {
namespace {

using MFormHelper::ToTwips;
using test::Find;

TEST(FShowDBConnectionInfo, TheCaptionClickExpandsToTheDesignNumbersAndBack) {
    host::ScopedScriptedHost host;
    CFShowDBConnectionInfo wrapper;
    QWidget* window = wrapper.Widget();
    wrapper.InfoDataSourceName("TAVO");
    wrapper.InfoPassword("********");
    wrapper.InfoConnectionString("DSN=TAVO;UID=admin;PWD=********");
    EXPECT_EQ(window->windowTitle().toStdString(), "Database Connection Information");
    EXPECT_EQ(Find<QLabel>(window, "lblDSNDriver")->text().toStdString(), "Data Source Driver");
    wrapper.InfoDatabaseFile("/home/u/.local/share/tavo/tavo.db");
    EXPECT_EQ(Find<QLabel>(window, "lblDSNDatabase")->text().toStdString(),
              "/home/u/.local/share/tavo/tavo.db");
    // Every caption is shown whole, its colon included.
    for (const char* name :
         {"lblDSNTitle", "lblDSNDriverTitle", "Label3", "lblDSNUIDTitle", "Label2",
          "lblDSNDatabaseTitle", "lblDSNPWDTitle", "lblDSNConnectionStringTitle"}) {
        auto* caption = Find<QLabel>(window, name);
        EXPECT_TRUE(caption->text().endsWith(':')) << name;
        // The text's advance is measured in the label's own font, so a caption wider than its
        // label fails here instead of being cut off on screen.
        EXPECT_LE(caption->fontMetrics().horizontalAdvance(caption->text()), caption->width())
            << name;
    }
    auto* frame = Find<QFrame>(window, "fraMain");
    auto* ok = Find<QPushButton>(window, "btnOk");
    auto* password = Find<QLineEdit>(window, "txtDSNPWD");
    auto* connection = Find<QPlainTextEdit>(window, "txtDSNConnectionString");
    // isHidden() reports the box's own hidden state. isVisible() would be false for every child
    // here, since the window is not shown yet.
    EXPECT_TRUE(password->isHidden());
    // The design numbers with the database file's row (255 twips) added.
    EXPECT_EQ(ToTwips(frame->height()), 2070);
    EXPECT_EQ(ToTwips(ok->y()), 2655);
    EXPECT_EQ(ToTwips(window->height()), 3465);

    test::WindowScript script;
    // The empty action leaves the window open, so the test itself can click in it after ShowForm.
    script.When("FShowDBConnectionInfo", [](QWidget&) {});
    wrapper.ShowForm(0);  // modeless, through the window kit, which previews its keys
    QTest::mouseClick(Find<QLabel>(window, "lblDSNTitle"), Qt::LeftButton);
    EXPECT_FALSE(password->isHidden());
    EXPECT_FALSE(connection->isHidden());
    EXPECT_TRUE(password->isReadOnly());
    EXPECT_TRUE(connection->isReadOnly());
    EXPECT_EQ(password->text().toStdString(), "********");
    // At 15 twips a pixel, 3308 twips is 220.5 pixels, and 220 whole pixels read back as 3300. The
    // frame, the button and the window each move by the same 1230 twips: 2070 to 3300, 2655 to
    // 3885 and 3465 to 4695.
    EXPECT_EQ(ToTwips(frame->height()), 3300);  // 3308 twips on whole pixels
    EXPECT_EQ(ToTwips(ok->y()), 3885);
    EXPECT_EQ(ToTwips(window->height()), 4695);
    test::SaveScreenshot({window}, "FShowDBConnectionInfo");

    // The text is changed while the window is expanded, so the second click has to return to
    // exactly the collapsed numbers from above.
    wrapper.InfoDriver("SQLite3");  // changed texts do not change the way back
    QTest::mouseClick(Find<QLabel>(window, "lblDSNTitle"), Qt::LeftButton);
    EXPECT_TRUE(password->isHidden());
    EXPECT_EQ(ToTwips(frame->height()), 2070);
    EXPECT_EQ(ToTwips(ok->y()), 2655);
    EXPECT_EQ(ToTwips(window->height()), 3465);

    QTest::keyClick(window, Qt::Key_F1);
    EXPECT_TRUE(host.help->calls.empty());    // no help key
    QTest::keyClick(window, Qt::Key_Return);  // OK is the default button
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace tavo
