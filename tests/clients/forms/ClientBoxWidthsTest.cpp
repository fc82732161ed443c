// The text boxes of the client editor take no more than their columns hold.

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>

#include "ClientFixture.h"
#include "clients/forms/CFClientMaint.h"
#include "testsupport/FormsHarness.h"

namespace tavo {
namespace {

using test::Find;

struct BoxCase {
    const char* box;
    const char* column;
    int width;
};

class ClientBoxWidths : public test::ClientTest {};

TEST_P(ClientBoxWidths, PastingOneCharacterMoreThanTheColumnHoldsStoresExactlyTheWidth) {
    const BoxCase cases[] = {{"txtAccountName", "AccountName", 255},
                             {"txtAltAccountCode", "AltAcctCode", 128}};
    ASSERT_TRUE(clients.AddClient(0, "FIN.AR", "STANDARD", "Receivables"));
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.box);
        CFClientMaint editor;
        editor.AdoConnectionRef(conn);
        editor.ConfigSettingsRef(settings);
        ASSERT_TRUE(editor.RefreshClient("FIN.AR"));
        QWidget* w = editor.Widget();
        w->show();
        auto* box = Find<QLineEdit>(w, c.box);
        EXPECT_EQ(box->maxLength(), c.width);
        // Letters of several bytes count as one character each.
        const QString pasted = QString("é").repeated(c.width - 1) + "ab";
        box->selectAll();
        box->insert(pasted);
        EXPECT_EQ(box->text().size(), c.width);
        Find<QPushButton>(w, "btnOk")->click();
        EXPECT_TRUE(host.msgBox->shown.empty()) << host.msgBox->shown.at(0).prompt;
        EXPECT_EQ(Query(std::string("SELECT ") + c.column + " FROM TAVOClient"),
                  std::vector<std::string>{pasted.left(c.width).toStdString() + "|"});
    }
}

/// SQLite keeps what it is given: a value longer than its column, stored
/// before the boxes were limited, exists only there.
class ClientBoxWidthsOnSQLite : public ClientBoxWidths {};

TEST_P(ClientBoxWidthsOnSQLite, AStoredValueLongerThanItsColumnIsShownWholeAndKept) {
    const std::string name(300, 'n');
    ASSERT_TRUE(clients.AddClient(0, "FIN.AR", "STANDARD", name));
    CFClientMaint editor;
    editor.AdoConnectionRef(conn);
    editor.ConfigSettingsRef(settings);
    ASSERT_TRUE(editor.RefreshClient("FIN.AR"));
    EXPECT_EQ(Find<QLineEdit>(editor.Widget(), "txtAccountName")->text().toStdString(), name);
    Find<QLineEdit>(editor.Widget(), "txtAltAccountCode")->setText("AR");
    Find<QPushButton>(editor.Widget(), "btnOk")->click();
    EXPECT_EQ(Query("SELECT AccountName, AltAcctCode FROM TAVOClient"),
              std::vector<std::string>{name + "|AR|"});
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ClientBoxWidths);
INSTANTIATE_TEST_SUITE_P(Db, ClientBoxWidthsOnSQLite, ::testing::Values(test::DbKind::SQLite),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo
