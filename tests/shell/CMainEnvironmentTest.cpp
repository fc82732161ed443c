#include "shell/CMainEnvironment.h"

#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "platform/CWebDSN.h"

namespace tavo {
namespace {

TEST(CMainEnvironment, ListsTheStoreAndReadsTheAdministratorsDataSource) {
    CWebDSN store;
    ASSERT_TRUE(store.UpdateDataSource("Prod", "ProdDSN", "sa", "pw", "", "dbo"));
    ASSERT_TRUE(store.UpdateDataSource("Test", "TestDSN", "tester", "", "", ""));
    CMainEnvironment env;
    std::vector<std::string> ids;
    std::string error;
    ASSERT_TRUE(env.DataSourceIds(ids, error));
    EXPECT_EQ(ids, (std::vector<std::string>{"Prod", "Test"}));

    EXPECT_EQ(env.NewSettings()->DataSource().name, "");
    env.DefaultAdminWebSiteUID("Test");
    EXPECT_EQ(env.DefaultAdminWebSiteUID(), "Test");
    const DataSourceInfo source = env.NewSettings()->DataSource();
    EXPECT_EQ(source.name, "TestDSN");
    EXPECT_EQ(source.userId, "tester");
    EXPECT_NE(env.ConnectionString(source).find("TestDSN"), std::string::npos);
}

TEST(CMainEnvironment, ADataSourceThatCannotOpenGivesNoConnection) {
    CMainEnvironment env;
    EXPECT_EQ(env.OpenConnection({"NoSuchDSN", "", "", "", ""}), nullptr);
}

TEST(CMainEnvironment, TheConversionBuilderRunsOnlyAsARegisteredProgramByAbsolutePath) {
    CMainEnvironment env;
    EXPECT_FALSE(env.RunConversionBuilder());
    test::RegisterProgram("TavoCeGuiLib.CFMain", "true");
    EXPECT_FALSE(env.RunConversionBuilder());
    test::RegisterProgram("TavoCeGuiLib.CFMain", "/bin/true");
    EXPECT_TRUE(env.RunConversionBuilder());
}

}  // namespace
}  // namespace tavo
