/*
 * Checks the state behind a data source selection dialog without any window: presets go in, a
 * button or the close box is signalled, and the stored values are read back. The prefix proposal
 * and the remembered type both depend on looking up a data source's name, so the tests use the
 * names that the shared fixture provides.
 */
#include "datasources/CSelectDSNState.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataSourceFixture.h"

namespace tavo {
namespace {

class CSelectDSNStateTest : public test::DataSourceStoreTest {};

TEST_F(CSelectDSNStateTest, OwnerSchemaProposalByPresetAndType) {
    struct Case {
        const char* name;
        const char* presetName;    // nullptr: no preset (Add)
        const char* presetPrefix;  // nullptr: none
        const char* rowDsn;
        const char* proposed;
    };
    // The preset prefix is proposed when the preset name is listed and its type equals the row's;
    // otherwise the row's type decides, "dbo." for MssqlDSN and nothing for the other two. An
    // empty preset prefix also falls back to that default, and "pgdsn" finds PgDSN in spite of its
    // case.
    const std::vector<Case> cases = {
        {"NoPresetSqlServer", nullptr, nullptr, "MssqlDSN", "dbo."},
        {"NoPresetSQLite", nullptr, nullptr, "LiteDSN", ""},
        {"NoPresetPostgreSQL", nullptr, nullptr, "PgDSN", ""},
        {"PresetSameType", "PgDSN", "tavo.", "PgDSN", "tavo."},
        {"PresetSameTypeOtherRow", "pgdsn", "tavo.", "PgDSN", "tavo."},
        {"PresetOtherTypeSqlServer", "PgDSN", "tavo.", "MssqlDSN", "dbo."},
        {"PresetOtherTypeSQLite", "MssqlDSN", "acct.", "LiteDSN", ""},
        {"PresetSqlServerSameType", "MssqlDSN", "acct.", "MssqlDSN", "acct."},
        {"PresetWithoutPrefix", "MssqlDSN", "", "MssqlDSN", "dbo."},
        {"PresetNameNotListed", "NoSuchDSN", "x.", "PgDSN", ""},
        {"PrefixOnlyNoName", nullptr, "x.", "MssqlDSN", "dbo."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSelectDSNState state;
        // A null entry skips the setter, which keeps "never preset" apart from "preset to an empty
        // string".
        if (c.presetName) state.PresetName(c.presetName);
        if (c.presetPrefix) state.PresetPrefix(c.presetPrefix);
        EXPECT_EQ(state.ProposedPrefix(c.rowDsn), c.proposed);
    }
}

TEST_F(CSelectDSNStateTest, RememberedTypeComesFromThePresetName) {
    CSelectDSNState state;
    EXPECT_EQ(state.RememberedType(), 0);
    state.PresetName("PgDSN");
    EXPECT_EQ(state.RememberedType(), 5);
    EXPECT_EQ(state.Name(), "PgDSN");
    state.PresetName("LiteDSN");
    EXPECT_EQ(state.RememberedType(), 4);
    // Clearing the name also takes the type back to 0, so the 4 from LiteDSN does not linger.
    state.PresetName("");
    EXPECT_EQ(state.RememberedType(), 0);
}

TEST_F(CSelectDSNStateTest, OkCancelAndTheCloseBoxStoreWhatTheyShould) {
    CSelectDSNState state;
    state.PresetName("PgDSN");
    state.PresetUserId("u");
    state.PresetPassword("p");
    state.PresetParams("x=1");
    state.PresetPrefix("tavo.");
    state.Loaded();

    // The first member tells whether a row is selected; the rest follow in the order name, user,
    // password, parameters, prefix.
    CSelectDSNState::Boxes boxes{true, "LiteDSN", "u2", "p2", "y=2", "main."};
    state.Ok(boxes);
    EXPECT_FALSE(state.UserCancelFlag());
    // Joined with bars so that one comparison covers five values and a swapped pair would show.
    EXPECT_EQ(state.Name() + "|" + state.UserId() + "|" + state.Password() + "|" + state.Params() +
                  "|" + state.Prefix(),
              "LiteDSN|u2|p2|y=2|main.");

    // Without a selected row every value goes empty, whatever the boxes hold.
    boxes.rowSelected = false;
    state.Cancel(boxes);
    EXPECT_TRUE(state.UserCancelFlag());
    EXPECT_EQ(state.Name() + state.UserId() + state.Password() + state.Params() + state.Prefix(),
              "");

    // The close box keeps the presets and counts as Cancel.
    CSelectDSNState closed;
    // Uses a fresh object, since the one above has already been emptied by Cancel.
    closed.PresetName("PgDSN");
    closed.PresetPassword("keep");
    closed.Loaded();
    closed.CloseBox();
    EXPECT_TRUE(closed.UserCancelFlag());
    EXPECT_EQ(closed.Name(), "PgDSN");
    EXPECT_EQ(closed.Password(), "keep");
}

}  // namespace
}  // namespace tavo
