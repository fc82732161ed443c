/*
 * Tests the category tree, kept as rows of id, name and parent id with 0 as the parent of the top
 * level, and its way through a text file with one path per line. The tests build a tree with Add,
 * change it through categories, or save, empty and load it, and compare the result. Children reads
 * one level through the class, while AllCategories reads the whole table with SQL. Sources filed
 * through members show what becomes of them when their category goes. The file tests also look at
 * raw bytes, because the encoding depends on the names saved.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "InpSrcTestSupport.h"
#include "testsupport/SharedFolder.h"

namespace tavo {
namespace {

using Lines = std::vector<std::string>;

// Without Utf8 the lines are compared as the Windows-1252 bytes on disk, so an é is the single
// byte E9. With it the file is expected to be UTF-8 behind its mark.
Lines Body(const std::filesystem::path& file, bool Utf8 = false) {
    return test::ExportBody(file, "# Automated Export of Input Source Category Tree", Utf8);
}

class InputSourceTables : public test::InpSrcTablesTest {
  protected:
    // Gives "id|name" for the direct children of `parent`, in the order the class lists them,
    // which is by name and not by id.
    Lines Children(int32_t parent) {
        std::vector<std::vector<std::string>> rows;
        long count = -1;
        EXPECT_TRUE(categories.GetCategoryList(parent, rows, count))
            << categories.LastErrorMessage();
        Lines out;
        for (const auto& row : rows) out.push_back(row[0] + "|" + row[1]);
        return out;
    }
    // Goes past the class, so it also shows rows that a listing by parent would not reach.
    Lines AllCategories() {
        return test::Rows(conn, "SELECT CategoryUID, Name, ParentUID FROM TAVOInpSrcCategory");
    }
};

TEST_P(InputSourceTables, CategoriesGetNewIdsAndRefuseATakenSiblingName) {
    EXPECT_TRUE(Children(0).empty());
    EXPECT_EQ(Add(0, "Finance"), 1);
    EXPECT_EQ(Add(0, "Apps"), 2);
    // Ids run through the whole tree and do not start again under each parent: the first child of
    // category 1 gets 3.
    EXPECT_EQ(Add(1, "Servers"), 3);
    EXPECT_EQ(Children(0), (Lines{"2|Apps", "1|Finance"}));

    int32_t id = -1;
    // Sibling names are compared without regard to case. A refused add still sets `id`, to the
    // category that already has the name, here 3.
    EXPECT_FALSE(categories.AddCategory(1, "sERVERS", id));
    EXPECT_EQ(categories.LastErrorMessage(), "Category name already exists.");
    EXPECT_EQ(id, 3);
    // The same name under another parent is another category.
    EXPECT_EQ(Add(2, "Servers"), 4);

    EXPECT_FALSE(categories.AddCategory(0, std::string(256, 'n'), id));
    EXPECT_EQ(categories.LastErrorMessage(), "The category name is longer than 255 characters.");
    // The limit holds for renaming too. The name is refused and not cut.
    EXPECT_FALSE(categories.RenameCategory(0, 1, std::string(256, 'n')));
    EXPECT_EQ(categories.LastErrorMessage(), "The category name is longer than 255 characters.");

    // Renaming makes no sibling test.
    ASSERT_TRUE(categories.RenameCategory(0, 2, "Finance"));
    EXPECT_EQ(Children(0).size(), 2u);
    // Two siblings are now called Finance and either id may be found, so the test asks only that
    // one is.
    EXPECT_NE(categories.GetCategoryId(0, "Finance"), -1);
    // The apostrophe must reach the SQL as part of the name, both in the rename and in the lookup
    // below.
    ASSERT_TRUE(categories.RenameCategory(0, 2, "It's"));
    EXPECT_EQ(categories.GetCategoryId(0, "It's"), 2);
    EXPECT_EQ(categories.GetCategoryId(0, "Nothing"), -1);
}

TEST_P(InputSourceTables, RemovalNeedsNoSubCategoriesAndIdsAreNotHandedOutAgain) {
    const int32_t a = Add(0, "A");
    const int32_t b = Add(a, "B");
    ASSERT_TRUE(members.AddSource(b, "guid-1", "one", "M1"));
    // Sub-categories block a removal, but sources do not: B goes further down although guid-1 is
    // filed under it.
    EXPECT_FALSE(categories.RemoveCategory(0, a));
    EXPECT_EQ(categories.LastErrorMessage(),
              "Category contains sub-categories which must be removed first");
    ASSERT_TRUE(categories.RemoveCategory(a, b)) << categories.LastErrorMessage();
    // A pair that matches no row is no failure.
    EXPECT_TRUE(categories.RemoveCategory(0, 77));
    // The memberships stay, and their category's id is not handed out again.
    EXPECT_EQ(test::Rows(conn, "SELECT CategoryUID, SrcUID FROM TAVOInpSrcCategorySource"),
              (Lines{std::to_string(b) + "|GUID-1|"}));
    // B had the largest id, so counting on from the categories that are left would give its id to
    // C. The membership of guid-1, which stays in the table, would then show up under C; the list
    // below must be empty.
    EXPECT_EQ(Add(0, "C"), b + 1);
    long count = -1;
    std::vector<std::vector<std::string>> rows;
    ASSERT_TRUE(members.GetSourceListForCategory(b + 1, count, rows));
    EXPECT_EQ(count, 0);

    ASSERT_TRUE(categories.RemoveAllCategories());
    EXPECT_TRUE(AllCategories().empty());
}

// With the options table an empty category another administrator removed
// keeps its id too: the category window that still shows it never files an
// input source under, or renames, a category made later.
TEST_P(InputSourceTables, ARemovedCategorysIdNeverNamesANewOne) {
    test::CreateTables(conn, settings, {EAdminTable_ConfigOptions});
    // The second administrator has settings and a connection of its own, so whatever the two sides
    // know of each other's changes comes from the database.
    CConfigSettings otherSettings;
    otherSettings.SetConnectionString(db->ConnectionString());
    CTableInpSrcCategory other;
    other.SetAdoConnectionRef(db->Open());
    other.SetConfigSettingsRef(&otherSettings);
    const int32_t a = Add(0, "A");
    const int32_t b = Add(a, "B");
    ASSERT_TRUE(other.RemoveCategory(a, b)) << other.LastErrorMessage();
    int32_t c = -1;
    ASSERT_TRUE(other.AddCategory(a, "C", c)) << other.LastErrorMessage();
    EXPECT_EQ(c, b + 1);
    // The pair of A and B matches no row any more, so nothing is renamed, and C, made in the
    // meantime, keeps its name.
    EXPECT_FALSE(categories.RenameCategory(a, b, "Renamed"));
    // The category is looked up before the source is stored, so no membership is left under an id
    // without a category.
    EXPECT_FALSE(members.AddSource(b, "guid-1", "one", "M1"));
    EXPECT_EQ(members.LastErrorMessage(), "Category " + std::to_string(b) + " no longer exists.");
    ASSERT_TRUE(other.RemoveAllCategories()) << other.LastErrorMessage();
    // Emptying the table does not start the ids anew: with A, B and C as 1, 2 and 3, D gets 4.
    EXPECT_EQ(Add(0, "D"), c + 1);
    EXPECT_EQ(AllCategories(), (Lines{std::to_string(c + 1) + "|D|0|"}));
}

TEST_P(InputSourceTables, TheLargestIdOverflows) {
    // 2147483647 is the largest int32_t, so there is no next id. The add fails with an error
    // instead of wrapping round to a negative id, and no row is written.
    conn->Execute(
        "INSERT INTO TAVOInpSrcCategory (CategoryUID, Name, ParentUID) "
        "VALUES (2147483647, 'Top', 0)");
    int32_t id = -1;
    EXPECT_FALSE(categories.AddCategory(0, "Next", id));
    EXPECT_EQ(categories.LastErrorMessage(), "Err#6: Overflow");
    EXPECT_EQ(AllCategories().size(), 1u);
}

TEST_P(InputSourceTables, ReferencesAreCheckedConnectionFirst) {
    CTableInpSrcCategory bare;
    EXPECT_FALSE(bare.AddCategory(0, "x"));
    EXPECT_EQ(bare.LastErrorMessage(), "The ADO Connection reference has not been set.");
    // -1 stands for a failed lookup as well as for a name that is not there; the message tells the
    // reason.
    EXPECT_EQ(bare.GetCategoryId(0, "x"), -1);
    bare.SetAdoConnectionRef(conn);
    EXPECT_FALSE(bare.RemoveAllCategories());
    EXPECT_EQ(bare.LastErrorMessage(), "The Config Settings reference has not been set.");
    std::vector<std::vector<std::string>> rows;
    long count = -1;
    // Listing needs the connection alone, so it succeeds here without the settings.
    EXPECT_TRUE(bare.GetCategoryList(0, rows, count));
    EXPECT_EQ(count, 0);
}

struct PathCase {
    const char* name;
    const char* path;
    const char* expected;  // the category's name, or "" for -1
};

// A suite of its own on the same fixture. It does not take over the tests of InputSourceTables and
// needs its own instantiation.
class CategoryPaths : public InputSourceTables {};

TEST_P(CategoryPaths, ResolveByTheRulesOfTheFile) {
    const int32_t a = Add(0, "A");
    const int32_t b = Add(a, "B");
    // A top-level category with an empty name gives the empty path and the lone backslash
    // something to find.
    Add(0, "");
    // Backslashes at the start, at the end or doubled add no level: "\A\\B" is walked as A and
    // then B. A path with no name in it stands for the empty name at the top level. If one level
    // is missing the whole path fails, even where a later name exists, as in "\X\B".
    const std::vector<PathCase> cases = {
        {"leading backslash", "\\A\\B", "B"},
        {"without the leading backslash", "A\\B", "B"},
        {"doubled backslash", "\\A\\\\B", "B"},
        {"trailing backslash", "\\A\\", "A"},
        {"top level", "\\A", "A"},
        {"missing last level", "\\A\\C", ""},
        {"missing first level", "\\X\\B", ""},
        {"empty path names the empty name", "", "<empty>"},
        {"lone backslash names the empty name", "\\", "<empty>"},
    };
    for (const PathCase& c : cases) {
        const long id = categories.GetCategoryIdFromPath(c.path);
        const std::string expected = c.expected;
        if (expected.empty()) {
            EXPECT_EQ(id, -1) << c.name;
        } else if (expected == "<empty>") {
            // The empty name needs a marker of its own, because "" in the table of cases already
            // means -1.
            EXPECT_EQ(id, categories.GetCategoryId(0, "")) << c.name;
        } else {
            EXPECT_EQ(id, expected == "B" ? b : a) << c.name;
        }
    }
    // TreeGetCategoryIdFromPath leaves the id alone when a name is missing.
    int32_t kept = 99;
    // The call returns 0 here as well as for the path found below, so only the id tells the two
    // apart. A caller has to set it to a value it can recognise beforehand.
    EXPECT_EQ(categories.TreeGetCategoryIdFromPath(0, "\\A\\Missing", kept), 0);
    EXPECT_EQ(kept, 99);
    // The path starts at the given category and not at the top level, so "B" is looked for among
    // the children of A.
    EXPECT_EQ(categories.TreeGetCategoryIdFromPath(a, "B", kept), 0);
    EXPECT_EQ(kept, b);
}

TEST_P(InputSourceTables, TheCategoryFileRoundTrips) {
    const int32_t fin = Add(0, "Finance");
    Add(fin, "Servers");
    Add(fin, "Apps");
    // An é is the two bytes C3 A9 in the database text and the single byte E9 in the Windows-1252
    // file.
    Add(0, "Caf\xC3\xA9");
    Add(0, "Back\\slash");
    const auto file = files / "categories.txt";
    ASSERT_TRUE(categories.BatchUnloadToFile(file.string())) << categories.LastErrorMessage();
    const std::string bytes = test::ReadFile(file);
    EXPECT_TRUE(
        bytes.starts_with("# Automated Export of Input Source Category Tree\r\n"
                          "# Export Date/Time: "));
    EXPECT_NE(bytes.find(" at "), std::string::npos);
    EXPECT_NE(bytes.find("\r\n#\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\\Caf\xE9\r\n"), std::string::npos) << "Windows-1252 on disk";
    // A parent comes before its children, and siblings are sorted by name, not by the order they
    // were added in: Apps before Servers.
    EXPECT_EQ(Body(file), (Lines{"\\Back\\slash", "\\Caf\xE9", "\\Finance", "\\Finance\\Apps",
                                 "\\Finance\\Servers"}));
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));

    ASSERT_TRUE(categories.RemoveAllCategories());
    ASSERT_TRUE(categories.BatchLoadFromFile(file.string())) << categories.LastErrorMessage();
    const auto again = files / "again.txt";
    ASSERT_TRUE(categories.BatchUnloadToFile(again.string()));
    // A name holding a backslash comes back as two nested categories.
    EXPECT_EQ(Body(again), (Lines{"\\Back", "\\Back\\slash", "\\Caf\xE9", "\\Finance",
                                  "\\Finance\\Apps", "\\Finance\\Servers"}));
    // Loading a file whose paths all exist creates nothing.
    const Lines before = AllCategories();
    ASSERT_TRUE(categories.BatchLoadFromFile(file.string()));
    EXPECT_EQ(AllCategories(), before);
    // The message of a refused add stays behind although the load succeeded, so LastErrorMessage
    // means something only after a call that returned false.
    EXPECT_EQ(categories.LastErrorMessage(), "Category name already exists.");
}

// What a save writes, a load reads back exactly.
TEST_P(InputSourceTables, TheCategoryFileReadsBackAsItWasWritten) {
    for (const test::ReadBackCase& c : test::ReadBackCases()) {
        SCOPED_TRACE(c.name);
        // Empties the table so that names of the case before do not mix with this one.
        ASSERT_TRUE(categories.RemoveAllCategories());
        for (const std::string& name : c.texts) Add(0, name);
        const auto file = files / "categories.txt";
        ASSERT_TRUE(categories.BatchUnloadToFile(file.string())) << categories.LastErrorMessage();
        EXPECT_EQ(Body(file, c.marked).size(), c.texts.size());
        ASSERT_TRUE(categories.RemoveAllCategories());
        ASSERT_TRUE(categories.BatchLoadFromFile(file.string())) << categories.LastErrorMessage();
        Lines names;
        // Cuts at the first bar. The id in front holds digits alone, so a name that contains a bar
        // itself stays whole.
        for (const std::string& child : Children(0))
            names.push_back(child.substr(child.find('|') + 1));
        Lines expected = c.texts;
        // Both sides are sorted, because the order the class lists names in need not be their byte
        // order.
        std::sort(names.begin(), names.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
    }
}

// A save to a symbolic link writes the file the link names: the link stays.
TEST_P(InputSourceTables, ASaveToASymbolicLinkWritesTheFileItNames) {
    Add(0, "Finance");
    const auto target = files.Write("target.txt", "old text\r\n");
    const auto link = files / "link.txt";
    // The relative target is resolved from the folder of the link, so it names target.txt beside
    // it.
    std::filesystem::create_symlink("target.txt", link);
    ASSERT_TRUE(categories.BatchUnloadToFile(link.string())) << categories.LastErrorMessage();
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Body(target), (Lines{"\\Finance"}));
    // The folder holds the target and the link; a third entry would be a leftover of the save.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files.path()),
                            std::filesystem::directory_iterator()),
              2)
        << "no temporary file is left";
}

// In the shared temporary folder another user makes the file a save names a
// link to a file of the user: the category file and the input-source file are
// refused by the link's name, and nothing is written.
TEST_P(InputSourceTables, ASaveRefusesALinkAnotherUserPlantedInASharedFolder) {
    // Making a file belong to another user takes rights a normal account lacks, so the test is
    // skipped with the reason where that is not possible.
    if (std::string reason = test::CannotGiveFilesAway(); !reason.empty()) GTEST_SKIP() << reason;
    const int32_t finance = Add(0, "Finance");
    ASSERT_TRUE(members.AddSource(finance, "G1", "one", "M1"));
    std::filesystem::create_directories(files / "home");
    const auto profile = files.Write("home/.profile", "settings\n");
    const auto shared = files / "shared";
    test::MakeShared(shared, ::geteuid());
    const auto link = shared / "sources.txt";
    test::PlantLink(profile, link, test::kOtherUser);
    // The path appears twice, once as the file to be saved and once as the link found there,
    // because both are the same here.
    const std::string refused = "File '" + link.string() +
                                "' cannot be replaced: the symbolic link '" + link.string() +
                                "' belongs to another user, in a folder every user may write "
                                "to; it is not followed.";
    EXPECT_FALSE(categories.BatchUnloadToFile(link.string()));
    EXPECT_EQ(categories.LastErrorMessage(), refused);
    // Both exports must refuse with the same text, so neither writes past the check of the link.
    EXPECT_FALSE(members.BatchUnloadToFile(link.string()));
    EXPECT_EQ(members.LastErrorMessage(), refused);
    EXPECT_EQ(test::ReadFile(profile), "settings\n");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    // The folder of the link and the folder of its target are both listed, as a temporary file
    // could be left in either.
    EXPECT_EQ(test::Names(shared), Lines{"sources.txt"});
    EXPECT_EQ(test::Names(files / "home"), Lines{".profile"});
}

TEST_P(InputSourceTables, TheCategoryFileImportsItsLineCases) {
    // Lines that are empty, blank or begin with # are skipped, but "  # word" begins with blanks
    // and so becomes a category, blanks included. D\E needs no leading backslash, \F\\G is F with
    // G below it, and the lone backslash makes a category with an empty name. Missing parents are
    // created on the way. That gives six top-level categories: the empty name, "  # word", A,
    // Back, D and F.
    const auto file = files.Write("in.txt",
                                  "# a comment\r\n"
                                  "\r\n"
                                  "   \r\n"
                                  "\\A\\B\r\n"
                                  "\\A\\C\r\n"
                                  "D\\E\r\n"
                                  "\\F\\\\G\r\n"
                                  "\\\r\n"
                                  "  # word\r\n"
                                  "\\Back\\slash\r\n");
    ASSERT_TRUE(categories.BatchLoadFromFile(file.string())) << categories.LastErrorMessage();
    const auto out = files / "out.txt";
    ASSERT_TRUE(categories.BatchUnloadToFile(out.string()));
    Lines body = Body(out);
    std::sort(body.begin(), body.end());
    EXPECT_EQ(body, (Lines{"\\", "\\  # word", "\\A", "\\A\\B", "\\A\\C", "\\Back", "\\Back\\slash",
                           "\\D", "\\D\\E", "\\F", "\\F\\G"}));
    // A is created once.
    EXPECT_EQ(Children(0).size(), 6u);
    EXPECT_FALSE(categories.BatchLoadFromFile((files / "none.txt").string()));
}

TEST_P(InputSourceTables, ANameBeyondWindows1252TurnsTheFileIntoUtf8BehindTheMark) {
    Add(0, "Plain");
    Add(0, "Caf\xC3\xA9");
    Add(0, "\xC4\x81 macron");  // ā: not in Windows-1252
    const auto file = files / "utf8.txt";
    ASSERT_TRUE(categories.BatchUnloadToFile(file.string())) << categories.LastErrorMessage();
    // One name outside Windows-1252 changes the encoding of the whole file, so Café is now written
    // as C3 A9 too and not as E9.
    Lines body = Body(file, /*Utf8=*/true);
    std::sort(body.begin(), body.end());
    EXPECT_EQ(body, (Lines{"\\Caf\xC3\xA9", "\\Plain", "\\\xC4\x81 macron"}));
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));

    ASSERT_TRUE(categories.RemoveAllCategories());
    ASSERT_TRUE(categories.BatchLoadFromFile(file.string())) << categories.LastErrorMessage();
    Lines names;
    for (const std::string& child : Children(0)) names.push_back(child.substr(child.find('|') + 1));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Lines{"Caf\xC3\xA9", "Plain", "\xC4\x81 macron"}));
}

TEST_P(InputSourceTables, AFileWithoutTheMarkIsUtf8WhenAllItsBytesAreUtf8) {
    // The literal is split because "e" is a hexadecimal digit and would otherwise be read as part
    // of the \x9F escape.
    const auto utf8 = files.Write("utf8.txt",
                                  "\\Caf\xC3\xA9\r\n\\Stra\xC3\x9F"
                                  "e\r\n");
    ASSERT_TRUE(categories.BatchLoadFromFile(utf8.string())) << categories.LastErrorMessage();
    // Windows-1252 bytes name the same category; a line that looks like UTF-8
    // in a Windows-1252 file is read as Windows-1252 like the rest.
    const auto cp1252 = files.Write("cp1252.txt", "\\Caf\xE9\r\n\\\xC3\xA9\r\n");
    ASSERT_TRUE(categories.BatchLoadFromFile(cp1252.string())) << categories.LastErrorMessage();
    Lines names;
    for (const std::string& child : Children(0)) names.push_back(child.substr(child.find('|') + 1));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Lines{"Caf\xC3\xA9",
                            "Stra\xC3\x9F"
                            "e",
                            "\xC3\x83\xC2\xA9"}));
}

TEST_P(InputSourceTables, AnExportThatCannotBeWrittenLeavesNoFile) {
    Add(0, "Plain");
    const auto file = files / "bad.txt";
    // A read-only file of the name is refused and kept as it is.
    const std::filesystem::path keep = files.Write("kept.txt", "before");
    // Leaves read bits alone, so the owner has no right to write either.
    std::filesystem::permissions(keep, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    EXPECT_FALSE(categories.BatchUnloadToFile(keep.string()));
    EXPECT_EQ(categories.LastErrorMessage(), "File '" + keep.string() + "' is read-only.");
    EXPECT_EQ(test::ReadFile(keep), "before");
    // One entry, the kept file itself, means the refused save left nothing beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left";
    // The folder in this path does not exist, and saving does not create it.
    const auto lost = files / "no-folder" / "x.txt";
    EXPECT_FALSE(categories.BatchUnloadToFile(lost.string()));
    // rfind with position 0 can match only at the start, so this asks whether the message begins
    // with the text. What follows it is the reason and is not fixed here.
    EXPECT_EQ(categories.LastErrorMessage().rfind(
                  "Unable to write the file '" + lost.string() + "': ", 0),
              0u)
        << categories.LastErrorMessage();
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Each suite is instantiated by itself, as deriving CategoryPaths from InputSourceTables does not
// pass this on.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(InputSourceTables);
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(CategoryPaths);

}  // namespace
}  // namespace tavo
