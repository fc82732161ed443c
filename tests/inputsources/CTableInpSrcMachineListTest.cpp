/*
 * Checks the table of machine names against a database in which the fixture creates only that
 * table. The tests change the list through AddMachine and RemoveMachine and read it back through
 * Machines(), so what counts is the stored state as well as the returned flag. The last test uses
 * a separate object instead, which starts without references and is then given the connection but
 * not the settings.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "inputsources/CTableInpSrcMachineList.h"
#include "testsupport/SchemaTables.h"

namespace tavo {
namespace {

using Names = std::vector<std::string>;

class MachineList : public test::DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // A skip in the base set-up only leaves that function, so without this return the code
        // below would go on without a usable database.
        if (IsSkipped()) return;
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db->ConnectionString());
        test::CreateTables(conn, settings, {EAdminTable_InpSrcMachineList});
        list.SetAdoConnectionRef(conn);
        list.SetConfigSettingsRef(settings.get());
    }
    // The outputs start as one stale entry and a count of -1, so a read that appends to the names
    // or leaves the count alone is noticed.
    Names Machines() {
        Names names{"stale"};
        long count = -1;
        EXPECT_TRUE(list.GetMachineList(count, names)) << list.LastErrorMessage();
        EXPECT_EQ(count, static_cast<long>(names.size()));
        return names;
    }

    // The list gets only the raw pointer, so this owner has to outlive it; declared first, it is
    // destroyed last.
    std::shared_ptr<CConfigSettings> settings;
    CTableInpSrcMachineList list;
};

TEST_P(MachineList, AddsTrimmedUpperCaseNamesListedInNameOrder) {
    EXPECT_TRUE(Machines().empty());
    for (const char* name : {"  collector-b  ", "collector-a", "o'neil"})
        ASSERT_TRUE(list.AddMachine(name)) << list.LastErrorMessage();
    EXPECT_EQ(Machines(), (Names{"COLLECTOR-A", "COLLECTOR-B", "O'NEIL"}));

    // The table's key refuses a name listed already, with the library's text.
    EXPECT_FALSE(list.AddMachine("collector-a "));
    EXPECT_TRUE(list.LastErrorMessage().starts_with("Err#")) << list.LastErrorMessage();
    EXPECT_EQ(Machines().size(), 3u);

    // One character above the limit that the message names.
    EXPECT_FALSE(list.AddMachine(std::string(256, 'm')));
    EXPECT_EQ(list.LastErrorMessage(), "The machine name is longer than 255 characters.");
    // The explicit length 3 keeps the NUL in the name; the bare literal would end at "a", an
    // acceptable name.
    EXPECT_FALSE(list.AddMachine(std::string("a\0b", 3)));
    EXPECT_EQ(Machines().size(), 3u);
}

TEST_P(MachineList, RemovesOnlyTheExactText) {
    ASSERT_TRUE(list.AddMachine("alpha"));
    ASSERT_TRUE(list.AddMachine("o'neil"));
    // The row holds "ALPHA", but removal neither trims nor changes case, so the first three calls
    // match nothing. That still counts as success.
    EXPECT_TRUE(list.RemoveMachine(" ALPHA"));
    EXPECT_TRUE(list.RemoveMachine("alpha"));
    EXPECT_TRUE(list.RemoveMachine("NOT LISTED"));
    EXPECT_EQ(Machines(), (Names{"ALPHA", "O'NEIL"}));
    EXPECT_TRUE(list.RemoveMachine("ALPHA"));
    EXPECT_TRUE(list.RemoveMachine("O'NEIL"));
    EXPECT_TRUE(Machines().empty());
}

TEST_P(MachineList, ReferencesAreCheckedConnectionFirst) {
    CTableInpSrcMachineList bare;
    // Both outputs are filled beforehand to show that a refused read clears them.
    Names names{"kept?"};
    long count = 7;
    EXPECT_FALSE(bare.GetMachineList(count, names));
    EXPECT_EQ(bare.LastErrorMessage(), "The ADO Connection reference has not been set.");
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(bare.AddMachine("x"));
    EXPECT_EQ(bare.LastErrorMessage(), "The ADO Connection reference has not been set.");

    bare.SetAdoConnectionRef(conn);
    EXPECT_FALSE(bare.AddMachine("x"));
    EXPECT_EQ(bare.LastErrorMessage(), "The Config Settings reference has not been set.");
    // Reading and removing work with the connection alone; only adding asks for the settings.
    EXPECT_TRUE(bare.GetMachineList(count, names));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(bare.RemoveMachine("x"));
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(MachineList);

}  // namespace
}  // namespace tavo
