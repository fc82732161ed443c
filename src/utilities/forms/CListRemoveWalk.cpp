/*
 * Removes rows one by one, asking through message boxes and leaving the actual work to the
 * callbacks in Steps. Rows already removed stay removed when the walk stops early, and `removed`
 * counts them.
 */
#include "utilities/forms/CListRemoveWalk.h"

#include "host/Host.h"

namespace tavo {

CListRemoveWalk::Result CListRemoveWalk::Run(long Count, const std::string& ConfirmEachQuestion,
                                             const Steps& steps,
                                             const std::function<bool(long)>& AlwaysAsk) {
    Result result;
    // Stays true for a single row, which therefore gets its own question.
    bool confirmEach = true;
    if (Count >= 2) {
        const host::MsgBoxResult answer =
            host::MsgBox(ConfirmEachQuestion, host::vbYesNoCancel | host::vbQuestion);
        if (answer == host::vbCancel) {
            result.end = End::Cancelled;
            return result;
        }
        confirmEach = answer == host::vbYes;
    }
    for (long row = 0; row < Count; ++row) {
        if (steps.Visit) steps.Visit(row);
        if (confirmEach || (AlwaysAsk && AlwaysAsk(row))) {
            const host::MsgBoxResult answer =
                host::MsgBox(steps.Question(row),
                             host::vbYesNoCancel | host::vbQuestion | host::vbDefaultButton2);
            // Leaves with the default end, Finished, unlike Cancel at the first question; No only
            // skips this row.
            if (answer == host::vbCancel) break;
            if (answer != host::vbYes) continue;
        }
        if (!steps.Remove(row)) {
            host::MsgBox(steps.Failure(row), host::vbCritical);
            result.end = End::Failed;
            return result;
        }
        ++result.removed;
    }
    return result;
}

}  // namespace tavo
