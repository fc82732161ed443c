// The sample process definition shipped in "product/Sample Processes": the
// control files the program writes for a new definition, with a description.
// TAVO_WRITE_SAMPLES=1 writes them into the source tree again.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/CConfigSettings.h"
#include "processing/CControlFileAcct.h"
#include "processing/CControlFileBill.h"
#include "processing/CControlFileProcess.h"
#include "processing/CProcessDefList.h"
#include "testsupport/TempDir.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kName = "Sample";

fs::path ShippedDefinitions() {
    return fs::path(TAVO_SOURCE_DIR) / "product" / "Sample Processes";
}

/// Writes the sample definition below `folder` as the program writes a new one.
void WriteSample(const fs::path& folder) {
    fs::create_directories(folder / kName);
    CControlFileProcess process;
    process.DefinitionPath(folder.string());
    process.DefinitionName(kName);
    ASSERT_TRUE(process.LoadFile()) << process.LastErrorMessage();
    process.SetField_Description("Sample process definition: account and bill the sample files");
    ASSERT_TRUE(process.SaveFile()) << process.LastErrorMessage();
    CControlFileAcct acct;
    acct.DefinitionPath(folder.string());
    acct.DefinitionName(kName);
    ASSERT_TRUE(acct.LoadFile()) << acct.LastErrorMessage();
    CControlFileBill bill;
    bill.DefinitionPath(folder.string());
    bill.DefinitionName(kName);
    ASSERT_TRUE(bill.LoadFile()) << bill.LastErrorMessage();
}

TEST(SampleDefinition, TheShippedDefinitionIsWhatTheProgramWritesAndIsListed) {
    const char* write = std::getenv("TAVO_WRITE_SAMPLES");
    if (write != nullptr && std::string(write) == "1") WriteSample(ShippedDefinitions());
    test::TempDir scratch;
    WriteSample(scratch.path());
    for (const char* file : {"ProcessCntl.txt", "AcctCntl.txt", "BillCntl.txt"}) {
        const std::string shipped = test::ReadFile(ShippedDefinitions() / kName / file);
        EXPECT_EQ(shipped, test::ReadFile(scratch / kName / file)) << file;
        EXPECT_NE(shipped.find("\r\n"), std::string::npos) << file;
    }

    CConfigSettings settings;
    settings.SetProcessDefinitionPath(ShippedDefinitions().string());
    CProcessDefList list;
    list.ConfigSettingsRef(&settings);
    std::vector<std::string> names;
    long count = 0;
    ASSERT_TRUE(list.GetDefinitionList(names, count)) << list.LastErrorMessage();
    EXPECT_EQ(names, std::vector<std::string>{kName});
}

}  // namespace
}  // namespace tavo
