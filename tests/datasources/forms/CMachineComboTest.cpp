/*
 * Checks, with a machine list stored in the registry, which entry a CMachineCombo keeps selected
 * when Rebuild refills it, with and without exact-name reselection.
 */
#include "datasources/forms/CMachineCombo.h"

#include <gtest/gtest.h>

#include "../platform/ConfigTestSupport.h"
#include "utilities/CNTMachineList.h"
#include "win/Registry.h"

namespace tavo {
namespace {

void MachineList(const std::string& lines) {
    win::Registry::SetValue(win::Hive::LocalMachine, CNTMachineList::MachineListKey,
                            win::RegData::String(CNTMachineList::MachineListValue, lines));
}

TEST(CMachineCombo, ARefillKeepsOnlyAnExactlyMatchingMachineWhenAsked) {
    test::ScopedHives hives;
    MachineList("HOSTA\nhostb");
    CMachineCombo reselecting;
    reselecting.SetReselectExactName(true);
    reselecting.Reset();
    EXPECT_EQ(reselecting.count(), 1);
    EXPECT_EQ(reselecting.MachineName(), "(local)");

    // Reset leaves just "(local)"; the stored machines appear after Rebuild, behind it at index 1
    // or later.
    reselecting.Rebuild();
    ASSERT_GE(reselecting.findText("HOSTA"), 1);
    EXPECT_EQ(reselecting.itemText(0).toStdString(), "(local)");
    reselecting.setCurrentIndex(reselecting.findText("HOSTA"));
    reselecting.Rebuild();
    EXPECT_EQ(reselecting.MachineName(), "HOSTA");

    MachineList("hosta");  // the same machine in other letters is not the choice
    reselecting.Rebuild();
    EXPECT_EQ(reselecting.MachineName(), "(local)");

    CMachineCombo plain;
    plain.Reset();
    plain.Rebuild();
    // Without SetReselectExactName even an exact match is lost: the stored list still holds
    // "hosta", yet the refill falls back to "(local)".
    plain.setCurrentIndex(plain.findText("hosta"));
    plain.Rebuild();
    EXPECT_EQ(plain.MachineName(), "(local)");
    EXPECT_FALSE(plain.Rebuilding());
}

}  // namespace
}  // namespace tavo
