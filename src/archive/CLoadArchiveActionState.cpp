/*
 * Supplies the words and small decisions around an archive, purge or restore run: the question
 * before it, the status and progress while it runs, and the closing message. The functions work
 * from their arguments and keep nothing between calls, so they can be called in any order. Most of
 * them switch on the action, while LoadsText and FileSizeText are the builders that the longer
 * texts rest on. Nothing here shows a window or touches a load; the caller does that with the
 * results.
 */
#include "CLoadArchiveActionState.h"

#include <algorithm>

#include "archive/MArchiveText.h"
#include "host/Host.h"

namespace tavo {
namespace {

constexpr const char* kCrLf = "\r\n";

}  // namespace

// The switch has no default, so a value that no case names falls through to the Archive tab; the
// text functions below return an empty string in that case.
ELoadArchiveTab CLoadArchiveActionState::TabOf(ELoadArchiveAction action) {
    switch (action) {
        case ELoadArchiveAction::Archive:
            return ELoadArchiveTab::Archive;
        case ELoadArchiveAction::Purge:
            return ELoadArchiveTab::Purge;
        case ELoadArchiveAction::Restore:
            return ELoadArchiveTab::Restore;
    }
    return ELoadArchiveTab::Archive;
}

std::string CLoadArchiveActionState::Question(ELoadArchiveAction action, long count, bool purge) {
    const std::string n = MArchiveText::Loads(count);
    const std::string twoLines = std::string(kCrLf) + kCrLf;
    switch (action) {
        case ELoadArchiveAction::Archive:
            // `purge` changes the question for Archive only: with it the text warns of the removal
            // from the database instead of speaking of archiving.
            if (purge)
                return "Warning: You are about to remove " + n + " from the database." + twoLines +
                       "This may take a long time to complete." + twoLines +
                       "Do you still want to continue?";
            return "You are about to archive " + n + "." + twoLines + "Do you want to continue?";
        case ELoadArchiveAction::Purge:
            return "You are about to purge " + n + " from the database." + twoLines +
                   "This may take a long time." + twoLines + "Do you want to continue?";
        case ELoadArchiveAction::Restore:
            return "You are about to restore " + n + "." + twoLines + "Do you want to continue?";
    }
    return "";
}

std::string CLoadArchiveActionState::QuestionTitle(ELoadArchiveAction action, bool purge) {
    switch (action) {
        case ELoadArchiveAction::Archive:
            return purge ? "Archive and Purge Loads" : "Archive Loads";
        case ELoadArchiveAction::Purge:
            return "Load Purge";
        case ELoadArchiveAction::Restore:
            return "Restore Loads";
    }
    return "";
}

// True for Archive alone; Purge and Restore answer false.
bool CLoadArchiveActionState::AsksWithoutSelection(ELoadArchiveAction action) {
    return action == ELoadArchiveAction::Archive;
}

std::string CLoadArchiveActionState::NoSelectionText(ELoadArchiveAction action) {
    switch (action) {
        case ELoadArchiveAction::Archive:
            return "There are no loads to archive.";
        case ELoadArchiveAction::Purge:
            return "There are no loads to purge.";
        case ELoadArchiveAction::Restore:
            return "There are no loads to restore.";
    }
    return "";
}

// Purge shares the title of Archive here, although QuestionTitle gives it one of its own.
std::string CLoadArchiveActionState::NoSelectionTitle(ELoadArchiveAction action) {
    return action == ELoadArchiveAction::Restore ? "Load Restore" : "Load Archiving";
}

bool CLoadArchiveActionState::RefreshesAfterNo(ELoadArchiveAction action) {
    return action == ELoadArchiveAction::Purge;
}

std::string CLoadArchiveActionState::StatusText(ELoadArchiveAction action) {
    switch (action) {
        case ELoadArchiveAction::Archive:
            return "Archiving loads...";
        case ELoadArchiveAction::Purge:
            return "Purging loads...";
        case ELoadArchiveAction::Restore:
            return "Restoring loads...";
    }
    return "";
}

std::string CLoadArchiveActionState::SuccessText(ELoadArchiveAction action) {
    switch (action) {
        case ELoadArchiveAction::Archive:
            return "Archive Successful.";
        case ELoadArchiveAction::Purge:
            return "Purge Successful.";
        case ELoadArchiveAction::Restore:
            return "Restore Successful.";
    }
    return "";
}

std::string CLoadArchiveActionState::SkippedLoadsText(const std::vector<int32_t>& ids) {
    return LoadsText(ids, "skipped: it is already in the database.",
                     "skipped: they are already in the database.");
}

// Builds one sentence from the ids, with `one` or `many` as its ending, chosen after duplicates
// are dropped. The ids 7, 9, 7, 12 give "Loads #7, #9 and #12 were " plus `many`; 7, 7 gives "Load
// #7 was " plus `one`. No ids give an empty string, which ClosingText leaves out.
std::string CLoadArchiveActionState::LoadsText(const std::vector<int32_t>& ids,
                                               const std::string& one, const std::string& many) {
    // Each load once, in the order first given.
    std::vector<int32_t> loads;
    // A linear search per id keeps the given order, which sorting would lose; the cost grows with
    // the square of the number of different loads.
    for (int32_t id : ids)
        if (std::find(loads.begin(), loads.end(), id) == loads.end()) loads.push_back(id);
    if (loads.empty()) return "";
    if (loads.size() == 1) return "Load #" + std::to_string(loads[0]) + " was " + one;
    std::string names;
    // The last name is tested after the first, so two loads are joined by " and " alone, with no
    // comma.
    for (std::size_t i = 0; i < loads.size(); ++i)
        names += (i == 0                  ? ""
                  : i + 1 == loads.size() ? " and "
                                          : ", ") +
                 std::string("#") + std::to_string(loads[i]);
    return "Loads " + names + " were " + many;
}

// Joins up to four paragraphs with a blank line between them: the outcome, the loads finished
// before a failure, the loads a restore skipped, and the messages of the run. Empty paragraphs add
// no blank lines.
std::string CLoadArchiveActionState::ClosingText(ELoadArchiveAction action, bool ok,
                                                 const std::string& runError,
                                                 const std::vector<int32_t>& finished,
                                                 const std::vector<int32_t>& skipped,
                                                 const std::vector<std::string>& messages) {
    // `runError` is used only on failure and follows directly, because the failure texts end in a
    // colon and a space.
    std::string text = ok ? SuccessText(action) : FailureText(action) + runError;
    const auto paragraph = [&text](const std::string& more) {
        if (!more.empty()) text += std::string(kCrLf) + kCrLf + more;
    };
    // After a success every load was done (or, in a restore, skipped).
    const bool restore = action == ELoadArchiveAction::Restore;
    // Archive takes the same word as Purge, so the finished loads of a failed archive are reported
    // as purged.
    const char* done = restore ? "restored." : "purged.";
    // One ending serves both forms, since only the verb before it changes: "Load #5 was restored."
    // and "Loads #5 and #6 were restored."
    if (!ok) paragraph(LoadsText(finished, done, done));
    if (restore) paragraph(SkippedLoadsText(skipped));
    // The run's reports; its progress texts (the clean-up's steps, "...")
    // were shown while it ran.
    std::string told;
    // The messages that remain stand on consecutive lines within one paragraph; a text ending in
    // "..." is taken for progress and dropped.
    for (const std::string& message : messages)
        if (!message.empty() && !MArchiveText::EndsWith(message, "..."))
            told += (told.empty() ? "" : kCrLf) + message;
    paragraph(told);
    return text;
}

std::string CLoadArchiveActionState::SuccessTitle(ELoadArchiveAction action) {
    return action == ELoadArchiveAction::Restore ? "Restore Complete" : "Archive Complete";
}

std::string CLoadArchiveActionState::FailureText(ELoadArchiveAction action) {
    switch (action) {
        case ELoadArchiveAction::Archive:
            return "Unable to archive all loads: ";
        case ELoadArchiveAction::Purge:
            return "Unable to purge all loads: ";
        case ELoadArchiveAction::Restore:
            return "Unable to restore all loads: ";
    }
    return "";
}

// Makes no comparison itself: the caller has to find that the two names differ before asking.
std::string CLoadArchiveActionState::UnexpectedArchivePathQuestion(
    const std::string& archivePathDataSource, const std::string& dataSourceName) {
    return "Your archive folder '" + archivePathDataSource + "'" +
           " should match your data source id '" + dataSourceName + "'." + kCrLf + kCrLf +
           "This can be changed from the Archiving tab on the Configuration folder.  Please set "
           "appropriately and then rerun." +
           kCrLf + kCrLf + "Do you want to continue anyway?";
}

// Picks the largest unit that fits at least once and cuts off the fraction: 1023 stays "1023
// Bytes", 2047 becomes "1 KB" and 1572864 becomes "1 MB". The tests run from the largest unit
// down, since a size in GB would pass the KB test too.
std::string CLoadArchiveActionState::FileSizeText(int64_t bytes) {
    constexpr int64_t kKB = 1024;
    constexpr int64_t kMB = kKB * 1024;
    constexpr int64_t kGB = kMB * 1024;
    std::string size;
    if (bytes >= kGB)
        size = std::to_string(bytes / kGB) + " GB";
    else if (bytes >= kMB)
        size = std::to_string(bytes / kMB) + " MB";
    else if (bytes >= kKB)
        size = std::to_string(bytes / kKB) + " KB";
    else
        size = std::to_string(bytes) + " Bytes";
    return "Unload file size: " + size;
}

// Fills in only the parts the caller has a value for; the others stay as ProgressDisplay made
// them. A negative number, a "*" message or a null entry means that there is nothing to tell for
// that part.
CLoadArchiveActionState::ProgressDisplay CLoadArchiveActionState::Progress(
    int32_t pctDone, const std::string& actionMsg, const CLoadArchiveEntry* loadEntry,
    int32_t totalLoads, int32_t loadsDone, int64_t fileSizeInBytes) {
    ProgressDisplay display;
    if (actionMsg != "*") display.message = actionMsg;
    // A report above 100, such as 130, is shown as 100.
    if (pctDone >= 0) display.percent = std::min(pctDone, 100);
    // Both counts must be known; 0 is a valid count, so a run can show that none are done yet.
    if (totalLoads >= 0 && loadsDone >= 0)
        display.loadCounts =
            "Processed " + std::to_string(loadsDone) + " of " + MArchiveText::Loads(totalLoads);
    // Unlike the counts, a size of 0 is left out.
    if (fileSizeInBytes > 0) display.fileSize = FileSizeText(fileSizeInBytes);
    // The three lines are the file type with the load number, the date range, and the record
    // count; the entry is read only during this call.
    if (loadEntry)
        display.details = std::array<std::string, 3>{
            loadEntry->FileType() + " load #" + std::to_string(loadEntry->LoadTrackingUID()),
            host::FormatDateForDisplay(loadEntry->StartDate()) + " - " +
                host::FormatDateForDisplay(loadEntry->EndDate()),
            std::to_string(loadEntry->TotalRecsLoaded()) + " records"};
    return display;
}

}  // namespace tavo
