#pragma once

#include <functional>
#include <string>

namespace tavo {

/// The removal walk of the list windows (reports, clients, identifiers, data
/// sources, ...): over the selected rows, first (for two or more rows) whether
/// each removal is to be confirmed, then per row the question with No as the
/// default button; Cancel stops the walk, a failed removal shows its text with
/// the critical icon and stops. Questions go through `host::MsgBox`.
class CListRemoveWalk {
  public:
    /// How the walk ended.
    enum class End {
        Cancelled,  ///< Cancel at the "confirm each" question: nothing was asked or removed.
        Finished,   ///< Every row was taken or skipped, or Cancel left the per-row questions.
        Failed,     ///< A removal failed; its message was shown.
    };
    struct Result {
        End end = End::Finished;
        long removed = 0;
    };

    /// What the window supplies, by position in the walk (0 .. Count-1).
    struct Steps {
        /// Called first for each row (the window clears its selection).
        std::function<void(long)> Visit;
        /// The per-row question ("Do you want to remove ...").
        std::function<std::string(long)> Question;
        /// Removes the row's item; on false `Failure` gives the message shown.
        std::function<bool(long)> Remove;
        std::function<std::string(long)> Failure;
    };

    /// Walks `Count` selected rows. `ConfirmEachQuestion` is asked (Yes, No,
    /// Cancel) only for two or more rows; with one row it is confirmed. A row
    /// for which `AlwaysAsk` (when given) is true gets its question also when
    /// the rows are removed without confirming each.
    static Result Run(long Count, const std::string& ConfirmEachQuestion, const Steps& steps,
                      const std::function<bool(long)>& AlwaysAsk = {});
};

}  // namespace tavo
