/*
 * Pins the texts and small decisions behind the archive window: the question before an action, the
 * box that closes it, and what one progress event changes on screen. The functions under test are
 * static and take everything as arguments, so most tests are tables of inputs and exact expected
 * strings. Progress returns optional parts, where an empty one means that the event leaves that
 * part alone. Line ends inside the texts are \r\n, and a change of wording has to be made in these
 * tables as well.
 */
#include "archive/CLoadArchiveActionState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Scripted.h"
#include "vb/OleDate.h"

namespace tavo {
namespace {

using State = CLoadArchiveActionState;
using A = ELoadArchiveAction;

TEST(CLoadArchiveActionState, QuestionsBoxesAndTitlesOfTheThreeActions) {
    struct Asked {
        A action;
        long count;
        bool purge;
        const char* question;
    };
    // The noun follows the count: 1 gives "load", while 0, 2 and 3 give "loads". The purge flag
    // changes the archive question into a warning; the purge question has the same wording with
    // the flag on or off.
    const std::vector<Asked> questions{
        {A::Archive, 3, false, "You are about to archive 3 loads.\r\n\r\nDo you want to continue?"},
        {A::Archive, 1, false, "You are about to archive 1 load.\r\n\r\nDo you want to continue?"},
        {A::Archive, 0, true,
         "Warning: You are about to remove 0 loads from the database.\r\n\r\nThis may take a "
         "long time to complete.\r\n\r\nDo you still want to continue?"},
        {A::Archive, 1, true,
         "Warning: You are about to remove 1 load from the database.\r\n\r\nThis may take a "
         "long time to complete.\r\n\r\nDo you still want to continue?"},
        {A::Purge, 2, true,
         "You are about to purge 2 loads from the database.\r\n\r\nThis may take a long "
         "time.\r\n\r\nDo you want to continue?"},
        {A::Purge, 1, false,
         "You are about to purge 1 load from the database.\r\n\r\nThis may take a long "
         "time.\r\n\r\nDo you want to continue?"},
        {A::Restore, 1, false, "You are about to restore 1 load.\r\n\r\nDo you want to continue?"},
        {A::Restore, 2, false, "You are about to restore 2 loads.\r\n\r\nDo you want to continue?"},
    };
    for (const Asked& q : questions)
        EXPECT_EQ(State::Question(q.action, q.count, q.purge), q.question);
    // For an archive the flag also picks the title, so a run that will remove loads is announced
    // as such.
    EXPECT_EQ(State::QuestionTitle(A::Archive, true), "Archive and Purge Loads");
    EXPECT_EQ(State::QuestionTitle(A::Archive, false), "Archive Loads");
    EXPECT_EQ(State::QuestionTitle(A::Purge, false), "Load Purge");
    EXPECT_EQ(State::QuestionTitle(A::Restore, false), "Restore Loads");

    // `asks` is the expected answer of AsksWithoutSelection and `refreshesAfterNo` that of
    // RefreshesAfterNo; the strings follow in the order in which they are compared below.
    struct Row {
        A action;
        bool asks, refreshesAfterNo;
        const char *none, *noneTitle, *status, *success, *successTitle, *failure;
        ELoadArchiveTab tab;
    };
    // The actions differ in behaviour as well as in wording: only Archive asks without a
    // selection, and only Purge refreshes after a No. Purge shares its two box titles with
    // Archive, while Restore has its own.
    const std::vector<Row> rows{
        {A::Archive, true, false, "There are no loads to archive.", "Load Archiving",
         "Archiving loads...", "Archive Successful.", "Archive Complete",
         "Unable to archive all loads: ", ELoadArchiveTab::Archive},
        {A::Purge, false, true, "There are no loads to purge.", "Load Archiving",
         "Purging loads...", "Purge Successful.", "Archive Complete",
         "Unable to purge all loads: ", ELoadArchiveTab::Purge},
        {A::Restore, false, false, "There are no loads to restore.", "Load Restore",
         "Restoring loads...", "Restore Successful.", "Restore Complete",
         "Unable to restore all loads: ", ELoadArchiveTab::Restore},
    };
    for (const Row& row : rows) {
        // The status text is different in each row, so it tells which action a failed comparison
        // belongs to.
        SCOPED_TRACE(row.status);
        EXPECT_EQ(State::AsksWithoutSelection(row.action), row.asks);
        EXPECT_EQ(State::RefreshesAfterNo(row.action), row.refreshesAfterNo);
        EXPECT_EQ(State::NoSelectionText(row.action), row.none);
        EXPECT_EQ(State::NoSelectionTitle(row.action), row.noneTitle);
        EXPECT_EQ(State::StatusText(row.action), row.status);
        EXPECT_EQ(State::SuccessText(row.action), row.success);
        EXPECT_EQ(State::SuccessTitle(row.action), row.successTitle);
        EXPECT_EQ(State::FailureText(row.action), row.failure);
        EXPECT_EQ(State::TabOf(row.action), row.tab);
    }
    EXPECT_EQ(State::UnexpectedArchivePathQuestion("Archive", "TAVO"),
              "Your archive folder 'Archive' should match your data source id 'TAVO'.\r\n\r\nThis "
              "can be changed from the Archiving tab on the Configuration folder.  Please set "
              "appropriately and then rerun.\r\n\r\nDo you want to continue anyway?");
}

TEST(CLoadArchiveActionState, TheLoadsARestoreSkippedAreNamedAfterItsSuccess) {
    // The ids keep the order of their first appearance: {3, 5, 3} names 3 and 5. Commas separate
    // all but the last two, which are joined by "and", and the verb turns plural only when more
    // than one distinct id is left.
    const std::vector<std::pair<std::vector<int32_t>, std::string>> cases{
        {{}, ""},
        {{7}, "Load #7 was skipped: it is already in the database."},
        {{7, 12}, "Loads #7 and #12 were skipped: they are already in the database."},
        {{1, 2, 3}, "Loads #1, #2 and #3 were skipped: they are already in the database."},
        // A load given twice (a host's list, or two archives of it) is named once.
        {{3, 3}, "Load #3 was skipped: it is already in the database."},
        {{3, 5, 3}, "Loads #3 and #5 were skipped: they are already in the database."},
    };
    for (const auto& [ids, text] : cases) EXPECT_EQ(State::SkippedLoadsText(ids), text);
}

// The box that ends a run says what the run did beside its outcome: the
// loads a failed restore brought back or a failed purge purged before it
// stopped, the loads a restore passed over as present, and the run's own
// messages (an older archive removed).
TEST(CLoadArchiveActionState, TheClosingBoxSaysWhatTheRunDidBesideItsOutcome) {
    using Action = ELoadArchiveAction;
    // `finished` holds the loads restored or purged before the run ended, `skipped` those a
    // restore passed over; both go to ClosingText beside the run's messages.
    struct Case {
        Action action;
        bool ok;
        std::string error;
        std::vector<int32_t> finished, skipped;
        std::vector<std::string> messages;
        std::string text;
    };
    const std::string removed =
        "Removed the archive 'TAVOArchive_20251201_20251211_1.zip': each of its loads is in a "
        "later archive.";
    // The parts come in a fixed order: outcome, finished loads, skipped loads, messages. A blank
    // line separates the parts, while messages follow each other on single lines, so {"a", "",
    // "b"} becomes a\r\nb with the empty one dropped. Finished loads are named only after a
    // failure: a successful purge of 1 and 3 says just "Purge Successful."
    const std::vector<Case> cases{
        {Action::Archive, true, "", {}, {}, {}, "Archive Successful."},
        {Action::Archive, true, "", {}, {}, {removed, ""}, "Archive Successful.\r\n\r\n" + removed},
        // The clean-up's progress texts were shown while the run worked.
        {Action::Archive, true, "", {}, {},
         {"Removing temporary work files...", "Removing contents file...", "", removed, ""},
         "Archive Successful.\r\n\r\n" + removed},
        {Action::Purge, false, "Load #4 ...", {}, {}, {"a", "", "b"},
         "Unable to purge all loads: Load #4 ...\r\n\r\na\r\nb"},
        // The loads a purge (or an archive run's purge) purged before it stopped.
        {Action::Purge, false, "Load #4 ...", {1, 3}, {}, {},
         "Unable to purge all loads: Load #4 ...\r\n\r\nLoads #1 and #3 were purged."},
        {Action::Archive, false, "Load #4 ...", {1}, {}, {},
         "Unable to archive all loads: Load #4 ...\r\n\r\nLoad #1 was purged."},
        {Action::Purge, true, "", {1, 3}, {}, {}, "Purge Successful."},
        {Action::Restore, true, "", {2, 5}, {3}, {},
         "Restore Successful.\r\n\r\nLoad #3 was skipped: it is already in the database."},
        {Action::Restore, false, "Load #5 ...", {2}, {}, {},
         "Unable to restore all loads: Load #5 ...\r\n\r\nLoad #2 was restored."},
        {Action::Restore, false, "Load #5 ...", {2, 4}, {3, 3}, {"Removed the run folder 'x'."},
         "Unable to restore all loads: Load #5 ...\r\n\r\nLoads #2 and #4 were restored.\r\n\r\n"
         "Load #3 was skipped: it is already in the database.\r\n\r\nRemoved the run folder 'x'."},
        {Action::Restore, false, "Load #5 ...", {}, {}, {},
         "Unable to restore all loads: Load #5 ..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(State::ClosingText(c.action, c.ok, c.error, c.finished, c.skipped, c.messages),
                  c.text);
}

TEST(CLoadArchiveActionState, FileSizesInWholeUnits) {
    // Sizes are cut off, not rounded: 1048575 bytes are one short of 1 MB and show as 1023 KB, and
    // 5000000000 / 1073741824 = 4.66 shows as 4 GB. GB is the largest unit, so INT64_MAX gives
    // 8589934591 GB and must not overflow on the way.
    const std::vector<std::pair<int64_t, std::string>> cases{
        {1, "1 Bytes"},       {1023, "1023 Bytes"},   {1024, "1 KB"},
        {1048575, "1023 KB"}, {1048576, "1 MB"},      {1073741823, "1023 MB"},
        {1073741824, "1 GB"}, {5000000000LL, "4 GB"}, {INT64_MAX, "8589934591 GB"}};
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(State::FileSizeText(bytes), "Unload file size: " + text) << bytes;
}

TEST(CLoadArchiveActionState, AProgressEventChangesOnlyWhatItCarries) {
    host::ScopedScriptedHost host;
    CLoadArchiveEntry e;
    e.SetLoadTrackingUID(17);
    e.SetFileType("ResUtil");
    e.SetStartDate(vb::MakeDate(2026, 1, 1));
    // The time of day is set so that the check of the details shows it being left out of the date
    // range.
    e.SetEndDate(vb::MakeDate(2026, 1, 31, 23, 59, 59));
    e.SetTotalRecsLoaded(250);

    // The arguments after the entry are the total, the number done and the bytes: 4 and 1 read
    // "Processed 1 of 4 loads", and 2048 / 1024 gives 2 KB. A percentage of 150 is held down to
    // 100.
    const auto full = State::Progress(150, "Unloading from database...", &e, 4, 1, 2048);
    EXPECT_EQ(full.message, "Unloading from database...");
    EXPECT_EQ(full.percent, 100);
    EXPECT_EQ(full.loadCounts, "Processed 1 of 4 loads");
    EXPECT_EQ(full.fileSize, "Unload file size: 2 KB");
    // This must be an ASSERT: the lines below dereference the optional, which is not allowed when
    // it is empty.
    ASSERT_TRUE(full.details);
    EXPECT_EQ((*full.details)[0], "ResUtil load #17");
    EXPECT_EQ((*full.details)[1], "1/1/2026 - 1/31/2026");
    EXPECT_EQ((*full.details)[2], "250 records");

    // Each argument here carries nothing: a negative percentage, "*" as the message, no entry, a
    // negative total and no bytes. A caller can therefore report bytes alone without wiping the
    // message on screen.
    const auto none = State::Progress(-1, "*", nullptr, -1, 3, 0);
    EXPECT_FALSE(none.message);
    EXPECT_FALSE(none.percent);
    EXPECT_FALSE(none.loadCounts) << "both counts must be 0 or more";
    EXPECT_FALSE(none.fileSize) << "a size of 0 hides the line";
    EXPECT_FALSE(none.details);
    // The mirror case, with a valid total but a negative number done, has to suppress the line
    // too.
    EXPECT_FALSE(State::Progress(0, "", nullptr, 2, -1, -5).loadCounts);
    EXPECT_EQ(State::Progress(0, "", nullptr, 0, 0, 0).loadCounts, "Processed 0 of 0 loads");
    // The noun follows the total, not the number done: 0 of 1 is "load", 0 of 0 is "loads".
    EXPECT_EQ(State::Progress(0, "", nullptr, 1, 0, 0).loadCounts, "Processed 0 of 1 load");
    EXPECT_EQ(State::Progress(0, "", nullptr, 0, 0, 0).message, "") << "an empty message is shown";
    // Zero is a real percentage and resets the bar; only negative values mean no change.
    EXPECT_EQ(State::Progress(0, "", nullptr, 0, 0, 0).percent, 0);
}

}  // namespace
}  // namespace tavo
