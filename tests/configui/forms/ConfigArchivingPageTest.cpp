// The "Archiving" page of "Configuration Information", opened through the
// main window, over a compression type stored in letters of another case
// (by another program, or by hand).

#include <string>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "ConfigDialogTest.h"
#include "ado/Connection.h"
#include "testsupport/FormsHarness.h"

namespace tavo {
namespace {

using test::Find;

constexpr int kArchiving = 6;

class ConfigArchivingPage : public test::ConfigDialogTest {
  protected:
    void SetUp() override {
        ConfigDialogTest::SetUp();
        host.msgBox->shown.clear();
    }
    /// Stores the compression type as another program would, past the
    /// settings' own rules.
    void StoreType(const std::string& type) {
        conn->Execute(
            "DELETE FROM TAVOConfigOptions WHERE PropertyName = 'ArchiveCompressionType'");
        conn->Execute(
            "INSERT INTO TAVOConfigOptions (PropertyName, PropertyValue, PropertyDescription, "
            "PropertyType, Sequence) VALUES ('ArchiveCompressionType', '" +
            type + "', 'ArchiveCompressionType', 1, 0)");
    }
    /// The "Archiving" page brought forward with a click on its tab.
    static void ClickArchiving(QWidget& window) {
        QTabBar* tabs = Find<QTabWidget>(&window, "sstOptions")->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(kArchiving).center());
        QApplication::processEvents();
        EXPECT_EQ(tabs->currentIndex(), kArchiving);
    }
    /// OK, which closes the dialog (else the test fails, and the dialog is
    /// hidden so that its modal loop ends).
    static void PressOk(QWidget& window) {
        Find<QPushButton>(&window, "btnOK")->click();
        if (!window.isVisible()) return;
        ADD_FAILURE() << "OK did not close the dialog";
        window.hide();
    }
    /// No box was shown since the last.
    void ExpectNoBox() {
        for (const auto& box : host.msgBox->shown) ADD_FAILURE() << box.prompt;
        host.msgBox->shown.clear();
    }
};

// The page shows the type the archive run uses, whatever the letters' case:
// "deflate64" shows as "Deflate64", not as "Deflate (recommended)". Left as
// shown it is never written, also when another field of the page is stored;
// a type chosen is stored in its own form.
TEST_P(ConfigArchivingPage, ShowsTheStoredTypeWithoutRegardToCaseAndWritesItOnlyWhenChanged) {
    struct Case {
        const char* stored;
        const char* shown;
    };
    const Case cases[] = {{"deflate64", "Deflate64"},
                          {"Deflate64", "Deflate64"},
                          {"none", "None"},
                          {"burrowsWheeler", "BurrowsWheeler"},
                          {"deflate", "Deflate (recommended)"}};
    int level = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        StoreType(c.stored);
        host.clock->Advance(1000);
        ++level;
        std::string shown;
        test::WindowScript script;
        script.When("FConfig", [&](QWidget& window) {
            ClickArchiving(window);
            shown =
                Find<QComboBox>(&window, "cmbArchiveCompressionType")->currentText().toStdString();
            if (level == 2) test::SaveScreenshot({&window}, "FConfig-archiving-deflate64");
            // Another field of the page, stored by OK.
            Find<QLineEdit>(&window, "txtArchivePath")
                ->setText(QString::fromStdString(admin.Path().string() + "/archive" +
                                                 std::to_string(level)));
            PressOk(window);
        });
        main->controller.NodeClick("KEY_MAINT_CONFIG");
        ExpectNoBox();
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(Stored("ArchivePath"),
                  admin.Path().string() + "/archive" + std::to_string(level));
        EXPECT_EQ(Stored("ArchiveCompressionType"), c.stored);
    }

    // A type chosen is stored in its own form.
    host.clock->Advance(1000);
    test::WindowScript script;
    script.When("FConfig", [&](QWidget& window) {
        ClickArchiving(window);
        auto* type = Find<QComboBox>(&window, "cmbArchiveCompressionType");
        EXPECT_EQ(type->currentText().toStdString(), "Deflate (recommended)");
        type->setFocus();
        QTest::keyClick(type, Qt::Key_Down);
        EXPECT_EQ(type->currentText().toStdString(), "Deflate64");
        PressOk(window);
    });
    main->controller.NodeClick("KEY_MAINT_CONFIG");
    ExpectNoBox();
    EXPECT_EQ(Stored("ArchiveCompressionType"), "DEFLATE64");
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ConfigArchivingPage);

}  // namespace
}  // namespace tavo
