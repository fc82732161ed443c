/*
 * Tests a converter that replaces TAVOSpeak("NAME") markers in web pages with words from a
 * database table. The first part feeds single lines to ScanLine with a small dictionary and needs
 * no database. The second part builds a site folder and a TAVOLanguage table, runs ConvertCode
 * from the input folder to an output folder, and compares the written bytes, the counters, the log
 * and the returned error text. A connection must be handed over before languages can be read, and
 * the counters and log name are those of the latest conversion.
 */
#include "datasources/CWebLanguageConvert.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ado/Connection.h"
#include "host/Scripted.h"
#include "testsupport/Database.h"
#include "testsupport/TempDir.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

// One line to scan with everything the scan should return: the new line, the number of markers
// counted and the log lines in order.
struct ScanCase {
    const char* name;
    std::string line;
    std::string expected;
    int markers;
    std::vector<std::string> log;
};

// The lookup handed to ScanLine. A missing word is reported by the lookup itself, through the log
// it is given, and comes back as an empty string; the scan then leaves the marker in the line.
std::string Dictionary(const std::string& name, std::vector<std::string>& log) {
    // SELF translates to text that holds its own marker, which would keep a scan busy for ever if
    // it searched the inserted text again.
    static const std::map<std::string, std::string> words = {
        {"HELLO", "Hallo"}, {"WORLD", "Welt"}, {"SELF", "x TAVOSpeak(\"SELF\") y"}};
    const auto found = words.find(name);
    if (found != words.end()) return found->second;
    log.push_back("************* Error: No translation found for " + name);
    return "";
}

class LineScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(LineScanTest, ReplacesMarkersAndLogsWhatItCannot) {
    const ScanCase& c = GetParam();
    // The 7 is the line number to report; it reappears at the end of the problem text below.
    const auto scan = CWebLanguageConvert::ScanLine(c.line, 7, Dictionary);
    EXPECT_EQ(scan.line, c.expected);
    EXPECT_EQ(scan.markers, c.markers);
    EXPECT_EQ(scan.logLines, c.log);
}

const std::string Problem = "Error: The file being worked on had a problem at line 7";

// Counting and replacing are separate things. A marker without a translation counts but stays,
// while one without a proper pair of quotes does not count and logs a problem each time, hence two
// lines for two markers. A marker that ends the line right after its quote counts, stays and logs
// nothing. In the id case the first marker is neither replaced nor counted, and the second is
// handled as usual.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineScanTest,
    ::testing::Values(
        ScanCase{"TwoMarkers",
                 "<b>TAVOSpeak(\"HELLO\")</b> TAVOSpeak(\"WORLD\")!",
                 "<b>Hallo</b> Welt!",
                 2,
                 {}},
        ScanCase{"IdBeforeTheFirst",
                 "<p id=TAVOSpeak(\"HELLO\")> TAVOSpeak(\"WORLD\")!",
                 "<p id=TAVOSpeak(\"HELLO\")> Welt!",
                 1,
                 {}},
        ScanCase{"MissingTranslation",
                 "TAVOSpeak(\"NOPE\") TAVOSpeak(\"WORLD\")!",
                 "TAVOSpeak(\"NOPE\") Welt!",
                 2,
                 {"************* Error: No translation found for NOPE"}},
        ScanCase{"NoQuote",
                 "TAVOSpeak(x) and TAVOSpeak(y)",
                 "TAVOSpeak(x) and TAVOSpeak(y)",
                 0,
                 {Problem, Problem}},
        ScanCase{"NoClosingQuote",
                 "TAVOSpeak(\"HELLO) TAVOSpeak",
                 "TAVOSpeak(\"HELLO) TAVOSpeak",
                 0,
                 {Problem, Problem}},
        ScanCase{"QuoteAtLineEnd", "a TAVOSpeak(\"HELLO\"", "a TAVOSpeak(\"HELLO\"", 1, {}},
        ScanCase{"TranslationHoldingItsMarker",
                 "TAVOSpeak(\"SELF\")!",
                 "x TAVOSpeak(\"SELF\") y!",
                 1,
                 {}},
        ScanCase{"NoMarker", "plain text", "plain text", 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CWebLanguageConvertCode, OnlyThreeCharacterIdentifiersAreLanguageCodes) {
    // Either letter case is accepted, and digits and underscores may follow a letter.
    for (const char* good : {"ENU", "deu", "X_1"})
        EXPECT_TRUE(CWebLanguageConvert::IsLanguageCode(good));
    // Each entry breaks the length or the character rule: "E;U", "1 2" and "EN'" have the right
    // length but hold a character that is not allowed. The rule matters because a language is a
    // column of the table, and SQL cannot take a column name as a bound parameter.
    for (const char* bad : {"EN", "ENGL", "E;U", "1 2", "", "EN'"})
        EXPECT_FALSE(CWebLanguageConvert::IsLanguageCode(bad)) << bad;
}

struct PageBytesCase {
    const char* label;
    std::string page;       ///< the bytes of the page read
    std::string converted;  ///< the bytes of the page written in German
};

// Gives each test a filled language table and an input, an output and a log path inside a
// temporary folder.
class LanguageTree : public test::DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // A skip in the base class ends just the base's own SetUp, so without this check the code
        // below would go on with no usable connection.
        if (IsSkipped()) return;
        // ENU and DEU are the columns with three-character names, and so the ones offered as
        // languages.
        conn->Execute(
            "CREATE TABLE TAVOLanguage (StringName VARCHAR(64), ENU VARCHAR(255), DEU "
            "VARCHAR(255), "
            "Comment VARCHAR(255))");
        // The rows carry the edge cases. HELLO occurs twice, first padded with blanks, and the
        // pages below expect "Hallo" from that first row, not "Servus". EMPTY has a Null German
        // text, and WIDE is a letter that Windows-1252 does not have.
        for (const char* row : {"'LOGIN','Login','Anmelden',NULL", "' HELLO ','Hello','Hallo',''",
                                "'HELLO','Hi','Servus',''", "'WORLD','World','Welt',NULL",
                                "'EMPTY','Empty',NULL,NULL", "'WIDE','Wide','\xc4\x81',NULL"})
            conn->Execute(std::string("INSERT INTO TAVOLanguage VALUES (") + row + ")");
        convert.SetAdoConnectionRef(conn);
        in = dir.path() / "site";
        out = dir.path() / "copy";
        logs = dir.path() / "logs";
        // The folder for the logs is deliberately not created here; a later test relies on its
        // absence.
        fs::create_directories(in / "sub");
        fs::create_directories(in / "_private");
        fs::create_directories(out);
    }
    void Write(const fs::path& file, const std::string& bytes) {
        // Binary mode keeps the line ends as given, and the temporary stream is closed at the end
        // of the statement, so the bytes are on disk when the function returns.
        std::ofstream(file, std::ios::binary) << bytes;
    }
    std::string Log() { return test::ReadFile(convert.LogFilename()); }
    /// Converts each page, alone in the site, into German, and compares the
    /// page written.
    template <std::size_t N>
    void ExpectEachConverted(const PageBytesCase (&cases)[N]) {
        // Every case overwrites the same page and the same output, so the order of the cases does
        // not matter.
        for (const PageBytesCase& c : cases) {
            SCOPED_TRACE(c.label);
            Write(in / "page.asp", c.page);
            EXPECT_EQ(
                vb::CStr(convert.ConvertCode(in.string(), out.string(), "DEU", logs.string())),
                "");
            EXPECT_EQ(test::ReadFile(out / "page.asp"), c.converted);
        }
    }

    host::ScopedScriptedHost host;  // now is 2026-01-15 10:30:00
    test::TempDir dir;
    fs::path in, out, logs;
    CWebLanguageConvert convert;
};

TEST_P(LanguageTree, LanguagesAreTheThreeCharacterColumnsUpperCased) {
    // The list ends with an empty entry, which is why the later checks expect a size of 3 for two
    // languages.
    EXPECT_EQ(convert.GetLanguages(), (std::vector<std::string>{"ENU", "DEU", ""}));
    // Reading the languages depends on the LOGIN row: once it is gone the list is empty and an
    // error is set, although other rows remain.
    conn->Execute("DELETE FROM TAVOLanguage WHERE StringName = 'LOGIN'");
    EXPECT_TRUE(convert.GetLanguages().empty());
    EXPECT_FALSE(convert.LastErrorMessage().empty());
    CWebLanguageConvert unlent;
    EXPECT_TRUE(unlent.GetLanguages().empty());
    EXPECT_EQ(unlent.LastErrorMessage(), "The ADO Connection reference has not been set.");
}

TEST_P(LanguageTree, ConvertsPagesCopiesTheRestAndLogsEveryStep) {
    // Tests three things at once: the extension matches in capitals, an unknown word stays, and a
    // last line without an end gains one in the output.
    Write(in / "page.ASP", "<h1>TAVOSpeak(\"HELLO\")</h1>\r\nTAVOSpeak(\"NOPE\") x\r\nlast");
    Write(in / "script.js", "var a = 'TAVOSpeak(\"WORLD\")';\nvar b;\n");
    // A lone carriage return counts as a line end, so this page has two lines.
    Write(in / "plain.stm", "no markers\rhere");
    // The extension must match as a whole: .aspx is copied byte for byte, marker and bare line
    // feed included.
    Write(in / "page.aspx", "TAVOSpeak(\"HELLO\")\n");
    Write(in / "readme.txt", "TAVOSpeak(\"HELLO\")\n");
    Write(in / "ab", "short\n");
    // The second marker meets the Null translation. It stays in the page, and the error is logged
    // and returned, but the page is still written.
    Write(in / "sub" / "inner.stm", "TAVOSpeak(\"WORLD\")! TAVOSpeak(\"EMPTY\")?\r\n");
    Write(in / "_private" / "secret.asp", "TAVOSpeak(\"HELLO\")\r\n");
    // The link has a page's extension, yet it is neither converted nor copied, only noted in the
    // log.
    fs::create_symlink(in / "readme.txt", in / "link.asp");

    const vb::Variant result = convert.ConvertCode(in.string(), out.string(), "DEU", logs.string());
    EXPECT_EQ(vb::CStr(result), "Err#94: Invalid use of Null");
    // Analysed are page.ASP, script.js, plain.stm and inner.stm. The page without markers is not
    // counted as converted, which leaves 3, and the markers add up to 2 + 1 + 0 + 2 = 5,
    // untranslated ones included.
    EXPECT_EQ(convert.FilesAnalyzed(), 4);
    EXPECT_EQ(convert.FilesConverted(), 3);
    EXPECT_EQ(convert.TotalTAVOSpeaks(), 5);
    // The time 10:30:00 appears as 10300, since the zero seconds take one digit and are not
    // padded.
    EXPECT_EQ(convert.LogFilename(), (logs / "TAVOConvLog-2026-01-15-10300.TXT").string());

    EXPECT_EQ(test::ReadFile(out / "page.ASP"),
              "<h1>Hallo</h1>\r\nTAVOSpeak(\"NOPE\") x\r\nlast\r\n");
    EXPECT_EQ(test::ReadFile(out / "script.js"), "var a = 'Welt';\r\nvar b;\r\n");
    EXPECT_EQ(test::ReadFile(out / "plain.stm"), "no markers\r\nhere\r\n");
    EXPECT_EQ(test::ReadFile(out / "page.aspx"), "TAVOSpeak(\"HELLO\")\n");
    EXPECT_EQ(test::ReadFile(out / "readme.txt"), "TAVOSpeak(\"HELLO\")\n");
    EXPECT_EQ(test::ReadFile(out / "ab"), "short\n");
    EXPECT_EQ(test::ReadFile(out / "sub" / "inner.stm"), "Welt! TAVOSpeak(\"EMPTY\")?\r\n");
    // The folder itself is created in the output, but the page inside it is left out.
    EXPECT_TRUE(fs::is_directory(out / "_private"));
    EXPECT_TRUE(fs::is_empty(out / "_private"));
    EXPECT_FALSE(fs::exists(out / "link.asp"));

    const std::string log = Log();
    for (const std::string& line :
         {"Converting from folder " + in.string() + " to DEU in folder " + out.string() + "\r\n",
          "File " + (in / "page.ASP").string() + " contained 2 TAVOSpeak(s)\r\n",
          std::string("************* Error: No translation found for NOPE\r\n"),
          std::string("************* Error: Invalid use of Null\r\n"),
          "Skipped symbolic link " + (in / "link.asp").string() + "\r\n",
          std::string("Parsing Files in directory _private\r\n"),
          std::string("Parsing Files in directory sub\r\n")})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // Searching at position 0 alone tests whether a name begins with the prefix, so a leftover
    // working file at the top of the output would be caught.
    for (const auto& entry : fs::directory_iterator(out))
        EXPECT_EQ(entry.path().filename().string().rfind(".TAVOLanguageConv", 0),
                  std::string::npos);

    // A second run reports its own counters.
    fs::remove_all(in / "sub");
    // Three pages are left once sub is gone. Counters that were not reset would give 4 + 3 = 7
    // here.
    convert.ConvertCode(in.string(), out.string(), "ENU", logs.string());
    EXPECT_EQ(convert.FilesAnalyzed(), 3);
    EXPECT_EQ(test::ReadFile(out / "page.ASP"),
              "<h1>Hello</h1>\r\nTAVOSpeak(\"NOPE\") x\r\nlast\r\n");
}

TEST_P(LanguageTree, AnOutputFolderInsideOrAroundTheInputIsRefusedBeforeAnything) {
    Write(in / "page.asp", "TAVOSpeak(\"HELLO\")\r\n");
    // The input itself, a folder below it and the folder above it. With the first two the walk
    // could meet its own output.
    for (const fs::path& bad : {in, in / "sub", dir.path()}) {
        EXPECT_TRUE(convert.ConvertCode(in.string(), bad.string(), "DEU", logs.string()).IsEmpty());
        EXPECT_NE(convert.LastErrorMessage().find("may be neither the input folder"),
                  std::string::npos);
    }
    // The refusal comes before any log is started, so the log folder does not exist yet.
    EXPECT_FALSE(fs::exists(logs));
    // These refusals return an Empty value, and their text is found in LastErrorMessage, unlike
    // errors during a conversion, which are returned as text.
    EXPECT_TRUE(
        convert.ConvertCode((dir.path() / "none").string(), out.string(), "DEU", logs.string())
            .IsEmpty());
    EXPECT_EQ(convert.LastErrorMessage(),
              "The input folder '" + (dir.path() / "none").string() + "' does not exist.");
}

TEST_P(LanguageTree, AnInjectedLanguageCodeReadsNothingAndTheTreeIsStillCopied) {
    Write(in / "page.asp", "TAVOSpeak(\"HELLO\")\r\n");
    Write(in / "readme.txt", "text\n");
    // Put into a query as a column name, this text would end the statement and drop the table.
    const std::string code = "DEU FROM TAVOLanguage; DROP TABLE TAVOLanguage; --";
    const vb::Variant result = convert.ConvertCode(in.string(), out.string(), code, logs.string());
    EXPECT_EQ(vb::CStr(result), "Unknown language code '" + code + "'.");
    EXPECT_EQ(test::ReadFile(out / "page.asp"), "TAVOSpeak(\"HELLO\")\r\n");
    EXPECT_EQ(test::ReadFile(out / "readme.txt"), "text\n");
    // The marker is still counted even though no translation could be looked up for it.
    EXPECT_EQ(convert.TotalTAVOSpeaks(), 1);
    EXPECT_EQ(convert.GetLanguages().size(), 3u);  // the table is still there
}

TEST_P(LanguageTree, AFailureHalfWayLeavesNoPartialPageAndIsReturned) {
    Write(in / "a.asp", "TAVOSpeak(\"HELLO\")\r\n");
    // A page that declares Windows-1252 keeps it: a translation it cannot hold is refused.
    Write(in / "b.asp", "<meta charset=\"windows-1252\">\r\nTAVOSpeak(\"WIDE\")\r\n");
    Write(in / "c.asp", "TAVOSpeak(\"WORLD\")\r\n");
    // An older output file stands where the failing page would go, to show that a failure does not
    // replace it.
    Write(out / "b.asp", "old page\r\n");
    Write(in / "sub" / "d.asp", "TAVOSpeak(\"WORLD\")\r\n");
    const vb::Variant result = convert.ConvertCode(in.string(), out.string(), "DEU", logs.string());
    EXPECT_NE(vb::CStr(result).find("cannot be written in Windows-1252"), std::string::npos)
        << vb::CStr(result);
    // The page before the failing one stays converted, while the next page and the subfolder are
    // not reached.
    EXPECT_EQ(test::ReadFile(out / "a.asp"), "Hallo\r\n");
    EXPECT_EQ(test::ReadFile(out / "b.asp"), "old page\r\n");  // untouched, not half-written
    EXPECT_FALSE(fs::exists(out / "c.asp"));                   // the folder's walk ended
    EXPECT_FALSE(fs::exists(out / "sub"));
    for (const auto& entry : fs::directory_iterator(out))
        EXPECT_EQ(entry.path().filename().string().rfind(".TAVOLanguageConv", 0),
                  std::string::npos);
}

// A page is read as other text files: UTF-8 past its mark, UTF-8 without a
// mark when its bytes are UTF-8 beyond ASCII, else Windows-1252; it is written
// back in the form it was read, so the translations take the page's encoding.
TEST_P(LanguageTree, APageKeepsItsOwnEncodingAndTheTranslationsTakeIt) {
    // The literal is split before the "e" because a hex escape takes every hex digit that follows;
    // unsplit, \x9Fe would be read as one number.
    conn->Execute(
        "INSERT INTO TAVOLanguage VALUES ('GREET','Greetings','Gr\xC3\xBC\xC3\x9F"
        "e',NULL)");
    // The same word is written as C3 BC and C3 9F in a UTF-8 page, but as FC and DF in the
    // Windows-1252 one. That last page is recognised because E9 followed by a blank is not valid
    // UTF-8.
    const PageBytesCase cases[] = {
        {"Utf8", "<p>Caf\xC3\xA9</p>\nTAVOSpeak(\"GREET\")\n",
         "<p>Caf\xC3\xA9</p>\r\nGr\xC3\xBC\xC3\x9F"
         "e\r\n"},
        {"Utf8Marked", "\xEF\xBB\xBF<p>Caf\xC3\xA9</p>\r\nTAVOSpeak(\"GREET\")\r\n",
         "\xEF\xBB\xBF<p>Caf\xC3\xA9</p>\r\nGr\xC3\xBC\xC3\x9F"
         "e\r\n"},
        {"Utf8BeyondWindows1252", "<p>Caf\xC3\xA9</p>\r\nTAVOSpeak(\"WIDE\")\r\n",
         "<p>Caf\xC3\xA9</p>\r\n\xC4\x81\r\n"},
        {"Windows1252", "<p>Caf\xE9 \x80</p>\r\nTAVOSpeak(\"GREET\")\r\n",
         "<p>Caf\xE9 \x80</p>\r\nGr\xFC\xDF"
         "e\r\n"},
    };
    ExpectEachConverted(cases);
}

// A page that declares its encoding (an ASP code page, a meta charset) is read
// and written in it, whatever its bytes would look like, as the web server and
// the browser read it. A page that declares none is read as other text files
// and written so that it reads back as written: UTF-8 behind the mark where
// its Windows-1252 bytes would read as UTF-8 or cannot hold a translation.
TEST_P(LanguageTree, APageIsReadAndWrittenInTheEncodingItDeclares) {
    conn->Execute(
        "INSERT INTO TAVOLanguage VALUES ('GREET','Greetings','Gr\xC3\xBC\xC3\x9F"
        "e',NULL)");
    // The accented capital and the trade mark sign become C9 99 in Windows-1252, and those two
    // bytes are also one valid UTF-8 letter.
    conn->Execute(
        "INSERT INTO TAVOLanguage VALUES ('HEAD','Headline','New CAF\xC3\x89\xE2\x84\xA2 "
        "menu',NULL)");
    // Its two odd characters become C3 A9 in Windows-1252, which reads as a single accented letter
    // in UTF-8.
    conn->Execute(
        "INSERT INTO TAVOLanguage VALUES ('MOJI','Pasted','as \xC3\x83\xC2\xA9 ...',NULL)");
    const std::string mark = "\xEF\xBB\xBF";
    // With a declaration the bytes follow it: MOJI is written as C3 A9 under Windows-1252 and as
    // four bytes under UTF-8. Without one, a page of plain ASCII switches to UTF-8 behind the mark
    // as soon as HEAD, MOJI or WIDE enters it. The last page needs no mark, because its own E9
    // already keeps the whole from reading as UTF-8.
    const PageBytesCase cases[] = {
        // "New CAFÉ™ menu" in Windows-1252 (C9 99) is well-formed UTF-8 ("ə").
        {"MetaCharsetWindows1252",
         "<meta charset=\"windows-1252\">\r\n<h1>New CAF\xC9\x99 menu</h1>\r\n"
         "TAVOSpeak(\"GREET\")\r\n",
         "<meta charset=\"windows-1252\">\r\n<h1>New CAF\xC9\x99 menu</h1>\r\nGr\xFC\xDF"
         "e\r\n"},
        {"MetaContentTypeLatin1",
         "<META http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">\n"
         "TAVOSpeak(\"MOJI\")\n",
         "<META http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">\r\n"
         "as \xC3\xA9 ...\r\n"},
        {"AspCodePage1252",
         "<%@ Language=VBScript CODEPAGE = 1252 %>\r\n<p>\xC3\xA9</p>\r\nTAVOSpeak(\"HEAD\")\r\n",
         "<%@ Language=VBScript CODEPAGE = 1252 %>\r\n<p>\xC3\xA9</p>\r\nNew CAF\xC9\x99 "
         "menu\r\n"},
        {"MetaCharsetUtf8", "<meta charset='utf-8'>\r\nTAVOSpeak(\"MOJI\")\r\n",
         "<meta charset='utf-8'>\r\nas \xC3\x83\xC2\xA9 ...\r\n"},
        {"AspCodePageUtf8", "<%@ CodePage=65001 %>\r\nTAVOSpeak(\"WIDE\")\r\n",
         "<%@ CodePage=65001 %>\r\n\xC4\x81\r\n"},
        // Without a declaration: Windows-1252 that would read as UTF-8 is not written.
        {"UndeclaredThatWouldReadAsUtf8", "<h1>TAVOSpeak(\"HEAD\")</h1>\r\n",
         mark + "<h1>New CAF\xC3\x89\xE2\x84\xA2 menu</h1>\r\n"},
        {"UndeclaredPastedMojibake", "TAVOSpeak(\"MOJI\")\r\n",
         mark + "as \xC3\x83\xC2\xA9 ...\r\n"},
        {"UndeclaredBeyondWindows1252", "TAVOSpeak(\"WIDE\")\r\n", mark + "\xC4\x81\r\n"},
        {"UndeclaredWindows1252", "<p>Caf\xE9</p>\r\nTAVOSpeak(\"MOJI\")\r\n",
         "<p>Caf\xE9</p>\r\nas \xC3\xA9 ...\r\n"},
    };
    ExpectEachConverted(cases);
}

TEST_P(LanguageTree, TheTableIsReachedWithTheDataSourcesObjectPrefix) {
    // SQLite calls its main database "main"; the other kind uses the schema that the test database
    // reports.
    const std::string prefix = db->Kind() == test::DbKind::SQLite ? "main." : db->Schema() + ".";
    // Opens a new connection each time, with the prefix as one more entry of the connection
    // string.
    const auto withPrefix = [&](const std::string& value) {
        auto prefixed = std::make_shared<ado::Connection>();
        prefixed->Open(db->ConnectionString() + ";TAVODBObjectPrefix=" + value);
        return prefixed;
    };
    convert.SetAdoConnectionRef(withPrefix(prefix));
    EXPECT_EQ(convert.GetLanguages().size(), 3u) << convert.LastErrorMessage();
    Write(in / "page.asp", "TAVOSpeak(\"WORLD\")\r\n");
    EXPECT_EQ(vb::CStr(convert.ConvertCode(in.string(), out.string(), "DEU", logs.string())), "");
    EXPECT_EQ(test::ReadFile(out / "page.asp"), "Welt\r\n");

    convert.SetAdoConnectionRef(withPrefix("nosuch."));
    EXPECT_TRUE(convert.GetLanguages().empty());  // the prefix is really used
    // The braces keep the semicolon inside the value; without them the connection string would be
    // cut there and the prefix would end at "x y".
    convert.SetAdoConnectionRef(withPrefix("{x y;DROP TABLE TAVOLanguage}"));
    EXPECT_TRUE(convert.GetLanguages().empty());
    EXPECT_EQ(convert.LastErrorMessage().rfind("The object prefix '", 0), 0u)
        << convert.LastErrorMessage();
}

// TEST_P bodies do not run until their suite is instantiated, so the tests above depend on this
// line.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(LanguageTree);

}  // namespace
}  // namespace tavo
