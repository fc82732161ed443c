/*
 * Checks the rules behind the category tree without opening a window or a database. Keys are built
 * from ids and then read back into a node kind. That kind in turn decides the enabled buttons, the
 * pop-up menu and whether a label may be edited.
 */
#include "inputsources/forms/CInpSrcCatTreeRules.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

using Rules = CInpSrcCatTreeRules;
using Kind = CInpSrcCatTreeRules::NodeKind;

TEST(InpSrcCatTreeRules, KeysCarrySixDigitIdsOrAllTheirDigits) {
    EXPECT_EQ(Rules::RootKey(), "C000000P000000");
    EXPECT_EQ(Rules::CategoryKey(12, 0), "C000012P000000");
    // Six digits is a minimum width, not a limit: 12 is padded to 000012, while 1234567 keeps all
    // seven digits.
    EXPECT_EQ(Rules::CategoryKey(1234567, 999999), "C1234567P999999");
    EXPECT_EQ(Rules::InputSourceKey("0F1E-ABC", 7), "I0F1E-ABCP000007");
    EXPECT_EQ(Rules::KindOfKey(Rules::RootKey()), Kind::Category);
    EXPECT_EQ(Rules::KindOfKey("C000001P000000"), Kind::Category);
    // The id here is CAT, so a C follows the leading I; the key must still be read as an input
    // source's.
    EXPECT_EQ(Rules::KindOfKey("ICATP000001"), Kind::InputSource);
}

TEST(InpSrcCatTreeRules, ANodeEnablesTheButtonsOfItsKind) {
    const Rules::Buttons category = Rules::ButtonsFor(Kind::Category);
    EXPECT_TRUE(category.renameCategory && category.removeCategory && category.addInputSource);
    EXPECT_FALSE(category.removeInputSource);
    const Rules::Buttons source = Rules::ButtonsFor(Kind::InputSource);
    EXPECT_FALSE(source.renameCategory || source.removeCategory || source.addInputSource);
    EXPECT_TRUE(source.removeInputSource);
    for (const Rules::Buttons& b : {category, source}) EXPECT_TRUE(b.addCategory && b.files);
}

TEST(InpSrcCatTreeRules, LabelsAreEditedOnlyOnCategoriesBelowTheRoot) {
    EXPECT_TRUE(Rules::CanEditLabel(Kind::Category, /*IsRoot=*/false));
    EXPECT_FALSE(Rules::CanEditLabel(Kind::Category, /*IsRoot=*/true));
    EXPECT_FALSE(Rules::CanEditLabel(Kind::InputSource, /*IsRoot=*/false));
    EXPECT_STREQ(Rules::PopupMenuFor(Kind::Category), "Category Operations");
    EXPECT_STREQ(Rules::PopupMenuFor(Kind::InputSource), "Input Source Operations");
}

}  // namespace
}  // namespace tavo
