/*
 * Tests how a passwd file and a login.defs file become one domain with its list of accounts. The
 * tests write both files into a temporary directory, ask for the domain name first and then for
 * that domain's accounts, which are those whose uid lies in the range login.defs gives. The last
 * test reads the machine's own files and so checks no particular names.
 */
#include "users/CLocalUserDirectory.h"

#include <gtest/gtest.h>

#include "testsupport/TempDir.h"

namespace tavo {
namespace {

// Has uids on both sides of the default range, and "amy" after "nobody" although her uid is lower,
// so that file order and uid order differ.
const char* const Passwd =
    "root:x:0:0:root:/root:/bin/bash\n"
    "daemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n"
    "jdoe:x:1000:1000:John Doe,Room 4,555-1234,:/home/jdoe:/bin/bash\n"
    "svc:x:1001:1001:Service account:/srv:/usr/sbin/nologin\n"
    "old:x:1500:1500::/home/old:/bin/false\n"
    "nobody:x:65534:65534:nobody:/nonexistent:/usr/sbin/nologin\n"
    "amy:x:1002:1002:Amy:/home/amy:/usr/bin/zsh\n";

std::vector<std::string> Names(const std::vector<DirectoryAccount>& accounts) {
    std::vector<std::string> names;
    for (const DirectoryAccount& a : accounts) names.push_back(a.name);
    return names;
}

TEST(LocalUserDirectory, OneDomainNamedAfterTheMachine) {
    test::TempDir dir;
    // login.defs is named but not written, which must not count as a failure.
    CLocalUserDirectory directory(dir.Write("passwd", Passwd), dir / "login.defs");
    std::vector<std::string> domains;
    std::string failure;
    ASSERT_TRUE(directory.Domains(domains, failure)) << failure;
    ASSERT_EQ(domains.size(), 1u);
    EXPECT_EQ(domains[0], CLocalUserDirectory::ShortHostName());
    EXPECT_FALSE(domains[0].empty());
    // The domain is the short host name, so a qualified name must lose what follows its first dot.
    EXPECT_EQ(domains[0].find('.'), std::string::npos);

    std::vector<DirectoryAccount> accounts;
    EXPECT_FALSE(directory.Accounts("NOSUCHDOMAIN", accounts, failure));
    EXPECT_EQ(failure, "There is no domain named 'NOSUCHDOMAIN'.");
}

TEST(LocalUserDirectory, AccountsInTheUidRangeWithCommentAndShell) {
    test::TempDir dir;
    // No login.defs: 1000 to 60000.
    CLocalUserDirectory directory(dir.Write("passwd", Passwd), dir / "login.defs");
    std::vector<DirectoryAccount> accounts;
    std::string failure;
    ASSERT_TRUE(directory.Accounts(CLocalUserDirectory::ShortHostName(), accounts, failure))
        << failure;
    // root and daemon lie below 1000 and nobody, with 65534, above 60000. The rest keep the order
    // of the file.
    EXPECT_EQ(Names(accounts), (std::vector<std::string>{"jdoe", "svc", "old", "amy"}));
    // The comment field is cut at its first comma, so room and phone number are dropped.
    EXPECT_EQ(accounts[0].description, "John Doe");
    EXPECT_FALSE(accounts[0].disabled);
    EXPECT_EQ(accounts[1].description, "Service account");
    EXPECT_TRUE(accounts[1].disabled);
    EXPECT_EQ(accounts[2].description, "");
    // An account counts as disabled by its shell, here /bin/false.
    EXPECT_TRUE(accounts[2].disabled);
    EXPECT_FALSE(accounts[3].disabled);

    // A login.defs with its own range (comments and other keys ignored).
    CLocalUserDirectory narrow(
        dir / "passwd", dir.Write("login.defs",
                                  "# UID_MIN 1\nMAIL_DIR /var/mail\nUID_MIN\t1001\nUID_MAX 1002\n"));
    // The vector still holds four accounts from the call before, so this also shows that Accounts
    // replaces the contents instead of appending. With 1001 to 1002, jdoe (1000) and old (1500)
    // drop out.
    ASSERT_TRUE(narrow.Accounts(CLocalUserDirectory::ShortHostName(), accounts, failure));
    EXPECT_EQ(Names(accounts), (std::vector<std::string>{"svc", "amy"}));
}

TEST(LocalUserDirectory, ShellsAndRanges) {
    for (const char* shell : {"/usr/sbin/nologin", "/sbin/nologin", "/bin/false", "/usr/bin/false"})
        EXPECT_TRUE(CLocalUserDirectory::IsNoLoginShell(shell)) << shell;
    // An empty shell field does not disable an account, nor does "nologin" without its directory.
    for (const char* shell : {"/bin/bash", "", "/bin/true", "nologin"})
        EXPECT_FALSE(CLocalUserDirectory::IsNoLoginShell(shell)) << shell;
    test::TempDir dir;
    // Both start at 0, so the defaults expected below must have been written by UidRange.
    uint32_t low = 0;
    uint32_t high = 0;
    CLocalUserDirectory::UidRange(dir.Write("bad.defs", "UID_MIN abc\nUID_MAX 70000x\n"), low,
                                  high);
    // Values that are not whole numbers are ignored: "70000x" is not read as 70000.
    EXPECT_EQ(low, 1000u);
    EXPECT_EQ(high, 60000u);
}

TEST(LocalUserDirectory, AMissingPasswdFileSaysWhy) {
    test::TempDir dir;
    CLocalUserDirectory directory(dir / "passwd", dir / "login.defs");
    std::vector<DirectoryAccount> accounts;
    std::string failure;
    EXPECT_FALSE(directory.Accounts(CLocalUserDirectory::ShortHostName(), accounts, failure));
    EXPECT_EQ(failure.rfind("Unable to read '", 0), 0u) << failure;
}

TEST(LocalUserDirectory, TheMachinesOwnDatabaseLists) {
    CLocalUserDirectory directory;
    std::vector<std::string> domains;
    std::string failure;
    ASSERT_TRUE(directory.Domains(domains, failure)) << failure;
    std::vector<DirectoryAccount> accounts;
    EXPECT_TRUE(directory.Accounts(domains.at(0), accounts, failure)) << failure;
    // An empty list passes too, as a machine may have no account in the range.
    for (const DirectoryAccount& a : accounts) EXPECT_FALSE(a.name.empty());
}

}  // namespace
}  // namespace tavo
