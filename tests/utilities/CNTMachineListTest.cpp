/*
 * Checks how the machine list is built from this host's name and the MachineList value in the
 * registry's local-machine hive. A test writes that value or leaves it out, calls Refresh, then
 * compares the names read back by index. With enumeration on, the same call hands the names to a
 * callback and stores none. The last test spoils the hive file to reach the failure path.
 */
#include "utilities/CNTMachineList.h"

#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

#include "win/MachineDirFixture.h"
#include "win/Registry.h"

namespace tavo {
namespace {

std::string Host() {
    // Zeroing the buffer and passing one byte less than its size keeps the name terminated even
    // when it is cut off.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return host;
}

class CNTMachineListTest : public test::MachineDirFixture {
  protected:
    void SetList(const win::RegData& value) {
        ASSERT_EQ(win::Registry::SetValue(win::Hive::LocalMachine, "SOFTWARE\\TAVO\\Admin", value),
                  0);
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (long i = 0; i < list.Count(); ++i) names.push_back(list.ServerName(i));
        return names;
    }
    CNTMachineList list;
};

TEST_F(CNTMachineListTest, ThisHostAloneWhenNothingIsListed) {
    ASSERT_TRUE(list.Refresh()) << list.LastErrorMessage();
    EXPECT_EQ(Names(), std::vector<std::string>{Host()});
    EXPECT_EQ(list.ServerName(-1), "");
    EXPECT_EQ(list.ServerName(list.Count()), "");
}

TEST_F(CNTMachineListTest, ListedMachinesFollowTheHostOnceEach) {
    // Six lines add three names to the host: the empty line is dropped, blanks and carriage
    // returns are trimmed, server1 repeats SERVER1 in another letter case, and the host already
    // stands first.
    SetList(win::RegData::String("MachineList",
                                 "SERVER1\r\n\r\n  server2 \nserver1\n" + Host() + "\nSERVER3"));
    list.DomainName("CORP");
    ASSERT_TRUE(list.Refresh());
    EXPECT_EQ(Names(), (std::vector<std::string>{Host(), "SERVER1", "server2", "SERVER3"}));
    EXPECT_EQ(list.LastErrorMessage(), "");
}

TEST_F(CNTMachineListTest, MultiStringValueGivesOneNameAString) {
    SetList(win::RegData::Multi("MachineList", {"A1", "B2"}));
    ASSERT_TRUE(list.Refresh());
    EXPECT_EQ(Names(), (std::vector<std::string>{Host(), "A1", "B2"}));
}

TEST_F(CNTMachineListTest, EnumerationReportsEachMachineAndStopsWhenCancelled) {
    SetList(win::RegData::String("MachineList", "A1\nB2\nC3"));
    list.UseEnumeration(true);
    std::vector<std::string> found;
    list.MachineFound = [&](const std::string& name, const std::string& comment, bool& cancel) {
        found.push_back(name);
        EXPECT_EQ(comment, "");
        // The flag is set during B2's own call, so B2 is still reported and C3 is not.
        cancel = name == "B2";
    };
    ASSERT_TRUE(list.Refresh());
    EXPECT_EQ(found, (std::vector<std::string>{Host(), "A1", "B2"}));
    EXPECT_EQ(list.Count(), 0) << "enumeration keeps no list";
}

TEST_F(CNTMachineListTest, UnreadableHiveFailsWithTheReason) {
    ASSERT_EQ(win::Registry::CreateKey(win::Hive::LocalMachine, "SOFTWARE"), 0);
    // The key is created first because resize_file throws when the hive file does not exist.
    std::filesystem::resize_file(win::Registry::HivePath(win::Hive::LocalMachine), 0);
    {
        std::ofstream garbage(win::Registry::HivePath(win::Hive::LocalMachine));
        garbage << "this is not a database file, not at all, not even close.........";
    }
    EXPECT_FALSE(list.Refresh());
    EXPECT_EQ(list.LastErrorMessage().rfind("Error retrieving server list: ", 0), 0u)
        << list.LastErrorMessage();
    EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace tavo
