#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CLoadArchiveEntry.h"
#include "CLoadArchiveListRows.h"

namespace tavo {

/// The three actions of the Load Archive window.
enum class ELoadArchiveAction { Archive, Purge, Restore };

/// The texts and rules of the Load Archive window's actions without widgets:
/// each action's question, boxes and status text, and what the progress frame
/// shows for a progress event of a run.
class CLoadArchiveActionState {
  public:
    /// The tab whose list an action works on.
    static ELoadArchiveTab TabOf(ELoadArchiveAction action);

    /// The Yes/No question before a run over `count` loads (`purge`: "Purge
    /// loads after archiving" is checked), and its title.
    static std::string Question(ELoadArchiveAction action, long count, bool purge);
    static std::string QuestionTitle(ELoadArchiveAction action, bool purge);
    /// Whether the action asks its question when no load is selected (only
    /// Archive does, naming 0 loads).
    static bool AsksWithoutSelection(ELoadArchiveAction action);
    /// The information box when no load is selected, and its title.
    static std::string NoSelectionText(ELoadArchiveAction action);
    static std::string NoSelectionTitle(ELoadArchiveAction action);
    /// Whether the list is refreshed after a "No" to the question (Purge).
    static bool RefreshesAfterNo(ELoadArchiveAction action);
    /// The status bar text while the run works.
    static std::string StatusText(ELoadArchiveAction action);
    /// The box after a successful run, and its title.
    static std::string SuccessText(ELoadArchiveAction action);
    static std::string SuccessTitle(ELoadArchiveAction action);
    /// The line that names the loads a restore passed over because they are
    /// in the database already ("Load #7 was skipped: it is already in the
    /// database."), each once; "" for none.
    static std::string SkippedLoadsText(const std::vector<int32_t>& ids);
    /// The start of the box after a failed run (the run's text follows).
    static std::string FailureText(ELoadArchiveAction action);
    /// The box that ends a run, each part a paragraph: the success text, or
    /// the failure text and the run's `runError`; after a failure the loads
    /// the run finished before it stopped, `finished`: those a restore
    /// restored ("Load #2 was restored."), or those a purge (or an archive
    /// run's purge) purged ("Load #2 was purged."); for a restore the loads
    /// it passed over as present; then what the run reported through its
    /// messages (an older archive removed, what ended runs left), one a
    /// line: its progress texts (ending in "...", the clean-up's steps) and
    /// its empty ones left out.
    static std::string ClosingText(ELoadArchiveAction action, bool ok, const std::string& runError,
                                   const std::vector<int32_t>& finished,
                                   const std::vector<int32_t>& skipped,
                                   const std::vector<std::string>& messages);

    /// The question of an archive folder whose name is not the data source's.
    static std::string UnexpectedArchivePathQuestion(const std::string& archivePathDataSource,
                                                     const std::string& dataSourceName);
    static constexpr const char* UnexpectedArchivePathTitle = "Unexpected Archive Storage Location";

    /// "Unload file size: n unit": bytes below 1024, then whole KB, MB and GB.
    static std::string FileSizeText(int64_t bytes);

    /// What one progress event changes in the progress frame; an empty member
    /// leaves its control as it is.
    struct ProgressDisplay {
        std::optional<std::string> message;
        std::optional<int> percent;  ///< 0..100
        std::optional<std::string> loadCounts;
        /// The file-size line: shown with this text, or hidden when empty.
        std::optional<std::string> fileSize;
        /// Load type and id, date range, record count of the current load.
        std::optional<std::array<std::string, 3>> details;
    };
    /// The display of an event: "*" keeps the message, a percent below 0 the
    /// bar (above 100 counts as 100), a count below 0 the count line, no
    /// entry the details; a size of 0 or less hides the file-size line.
    static ProgressDisplay Progress(int32_t pctDone, const std::string& actionMsg,
                                    const CLoadArchiveEntry* loadEntry, int32_t totalLoads,
                                    int32_t loadsDone, int64_t fileSizeInBytes);

  private:
    /// "Load #7 was " + `one`, or "Loads #7 and #9 were " + `many`, each
    /// load once in the order first given; "" for none.
    static std::string LoadsText(const std::vector<int32_t>& ids, const std::string& one,
                                 const std::string& many);
};

}  // namespace tavo
