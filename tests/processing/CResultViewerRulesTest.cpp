/*
 * Checks the texts and decisions behind viewing a result file: how the file is described, whether
 * a large one is loaded or copied, and whether it may go to another program. Message boxes go to a
 * scripted host, which takes queued answers and records the boxes in shown. The indexes into shown
 * therefore depend on the order of the calls before them.
 */
#include "processing/CResultViewerRules.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "host/Host.h"
#include "host/Scripted.h"
#include "testsupport/TempDir.h"
#include "vb/OleDate.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

TEST(ResultViewerRules, DescriptionsOfAFileThereOrNot) {
    host::ScopedScriptedHost host;
    EXPECT_EQ(CResultViewerRules::NotAvailable("Account Message File"),
              "Account Message File (not available)");
    // The month comes first, the hour is on the twelve-hour clock and the seconds are dropped:
    // 14:05:09 becomes 2:05 PM.
    EXPECT_EQ(CResultViewerRules::Available("Bill Results File", vb::MakeDate(2026, 12, 3, 14, 5, 9)),
              "Bill Results File from 12/3/2026 at 2:05 PM");
}

TEST(ResultViewerRules, LargeFilesAndLargeCopiesAreAskedAbout) {
    host::ScopedScriptedHost host;
    // 1048576 bytes, 1024 times 1024, is the largest size loaded without a question; one byte more
    // asks.
    EXPECT_TRUE(CResultViewerRules::ConfirmLoad("/d/AcctMsg.txt", 1048576));
    EXPECT_TRUE(host.msgBox->shown.empty());
    host.msgBox->Answer(host::vbYes);
    EXPECT_TRUE(CResultViewerRules::ConfirmLoad("/d/AcctMsg.txt", 1048577));
    EXPECT_FALSE(CResultViewerRules::ConfirmLoad("/d/AcctMsg.txt", 5000000)) << "No by default";
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "The file '/d/AcctMsg.txt' is large (about 1024KB) and may take a while to "
              "load.\r\n\r\nDo you still want to load the file?");
    EXPECT_EQ(host.msgBox->shown[0].style,
              host::vbYesNo | host::vbQuestion | host::vbDefaultButton2);
    EXPECT_EQ(host.msgBox->shown[0].title, "View Process File");

    EXPECT_TRUE(CResultViewerRules::ConfirmCopy(true, 500000));
    // 102400, or 100 times 1024, is still copied unasked, while 102401 asks; with true as the
    // first argument even 500000 passes without a box.
    EXPECT_TRUE(CResultViewerRules::ConfirmCopy(false, 102400));
    EXPECT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_FALSE(CResultViewerRules::ConfirmCopy(false, 102401));
    ASSERT_EQ(host.msgBox->shown.size(), 3u);
    EXPECT_EQ(host.msgBox->shown[2].prompt,
              "The file contains a large amount of text.\r\n\r\n"
              "Do you still want to copy it to the clipboard?");
    CResultViewerRules::ShowCopied(true);
    CResultViewerRules::ShowCopied(false);
    EXPECT_EQ(host.msgBox->shown[3].prompt, "The selected data has been copied to the clipboard.");
    EXPECT_EQ(host.msgBox->shown[4].prompt, "The file contents have been copied to the clipboard.");
    EXPECT_EQ(host.msgBox->shown[4].style, host::vbInformation);
}

TEST(ResultViewerRules, OnlyPlainDataFilesGoToAnotherProgram) {
    test::TempDir dir;
    const fs::path data = dir.Write("AcctMsg.txt", "x");
    const fs::path program = dir.Write("run.sh", "#!/bin/sh\n");
    // Makes the script executable by its owner; the missing file and the directory below are
    // refused as well.
    fs::permissions(program, fs::perms::owner_all);
    EXPECT_TRUE(CResultViewerRules::MayOpenExternally(data.string()));
    EXPECT_FALSE(CResultViewerRules::MayOpenExternally(program.string()));
    EXPECT_FALSE(CResultViewerRules::MayOpenExternally((dir / "missing.txt").string()));
    EXPECT_FALSE(CResultViewerRules::MayOpenExternally(dir.path().string()));
}

}  // namespace
}  // namespace tavo
