/*
 * Tests the table that files input sources under categories, with one row for a pair of category
 * id and source id, and its export to and import from a text file. Categories are made with Add
 * before sources are filed under them through members. Stored reads the table with plain SQL, so
 * the checks do not rest on the class's own list call. The file tests save, empty the table, load
 * the file again and compare. Category 0 is the root, whose members are stored but not exported.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "InpSrcTestSupport.h"

namespace tavo {
namespace {

using Lines = std::vector<std::string>;

class Memberships : public test::InpSrcTablesTest {
  protected:
    // Gives one text per row with a bar behind each field, such as "1|1A2B-C3|second's|M2|".
    Lines Stored() {
        return test::Rows(conn,
                          "SELECT CategoryUID, SrcUID, Description, TargetMachine FROM "
                          "TAVOInpSrcCategorySource");
    }
    // Gives the lines below the header, so an export without members comes back empty.
    static Lines Body(const std::filesystem::path& file) {
        return test::ExportBody(file, "# Automated Export of Input Sources");
    }
};

TEST_P(Memberships, IdsAreStoredBareInUpperCaseAndAPairIsUpdated) {
    const int32_t a = Add(0, "A");
    ASSERT_TRUE(members.AddSource(a, "{1a2b-c3}", "first", "M1")) << members.LastErrorMessage();
    // "{1a2b-c3}" and "1A2B-C3" become the same id, so this call changes the row of the first one.
    // The apostrophe has to reach the database as plain text.
    ASSERT_TRUE(members.AddSource(a, "1A2B-C3", "second's", "M2"));
    // The same source under another category is a pair of its own and gets a second row.
    ASSERT_TRUE(members.AddSource(0, "1a2b-c3", "at the root", "M3"));
    EXPECT_EQ(Stored(), (Lines{"0|1A2B-C3|at the root|M3|", "1|1A2B-C3|second's|M2|"}));

    long count = -1;
    std::vector<std::vector<std::string>> rows;
    ASSERT_TRUE(members.GetSourceListForCategory(a, count, rows));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"1A2B-C3", "second's", "M2"}}));

    ASSERT_TRUE(members.RemoveSource(a, "{1a2b-c3}"));
    ASSERT_TRUE(members.GetSourceListForCategory(a, count, rows));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(rows.empty());
    // Removing a pair that is not there counts as success.
    EXPECT_TRUE(members.RemoveSource(a, "never there"));

    // One character over the limit is refused and not cut, and nothing is stored for it.
    EXPECT_FALSE(members.AddSource(a, "X", std::string(256, 'd'), "M"));
    EXPECT_EQ(members.LastErrorMessage(), "The description is longer than 255 characters.");
    EXPECT_FALSE(members.AddSource(a, "X", "d", std::string(256, 'm')));
    EXPECT_EQ(members.LastErrorMessage(), "The machine name is longer than 255 characters.");
    ASSERT_TRUE(members.RemoveAllSources());
    EXPECT_TRUE(Stored().empty());
}

TEST_P(Memberships, TheInputSourceFileRoundTripsWithoutRootMembers) {
    const int32_t a = Add(0, "A");
    const int32_t b = Add(a, "B");
    Add(0, "Empty");
    ASSERT_TRUE(members.AddSource(0, "ROOT-ONLY", "r", "R"));
    ASSERT_TRUE(members.AddSource(b, "G1", "one", "M1"));
    ASSERT_TRUE(members.AddSource(b, "G2", "", ""));
    const auto file = files / "sources.txt";
    ASSERT_TRUE(members.BatchUnloadToFile(file.string())) << members.LastErrorMessage();
    // A category without members writes no line; its sub-category still does.
    Lines body = Body(file);
    // One path line for \A\B and three lines, id, description and machine, for each of its two
    // sources make seven.
    ASSERT_EQ(body.size(), 7u);
    EXPECT_EQ(body[0], "\\A\\B");
    Lines groups(body.begin() + 1, body.end());
    // The order of the sources within a category is left open, so both are accepted. The three
    // lines of a source must stay together, as the import reads them by position.
    EXPECT_TRUE((groups == Lines{"{G1}", "one", "M1", "{G2}", "", ""}) ||
                (groups == Lines{"{G2}", "", "", "{G1}", "one", "M1"}));

    ASSERT_TRUE(members.RemoveAllSources());
    ASSERT_TRUE(members.BatchLoadFromFile(file.string())) << members.LastErrorMessage();
    // ROOT-ONLY is gone: it was never written to the file, and the table was emptied before the
    // load.
    EXPECT_EQ(Stored(), (Lines{"2|G1|one|M1|", "2|G2|||"}));
}

TEST_P(Memberships, ADescriptionBeyondWindows1252TravelsInUtf8BehindTheMark) {
    const int32_t a = Add(0, "A");
    ASSERT_TRUE(members.AddSource(a, "G1", "\xE6\x97\xA5 Tokyo", "M1"));
    const auto file = files / "sources.txt";
    ASSERT_TRUE(members.BatchUnloadToFile(file.string())) << members.LastErrorMessage();
    // Ids stand in braces in the file but bare in the table. A single text outside Windows-1252 is
    // enough to make the whole file UTF-8.
    EXPECT_EQ(test::ExportBody(file, "# Automated Export of Input Sources", /*Utf8=*/true),
              (Lines{"\\A", "{G1}", "\xE6\x97\xA5 Tokyo", "M1"}));
    ASSERT_TRUE(members.RemoveAllSources());
    ASSERT_TRUE(members.BatchLoadFromFile(file.string())) << members.LastErrorMessage();
    EXPECT_EQ(Stored(), (Lines{std::to_string(a) + "|G1|\xE6\x97\xA5 Tokyo|M1|"}));
}

// What a save writes, a load reads back exactly.
TEST_P(Memberships, TheInputSourceFileReadsBackAsItWasWritten) {
    const int32_t a = Add(0, "A");
    for (const test::ReadBackCase& c : test::ReadBackCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(members.RemoveAllSources());
        Lines stored;
        // Numbered ids and machine names tell the rows apart, so a text that lands at the wrong
        // source is noticed.
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            const std::string id = "G" + std::to_string(i);
            ASSERT_TRUE(members.AddSource(a, id, c.texts[i], "M" + std::to_string(i)));
            stored.push_back(std::to_string(a) + "|" + id + "|" + c.texts[i] + "|M" +
                             std::to_string(i) + "|");
        }
        const auto file = files / "sources.txt";
        ASSERT_TRUE(members.BatchUnloadToFile(file.string())) << members.LastErrorMessage();
        // One path line and three lines for each source: four texts, for example, give 13 lines.
        EXPECT_EQ(test::ExportBody(file, "# Automated Export of Input Sources", c.marked).size(),
                  1 + 3 * c.texts.size());
        ASSERT_TRUE(members.RemoveAllSources());
        ASSERT_TRUE(members.BatchLoadFromFile(file.string())) << members.LastErrorMessage();
        // The stored rows are compared in text order, where G10 comes before G2, so the expected
        // ones cannot stay in the order they were added.
        std::sort(stored.begin(), stored.end());
        EXPECT_EQ(Stored(), stored);
    }
}

TEST_P(Memberships, OnlyRootMembersWriteTheHeaderAlone) {
    ASSERT_TRUE(members.AddSource(0, "R", "r", "R"));
    const auto file = files / "root.txt";
    ASSERT_TRUE(members.BatchUnloadToFile(file.string()));
    EXPECT_TRUE(Body(file).empty());
}

TEST_P(Memberships, TheFileImportPassesOverWhatItCannotPlace) {
    const int32_t a = Add(0, "A");
    // {BEFORE} stands ahead of any path and \Missing names no category, so neither source is
    // stored. {k1} becomes K1, and its description loses the blanks at the end but keeps those in
    // front. The empty line is passed over, and {K2} at the end of the file gets an empty
    // description and machine.
    const auto file = files.Write("in.txt",
                                  "# Automated Export of Input Sources\r\n"
                                  "{BEFORE}\r\nnone\r\nM\r\n"
                                  "\\Missing\r\n"
                                  "{LOST}\r\nlost\r\nM\r\n"
                                  "\\A\r\n"
                                  "{k1}\r\n  spaced  \r\nM1\r\n"
                                  "\r\n"
                                  "{K2}\r\n");
    ASSERT_TRUE(members.BatchLoadFromFile(file.string())) << members.LastErrorMessage();
    EXPECT_EQ(Stored(),
              (Lines{std::to_string(a) + "|K1|  spaced|M1|", std::to_string(a) + "|K2|||"}));
    // This import looks categories up and does not create them, unlike the import of the category
    // file.
    EXPECT_TRUE(
        test::Rows(conn, "SELECT Name FROM TAVOInpSrcCategory WHERE Name = 'Missing'").empty());
}

TEST_P(Memberships, ALoneBraceEndsTheLoadWithItsErrorKeepingEarlierRows) {
    Add(0, "A");
    // The load stops at the single brace. K1, stored before it, stays in the table, and K3 behind
    // it is not read, so a failed load can leave part of the file stored.
    const auto file = files.Write("brace.txt", "\\A\r\n{K1}\r\nd\r\nm\r\n{\r\n{K3}\r\nd\r\nm\r\n");
    EXPECT_FALSE(members.BatchLoadFromFile(file.string()));
    EXPECT_EQ(members.LastErrorMessage(), "Err#5: Invalid procedure call or argument");
    EXPECT_EQ(Stored(), (Lines{"1|K1|d|m|"}));
}

TEST_P(Memberships, ReferencesAreChecked) {
    CTableInpSrcCatSource bare;
    EXPECT_FALSE(bare.AddSource(0, "x", "", ""));
    EXPECT_EQ(bare.LastErrorMessage(), "The ADO Connection reference has not been set.");
    bare.SetAdoConnectionRef(conn);
    // With the connection set, the next missing reference is reported, before the file named "x"
    // is looked for.
    EXPECT_FALSE(bare.BatchLoadFromFile("x"));
    EXPECT_EQ(bare.LastErrorMessage(), "The Config Settings reference has not been set.");
    long count = -1;
    // The old row shows that the list call empties the caller's vector. It succeeds with the
    // connection alone, without the settings.
    std::vector<std::vector<std::string>> rows{{"stale"}};
    EXPECT_TRUE(bare.GetSourceListForCategory(0, count, rows));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(rows.empty());
}

// GoogleTest runs a TEST_P suite only once it is instantiated.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(Memberships);

}  // namespace
}  // namespace tavo
