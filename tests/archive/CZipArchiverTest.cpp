/*
 * Checks a zip archiver by writing archives from files, from a stream and from the members of
 * other archives, then reading, listing and extracting them. The fixture puts a contents file, a
 * format file and a larger data file into a temporary folder, and ZipWith packs them in two passes
 * into one archive. The command line tools unzip and zipinfo look at the results as well, so a
 * mistake shared by the archiver's writing and reading would still show. Failures are compared as
 * numeric result codes, and files passed over arrive through the SkippingFile handler.
 */
#include "archive/CZipArchiver.h"

#include <zip.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ZipMembers.h"
#include "archive/MXceedHelper.h"
#include "testsupport/TempDir.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

// Returns what the command printed, with its error output, and adds "<exit n>" when it did not end
// with 0. Callers search for "<exit" to learn of a failure.
std::string Shell(const std::string& command) {
    std::string out;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return "popen failed";
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    // This is the wait status, not the bare exit code: a command that exits with 1 shows as "<exit
    // 256>".
    const int status = ::pclose(p);
    return out + (status == 0 ? "" : "\n<exit " + std::to_string(status) + ">");
}

// Whether zipinfo's listing has the member with the method it shows
// ("-rw-------  2.0 unx  12 b- defX 26-Dec-17 10:00 12.txt").
bool ZipinfoShows(const std::string& info, const std::string& method, const std::string& member) {
    std::istringstream lines(info);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        // The method is taken from the end of the line: in the example above, nine words put defX
        // at index 9 - 4 = 5. The size check keeps the index from going below zero on short lines.
        // Member names must have no blanks, as the name is compared with the last word.
        if (w.size() >= 4 && w.back() == member && w[w.size() - 4] == method) return true;
    }
    return false;
}

TEST(ZipResultText, GivesTheTextOfTheCode) {
    EXPECT_EQ(MXceedHelper::ZipResultText(0), "Error #0: Success");
    EXPECT_EQ(MXceedHelper::ZipResultText(500), "Error #500: The zip file is empty.");
    EXPECT_EQ(MXceedHelper::ZipResultText(531),
              "Error #531: The SfxProgramGroupItems or the SfxExtensionsToAssociate property "
              "contains an invalid item.");
    EXPECT_EQ(MXceedHelper::ZipResultText(999),
              "Error #999: An unexpected error occurred in the library.");
    // A code the table does not hold gets the text "Unknown error.".
    EXPECT_EQ(MXceedHelper::ZipResultText(1000), "Error #1000: Unknown error.");
}

TEST(ZipResultOfLibzipError, MapsEachOutcome) {
    // Several libzip errors share one code, such as 503 for a file that is missing and for one
    // that cannot be opened. Errors without a closer match, like ZIP_ER_INTERNAL, give 999.
    const std::vector<std::pair<int, int32_t>> table = {
        {ZIP_ER_OK, 0},          {ZIP_ER_NOENT, 503},   {ZIP_ER_OPEN, 503},
        {ZIP_ER_NOZIP, 519},     {ZIP_ER_INCONS, 519},  {ZIP_ER_SEEK, 501},
        {ZIP_ER_EOF, 502},       {ZIP_ER_READ, 505},    {ZIP_ER_CRC, 505},
        {ZIP_ER_COMPRESSED_DATA, 505}, {ZIP_ER_TMPOPEN, 504}, {ZIP_ER_WRITE, 507},
        {ZIP_ER_CLOSE, 507},     {ZIP_ER_RENAME, 508},  {ZIP_ER_MEMORY, 511},
        {ZIP_ER_CANCELLED, 518}, {ZIP_ER_ZLIB, 999},    {ZIP_ER_INTERNAL, 999},
    };
    for (const auto& [libzip, code] : table)
        EXPECT_EQ(ZipResultOfLibzipError(libzip), code) << "libzip error " << libzip;
}

class ZipArchiverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.Write("Contents.xml", "<Loads/>\r\n");
        dir.Write("SSFormat_Detail.txt", "a\tb\r\n");
        std::string data;
        // About 99 KB of rows, so that the compressed member is still long enough for the test
        // that changes a byte 200 places into it.
        for (int i = 0; i < 5000; ++i) data += std::to_string(i) + "\tsome row text\r\n";
        dir.Write("12.txt", data);
        dataBytes = data;
        zipPath = (dir / "out.zip").string();
    }
    // Packs the contents and format files stored, then adds the data file with the given method to
    // the same archive. The second Zip() keeps the members of the first, so a caller wanting a
    // fresh archive removes the file before. A failure of the first pass is returned at once.
    int32_t ZipWith(int32_t method, int32_t level) {
        CZipArchiver zip;
        zip.SetZipFilename(zipPath);
        zip.SetCompressionMethod(ZipMethod::Stored);
        zip.SetFilesToProcess((dir / "Contents.xml").string());
        // Adds to the list, where SetFilesToProcess replaces it; the second pass therefore takes
        // 12.txt alone.
        zip.AddFilesToProcess((dir / "SSFormat_*.txt").string());
        int32_t code = zip.Zip();
        if (code != 0) return code;
        zip.SetCompressionMethod(method);
        zip.SetCompressionLevel(level);
        zip.SetFilesToProcess((dir / "12.txt").string());
        return zip.Zip();
    }
    test::TempDir dir;
    std::string zipPath, dataBytes;
};

TEST_F(ZipArchiverTest, AddsTheMembersOfOtherZipsAsTheyAreCompressed) {
    // The extra last line makes each data file different, so a member copied under the wrong name
    // would be noticed when read back.
    dir.Write("13.txt", dataBytes + "more\r\n");
    dir.Write("14.txt", dataBytes + "stored\r\n");
    // One zip per data file, each with its own method.
    for (const auto& [name, method, level] :
         {std::tuple<std::string, int32_t, int32_t>{"12", ZipMethod::BurrowsWheeler, 9},
          {"13", ZipMethod::Deflate, 1},
          {"14", ZipMethod::Stored, 9}}) {
        CZipArchiver one;
        one.SetZipFilename((dir / (name + ".zip")).string());
        one.SetCompressionMethod(method);
        one.SetCompressionLevel(level);
        one.SetFilesToProcess((dir / (name + ".txt")).string());
        ASSERT_EQ(one.Zip(), 0);
    }
    CZipArchiver zip;
    zip.SetZipFilename(zipPath);
    zip.SetCompressionMethod(ZipMethod::Stored);
    zip.SetFilesToProcess((dir / "Contents.xml").string());
    ASSERT_EQ(zip.Zip(), 0);
    // An empty list gives the code of a Zip() that matched nothing, and a missing source gives
    // 503. The archive made above must come through both calls unharmed, as its member is looked
    // for below.
    EXPECT_EQ(zip.AddMembersOf({}), 509);
    EXPECT_EQ(zip.AddMembersOf({(dir / "none.zip").string()}), 503);
    ASSERT_EQ(zip.AddMembersOf({(dir / "12.zip").string(), (dir / "13.zip").string(),
                                (dir / "14.zip").string()}),
              0);
    EXPECT_EQ(Shell("unzip -tq " + zipPath).find("<exit"), std::string::npos);
    // The members keep their methods: copied, not compressed again.
    const std::string info = Shell("zipinfo " + zipPath);
    EXPECT_TRUE(ZipinfoShows(info, "stor", "Contents.xml")) << info;
    EXPECT_TRUE(ZipinfoShows(info, "bzp2", "12.txt")) << info;
    EXPECT_TRUE(ZipinfoShows(info, "defF", "13.txt")) << info;
    EXPECT_TRUE(ZipinfoShows(info, "stor", "14.txt")) << info;
    std::string bytes;
    ASSERT_EQ(zip.ReadMember("13.txt", bytes), 0);
    EXPECT_EQ(bytes, dataBytes + "more\r\n");
    ASSERT_EQ(zip.ReadMember("14.txt", bytes), 0);
    EXPECT_EQ(bytes, dataBytes + "stored\r\n");
}

TEST_F(ZipArchiverTest, WritesBareNamesWithEachMethod) {
    // The third text is zipinfo's name for the method: level 9 of deflate shows as defX and level
    // 1 as defF. Deflate64 is expected to come out as ordinary deflate.
    const std::vector<std::tuple<int32_t, int32_t, std::string>> cases = {
        {ZipMethod::Deflate, 9, "defX"},
        {ZipMethod::Deflate, 1, "defF"},
        {ZipMethod::Deflate64, 9, "defX"},
        {ZipMethod::BurrowsWheeler, 9, "bzp2"},
        {ZipMethod::Stored, 9, "stor"},
    };
    for (const auto& [method, level, shown] : cases) {
        SCOPED_TRACE(shown);
        // Zip() adds to an archive that exists, so each case has to start without one.
        fs::remove(zipPath);
        ASSERT_EQ(ZipWith(method, level), 0);
        EXPECT_EQ(Shell("unzip -tq " + zipPath).find("<exit"), std::string::npos);
        const std::string info = Shell("zipinfo " + zipPath);
        // Contents and format files stored, the data file with its method.
        EXPECT_TRUE(ZipinfoShows(info, "stor", "Contents.xml")) << info;
        EXPECT_TRUE(ZipinfoShows(info, "stor", "SSFormat_Detail.txt")) << info;
        EXPECT_TRUE(ZipinfoShows(info, shown, "12.txt")) << info;
        CZipArchiver read;
        read.SetZipFilename(zipPath);
        std::vector<std::string> names;
        ASSERT_EQ(read.ListContents(names), 0);
        // Members stand in the order they were added and carry no folder, though full paths were
        // given.
        EXPECT_EQ(names, (std::vector<std::string>{"Contents.xml", "SSFormat_Detail.txt", "12.txt"}));
        std::string bytes;
        // Asked for in capitals, the member is still found: names are compared without regard to
        // case.
        ASSERT_EQ(read.ReadMember("12.TXT", bytes), 0);
        EXPECT_EQ(bytes, dataBytes);
    }
}

// A member whose bytes are written while they are compressed: several of
// the channel's chunks (more than it holds at once), each method, read back
// byte for byte; a producer that fails or throws leaves no archive.
TEST_F(ZipArchiverTest, ZipsAMemberAsItsBytesAreWritten) {
    std::string big;
    // Just over 5 MiB. With rows of nearly 30 bytes the loop ends near i = 180000, so i * 7919
    // stays around 1.4 billion, within an int.
    for (int i = 0; big.size() < (5u << 20); ++i)
        big += std::to_string(i * 7919) + "\tDEPT" + std::to_string(i % 97) + "\t2026-01-01\r\n";
    // Writes in pieces of 1000 bytes, the last one shorter, and returns the state of the stream,
    // so a failed write is reported as a failed producer.
    const auto produce = [&](std::ostream& out) {
        for (std::size_t at = 0; at < big.size(); at += 1000)
            out.write(big.data() + at, static_cast<std::streamsize>(std::min<std::size_t>(1000, big.size() - at)));
        return static_cast<bool>(out);
    };
    for (const auto& [method, level, shown] :
         {std::tuple<int32_t, int32_t, std::string>{ZipMethod::Deflate, 9, "defX"},
          {ZipMethod::Deflate, 1, "defF"},
          {ZipMethod::BurrowsWheeler, 9, "bzp2"},
          {ZipMethod::Stored, 9, "stor"}}) {
        SCOPED_TRACE(shown);
        fs::remove(zipPath);
        CZipArchiver zip;
        zip.SetZipFilename(zipPath);
        zip.SetCompressionMethod(method);
        zip.SetCompressionLevel(level);
        ASSERT_EQ(zip.ZipStream("12.txt", produce), 0);
        EXPECT_EQ(Shell("unzip -tq " + zipPath).find("<exit"), std::string::npos);
        const std::string info = Shell("zipinfo " + zipPath);
        EXPECT_TRUE(ZipinfoShows(info, shown, "12.txt")) << info;
        std::string bytes;
        ASSERT_EQ(zip.ReadMember("12.txt", bytes), 0);
        EXPECT_EQ(bytes.size(), big.size());
        // Compared as a bool so that a difference does not print both 5 MiB strings; the sizes
        // above give a readable hint.
        EXPECT_TRUE(bytes == big);
    }

    // An empty member, and a failing or throwing producer.
    fs::remove(zipPath);
    CZipArchiver zip;
    zip.SetZipFilename(zipPath);
    ASSERT_EQ(zip.ZipStream("empty.txt", [](std::ostream&) { return true; }), 0);
    // Filled beforehand, so the empty result shows that ReadMember replaced the old content.
    std::string bytes = "x";
    ASSERT_EQ(zip.ReadMember("empty.txt", bytes), 0);
    EXPECT_EQ(bytes, "");
    fs::remove(zipPath);
    // The producer writes every byte and then returns false: its return value decides, not the
    // amount written.
    EXPECT_EQ(zip.ZipStream("12.txt",
                            [&](std::ostream& out) {
                                produce(out);
                                return false;
                            }),
              ZipResult::Aborted);
    // The producer's exception reaches the caller with its own type instead of becoming a result
    // code.
    EXPECT_THROW(zip.ZipStream("12.txt",
                               [&](std::ostream& out) -> bool {
                                   produce(out);
                                   throw std::runtime_error("the rows ended early");
                               }),
                 std::runtime_error);
    // Holds for both calls above, since the archive of the empty member was removed before them.
    EXPECT_FALSE(fs::exists(zipPath));
    // A member name with a folder part is refused.
    EXPECT_EQ(zip.ZipStream("a/12.txt", produce), ZipResult::FilesSkipped);
}

// Members hold usage rows: each is a private file (0600) whatever the mode
// of the file it was read from, whether zipped from a file, written as its
// bytes come, or copied from another zip; an extracted member is too.
TEST_F(ZipArchiverTest, EveryMemberIsAPrivateFile) {
    fs::permissions(dir / "12.txt", fs::perms::all);
    // Mode 0446, beside 0777 for the data file: neither may find its way into the archive.
    fs::permissions(dir / "Contents.xml", fs::perms::owner_read | fs::perms::group_read |
                                              fs::perms::others_read | fs::perms::others_write);
    CZipArchiver one;
    one.SetZipFilename((dir / "13.zip").string());
    ASSERT_EQ(one.ZipStream("13.txt", [](std::ostream& out) { return bool(out << "a\tb\r\n"); }),
              0);
    ASSERT_EQ(ZipWith(ZipMethod::Deflate, 6), 0);
    CZipArchiver zip;
    zip.SetZipFilename(zipPath);
    ASSERT_EQ(zip.AddMembersOf({(dir / "13.zip").string()}), 0);
    // Octal 100600 is the regular file type 0100000 with the permissions 0600.
    EXPECT_EQ(test::MemberModes(zipPath),
              (std::vector<std::string>{"Contents.xml 100600", "SSFormat_Detail.txt 100600",
                                        "12.txt 100600", "13.txt 100600"}));
    EXPECT_EQ(test::MemberModes((dir / "13.zip").string()),
              (std::vector<std::string>{"13.txt 100600"}));

    const fs::path out = dir / "unzipped";
    fs::create_directory(out);
    // With umask 0 the modes found on disk are those the archive carries, not ones the shell
    // narrowed. The umask ends with the shell that popen started.
    const std::string listed = Shell("cd " + out.string() + " && umask 0 && unzip -q " + zipPath);
    EXPECT_EQ(listed.find("<exit"), std::string::npos) << listed;
    for (const char* name : {"Contents.xml", "SSFormat_Detail.txt", "12.txt", "13.txt"})
        EXPECT_EQ(fs::status(out / name).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write)
            << name;
}

TEST_F(ZipArchiverTest, NothingMatchedIs509) {
    CZipArchiver zip;
    zip.SetZipFilename(zipPath);
    std::vector<std::string> skipped;
    zip.SkippingFile = [&](const std::string& n, int32_t) { skipped.push_back(n); };
    zip.SetFilesToProcess((dir / "nothing*.txt").string());
    EXPECT_EQ(zip.Zip(), 509);
    zip.SetFilesToProcess((dir / "missing.txt").string());
    EXPECT_EQ(zip.Zip(), 509);
    // Neither a pattern without a match nor a missing plain name may leave an empty archive
    // behind.
    EXPECT_FALSE(fs::exists(zipPath));
}

TEST_F(ZipArchiverTest, RealFaultsGiveTheirCodes) {
    ASSERT_EQ(ZipWith(ZipMethod::Deflate, 9), 0);
    const std::string good = test::ReadFile(zipPath);

    CZipArchiver zip;
    std::vector<std::string> skips;
    zip.SkippingFile = [&](const std::string& n, int32_t r) {
        skips.push_back(n + ": " + CZipArchiver::SkippingReasonText(r));
    };
    std::string bytes;

    zip.SetZipFilename((dir / "missing.zip").string());
    EXPECT_EQ(zip.ReadMember("Contents.xml", bytes), 503);

    zip.SetZipFilename((dir / "Contents.xml").string());
    EXPECT_EQ(zip.ReadMember("Contents.xml", bytes), 519);

    // The central directory of a zip stands at its end, so half a file has lost it and is no
    // longer taken for an archive.
    dir.Write("truncated.zip", good.substr(0, good.size() / 2));
    zip.SetZipFilename((dir / "truncated.zip").string());
    EXPECT_EQ(zip.ReadMember("Contents.xml", bytes), 519);

    // A flipped byte inside the compressed data member: CRC or data error.
    std::string flipped = good;
    // The first "12.txt" is in the member's local header. Adding 6 passes the name, and 200 more
    // lands inside the compressed data.
    const auto at = good.find("12.txt") + 6 + 200;
    // An exclusive or with a nonzero value changes the byte whatever it was.
    flipped[at] = static_cast<char>(flipped[at] ^ 0x55);
    dir.Write("flipped.zip", flipped);
    zip.SetZipFilename((dir / "flipped.zip").string());
    EXPECT_EQ(zip.ReadMember("12.txt", bytes), 505);
    // A failed read hands over no partial content.
    EXPECT_TRUE(bytes.empty());
    // Read as a stream: the fault is found also when the reader stops early.
    EXPECT_EQ(zip.ReadMemberStream("12.txt", [](std::istream& in) { return in.get() >= 0; }), 505);
    const fs::path out = dir / "out";
    fs::create_directory(out);
    zip.SetUnzipToFolder(out.string());
    zip.SetFilesToProcess("12.txt");
    EXPECT_EQ(zip.Unzip(), 505);
    // Extraction notices the same fault and leaves no damaged file in the folder.
    EXPECT_FALSE(fs::exists(out / "12.txt"));

    zip.SetZipFilename(zipPath);
    // The archive is the good one again: a reader that returns false gives 518, the code a
    // cancelled libzip call maps to.
    EXPECT_EQ(zip.ReadMemberStream("12.txt", [](std::istream&) { return false; }), 518);
    EXPECT_EQ(zip.ReadMember("13.txt", bytes), 527);
    // One name is missing and one is there: the call reports 527 but still extracts the file it
    // finds.
    zip.SetFilesToProcess("13.txt");
    zip.AddFilesToProcess("SSFormat_Detail.txt");
    EXPECT_EQ(zip.Unzip(), 527);
    EXPECT_TRUE(fs::exists(out / "SSFormat_Detail.txt"));
    // Two entries, from ReadMember and from Unzip. The faults of whole archives and of damaged
    // data above were not reported as skipped files.
    EXPECT_EQ(skips, (std::vector<std::string>{"13.txt: The file was not found.",
                                               "13.txt: The file was not found."}));
}

TEST_F(ZipArchiverTest, ExtractionRefusesMembersThatLeaveTheFolder) {
    // An archive from elsewhere with hostile member names.
    const std::string hostile = (dir / "hostile.zip").string();
    int error = 0;
    // Built with libzip directly, because the archiver itself refuses member names with a folder.
    zip_t* za = zip_open(hostile.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(za, nullptr);
    for (const char* name : {"../x", "/x", "a/x", "ok.txt"}) {
        // libzip reads the buffer only at zip_close and, with the last argument 0, does not take
        // it over. Being static, it outlives the loop. The size less 1 leaves out the closing
        // null.
        static const char body[] = "payload";
        zip_source_t* s = zip_source_buffer(za, body, sizeof body - 1, 0);
        ASSERT_GE(zip_file_add(za, name, s, ZIP_FL_OVERWRITE), 0) << name;
    }
    ASSERT_EQ(zip_close(za), 0);

    const fs::path out = dir / "run";
    fs::create_directory(out);
    CZipArchiver zip;
    zip.SetZipFilename(hostile);
    zip.SetUnzipToFolder(out.string());
    std::vector<std::string> skips;
    zip.SkippingFile = [&](const std::string& n, int32_t) { skips.push_back(n); };
    // The last name, "x", is no member's whole name. It must not match the ends of "../x", "/x" or
    // "a/x", so it is reported as missing like the others.
    for (const char* name : {"../x", "/x", "a/x", "x"}) {
        skips.clear();
        zip.SetFilesToProcess(name);
        EXPECT_EQ(zip.Unzip(), 527) << name;
        EXPECT_EQ(skips.size(), 1u) << name;
    }
    // The pattern extracts ok.txt and still returns 527 for the members it refused.
    zip.SetFilesToProcess("*");
    EXPECT_EQ(zip.Unzip(), 527);
    EXPECT_TRUE(fs::exists(out / "ok.txt"));
    // From the folder "run", "../x" would have landed here.
    EXPECT_FALSE(fs::exists(dir / "x"));
    EXPECT_FALSE(fs::exists(out / "a"));
    EXPECT_FALSE(fs::exists("/x"));
    // The folder began empty, so a count of one means ok.txt is all that was written into it.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace tavo
