/*
 * Checks the definition editor's command helpers: how a chosen table or input file becomes the
 * text kept in a box, how such a text is turned back into a path, which input files may be opened,
 * and how an account structure fills the client search fields. The file tests work on real files
 * in a temporary directory. Values carry over from call to call within a test, such as the box and
 * the editor state, so several expectations hold only in the order written.
 */
#include "processing/CEditorCommands.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "host/Scripted.h"
#include "processing/CDefinitionEditorState.h"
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
    // The slash at the end is needed: the expected paths below are this text with a file name put
    // straight after it.
    const std::string folder = (dir / "defs/Nightly").string() + "/";
    EXPECT_EQ(C::TableInitialFolder("", folder), folder);
    EXPECT_EQ(C::TableInitialFolder("Prorate.txt", folder), folder);
    // Only a text with a directory part brings its own start folder. The test does not create this
    // one, so the result comes from the text.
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

    // The way back from a box's text to a file: an existing full path stands as it is, a bare name
    // is put behind the folder.
    EXPECT_EQ(C::TablePath(shared.string(), folder), shared.string());
    EXPECT_EQ(C::TablePath("Prorate.txt", folder), folder + "Prorate.txt");
    // A full path no longer there falls back to the definition folder.
    EXPECT_EQ(C::TablePath("/gone/Prorate.txt", folder), folder + "/gone/Prorate.txt");

    // An input file chosen elsewhere: its name alone.
    ASSERT_TRUE(C::ChosenInput(shared.string(), box));
    EXPECT_EQ(box, "Conv.txt");
    // Unlike ChosenTable, which creates a new name, this refuses a missing file even though its
    // folder exists.
    EXPECT_FALSE(C::ChosenInput((dir / "none.txt").string(), box));
}

TEST(EditorCommands, EditOfAnInputFileOpensOnlyPlainDataFiles) {
    TempDir dir;
    const std::string folder = dir.path().string() + "/";
    dir.Write("Input.txt", "x");
    const fs::path program = dir.Write("run.sh", "#!/bin/sh\n");
    // The owner may read and write this file too, so the refusal expected below is not for want of
    // those permissions.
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

TEST(EditorCommands, SearchFieldsFromAStructureOfUpToNineLevelsOrAfterTheQuestion) {
    host::ScopedScriptedHost host;
    CDefinitionEditorState state;
    // A leftover in the fifth length, beyond the three filled next, shows that unused lengths are
    // cleared.
    state.clientLengths[4] = "7";
    ASSERT_TRUE(C::FillSearchFields(state, "Short", 3, {2, 4, 6}));
    EXPECT_EQ(state.clientOffset, "3");
    EXPECT_EQ(state.clientLengths[2], "6");
    EXPECT_EQ(state.clientLengths[4], "");
    // Without any fields the given position 9 is not used: the offset becomes 1 with a single
    // length of 1.
    ASSERT_TRUE(C::FillSearchFields(state, "Empty", 9, {}));
    EXPECT_EQ(state.clientOffset, "1");
    EXPECT_EQ(state.clientLengths[0], "1");
    EXPECT_EQ(state.clientLengths[1], "");
    const std::vector<long> twelve{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // The answer has to be set before the call that asks. After No the state still holds the
    // values of the "Empty" call.
    host.msgBox->Answer(host::vbNo);
    EXPECT_FALSE(C::FillSearchFields(state, "Long", 5, twelve));
    EXPECT_EQ(state.clientOffset, "1");
    EXPECT_EQ(state.clientLengths[0], "1");
    EXPECT_EQ(state.clientLengths[8], "");
    // With Yes the lengths 1 to 9 fill indexes 0 to 8, and 10 to 12 are left out.
    host.msgBox->Answer(host::vbYes);
    EXPECT_TRUE(C::FillSearchFields(state, "Long", 5, twelve));
    EXPECT_EQ(state.clientOffset, "5");
    EXPECT_EQ(state.clientLengths[8], "9");
    // Four calls asked twice: only the structure of twelve fields raises the question.
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "The Long account structure has more than 9 fields.\r\n\r\nDo you want to "
              "populate the client search fields with the first nine fields from this account "
              "structure?");
    EXPECT_EQ(host.msgBox->shown[0].style, host::vbYesNo);
}

}  // namespace
}  // namespace tavo
