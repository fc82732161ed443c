// The text boxes of the rate code editor take no more than their columns hold.

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>

#include "rates/RateFixture.h"
#include "rates/forms/CFRateCodeMaint.h"
#include "testsupport/FormsHarness.h"

namespace tavo {
namespace {

using test::Find;

// Ties a text box to the TAVORate column it is saved in and to the number of characters both hold.
struct BoxCase {
    const char* box;
    const char* column;
    int width;
};

class RateBoxWidths : public test::RateTest {};

TEST_P(RateBoxWidths, PastingOneCharacterMoreThanTheColumnHoldsStoresExactlyTheWidth) {
    const BoxCase cases[] = {{"txtRateDescription", "Description", 255},
                             {"txtComments", "Comments", 512},
                             {"txtDetailDescription", "DetailDescription", 255},
                             {"txtCurrencySymbol", "CurrencySymbol", 3}};
    ASSERT_TRUE(rates.AddRateCode(0, "STANDARD", "DAY")) << rates.LastErrorMessage();
    // Each pass opens a new editor on the same stored rate code, so the texts saved by earlier
    // passes are loaded again.
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.box);
        CFRateCodeMaint editor;
        editor.AdoConnectionRef(conn);
        editor.ConfigSettingsRef(settings);
        ASSERT_TRUE(editor.RefreshRateCode("STANDARD", "DAY"));
        QWidget* w = editor.Widget();
        w->show();
        auto* box = Find<QLineEdit>(w, c.box);
        EXPECT_EQ(box->maxLength(), c.width);
        // Letters of several bytes count as one character each.
        const QString pasted = QString("ß").repeated(c.width - 1) + "xy";
        // With everything selected the insert replaces the loaded text, which would otherwise take
        // up part of the room. Inserting respects the maximum length: for width 3, "ßßxy" is cut
        // to "ßßx".
        box->selectAll();
        box->insert(pasted);
        EXPECT_EQ(box->text().size(), c.width);
        Find<QPushButton>(w, "btnOk")->click();
        // The text after << is built only when the check fails, so at(0) is not called on an empty
        // list.
        EXPECT_TRUE(host.msgBox->shown.empty()) << host.msgBox->shown.at(0).prompt;
        EXPECT_EQ(Scalar(std::string("SELECT ") + c.column + " FROM TAVORate"),
                  pasted.left(c.width).toStdString());
    }
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(RateBoxWidths);

}  // namespace
}  // namespace tavo
