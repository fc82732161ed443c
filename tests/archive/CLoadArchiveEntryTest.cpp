/*
 * Checks that a load's entry survives the trip into an archive's contents file and back. Entries
 * are written as XML attributes by XMLSerialize, gathered by MArchiveContents::Write, and read
 * again by MArchiveContents::Read or by XMLDeserialize for a single element. Expected output is
 * compared byte by byte, including the order of attributes and the \r\n line ends. For the reader,
 * Element, Without and Replace derive faulty variants from one complete attribute list, so each
 * case differs from valid input in a single place. Further tests cover the text encodings a
 * contents file may have, the folder taken from a file name, and cloning.
 */
#include "archive/CLoadArchiveEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/MArchiveContents.h"
#include "vb/OleDate.h"

namespace tavo {
namespace {

// The values are chosen to be awkward: a negative group, markup characters, quotes, a tab, a line
// break and a letter beyond ASCII. The writer has to escape or encode them and the reader has to
// restore them exactly.
CLoadArchiveEntry Filled() {
    CLoadArchiveEntry e;
    e.SetLoadTrackingUID(4711);
    e.SetLoadGroupUID(-3);
    e.SetFileType("Detail");
    e.SetFileName("/feeds/R&D \"x\"\tß/BillDetail.txt");
    e.SetDateLoaded(vb::MakeDate(2005, 2, 3, 4, 5, 6));
    e.SetTotalRecsLoaded(123456);
    e.SetStartDate(vb::MakeDate(2005, 1, 1));
    e.SetEndDate(vb::MakeDate(2005, 1, 31));
    e.SetSourceSystem("PROD<1>");
    e.SetSourceFeed("Feed\r\nTwo");
    e.SetDateArchived(vb::MakeDate(2026, 12, 12, 23, 59, 58));
    e.SetArchiveLocation("TAVOArchive_20050101_20050131_1.zip");
    return e;
}

// An unset date is not left empty but written as January 1 of the year 100, and the id of a new
// entry is -1. The reader has to turn both back into the same defaults.
TEST(LoadArchiveEntry, NewEntrySerializesTheDefaults) {
    const std::string expected =
        "   <Load LoadTrackingUID=\"-1\"\r\n"
        "         LoadGroupUID=\"0\"\r\n"
        "         FileType=\"\"\r\n"
        "         FileName=\"\"\r\n"
        "         DateLoaded=\"01000101 00:00:00\"\r\n"
        "         TotalRecsLoaded=\"0\"\r\n"
        "         StartDate=\"01000101\"\r\n"
        "         EndDate=\"01000101\"\r\n"
        "         SourceSystem=\"\"\r\n"
        "         SourceFeed=\"\"\r\n"
        "         DateArchived=\"01000101 00:00:00\"\r\n"
        "         ArchiveLocation=\"\"/>\r\n";
    EXPECT_EQ(CLoadArchiveEntry().XMLSerialize(), expected);
}

// Tab, CR and LF are written as numeric references because an XML parser turns the bare characters
// into spaces inside an attribute. The > in PROD<1> stays as it is, since XML needs only < and &
// and the enclosing quote escaped there.
TEST(LoadArchiveEntry, FilledEntrySerializesEscapedAndReadsBack) {
    const CLoadArchiveEntry e = Filled();
    const std::string expected =
        "   <Load LoadTrackingUID=\"4711\"\r\n"
        "         LoadGroupUID=\"-3\"\r\n"
        "         FileType=\"Detail\"\r\n"
        "         FileName=\"/feeds/R&amp;D &quot;x&quot;&#9;\xC3\x9F/BillDetail.txt\"\r\n"
        "         DateLoaded=\"20050203 04:05:06\"\r\n"
        "         TotalRecsLoaded=\"123456\"\r\n"
        "         StartDate=\"20050101\"\r\n"
        "         EndDate=\"20050131\"\r\n"
        "         SourceSystem=\"PROD&lt;1>\"\r\n"
        "         SourceFeed=\"Feed&#13;&#10;Two\"\r\n"
        "         DateArchived=\"20261212 23:59:58\"\r\n"
        "         ArchiveLocation=\"TAVOArchive_20050101_20050131_1.zip\"/>\r\n";
    EXPECT_EQ(e.XMLSerialize(), expected);

    // Contents file: writer, then reader, gives the twelve values back.
    const std::string file = MArchiveContents::Write({e, CLoadArchiveEntry()});
    // The declaration takes 38 characters and its line end 2, so 43 characters reach just into the
    // root element's name.
    EXPECT_EQ(file.substr(0, 43), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Lo");
    EXPECT_NE(file.find("Contents.xsd\">\r\n   <Load "), std::string::npos);
    // "</Loads>" has 8 characters and the final line end 2, so the file has to end right after the
    // root element.
    EXPECT_EQ(file.substr(file.size() - 10), "</Loads>\r\n");
    std::vector<CLoadArchiveEntry> read;
    std::string error;
    ASSERT_TRUE(MArchiveContents::Read(file, read, error)) << error;
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0], e);
    EXPECT_EQ(read[1], CLoadArchiveEntry());
}

// StartDate and EndDate are written as yyyymmdd only, so noon on January 1 comes back as midnight
// of the same day. Code that needs an exact end time cannot get it from a contents file.
TEST(LoadArchiveEntry, StartAndEndLoseTheirTimeOfDay) {
    CLoadArchiveEntry e;
    e.SetStartDate(vb::MakeDate(2005, 1, 1, 12, 0, 0));
    e.SetEndDate(vb::MakeDate(2005, 1, 2, 13, 0, 0));
    CLoadArchiveEntry back;
    std::string error;
    ASSERT_TRUE(back.XMLDeserialize(e.XMLSerialize(), error));
    EXPECT_EQ(back.StartDate(), vb::MakeDate(2005, 1, 1));
    EXPECT_EQ(back.EndDate(), vb::MakeDate(2005, 1, 2));
}

std::string Element(const std::string& attributes) {
    return "<Loads><Load " + attributes + "/></Loads>";
}

// A complete and valid set of attributes. Each name stands directly before its =" and no value
// holds a quote; Without and Replace find their places by this.
const std::string kAll =
    "LoadTrackingUID=\"7\" LoadGroupUID=\"2\" FileType=\"Summary\" FileName=\"a\" "
    "DateLoaded=\"20050203 04:05:06\" TotalRecsLoaded=\"9\" StartDate=\"20050101\" "
    "EndDate=\"20050131\" SourceSystem=\"S\" SourceFeed=\"F\" DateArchived=\"20060101 00:00:00\" "
    "ArchiveLocation=\"x.zip\"";

// Cuts from the name through the closing quote of its value: without LoadGroupUID, the piece
// LoadGroupUID="2" goes and two blanks remain, which XML accepts. The name must occur in kAll, or
// erase throws.
std::string Without(const std::string& name) {
    std::string all = kAll;
    const auto at = all.find(name + "=");
    const auto end = all.find('"', all.find('"', at) + 1);
    return all.erase(at, end - at + 1);
}

// The 2 skips the =" after the name, so only the text between the quotes is exchanged. The value
// goes in without escaping, which lets a case put in raw references or bytes; the name must occur
// in kAll.
std::string Replace(const std::string& name, const std::string& value) {
    std::string all = kAll;
    const auto at = all.find(name + "=\"") + name.size() + 2;
    return all.replace(at, all.find('"', at) - at, value);
}

TEST(LoadArchiveEntry, ReaderTable) {
    struct Case {
        std::string name, xml;
        bool ok;
        std::string check;  // "group0", "unchanged", "error:<text part>", "date:<yyyymmdd hhmmss>"
    };
    // Input without a Load element counts as success and leaves the entry alone, whereas a missing
    // or malformed attribute fails and is named in the error. Date parts out of range roll over
    // instead of failing: month 13 of 2005 becomes January 2006, and hour 25 on February 3 becomes
    // 1 o'clock on February 4. Date checks are spelled "start:" and "loaded:", with numbers that
    // are not padded.
    const std::vector<Case> cases = {
        {"no group", Element(Without("LoadGroupUID")), true, "group0"},
        {"not xml", "<Load", true, "unchanged"},
        {"no Load element", "<Loads><Other/></Loads>", true, "unchanged"},
        {"missing FileName", Element(Without("FileName")), false, "error:FileName"},
        {"missing TotalRecsLoaded", Element(Without("TotalRecsLoaded")), false,
         "error:TotalRecsLoaded"},
        {"bad number", Element(Replace("LoadTrackingUID", "7x")), false, "error:LoadTrackingUID"},
        {"bad date", Element(Replace("EndDate", "2005ab31")), false, "error:EndDate"},
        {"year 100", Element(Replace("StartDate", "01000101")), true, "start:100-1-1"},
        {"month 13", Element(Replace("StartDate", "20051301")), true, "start:2006-1-1"},
        {"hour 25", Element(Replace("DateLoaded", "20050203 25:00:00")), true, "loaded:2005-2-4 1"},
        {"reference to no character", Element(Replace("FileName", "a&#99999999999;b")), false,
         "error:FileName"},
        {"reference to a surrogate", Element(Replace("SourceFeed", "&#xD800;")), false,
         "error:SourceFeed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLoadArchiveEntry e;
        e.SetFileType("before");
        std::string error;
        EXPECT_EQ(e.XMLDeserialize(c.xml, error), c.ok) << error;
        if (c.check == "group0") {
            // A missing group is accepted and read as 0; the id is checked as well to show that
            // the rest of the element was still read.
            EXPECT_EQ(e.LoadGroupUID(), 0);
            EXPECT_EQ(e.LoadTrackingUID(), 7);
        } else if (c.check == "unchanged") {
            // "before" was set ahead of the call, so finding it again proves that the reader did
            // not clear the entry first.
            EXPECT_EQ(e.FileType(), "before");
            EXPECT_EQ(e.LoadTrackingUID(), -1);
        } else if (c.check.rfind("error:", 0) == 0) {
            // The 6 skips the prefix "error:", leaving the attribute name that the message has to
            // contain. A failed read can leave the entry partly overwritten, so callers should not
            // go on using it as if it were untouched.
            EXPECT_NE(error.find(c.check.substr(6)), std::string::npos) << error;
            // Values read before the failing attribute keep their new values.
            EXPECT_EQ(e.ArchiveLocation(), "x.zip");
        } else if (c.check.rfind("start:", 0) == 0) {
            const auto p = vb::SplitDate(e.StartDate());
            EXPECT_EQ(std::to_string(p.year) + "-" + std::to_string(p.month) + "-" +
                          std::to_string(p.day),
                      c.check.substr(6));
        } else if (c.check.rfind("loaded:", 0) == 0) {
            const auto p = vb::SplitDate(e.DateLoaded());
            EXPECT_EQ(std::to_string(p.year) + "-" + std::to_string(p.month) + "-" +
                          std::to_string(p.day) + " " + std::to_string(p.hour),
                      c.check.substr(7));
        }
    }
}

struct ContentsBytesCase {
    const char* label;
    std::string mark;      ///< before the declaration
    std::string fileName;  ///< the bytes of FileName's value
};

// A contents file is read as other text files: UTF-8 past its mark, UTF-8
// without a mark when its bytes are UTF-8 beyond ASCII, else Windows-1252 (an
// archive written the old way: single-byte text under a UTF-8 declaration).
TEST(LoadArchiveEntry, ContentsReaderTakesUtf8AndOldWindows1252Bytes) {
    // The letter é is the two bytes C3 A9 in UTF-8 and the single byte E9 in Windows-1252. E9
    // followed by a backslash is not valid UTF-8, which is how the third case can be told apart
    // although its declaration says utf-8.
    const ContentsBytesCase cases[] = {
        {"Utf8", "", "C:\\Caf\xC3\xA9\\a.txt"},
        {"Utf8Marked", "\xEF\xBB\xBF", "C:\\Caf\xC3\xA9\\a.txt"},
        {"Windows1252", "", "C:\\Caf\xE9\\a.txt"},
    };
    for (const ContentsBytesCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string bytes =
            c.mark + "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Loads xmlns=\"x\">\r\n" +
            std::string("   <Load ") + Replace("FileName", c.fileName) + "/>\r\n</Loads>\r\n";
        std::vector<CLoadArchiveEntry> read;
        std::string error;
        ASSERT_TRUE(MArchiveContents::Read(bytes, read, error)) << error;
        ASSERT_EQ(read.size(), 1u);
        // Whatever the bytes in the file were, the value in memory is UTF-8, so all three cases
        // share one expected name.
        EXPECT_EQ(read[0].FileName(), "C:\\Caf\xC3\xA9\\a.txt");
        EXPECT_EQ(read[0].FileNameNoPath(), "Caf\xC3\xA9");
    }

    // A bad element fails the whole file with its reason.
    std::vector<CLoadArchiveEntry> read;
    std::string error;
    // The other attributes are valid, so the failure can come only from the missing SourceFeed.
    EXPECT_FALSE(MArchiveContents::Read(Element(Without("SourceFeed")), read, error));
    EXPECT_NE(error.find("SourceFeed"), std::string::npos);
}

// What the contents writer writes, its reader reads back exactly.
TEST(LoadArchiveEntry, TheContentsFileReadsBackAsItWasWritten) {
    // Some of these texts are proper UTF-8 that looks like text encoded twice: C3 83 C2 A9 is the
    // two characters Ã and ©. A reader that tried to repair such text would turn them into é and
    // lose what was written.
    for (const std::string& text :
         {std::string("New CAF\xC3\x89\xE2\x84\xA2 menu"), std::string("as \xC3\x83\xC2\xA9 ..."),
          std::string("M\xC3\x83\xC2\xBCller"), std::string("\xE6\x97\xA5 \xC4\x81"),
          std::string("plain")}) {
        SCOPED_TRACE(text);
        CLoadArchiveEntry e = Filled();
        e.SetFileName("/feeds/" + text + "/BillDetail.txt");
        e.SetSourceSystem(text);
        e.SetSourceFeed(text);
        std::vector<CLoadArchiveEntry> read;
        std::string error;
        ASSERT_TRUE(MArchiveContents::Read(MArchiveContents::Write({e}), read, error)) << error;
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0], e);
    }
}

// A contents file that declares Windows-1252 (or ISO-8859-1) is read in it,
// whatever its bytes would look like.
TEST(LoadArchiveEntry, ContentsReaderFollowsADeclaredWindows1252) {
    // The bytes C3 BC would be ü in UTF-8, but under the declared encoding they are two
    // characters, Ã and ¼. Converted to UTF-8 these become C3 83 and C2 BC, the four bytes
    // expected below. Both encodings agree on these characters, so one expected value serves both.
    for (const char* declared : {"windows-1252", "ISO-8859-1"}) {
        SCOPED_TRACE(declared);
        const std::string bytes = std::string("<?xml version=\"1.0\" encoding=\"") + declared +
                                  "\"?>\r\n<Loads xmlns=\"x\">\r\n   <Load " +
                                  Replace("FileName", "C:\\M\xC3\xBCller\\a.txt") +
                                  "/>\r\n</Loads>\r\n";
        std::vector<CLoadArchiveEntry> read;
        std::string error;
        ASSERT_TRUE(MArchiveContents::Read(bytes, read, error)) << error;
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].FileName(), "C:\\M\xC3\x83\xC2\xBCller\\a.txt");
    }
}

TEST(LoadArchiveEntry, FileNameNoPathAndSourceLocation) {
    // What comes back is the folder that directly holds the file, not the file's own name:
    // "C:\Loads\Proc1\BillDetail.txt" gives "Proc1". Slash and backslash both count as separators,
    // even mixed in one path. A name without a separator comes back whole, and a file directly
    // under the root gives an empty text.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"BillDetail.txt", "BillDetail.txt"},
        {"Proc1\\BillDetail.txt", "Proc1"},
        {"C:\\BillDetail.txt", "C:"},
        {"C:\\x", "C:"},
        {"C:\\Loads\\Proc1\\BillDetail.txt", "Proc1"},
        {"/srv/loads/Proc2/BillDetail.txt", "Proc2"},
        {"/BillDetail.txt", ""},
        {"/srv/loads\\Mixed/a.txt", "Mixed"},
    };
    for (const auto& [name, location] : cases) {
        CLoadArchiveEntry e;
        e.SetFileName(name);
        EXPECT_EQ(e.FileNameNoPath(), location) << name;
    }
}

// DateDeleted and ExistsInDatabase are not among the attributes of the contents file, so Filled
// leaves them unset. They are set here and checked one by one, so the test does not depend on
// whether the comparison of entries covers them.
TEST(LoadArchiveEntry, CloneCopiesEveryStoredValue) {
    CLoadArchiveEntry e = Filled();
    e.SetDateDeleted(vb::MakeDate(2007, 7, 7));
    e.SetExistsInDatabase(true);
    CLoadArchiveEntry target;
    e.Clone(target);
    EXPECT_EQ(target, e);
    EXPECT_TRUE(target.ExistsInDatabase());
    EXPECT_EQ(target.DateDeleted(), vb::MakeDate(2007, 7, 7));
}

}  // namespace
}  // namespace tavo
