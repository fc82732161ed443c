/*
 * Checks how the control files of a process definition, ProcessCntl.txt, AcctCntl.txt and
 * BillCntl.txt, are loaded, edited and saved as lines of a keyword and its values. The usual path
 * is that a Definition makes a temporary folder, Load writes the starting lines and reads them
 * into a control file object, setters change the object, and the bytes on disk are compared after
 * SaveFile. Getter tests stop before the save and look at what odd, short or missing lines read
 * as. Further tests cover refused saves, files changed or removed by others, and several files
 * saved as one.
 */
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "processing/CControlFileAcct.h"
#include "processing/CControlFileBill.h"
#include "processing/CControlFileProcess.h"
#include "testsupport/TempDir.h"
#include "utilities/CEncrypt.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;

// Builds file content in the form a save writes, with CR LF after each line, the last one
// included. {"A", ""} gives "A\r\n\r\n", and an empty list gives an empty text, which stands for
// an empty file and not for a missing one.
std::string Crlf(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

/// A definition folder "Def" under a temporary definitions folder.
struct Definition {
    TempDir root;
    // Makes the folder but no control file in it, so a test that opens without writing first meets
    // a missing file in an existing folder.
    Definition() { fs::create_directory(root / "Def"); }
    std::string Path() const { return root.path().string(); }
    fs::path File(const std::string& name) const { return root / "Def" / name; }
    void Write(const std::string& name, const std::string& bytes) const {
        root.Write("Def/" + name, bytes);
    }
    // Names the definition without loading it, so that a test can check the result of LoadFile
    // itself. The object is returned by value, so a control file class must be movable or
    // copyable.
    template <class C>
    C Open() const {
        C file;
        file.DefinitionPath(Path());
        file.DefinitionName("Def");
        return file;
    }
    // Overwrites the file with the given lines and loads it into a new object. A failed load is
    // reported by EXPECT_TRUE, because a fatal gtest assertion cannot stand in a function that
    // returns a value; the test goes on with the object after such a failure.
    template <class C>
    C Load(const std::string& name, const std::vector<std::string>& lines) const {
        Write(name, Crlf(lines));
        C file = Open<C>();
        EXPECT_TRUE(file.LoadFile()) << file.LastErrorMessage();
        return file;
    }
};

// The whole content that a load writes for a missing ProcessCntl.txt, in this order. It is
// compared byte by byte, so a new default, a changed value or a changed order has to be followed
// here.
const std::vector<std::string> ProcessDefaults = {
    "AutoLoadIdentFile Yes",         "AutoLoadSummaryFile Yes",
    "AutoLoadDetailFile Yes",        "AutoLoadResourceFile No",
    "RunTAVOAcct Yes",               "RunTAVOBill Yes",
    "RemoveFilesBeforeProcessing Yes", "RefreshIdentifiersTable Yes",
    "ArchiveProcessFiles No",        "UseBulkLoadInterface Yes",
    "DSN TAVOServer",                "GenerateODBCINF Yes",
    "AcctInputFile CurrentXsr.txt",  "AcctOutputDetailFile Detail.txt",
    "AcctOutputIdentFile Ident.txt", "AcctOutputExceptionFile Exception.txt",
    "BillInputFile Detail.txt",      "BillDetailFile BillDetail.txt",
    "BillSummaryFile BillSummary.txt", "UseAdminDBConnectionInformation Yes",
    "CreateXSRPFile No",             "XSRPFile XSRPFile.txt",
};

// ---------------------------------------------------------------- process file

TEST(CControlFileProcess, MissingFileIsWrittenWithItsDefaultsOwnerOnly) {
    Definition def;
    auto file = def.Open<CControlFileProcess>();
    // The load itself creates the file: the defaults are on disk before any call of SaveFile, and
    // the getters below answer from the same lines.
    ASSERT_TRUE(file.LoadFile());
    EXPECT_EQ(ReadFile(def.File("ProcessCntl.txt")), Crlf(ProcessDefaults));
    struct stat st {};
    ASSERT_EQ(::stat(def.File("ProcessCntl.txt").c_str(), &st), 0);
    // The mask leaves the nine permission bits. 0600 lets the owner read and write and gives
    // nothing to group and others, which matters for a file that can hold a DSNPWD line.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    bool flag = false;
    file.GetField_RunTAVOAcct(flag);
    EXPECT_TRUE(flag);
    file.GetField_AutoLoadResourceFile(flag);
    EXPECT_FALSE(flag);
    std::string text = "x";
    file.GetField_DSN(text);
    EXPECT_EQ(text, "TAVOServer");
    // The defaults have no DSNUID line. The argument still holds "TAVOServer" from the call
    // before, so this shows that the getter clears it when the line is missing.
    file.GetField_DSNUID(text);
    EXPECT_EQ(text, "");
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(def.root / "Def"), fs::directory_iterator()), 1);
}

// Reads the same text under two rules. AutoLoadIdentFile is true when its line is missing, has no
// value or says exactly "Yes"; ArchiveProcessFiles is true for exactly "Yes" alone. A value such
// as "Yes " with a blank at its end is neither empty nor "Yes" and is false for both.
TEST(CControlFileProcess, FlagsReadByTheirRule) {
    struct Case {
        std::string line;
        bool yesOrEmpty;  // AutoLoadIdentFile
        bool yesOnly;     // ArchiveProcessFiles
    };
    // "@" is the place of the keyword: "@ No" becomes "AutoLoadIdentFile No" and
    // "ArchiveProcessFiles No". A text without it, such as "X Yes", leaves both keywords without a
    // line of their own.
    const Case cases[] = {
        {"", true, false},           {"X Yes", true, false},        {"@ Yes", true, true},
        {"@ No", false, false},      {"@   yes", false, false},     {"@", true, false},
        {"@    ", true, false},      {"@ Yes ", false, false},
    };
    Definition def;
    for (const Case& c : cases) {
        const auto sub = [&](const std::string& keyword) {
            std::string line = c.line;
            if (const auto at = line.find('@'); at != std::string::npos) line.replace(at, 1, keyword);
            return line;
        };
        auto file = def.Load<CControlFileProcess>(
            "ProcessCntl.txt", {sub("AutoLoadIdentFile"), sub("ArchiveProcessFiles")});
        // Each flag starts as the opposite of what is expected, so a getter that does not touch
        // its argument fails here.
        bool ident = !c.yesOrEmpty, archive = !c.yesOnly;
        file.GetField_AutoLoadIdentFile(ident);
        file.GetField_ArchiveProcessFiles(archive);
        EXPECT_EQ(ident, c.yesOrEmpty) << c.line;
        EXPECT_EQ(archive, c.yesOnly) << c.line;
    }
}

// An empty file is not a missing one: the load writes no defaults into it, each getter answers by
// its rule for a missing line, and the save finds nothing to write.
TEST(CControlFileProcess, EmptyFileReadsTheMissingValuesAndSavesNothing) {
    Definition def;
    def.Write("ProcessCntl.txt", "");
    auto file = def.Open<CControlFileProcess>();
    ASSERT_TRUE(file.LoadFile());
    bool flag = false;
    // These ten flags read as true without a line. The loop deduces one type from the braces, so a
    // getter of another signature cannot be added to this list.
    for (auto getter : {&CControlFileProcess::GetField_AutoLoadIdentFile,
                        &CControlFileProcess::GetField_AutoLoadSummaryFile,
                        &CControlFileProcess::GetField_AutoLoadDetailFile,
                        &CControlFileProcess::GetField_RunTAVOAcct,
                        &CControlFileProcess::GetField_RunTAVOBill,
                        &CControlFileProcess::GetField_RemoveFilesBeforeProcessing,
                        &CControlFileProcess::GetField_RefreshIdentifiersTable,
                        &CControlFileProcess::GetField_UseBulkLoadInterface,
                        &CControlFileProcess::GetField_GenerateODBCINF,
                        &CControlFileProcess::GetField_UseAdminDBConnectionInformation}) {
        flag = false;
        (file.*getter)(flag);
        EXPECT_TRUE(flag);
    }
    // These three flags read as false without a line. They are the same three that have "No" in
    // ProcessDefaults, so an empty file and a file of defaults give the same flags.
    for (auto getter : {&CControlFileProcess::GetField_ArchiveProcessFiles,
                        &CControlFileProcess::GetField_AutoLoadResourceFile,
                        &CControlFileProcess::GetField_CreateXSRPFile}) {
        flag = true;
        (file.*getter)(flag);
        EXPECT_FALSE(flag);
    }
    EXPECT_TRUE(file.SaveFile());
    EXPECT_EQ(ReadFile(def.File("ProcessCntl.txt")), "");
}

// A setter replaces the first line of its keyword where it stands and adds a line at the end when
// there is none. "DSN A" becomes "DSN C" while the later "DSN B" stays, an empty description takes
// its line away, and AutoLoadIdentFile and BillMultFile are added in the order they were set. The
// empty second line of the input does not come back in the saved file.
TEST(CControlFileProcess, SettersWriteTheirLinesInPlaceOrAtTheEnd) {
    Definition def;
    auto file = def.Load<CControlFileProcess>(
        "ProcessCntl.txt",
        {"# comment", "", "DSN A", "Description old", "Unknown 1", "DSN B", "RunTAVOBill No"});
    std::string dsn;
    file.GetField_DSN(dsn);
    EXPECT_EQ(dsn, "A");
    file.SetField_DSN("C");
    file.SetField_Description("");
    file.SetField_RunTAVOBill(true);
    file.SetField_AutoLoadIdentFile(false);
    file.SetField_BillMultFile("Mult.txt");
    file.SetField_XSRPFile("");  // no line: nothing happens
    ASSERT_TRUE(file.SaveFile()) << file.LastErrorMessage();
    EXPECT_EQ(ReadFile(def.File("ProcessCntl.txt")),
              Crlf({"# comment", "DSN C", "Unknown 1", "DSN B", "RunTAVOBill Yes",
                    "AutoLoadIdentFile No", "BillMultFile Mult.txt"}));
    // A description set after it was removed comes back as the last line.
    file.SetField_Description("new");
    ASSERT_TRUE(file.SaveFile());
    EXPECT_EQ(ReadFile(def.File("ProcessCntl.txt")),
              Crlf({"# comment", "DSN C", "Unknown 1", "DSN B", "RunTAVOBill Yes",
                    "AutoLoadIdentFile No", "BillMultFile Mult.txt", "Description new"}));
}

// DSN is also the beginning of DSNUID and DSNPWD, so matching on the first letters alone would
// read "DSNUID admin" or overwrite it. A bare "DSN" reads as an empty value, and setting it fills
// that third line instead of adding a fourth.
TEST(CControlFileProcess, DsnOwnsOnlyItsOwnLine) {
    Definition def;
    auto file = def.Load<CControlFileProcess>("ProcessCntl.txt", {"DSNUID admin", "DSNPWD 00", "DSN"});
    std::string value = "x";
    file.GetField_DSN(value);
    EXPECT_EQ(value, "");
    file.GetField_DSNUID(value);
    EXPECT_EQ(value, "admin");
    file.SetField_DSN("Prod");
    ASSERT_TRUE(file.SaveFile());
    EXPECT_EQ(ReadFile(def.File("ProcessCntl.txt")), Crlf({"DSNUID admin", "DSNPWD 00", "DSN Prod"}));
}

// The setter takes plain text, the file holds the result of EncryptXOR with the built-in key, and
// the getter turns it back. An empty password removes the whole line; no enciphered empty text is
// written.
TEST(CControlFileProcess, PasswordIsStoredEnciphered) {
    Definition def;
    auto file = def.Load<CControlFileProcess>("ProcessCntl.txt", {"DSN X"});
    file.SetField_DSNPWD("s3cret");
    ASSERT_TRUE(file.SaveFile());
    const std::string bytes = ReadFile(def.File("ProcessCntl.txt"));
    EXPECT_EQ(bytes, Crlf({"DSN X", "DSNPWD " + CEncrypt().EncryptXOR("s3cret", CEncrypt::BuiltInKey())}));
    EXPECT_EQ(bytes.find("s3cret"), std::string::npos);
    // A second object has to take the password from disk, so the plain text cannot come from what
    // the first object still holds.
    auto again = def.Open<CControlFileProcess>();
    ASSERT_TRUE(again.LoadFile());
    std::string password;
    again.GetField_DSNPWD(password);
    EXPECT_EQ(password, "s3cret");
    again.SetField_DSNPWD("");
    ASSERT_TRUE(again.SaveFile());
    EXPECT_EQ(ReadFile(def.File("ProcessCntl.txt")), Crlf({"DSN X"}));
    again.GetField_DSNPWD(password);
    EXPECT_EQ(password, "");
}

// The getter adds one to the stored number and writes the file within the same call; the caller
// does not save. 41 gives 42 in the same line, a missing line gives 1 in a new last line, and the
// unreadable "x" gives 1 in place of it.
TEST(CControlFileProcess, ArchiveSequenceIsHandedOutAndStoredAtOnce) {
    struct Case {
        std::vector<std::string> lines;
        long next;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {{"DSN A", "LastArchiveSequenceId 41"}, 42, {"DSN B", "LastArchiveSequenceId 42"}},
        {{"DSN A"}, 1, {"DSN B", "LastArchiveSequenceId 1"}},
        {{"LastArchiveSequenceId x", "DSN A"}, 1, {"LastArchiveSequenceId 1", "DSN B"}},
    };
    for (const Case& c : cases) {
        Definition def;
        auto file = def.Load<CControlFileProcess>("ProcessCntl.txt", c.lines);
        file.SetField_DSN("B");  // a change made before the call is written with it
        long next = 0;
        EXPECT_TRUE(file.GetField_ArchiveSequenceId(next));
        EXPECT_EQ(next, c.next);
        EXPECT_EQ(ReadFile(def.File("ProcessCntl.txt")), Crlf(c.written));
    }
}

// A slash is added when the path does not end in one, so a definition name can be appended
// directly. Setting the same path with its slash does not double it, and an empty path becomes
// "/", which is the root folder and not the current one.
TEST(CControlFileProcess, DefinitionPathGetsItsSlash) {
    CControlFileProcess file;
    file.DefinitionPath("/data/defs");
    EXPECT_EQ(file.DefinitionPath(), "/data/defs/");
    file.DefinitionPath("/data/defs/");
    EXPECT_EQ(file.DefinitionPath(), "/data/defs/");
    file.DefinitionPath("");
    EXPECT_EQ(file.DefinitionPath(), "/");
}

// A missing definition folder does not make the load fail. The defaults are held in memory and can
// be read, while the failed write shows in LastErrorMessage; a caller that looks at the result
// alone does not learn that nothing was stored.
TEST(CControlFileProcess, MissingFolderLoadsDefaultsAndNamesTheWriteFailure) {
    TempDir root;
    CControlFileProcess file;
    file.DefinitionPath(root.path().string());
    file.DefinitionName("Nowhere");
    EXPECT_TRUE(file.LoadFile());
    // rfind with position 0 can match at the start of the text alone, so this compares a prefix.
    // The reason that follows the colon is left open.
    EXPECT_EQ(file.LastErrorMessage().rfind("Unable to save control file '" + root.path().string() +
                                                "/Nowhere/ProcessCntl.txt': ",
                                            0),
              0u)
        << file.LastErrorMessage();
    // The save must not create the definition folder on its own, or a mistyped name would leave a
    // new definition behind.
    EXPECT_FALSE(fs::exists(root / "Nowhere"));
    std::string dsn;
    file.GetField_DSN(dsn);
    EXPECT_EQ(dsn, "TAVOServer");
}

// LF, CR and CR LF each end a line, and the last line may lack its end, as in the second and third
// text. All three give the same two lines.
TEST(CControlFileProcess, LfAndCrLineEndsReadAsLines) {
    for (const std::string& bytes : {std::string("DSN A\nDSNUID u\n"), std::string("DSN A\rDSNUID u"),
                                     std::string("DSN A\r\nDSNUID u")}) {
        Definition def;
        def.Write("ProcessCntl.txt", bytes);
        auto file = def.Open<CControlFileProcess>();
        ASSERT_TRUE(file.LoadFile());
        std::string dsn, uid;
        file.GetField_DSN(dsn);
        file.GetField_DSNUID(uid);
        EXPECT_EQ(dsn, "A");
        EXPECT_EQ(uid, "u");
        // Unchanged, the file is not written; changed, it is written with
        // CR LF after each line.
        ASSERT_TRUE(file.SaveFile());
        EXPECT_EQ(ReadFile(def.File("ProcessCntl.txt")), bytes);
        file.SetField_DSNUID("v");
        ASSERT_TRUE(file.SaveFile());
        EXPECT_EQ(ReadFile(def.File("ProcessCntl.txt")), Crlf({"DSN A", "DSNUID v"}));
    }
}

TEST(CControlFileProcess, UnloadableFileIsNeverOverwritten) {
    Definition def;
    // A folder where the file should be: it exists, but cannot be read.
    fs::create_directory(def.File("ProcessCntl.txt"));
    // A folder cannot be read as a file even by root, so this case also works where the tests run
    // as root, unlike one built by taking away read permission.
    auto file = def.Open<CControlFileProcess>();
    EXPECT_FALSE(file.LoadFile());
    EXPECT_EQ(file.LastErrorMessage().rfind("Unable to open control file '", 0), 0u);
    // The object remembers that its load failed. It accepts the edit, but the save refuses with a
    // message of its own, since the lines it would write do not include what is in the file.
    file.SetField_DSN("X");
    EXPECT_FALSE(file.SaveFile());
    EXPECT_EQ(file.LastErrorMessage(), "Control file '" + def.File("ProcessCntl.txt").string() +
                                           "' could not be loaded, so it is not overwritten.");
    EXPECT_TRUE(fs::is_directory(def.File("ProcessCntl.txt")));
}

TEST(CControlFileProcess, RefusedSavesLeaveTheFileAsItWas) {
    Definition def;
    // The file is in Windows-1252, where \xE9 is an accented e. The getter gives UTF-8, so the
    // same letter reads as \xC3\xA9 below.
    const std::string original = Crlf({"DSN A", "Description caf\xE9"});
    def.Write("ProcessCntl.txt", original);
    {
        auto file = def.Open<CControlFileProcess>();
        ASSERT_TRUE(file.LoadFile());
        std::string description;
        file.GetField_Description(description);
        EXPECT_EQ(description, "caf\xC3\xA9");
        file.SetField_Description("Zahl \xE2\x82\xAC und \xCE\xA9 \xE2\x86\x92 \xCE\xA9");
        EXPECT_FALSE(file.SaveFile());
        EXPECT_EQ(file.LastErrorMessage(),
                  "Unable to save control file '" + def.File("ProcessCntl.txt").string() +
                      "': line 2 holds characters that cannot be saved: \xCE\xA9\xE2\x86\x92");
        EXPECT_EQ(ReadFile(def.File("ProcessCntl.txt")), original);
    }
    {
        ::chmod(def.File("ProcessCntl.txt").c_str(), 0444);
        auto file = def.Open<CControlFileProcess>();
        ASSERT_TRUE(file.LoadFile());
        file.SetField_DSN("B");
        // The refusal has to come from a look at the file's mode. Replacing a file by renaming
        // another over it needs write permission on the folder, not on the file, so the system
        // alone would let such a save through.
        EXPECT_FALSE(file.SaveFile());
        EXPECT_EQ(file.LastErrorMessage(),
                  "Unable to save control file '" + def.File("ProcessCntl.txt").string() +
                      "': File '" + def.File("ProcessCntl.txt").string() + "' is read-only.");
        EXPECT_EQ(ReadFile(def.File("ProcessCntl.txt")), original);
    }
    // One entry in the folder means that neither refused save left a temporary file beside the
    // original.
    EXPECT_EQ(std::distance(fs::directory_iterator(def.root / "Def"), fs::directory_iterator()), 1);
}

// A save must carry the old mode over to the new content. 0640 is chosen apart from the 0600 that
// a newly made control file gets, so a lost mode would show.
TEST(CControlFileProcess, ReplacedFileKeepsItsPermissionBits) {
    Definition def;
    def.Write("ProcessCntl.txt", Crlf({"DSN A"}));
    ::chmod(def.File("ProcessCntl.txt").c_str(), 0640);
    auto file = def.Open<CControlFileProcess>();
    ASSERT_TRUE(file.LoadFile());
    file.SetField_DSN("B");
    ASSERT_TRUE(file.SaveFile());
    struct stat st {};
    ASSERT_EQ(::stat(def.File("ProcessCntl.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A definition name has to be one plain folder name. Refused are the empty name, "." and "..",
// both kinds of slash, a NUL inside, and a blank at either end. Load and save both refuse, so a
// caller that ignores the first result still writes nothing.
TEST(CControlFiles, DefinitionNameMustBeOneFolderName) {
    Definition def;
    // The length 3 is needed for the name with a NUL: made from the literal alone, the string
    // would end before it and test the valid name "a".
    for (const std::string& name : {std::string(""), std::string("."), std::string(".."),
                                    std::string("a/b"), std::string("a\\b"), std::string("a\0b", 3),
                                    std::string(" a"), std::string("a ")}) {
        CControlFileAcct file;
        file.DefinitionPath(def.Path());
        file.DefinitionName(name);
        EXPECT_FALSE(file.LoadFile()) << name;
        EXPECT_EQ(file.LastErrorMessage(), "'" + name + "' is not a valid process definition name.");
        EXPECT_FALSE(file.SaveFile());
    }
    // With an empty name or "." the path would lead to the definitions folder itself, so a file
    // written in spite of the check would appear here.
    EXPECT_FALSE(fs::exists(def.root / "AcctCntl.txt"));
}

// Comment lines and unknown lines survive a save in all three files, but empty lines are treated
// differently. The account and bill files keep them, even one at the end, and put the new line
// after it; the process file loses them, so its five lines come back as three and the new one.
TEST(CControlFiles, RoundTripsKeepUnknownLinesAndComments) {
    Definition def;
    const std::vector<std::string> acct = {"* account engine", "", "PROCESS TAVO RESOURCE RECORDS",
                                           "  indented thing", "VERIFY DATA ON", ""};
    auto a = def.Load<CControlFileAcct>("AcctCntl.txt", acct);
    a.SetField_TestCharacter("x");
    ASSERT_TRUE(a.SaveFile());
    std::vector<std::string> lines = acct;
    lines.push_back("TEST x");
    EXPECT_EQ(ReadFile(def.File("AcctCntl.txt")), Crlf(lines));
    const std::vector<std::string> bill = {"", "* bill", "PROCESS TAVO DETAIL RECORDS", "WHATEVER 1",
                                           "DEFINE J1 1 1", ""};
    auto b = def.Load<CControlFileBill>("BillCntl.txt", bill);
    b.SetField_TestCharacter("y");
    ASSERT_TRUE(b.SaveFile());
    lines = bill;
    lines.push_back("TEST y");
    EXPECT_EQ(ReadFile(def.File("BillCntl.txt")), Crlf(lines));
    auto p = def.Load<CControlFileProcess>("ProcessCntl.txt", {"", "* process", "DSN A", "", "Odd 1"});
    p.SetField_DSNUID("u");
    ASSERT_TRUE(p.SaveFile());
    EXPECT_EQ(ReadFile(def.File("ProcessCntl.txt")),
              Crlf({"* process", "DSN A", "Odd 1", "DSNUID u"}));
}

// A save of lines that did not change leaves the file as it is, byte for
// byte (its line ends, its empty lines); a value set to what the file holds
// is no change.
TEST(CControlFiles, UnchangedLinesAreNotWritten) {
    Definition def;
    // LF line ends, an empty line and no end after the last line: a rewrite would turn all of this
    // into CR LF lines, so comparing the bytes tells whether a write took place.
    const std::string bytes = "PROCESS TAVO RESOURCE RECORDS\n\nVERIFY DATA ON";
    def.Write("AcctCntl.txt", bytes);
    auto acct = def.Open<CControlFileAcct>();
    ASSERT_TRUE(acct.LoadFile());
    EXPECT_FALSE(acct.Changed());
    acct.SetField_VerifyData(true);
    EXPECT_FALSE(acct.Changed());
    ASSERT_TRUE(acct.SaveFile());
    EXPECT_EQ(ReadFile(def.File("AcctCntl.txt")), bytes);
    acct.SetField_VerifyData(false);
    EXPECT_TRUE(acct.Changed());
    ASSERT_TRUE(acct.SaveFile());
    EXPECT_EQ(ReadFile(def.File("AcctCntl.txt")),
              Crlf({"PROCESS TAVO RESOURCE RECORDS", "", "VERIFY DATA OFF"}));
    // A successful save makes the saved lines the new basis of Changed; without that, the next
    // save would write the same lines again.
    EXPECT_FALSE(acct.Changed());
}

// A load that keeps a missing file missing writes nothing; a file read here
// before and removed since is then not made again by a save of changed
// lines, while unchanged lines save without a word.
TEST(CControlFiles, AFileKeptMissingIsNotMadeAgain) {
    Definition def;
    auto bill = def.Load<CControlFileBill>("BillCntl.txt", {"PROCESS TAVO DETAIL RECORDS"});
    fs::remove(def.File("BillCntl.txt"));
    // An ordinary load would write the defaults for the missing file, as the tests named
    // MissingFileGetsItsDefaults show, and the removed file would be back.
    ASSERT_TRUE(bill.LoadFile(CControlFile::Missing::KeepMissing));
    EXPECT_FALSE(fs::exists(def.File("BillCntl.txt")));
    std::string type;
    bill.GetField_Process(type);
    // The removed file and the defaults have the same Process value, so this shows that the object
    // has lines to answer from, not which of the two they come from.
    EXPECT_EQ(type, "TAVO DETAIL RECORDS");
    EXPECT_TRUE(bill.SaveFile());
    EXPECT_FALSE(fs::exists(def.File("BillCntl.txt")));
    // This edit gives the save something to write. The save above returned true with the file gone
    // because nothing had changed.
    bill.SetField_UseShiftCodes(true);
    EXPECT_FALSE(bill.SaveFile());
    EXPECT_EQ(bill.LastErrorMessage(),
              "The control file '" + def.File("BillCntl.txt").string() +
                  "' was removed by another user since it was read, and is not made again: open "
                  "the definition again to edit it as it is now.");
    EXPECT_FALSE(fs::exists(def.File("BillCntl.txt")));
}

// Control files saved together: each is checked before any is written, and
// a refusal of one (changed by another user, a character that cannot be
// saved, a read-only file) leaves every file as it was; files whose lines
// did not change are never written.
TEST(CControlFiles, SavedTogetherWholeOrNotAtAll) {
    // spoil runs after the edits and just before the common save, and gives the bill file, the
    // last of the three, a reason to refuse. text is the part of the message that tells this
    // reason from the others.
    struct Case {
        const char* name;
        std::function<void(const Definition&, CControlFileBill&)> spoil;
        std::string text;
    };
    const std::vector<Case> cases{
        {"changed by another user",
         [](const Definition& def, CControlFileBill&) {
             // This writes past the loaded object, so the file no longer holds what the object
             // read and a save would overwrite the other user's line "TEST z".
             def.Write("BillCntl.txt", Crlf({"PROCESS TAVO DETAIL RECORDS", "TEST z"}));
         },
         "was changed by another user since it was read"},
        {"a character that cannot be saved",
         [](const Definition&, CControlFileBill& bill) { bill.SetField_TestCharacter("\xCE\xA9"); },
         "holds characters that cannot be saved"},
        {"read-only",
         [](const Definition& def, CControlFileBill&) {
             ::chmod(def.File("BillCntl.txt").c_str(), 0444);
         },
         "is read-only."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Definition def;
        auto process = def.Load<CControlFileProcess>("ProcessCntl.txt", {"DSN A"});
        auto acct = def.Load<CControlFileAcct>("AcctCntl.txt", {"VERIFY DATA ON"});
        auto bill = def.Load<CControlFileBill>("BillCntl.txt", {"PROCESS TAVO DETAIL RECORDS"});
        const std::string before[] = {ReadFile(def.File("ProcessCntl.txt")),
                                      ReadFile(def.File("AcctCntl.txt")),
                                      ReadFile(def.File("BillCntl.txt"))};
        process.SetField_DSN("B");
        bill.SetField_UseShiftCodes(true);
        c.spoil(def, bill);
        // 9 is none of the expected results, so an output that SaveTogether leaves unset is
        // noticed.
        std::size_t failed = 9, renamed = 9;
        EXPECT_FALSE(CControlFile::SaveTogether({&process, &acct, &bill}, failed, renamed));
        // failed is the zero-based place in the list, so 2 names the bill file. renamed counts the
        // files already replaced: 0 here, since the refusal comes before the first write, and 2 in
        // the successful save below, where the account file has no change.
        EXPECT_EQ(failed, 2u);
        EXPECT_EQ(renamed, 0u);
        EXPECT_NE(bill.LastErrorMessage().find(c.text), std::string::npos)
            << bill.LastErrorMessage();
        // The process file stands first and its edit could be saved on its own. It must still say
        // "DSN A", because the bill file after it refuses. The bill file is not compared, as one
        // of the cases rewrites it on purpose.
        EXPECT_EQ(ReadFile(def.File("ProcessCntl.txt")), before[0]);
        EXPECT_EQ(ReadFile(def.File("AcctCntl.txt")), before[1]);
        // The exact list of names also shows that no temporary file is left after a refusal.
        EXPECT_EQ(test::Names(def.root / "Def"),
                  (std::vector<std::string>{"AcctCntl.txt", "BillCntl.txt", "ProcessCntl.txt"}));
    }
    Definition def;
    auto process = def.Load<CControlFileProcess>("ProcessCntl.txt", {"DSN A"});
    auto acct = def.Load<CControlFileAcct>("AcctCntl.txt", {"VERIFY DATA ON"});
    auto bill = def.Load<CControlFileBill>("BillCntl.txt", {"PROCESS TAVO DETAIL RECORDS"});
    // The unchanged account file is not written, though it is read-only.
    ::chmod(def.File("AcctCntl.txt").c_str(), 0444);
    process.SetField_DSN("B");
    bill.SetField_UseShiftCodes(true);
    std::size_t failed = 9, renamed = 9;
    ASSERT_TRUE(CControlFile::SaveTogether({&process, &acct, &bill}, failed, renamed))
        << process.LastErrorMessage() << acct.LastErrorMessage() << bill.LastErrorMessage();
    EXPECT_EQ(renamed, 2u);
    EXPECT_EQ(ReadFile(def.File("ProcessCntl.txt")), Crlf({"DSN B"}));
    EXPECT_EQ(ReadFile(def.File("AcctCntl.txt")), Crlf({"VERIFY DATA ON"}));
    EXPECT_EQ(ReadFile(def.File("BillCntl.txt")),
              Crlf({"PROCESS TAVO DETAIL RECORDS", "USE SHIFT CODES"}));
    EXPECT_EQ(test::Names(def.root / "Def"),
              (std::vector<std::string>{"AcctCntl.txt", "BillCntl.txt", "ProcessCntl.txt"}));
}

// What a control file saves, it loads back exactly (Windows-1252 both ways,
// as the engines read it), also text whose bytes would pass as UTF-8; a
// control file kept as a symbolic link is saved through it, with the mode of
// the file it names.
TEST(CControlFiles, ValuesRoundTripAndALinkIsSavedThrough) {
    // In Windows-1252 the second value is stored as the bytes C3 A9, which are also the UTF-8 form
    // of an accented e. A load that guessed the encoding from the bytes would return that one
    // letter in place of the two that were set. The other values contain such pairs as well: C9 99
    // in the first and C3 BC in the third.
    for (const std::string& value :
         {std::string("New CAF\xC3\x89\xE2\x84\xA2 menu"), std::string("\xC3\x83\xC2\xA9"),
          std::string("M\xC3\x83\xC2\xBCller")}) {
        SCOPED_TRACE(value);
        Definition def;
        def.Write("kept.txt", Crlf({"DSN A"}));
        ::chmod(def.File("kept.txt").c_str(), 0640);
        // The target is a relative name, which the system resolves from the folder of the link,
        // where kept.txt stands.
        fs::create_symlink("kept.txt", def.File("ProcessCntl.txt"));
        auto file = def.Open<CControlFileProcess>();
        ASSERT_TRUE(file.LoadFile()) << file.LastErrorMessage();
        file.SetField_DSN(value);
        ASSERT_TRUE(file.SaveFile()) << file.LastErrorMessage();
        // Renaming a new file onto the link's own name would put a plain file in its place and
        // leave kept.txt with the old text. The mode is therefore checked on kept.txt as well.
        EXPECT_TRUE(fs::is_symlink(def.File("ProcessCntl.txt")));
        struct stat st {};
        ASSERT_EQ(::stat(def.File("kept.txt").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        auto back = def.Open<CControlFileProcess>();
        ASSERT_TRUE(back.LoadFile()) << back.LastErrorMessage();
        std::string read;
        back.GetField_DSN(read);
        EXPECT_EQ(read, value);
    }
}

// ---------------------------------------------------------------- account file

TEST(CControlFileAcct, MissingFileGetsItsDefaults) {
    Definition def;
    auto file = def.Open<CControlFileAcct>();
    ASSERT_TRUE(file.LoadFile());
    // Just two lines are written. The flags without a line, exception file processing and account
    // code conversion, read as off, and define fields count as zero relative while there are none.
    EXPECT_EQ(ReadFile(def.File("AcctCntl.txt")), Crlf({"PROCESS TAVO RESOURCE RECORDS", "VERIFY DATA ON"}));
    std::string process;
    file.GetField_Process(process);
    EXPECT_EQ(process, "TAVO RESOURCE RECORDS");
    bool verify = false, exception = true, enabled = true, sorted = true;
    file.GetField_VerifyData(verify);
    file.GetField_ExceptionFileProcessing(exception);
    file.GetField_AccountCodeConversion(enabled, sorted);
    EXPECT_TRUE(verify);
    EXPECT_FALSE(exception);
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(sorted);
    EXPECT_TRUE(file.IsDefineFieldZeroRelative());
}

TEST(CControlFileAcct, SettersWriteTheirLines) {
    // before is loaded, set works on the object, and the saved file must equal after. The order of
    // the lines is part of the check, so it tells replacing in place from adding at the end. An
    // empty before makes an empty file and not a missing one, so no default lines get into the
    // result.
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::function<void(CControlFileAcct&)> set;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"verify data replaced whatever its case", {"verify data off", "X"},
         [](CControlFileAcct& f) { f.SetField_VerifyData(true); }, {"VERIFY DATA ON", "X"}},
        {"verify data off", {}, [](CControlFileAcct& f) { f.SetField_VerifyData(false); },
         {"VERIFY DATA OFF"}},
        {"conversion unsorted replaces sorted", {"ACCOUNT CODE CONVERSION INPUT IS SORTED"},
         [](CControlFileAcct& f) { f.SetField_AccountCodeConversion(true, false); },
         {"ACCOUNT CODE CONVERSION"}},
        {"conversion sorted", {"ACCOUNT CODE CONVERSION"},
         [](CControlFileAcct& f) { f.SetField_AccountCodeConversion(true, true); },
         {"ACCOUNT CODE CONVERSION INPUT IS SORTED"}},
        {"conversion off", {"ACCOUNT CODE CONVERSION", "A"},
         [](CControlFileAcct& f) { f.SetField_AccountCodeConversion(false, false); }, {"A"}},
        {"xsr plus", {}, [](CControlFileAcct& f) { f.SetField_WriteXSRPlusFile(true); },
         {"WRITE XSRPLUS FILE"}},
        {"xsr plus off", {"WRITE XSRPLUS FILE"},
         [](CControlFileAcct& f) { f.SetField_WriteXSRPlusFile(false); }, {}},
        {"fields with and without a comma",
         {},
         [](CControlFileAcct& f) {
             // The number follows the keyword directly and commas part the values. A move field
             // with a literal and zeros for offset and length leaves their places empty, as in
             // "DEFINE MOVEFLD1,,,'lit'"; one without a literal keeps the last comma, as in
             // "DEFINE MOVEFLD2,9,10,".
             f.SetField_AccountField(1, "ID", 3, 4);
             f.SetField_AccountField(10, "IE", 5, 6);
             f.SetField_DefineField(2, 7, 8);
             f.SetField_MoveField(1, 0, 0, "'lit'");
             f.SetField_MoveField(2, 9, 10, "");
             // Given in lower case, the record type is written in capitals.
             f.SetField_Process("tavo resource records");
             f.SetField_TestCharacter("x");
             f.SetField_EliminateDuplicateIdentifiers(true);
             f.SetField_UppercaseAccountFields(true);
             f.SetField_ExceptionFileProcessing(true);
         },
         {"ACCOUNT FIELD1,ID,3,4", "ACCOUNT FIELD10,IE,5,6", "DEFINE FIELD2,7,8",
          "DEFINE MOVEFLD1,,,'lit'", "DEFINE MOVEFLD2,9,10,", "PROCESS TAVO RESOURCE RECORDS",
          "TEST x", "ELIMINATE DUPLICATE IDENTIFIERS", "UPPERCASE ACCOUNT FIELDS",
          "EXCEPTION FILE PROCESSING ON"}},
        {"include fields after remove-all", {"INCLUDE FIELD0,A,1,1", "X", "include field1,B,2,2"},
         [](CControlFileAcct& f) {
             // The removal finds its lines whatever their case, so "include field1" goes too. The
             // new lines then have no old place to take and are added after "X".
             f.RemoveAllIncludeFields();
             f.SetField_IncludeField(0, "C", 1, 2);
             f.SetField_IncludeField(1, "D", 3, 4);
         },
         {"X", "INCLUDE FIELD0,C,1,2", "INCLUDE FIELD1,D,3,4"}},
        {"remove all of each kind",
         {"ACCOUNT FIELD0,A,1,1", "DEFINE FIELD0,1,1", "DEFINE MOVEFLD0,1,1,", "KEEP"},
         [](CControlFileAcct& f) {
             // Each call clears the lines of one kind; together they leave the line that belongs
             // to none of them.
             f.RemoveAllAccountFields();
             f.RemoveAllDefineFields();
             f.RemoveAllMoveFields();
         },
         {"KEEP"}},
        {"shift with an empty end time",
         {},
         [](CControlFileAcct& f) {
             // Both indexes count from 1: the first chooses the value of a pair, the second the
             // pair. Pair 1 gives "1 0800", pair 2 has an empty time and gives "2 0000", and pair
             // 3 is never filled. Day 2 is written as MON.
             vb::VariantArray a({{1, 2}, {1, 3}});
             a.At(1, 1) = int32_t(1);
             a.At(2, 1) = std::string("0800");
             a.At(1, 2) = int32_t(2);
             a.At(2, 2) = std::string("");
             f.SetField_Shift(2, 3, vb::Variant(a));  // the third entry is empty: left out
         },
         {"SHIFT MON 1 0800 2 0000"}},
        {"shift count 0 removes the day", {"SHIFT MON 1 0800", "SHIFT TUE 1 0900"},
         [](CControlFileAcct& f) { f.SetField_Shift(2, 0, vb::Variant()); }, {"SHIFT TUE 1 0900"}},
        {"date selection",
         {"DATE SELECTION **CURMON"},
         [](CControlFileAcct& f) { f.SetField_DateSelection("20260101", "20260131"); },
         {"DATE SELECTION 20260101 20260131"}},
        {"date selection removed", {"DATE SELECTION **CURMON"},
         [](CControlFileAcct& f) { f.SetField_DateSelection("", ""); }, {}},
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps the lines of one from reaching the next.
        Definition def;
        auto file = def.Load<CControlFileAcct>("AcctCntl.txt", c.before);
        c.set(file);
        ASSERT_TRUE(file.SaveFile()) << c.name;
        EXPECT_EQ(ReadFile(def.File("AcctCntl.txt")), Crlf(c.after)) << c.name;
    }
}

TEST(CControlFileAcct, GettersReadTheirLines) {
    Definition def;
    // The order and spelling of these lines are part of the test: field 10 stands before field 1,
    // one line has a blank where others have a comma, and several lack a value. Moving or tidying
    // them changes what the checks below prove.
    auto file = def.Load<CControlFileAcct>(
        "AcctCntl.txt",
        {"DEFINE FIELD10,5,6", "DEFINE FIELD1,1,2", "DEFINE FIELD2 3,4", "ACCOUNT FIELD1,ID,3,4",
         "ACCOUNT FIELD10,IE,5,6", "ACCOUNT FIELD2,ID,3", "INCLUDE FIELD1,X,7,x",
         "DEFINE MOVEFLD1,,,'lit'", "DEFINE MOVEFLD2,9,10,", "DEFINE MOVEFLD3,4",
         "SHIFT MON 1 0800 2 0000", "SHIFT TUE 1 0800 x", "DATE SELECTION 20260105 20260131",
         "eliminate duplicate identifiers", "Uppercase Account fields", "WRITE XSRPLUS whatever",
         "ACCOUNT CODE CONVERSION INPUT IS SORTED", "VERIFY DATA off", "TEST  t"});
    long offset = 0, length = 0;
    // The search for field 1 meets "DEFINE FIELD10,5,6" first, which begins with the same text,
    // and goes no further. Both results are -1 although "DEFINE FIELD1,1,2" is the next line.
    file.GetField_DefineField(1, offset, length);  // the line of field 10 comes first
    EXPECT_EQ(offset, -1);
    EXPECT_EQ(length, -1);
    // "DEFINE FIELD2 3,4" has a blank after the number instead of a comma and is read all the
    // same.
    file.GetField_DefineField(2, offset, length);
    EXPECT_EQ(offset, 3);
    EXPECT_EQ(length, 4);
    file.GetField_DefineField(5, offset, length);
    EXPECT_EQ(offset, -1);
    std::string id;
    file.GetField_AccountField(1, id, offset, length);
    // The three results are joined to compare them at once: "ID", 3 and 4 give "ID34".
    EXPECT_EQ(id + std::to_string(offset) + std::to_string(length), "ID34");
    file.GetField_AccountField(10, id, offset, length);
    EXPECT_EQ(id + std::to_string(offset) + std::to_string(length), "IE56");
    // "ACCOUNT FIELD2,ID,3" lacks its length, and then nothing of the line is used: the name is
    // empty and both numbers are 0, which joins to "00". A define field that cannot be read gives
    // -1 instead.
    file.GetField_AccountField(2, id, offset, length);
    EXPECT_EQ(id + std::to_string(offset) + std::to_string(length), "00");
    // All three values are present here, but the length "x" is not a number. It alone becomes 0,
    // so the result is "X", 7 and 0.
    file.GetField_IncludeField(1, id, offset, length);
    EXPECT_EQ(id + std::to_string(offset) + std::to_string(length), "X70");
    std::string literal = "before";
    // The quotes around the literal are not part of the value, and the empty places of offset and
    // length read as 0.
    file.GetField_MoveField(1, offset, length, literal);
    EXPECT_EQ(literal, "lit");
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(length, 0);
    file.GetField_MoveField(2, offset, length, literal);
    EXPECT_EQ(literal, "");
    EXPECT_EQ(offset, 9);
    EXPECT_EQ(length, 10);
    // "DEFINE MOVEFLD3,4" ends after its offset. A length that is not there at all reads as -1,
    // while the empty one of field 1 above reads as 0.
    file.GetField_MoveField(3, offset, length, literal);
    EXPECT_EQ(offset, 4);
    EXPECT_EQ(length, -1);
    // Field 4 has no line, and the getter leaves the literal as the caller had it. A caller that
    // reads several fields into one variable has to clear it between the calls.
    literal = "kept";
    file.GetField_MoveField(4, offset, length, literal);
    EXPECT_EQ(literal, "kept");
    long count = 0;
    vb::Variant shifts;
    // Day 2 is the MON line, with two pairs. In the array, (1, 2) is the first value of the second
    // pair, given as a Long, and (2, 2) is its time, kept as text so that "0000" does not lose its
    // zeros.
    file.GetField_Shift(2, count, shifts);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(vb::CLng(shifts.Array().At(1, 2)), 2);
    EXPECT_EQ(shifts.Array().At(1, 2).Type(), vb::VarType::Long);
    EXPECT_EQ(vb::CStr(shifts.Array().At(2, 2)), "0000");
    file.GetField_Shift(3, count, shifts);  // an odd value count: the whole pairs are read
    EXPECT_EQ(count, 1);
    // Day 4 has no line, which gives a count of 0, the same as a day number that does not exist.
    file.GetField_Shift(4, count, shifts);
    EXPECT_EQ(count, 0);
    file.GetField_Shift(9, count, shifts);  // no such day
    EXPECT_EQ(count, 0);
    std::string start = "s", end = "e";
    file.GetField_DateSelection(start, end);
    // Eight digits are taken as year, month and day and given as month/day/year, so "20260105"
    // becomes "01/05/2026".
    EXPECT_EQ(start, "01/05/2026");
    EXPECT_EQ(end, "01/31/2026");
    bool flag = false, sorted = false;
    // These flags are found in any letter case, and the XSRPLUS line counts although another word
    // stands where the setter writes FILE. "VERIFY DATA off" is a line that is present and still
    // reads as false.
    file.GetField_EliminateDuplicateIdentifiers(flag);
    EXPECT_TRUE(flag);
    file.GetField_UppercaseAccountFields(flag);
    EXPECT_TRUE(flag);
    file.GetField_WriteXSRPlusFile(flag);
    EXPECT_TRUE(flag);
    file.GetField_AccountCodeConversion(flag, sorted);
    EXPECT_TRUE(flag);
    EXPECT_TRUE(sorted);
    file.GetField_VerifyData(flag);
    EXPECT_FALSE(flag);
    std::string test;
    // The line has two blanks after TEST; neither of them becomes part of the value.
    file.GetField_TestCharacter(test);
    EXPECT_EQ(test, "t");
}

// A value that is not a date, such as "**CURMON", is given as it is stored. With one value the end
// keeps what the caller had in it, and without any line the start does too, so callers have to set
// both before the call.
TEST(CControlFileAcct, DateSelectionOfOneValueLeavesTheEnd) {
    Definition def;
    auto file = def.Load<CControlFileAcct>("AcctCntl.txt", {"DATE SELECTION **CURMON"});
    std::string start, end = "unchanged";
    file.GetField_DateSelection(start, end);
    EXPECT_EQ(start, "**CURMON");
    EXPECT_EQ(end, "unchanged");
    auto none = def.Load<CControlFileAcct>("AcctCntl.txt", {"X"});
    start = "a";
    none.GetField_DateSelection(start, end);
    EXPECT_EQ(start, "a");
}

// Numbering counts as zero relative when there is a field 0 or no field of the kind at all. Lines
// that begin with field 1 make it false, so a file numbered from 1 can be told from one numbered
// from 0.
TEST(CControlFileAcct, ZeroRelativeNumbering) {
    struct Case {
        std::vector<std::string> lines;
        bool define;
        bool move;
    };
    const Case cases[] = {
        {{}, true, true},
        {{"DEFINE FIELD1,1,1", "DEFINE FIELD2,2,2", "DEFINE MOVEFLD1,1,1,"}, false, false},
        {{"DEFINE FIELD0,1,1", "DEFINE FIELD1,2,2", "DEFINE MOVEFLD0,,,'a'", "DEFINE MOVEFLD1,1,1,"},
         true, true},
    };
    // One folder serves all cases, since Load replaces the whole file each time.
    Definition def;
    for (const Case& c : cases) {
        auto file = def.Load<CControlFileAcct>("AcctCntl.txt", c.lines);
        EXPECT_EQ(file.IsDefineFieldZeroRelative(), c.define);
        EXPECT_EQ(file.IsMoveFieldZeroRelative(), c.move);
    }
}

// ---------------------------------------------------------------- bill file

TEST(CControlFileBill, MissingFileGetsItsDefaults) {
    Definition def;
    auto file = def.Open<CControlFileBill>();
    ASSERT_TRUE(file.LoadFile());
    EXPECT_EQ(ReadFile(def.File("BillCntl.txt")), Crlf({"PROCESS TAVO DETAIL RECORDS", "DEFINE J1 1 1"}));
    std::string process, type = "x";
    file.GetField_Process(process);
    EXPECT_EQ(process, "TAVO DETAIL RECORDS");
    // The nines show that all ten results are set. The first is the offset and the others are the
    // lengths of J1, J2 and so on; the default line "DEFINE J1 1 1" gives 1 and 1, and the lengths
    // without a line are 0.
    long l[10] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    file.GetField_DefineBreakField(l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7], l[8], l[9]);
    EXPECT_EQ(l[0], 1);
    EXPECT_EQ(l[1], 1);
    for (int i = 2; i < 10; ++i) EXPECT_EQ(l[i], 0);
    long count = 7;
    // Without a line the type is cleared and the count becomes 0, although both held something
    // else.
    file.GetField_Prorate(type, count);
    EXPECT_EQ(type, "");
    EXPECT_EQ(count, 0);
    vb::Variant info;
    file.GetField_DefineField(count, info);
    EXPECT_EQ(count, 0);
    file.GetField_IncludeExclude(count, info);
    EXPECT_EQ(count, 0);
}

TEST(CControlFileBill, SettersWriteTheirLines) {
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::function<void(CControlFileBill&)> set;
        std::vector<std::string> after;
    };
    // Packs rows into the form the setters take: the first index chooses one of four values, the
    // second the row, both counted from 1, hence the minus one on the vector side. Each row must
    // have four values, as a shorter one would be read past its end.
    const auto fields = [](std::vector<std::vector<vb::Variant>> rows) {
        vb::VariantArray a({{1, 4}, {1, static_cast<long>(rows.size())}});
        for (long k = 1; k <= static_cast<long>(rows.size()); ++k)
            for (long i = 1; i <= 4; ++i) a.At(i, k) = rows[k - 1][i - 1];
        return vb::Variant(a);
    };
    // In the first case the arguments are an offset of 3 and the lengths 2 and 4, which write
    // "DEFINE J1 3 2" and "DEFINE J2 3 4". The lengths of 0 write no line, so the old J5 goes.
    // "DEFINE AB" begins with the same word but is no break field, and stays where it is.
    const Case cases[] = {
        {"break fields",
         {"DEFINE J1 1 1", "DEFINE AB 1 2 /x/", "DEFINE J5 1 1"},
         [](CControlFileBill& f) { f.SetField_DefineBreakField(3, 2, 4, 0, 0, 0, 0, 0, 0, 0); },
         {"DEFINE J1 3 2", "DEFINE AB 1 2 /x/", "DEFINE J2 3 4"}},
        {"close day and period",
         {"DEFAULT CLOSE DAY = 07"},
         [](CControlFileBill& f) {
             // The day is written with two digits, 5 as "05", and the period without a leading
             // zero, 3 as "3".
             f.SetField_DefaultCloseDay(5);
             f.SetField_AccountingPeriod(3);
         },
         {"DEFAULT CLOSE DAY = 05", "ACCOUNTING PERIOD = 3"}},
        {"close day 0",
         {"DEFAULT CLOSE DAY = 05", "ACCOUNTING PERIOD = 3"},
         [](CControlFileBill& f) {
             // Neither value is a day or a period that could be written, so the lines are removed
             // instead of storing 0 or -1.
             f.SetField_DefaultCloseDay(0);
             f.SetField_AccountingPeriod(-1);
         },
         {}},
        {"prorate money out of range",
         {"PRORATE RESOURCES 5", "PRORATE MONEY 5"},
         [](CControlFileBill& f) { f.SetField_Prorate("MONEY", 200); },
         {}},
        {"prorate resources",
         {},
         [](CControlFileBill& f) { f.SetField_Prorate("RESOURCES", 16); },
         {"PRORATE RESOURCES 16"}},
        {"prorate in lower case is written in capitals",
         {},
         [](CControlFileBill& f) { f.SetField_Prorate("money", 7); },
         {"PRORATE MONEY 7"}},
        {"prorate none",
         {"PRORATE MONEY 5"},
         [](CControlFileBill& f) { f.SetField_Prorate("NONE", 0); },
         {}},
        {"word flags",
         {},
         [](CControlFileBill& f) {
             f.SetField_BackLoadData(true);
             f.SetField_ClientSearch(true);
             f.SetField_DynamicClientAdd(true);
             f.SetField_NormalizeCPUValues(true);
             f.SetField_PrintProrationReport(true);
             f.SetField_UseShiftCodes(true);
             f.SetField_Process("tavo detail records");
             f.SetField_TestCharacter("y");
             f.SetField_ReportDate("USE DETAIL DATES", "");
             // The empty start keeps its place, which gives two blanks before 20260131. With a
             // single blank the line would look like a selection that has a start and no end.
             f.SetField_DateSelection("", "20260131");
         },
         {"BACKLOAD DATA", "CLIENT SEARCH ON", "DYNAMIC CLIENT ADD ON", "NORMALIZE CPU VALUES",
          "PRINT PRORATION REPORT", "USE SHIFT CODES", "PROCESS TAVO DETAIL RECORDS", "TEST y",
          "REPORT DATE USE DETAIL DATES", "DATE SELECTION  20260131"}},
        {"word flags off",
         {"BACKLOAD DATA", "CLIENT SEARCH ON", "USE SHIFT CODES"},
         [](CControlFileBill& f) {
             f.SetField_BackLoadData(false);
             f.SetField_ClientSearch(false);
             f.SetField_UseShiftCodes(false);
         },
         {}},
        {"define fields",
         {"DEFINE J1 1 1", "DEFINE XY 1 1 /old/", "DEFINE JX 1 1"},
         [fields](CControlFileBill& f) {
             // "XY" is not among the new rows, so its line goes and the rows stand in its place.
             // CD has offset and length 0 and gets no line, while the empty text of EF is written
             // as "//". J1 and JX have no text between slashes, so they are not rows and stay.
             f.SetField_DefineField(3, fields({{"AB", int32_t(5), int32_t(2), "two  blanks"},
                                               {"CD", int32_t(0), int32_t(0), "gone"},
                                               {"EF", int32_t(1), int32_t(1), ""}}));
         },
         {"DEFINE J1 1 1", "DEFINE AB 5 2 /two  blanks/", "DEFINE EF 1 1 //", "DEFINE JX 1 1"}},
        {"include and exclude",
         {"INCLUDE AB 1 2", "X"},
         [fields](CControlFileBill& f) {
             // The old include line goes, and the new lines are added at the end in the order of
             // the rows. The empty third value of the first row leaves two blanks, as in "EXCLUDE
             // AB  9", so that 9 stays the fourth value.
             f.SetField_IncludeExclude(2, fields({{"EXCLUDE", "AB", "", "9"}, {"INCLUDE", "CD", "1", "2"}}));
         },
         {"X", "EXCLUDE AB  9", "INCLUDE CD 1 2"}},
    };
    for (const Case& c : cases) {
        Definition def;
        auto file = def.Load<CControlFileBill>("BillCntl.txt", c.before);
        c.set(file);
        ASSERT_TRUE(file.SaveFile()) << c.name;
        EXPECT_EQ(ReadFile(def.File("BillCntl.txt")), Crlf(c.after)) << c.name;
    }
}

// Define fields are written where their lines stand: a row keeps the line of
// its identifier, never another's (a client search field's "DEFINE J1", the
// line just written for a row above), lines too short to be a row stay as
// and where they are, a new row follows the row before it or takes the place
// of one removed, and a line that reads as its row stays as it is written.
TEST(CControlFileBill, DefineFieldsKeepTheirPlaceAndTakeNoOtherLine) {
    using Row = std::vector<vb::Variant>;
    // rows is the full list given to the setter, not a list of changes: a stored row that is not
    // in it loses its line.
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::vector<Row> rows;
        std::vector<std::string> after;
    };
    // Two real rows, AB and EF, with lines around and between them that are too short to be rows,
    // J1 and CD. Counted from 0, AB stands at 2, CD at 3, EF at 4 and the include line at 5; the
    // calls of with below use these places.
    const std::vector<std::string> stored = {"PROCESS TAVO DETAIL RECORDS", "DEFINE J1 0 8",
                                             "DEFINE AB 10 2 /Field AB/",   "DEFINE CD 5",
                                             "DEFINE EF 30 4 /Field EF/",   "INCLUDE AB 01 09"};
    const Row ab = {"AB", int32_t(10), int32_t(2), "Field AB"};
    const Row ef = {"EF", int32_t(30), int32_t(4), "Field EF"};
    const Row gh = {"GH", int32_t(40), int32_t(1), "gh"};
    // Makes an expected result out of stored: takes out drop lines at place at, then puts the new
    // lines there. with(3, {GH}) inserts between AB and CD, with(4, {GH}, 1) replaces EF, and
    // with(2, {CD}, 3) replaces AB, CD and EF by CD alone.
    auto with = [&stored](std::size_t at, std::vector<std::string> lines, std::size_t drop = 0) {
        std::vector<std::string> result = stored;
        result.erase(result.begin() + static_cast<long>(at),
                     result.begin() + static_cast<long>(at + drop));
        result.insert(result.begin() + static_cast<long>(at), lines.begin(), lines.end());
        return result;
    };
    // A new row goes directly after the line of the row before it, ahead of short lines that
    // follow: a second AB lands at place 3, in front of "DEFINE CD 5". A row that comes first
    // takes place 2, the place of the first stored row, and not the top of the file.
    const Case cases[] = {
        {"the rows as read", stored, {ab, ef}, stored},
        {"a row named like a client search field",
         stored,
         {ab, ef, {"J1", int32_t(5), int32_t(2), "jay"}},
         with(5, {"DEFINE J1 5 2 /jay/"})},
        {"a second row of one identifier",
         stored,
         {ab, {"AB", int32_t(20), int32_t(3), "dup"}, ef},
         with(3, {"DEFINE AB 20 3 /dup/"})},
        {"a row changed",
         stored,
         {{"AB", int32_t(10), int32_t(2), "Field A"}, ef},
         with(2, {"DEFINE AB 10 2 /Field A/"}, 1)},
        {"the first row removed", stored, {ef}, with(2, {}, 1)},
        {"the last row removed", stored, {ab}, with(4, {}, 1)},
        {"a row added at the end", stored, {ab, ef, gh}, with(5, {"DEFINE GH 40 1 /gh/"})},
        {"a row added in front", stored, {gh, ab, ef}, with(2, {"DEFINE GH 40 1 /gh/"})},
        {"a row added between", stored, {ab, gh, ef}, with(3, {"DEFINE GH 40 1 /gh/"})},
        {"a row in place of a removed one", stored, {ab, gh}, with(4, {"DEFINE GH 40 1 /gh/"}, 1)},
        {"a row of offset and length 0 has no line",
         stored,
         {ab, {"EF", int32_t(0), int32_t(0), "none"}},
         with(4, {}, 1)},
        {"no rows", stored, {}, with(2, {"DEFINE CD 5"}, 3)},
        {"a line that reads as its row stays as written",
         {"DEFINE  AB 010 2 /Field AB/", "DEFINE EF 30 4 Field EF"},
         {ab, ef, gh},
         {"DEFINE  AB 010 2 /Field AB/", "DEFINE EF 30 4 Field EF", "DEFINE GH 40 1 /gh/"}},
        {"no line of a row yet",
         {"PROCESS X", "DEFINE J1 1 1", "TEST Y"},
         {gh},
         {"PROCESS X", "DEFINE J1 1 1", "TEST Y", "DEFINE GH 40 1 /gh/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Definition def;
        auto file = def.Load<CControlFileBill>("BillCntl.txt", c.before);
        vb::Variant info;
        // An empty list is passed as a count of 0 with an empty Variant, so the setter must not
        // look for an array before it looks at the count.
        if (!c.rows.empty()) {
            vb::VariantArray a({{1, 4}, {1, static_cast<long>(c.rows.size())}});
            for (long k = 1; k <= static_cast<long>(c.rows.size()); ++k)
                for (long i = 1; i <= 4; ++i) a.At(i, k) = c.rows[k - 1][i - 1];
            info = vb::Variant(a);
        }
        file.SetField_DefineField(static_cast<long>(c.rows.size()), info);
        ASSERT_TRUE(file.SaveFile()) << file.LastErrorMessage();
        EXPECT_EQ(ReadFile(def.File("BillCntl.txt")), Crlf(c.after));
        // The client search fields read as stored.
        long l[10] = {};
        file.GetField_DefineBreakField(l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7], l[8], l[9]);
        // The stored "DEFINE J1 0 8" gives offset 1, as 0 reads as 1, and length 8. This also
        // holds in the case that adds a row named J1: its line "DEFINE J1 5 2 /jay/" stands
        // further down and must not be taken for the search field.
        if (c.before == stored) {
            EXPECT_EQ(l[0], 1);
            EXPECT_EQ(l[1], 8);
        }
    }
}

TEST(CControlFileBill, GettersReadTheirLines) {
    Definition def;
    // Usable lines are mixed with ones that are short, not numeric or out of range, so the checks
    // below show which lines are left out and which are read with a replacement value.
    auto file = def.Load<CControlFileBill>(
        "BillCntl.txt",
        {"DEFINE J1 0 2", "DEFINE J2 9 4", "DEFINE J3 x", "PRORATE MONEY 500", "DEFAULT CLOSE DAY = 05",
         "ACCOUNTING PERIOD = x", "DEFINE AB 5 2 /two  blanks/", "DEFINE EF 1 1 //", "DEFINE GH 1",
         "EXCLUDE AB  9", "INCLUDE CD 1", "REPORT DATE use detail dates", "BACKLOAD data",
         "CLIENT SEARCH ON"});
    long l[10] = {};
    file.GetField_DefineBreakField(l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7], l[8], l[9]);
    EXPECT_EQ(l[0], 1);  // offset 0 reads as 1; J2's own offset is not read
    EXPECT_EQ(l[1], 2);
    EXPECT_EQ(l[2], 4);
    // "DEFINE J3 x" has no usable length and reads as 0, the same as a field without a line.
    EXPECT_EQ(l[3], 0);
    std::string type;
    long count = 0;
    file.GetField_Prorate(type, count);
    EXPECT_EQ(type, "MONEY");
    // The stored 500 is cut to 128 on reading. The setter acts differently on a number that is too
    // large: it stores nothing, as the proration test below shows.
    EXPECT_EQ(count, 128);
    file.GetField_DefaultCloseDay(count);
    EXPECT_EQ(count, 5);
    file.GetField_AccountingPeriod(count);
    // The line is there but "x" is not a number, which reads as 0.
    EXPECT_EQ(count, 0);
    vb::Variant info;
    file.GetField_DefineField(count, info);
    // Of the six DEFINE lines, AB and EF are the ones counted. The J lines and "DEFINE GH 1" have
    // no text between slashes, whereas the empty text in "//" is enough to make EF a row.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(vb::CStr(info.Array().At(1, 1)), "AB");
    EXPECT_EQ(info.Array().At(2, 1).Type(), vb::VarType::Long);
    EXPECT_EQ(vb::CLng(info.Array().At(3, 1)), 2);
    EXPECT_EQ(vb::CStr(info.Array().At(4, 1)), "two  blanks");
    EXPECT_EQ(vb::CStr(info.Array().At(4, 2)), "");
    file.GetField_IncludeExclude(count, info);
    // "INCLUDE CD 1" lacks its last value and is not counted. "EXCLUDE AB  9" is, because the two
    // blanks leave an empty third value and put 9 in the fourth place.
    ASSERT_EQ(count, 1);
    EXPECT_EQ(vb::CStr(info.Array().At(1, 1)), "EXCLUDE");
    EXPECT_EQ(vb::CStr(info.Array().At(2, 1)), "AB");
    EXPECT_EQ(vb::CStr(info.Array().At(3, 1)), "");
    EXPECT_EQ(vb::CStr(info.Array().At(4, 1)), "9");
    std::string start = "s", end = "e";
    file.GetField_ReportDate(start, end);
    // The stored words are in lower case and are given in capitals, the form that the setter
    // takes. The end is cleared, although the line has no value for it.
    EXPECT_EQ(start, "USE DETAIL DATES");
    EXPECT_EQ(end, "");
    bool flag = true;
    file.GetField_BackLoadData(flag);
    // Unlike the flags of the account file, this one is not found in another letter case:
    // "BACKLOAD data" does not count as the "BACKLOAD DATA" that the setter writes.
    EXPECT_FALSE(flag);
    file.GetField_ClientSearch(flag);
    EXPECT_TRUE(flag);
}

TEST(CControlFileBill, ProrationRoundTrips) {
    Definition def;
    auto file = def.Load<CControlFileBill>("BillCntl.txt", {});
    // The three settings run on one object and are read back from memory without a save, so their
    // order matters. MONEY with 200 is out of range and removes the line "MONEY 7" that the turn
    // before it left; an untouched line would read as MONEY and 7 here instead of an empty type
    // and 0.
    for (const auto& [type, count, readType, readCount] :
         std::vector<std::tuple<std::string, long, std::string, long>>{
             {"RESOURCES", 16, "RESOURCES", 16}, {"money", 7, "MONEY", 7}, {"MONEY", 200, "", 0}}) {
        file.SetField_Prorate(type, count);
        std::string t;
        long c = 0;
        file.GetField_Prorate(t, c);
        EXPECT_EQ(t, readType) << type;
        EXPECT_EQ(c, readCount) << type;
    }
}

}  // namespace
}  // namespace tavo
