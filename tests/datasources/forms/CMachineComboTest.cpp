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
    EXPECT_EQ(reselecting.MachineName(), "(LOCAL)");

    reselecting.Rebuild();
    ASSERT_GE(reselecting.findText("HOSTA"), 1);
    EXPECT_EQ(reselecting.itemText(0).toStdString(), "(LOCAL)");
    reselecting.setCurrentIndex(reselecting.findText("HOSTA"));
    reselecting.Rebuild();
    EXPECT_EQ(reselecting.MachineName(), "HOSTA");

    MachineList("hosta");  // the same machine in other letters is not the choice
    reselecting.Rebuild();
    EXPECT_EQ(reselecting.MachineName(), "(LOCAL)");

    CMachineCombo plain;
    plain.Reset();
    plain.Rebuild();
    plain.setCurrentIndex(plain.findText("hosta"));
    plain.Rebuild();
    EXPECT_EQ(plain.MachineName(), "(LOCAL)");
    EXPECT_FALSE(plain.Rebuilding());
}

}  // namespace
}  // namespace tavo
