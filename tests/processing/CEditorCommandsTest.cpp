#include "processing/CEditorCommands.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "testsupport/TempDir.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
namespace C = CEditorCommands;

TEST(EditorCommands, TablesChosenInsideTheFolderKeepTheirNameAndOthersTheirPath) {
    TempDir dir;
    fs::create_directories(dir / "defs/Nightly");
    fs::create_directories(dir / "shared");
    const std::string folder = (dir / "defs/Nightly").string() + "/";
    EXPECT_EQ(C::TableInitialFolder("", folder), folder);
    EXPECT_EQ(C::TableInitialFolder("Prorate.txt", folder), folder);
    EXPECT_EQ(C::TableInitialFolder("/data/tables/Prorate.txt", folder), "/data/tables/");

    std::string box = "old";
    // A new name in the folder: created empty, stored by its name (any case).
    ASSERT_TRUE(C::ChosenTable(folder + "Prorate.txt", folder, box));
    EXPECT_EQ(box, "Prorate.txt");
    EXPECT_EQ(ReadFile(fs::path(folder) / "Prorate.txt"), "");
    // An existing table elsewhere keeps its full path and its contents.
    const fs::path shared = dir.Write("shared/Conv.txt", "1,2,A\r\n");
    ASSERT_TRUE(C::ChosenTable(shared.string(), folder, box));
    EXPECT_EQ(box, shared.string());
    EXPECT_EQ(ReadFile(shared), "1,2,A\r\n");
    // A path that cannot be made leaves the box.
    EXPECT_FALSE(C::ChosenTable((dir / "missing/x.txt").string(), folder, box));
    EXPECT_EQ(box, shared.string());

    EXPECT_EQ(C::TablePath(shared.string(), folder), shared.string());
    EXPECT_EQ(C::TablePath("Prorate.txt", folder), folder + "Prorate.txt");
    // A full path no longer there falls back to the definition folder.
    EXPECT_EQ(C::TablePath("/gone/Prorate.txt", folder), folder + "/gone/Prorate.txt");

    // An input file chosen elsewhere: its name alone.
    ASSERT_TRUE(C::ChosenInput(shared.string(), box));
    EXPECT_EQ(box, "Conv.txt");
    EXPECT_FALSE(C::ChosenInput((dir / "none.txt").string(), box));
}

TEST(EditorCommands, EditOfAnInputFileOpensOnlyPlainDataFiles) {
    TempDir dir;
    const std::string folder = dir.path().string() + "/";
    dir.Write("Input.txt", "x");
    const fs::path program = dir.Write("run.sh", "#!/bin/sh\n");
    fs::permissions(program, fs::perms::owner_all);
    using A = C::InputEdit::Action;
    EXPECT_EQ(C::EditInput("  ", folder).action, A::Nothing);
    EXPECT_EQ(C::EditInput("Input.txt", folder).action, A::Open);
    EXPECT_EQ(C::EditInput("Input.txt", folder).path, folder + "Input.txt");
    const auto missing = C::EditInput("None.txt", folder);
    EXPECT_EQ(missing.action, A::Refuse);
    EXPECT_EQ(missing.message, "File '" + folder + "None.txt' could not be found.");
    const auto runnable = C::EditInput("run.sh", folder);
    EXPECT_EQ(runnable.action, A::Refuse);
    EXPECT_EQ(runnable.message, "File '" + folder + "run.sh' could not be opened: Access denied");
}

}  // namespace
}  // namespace tavo
