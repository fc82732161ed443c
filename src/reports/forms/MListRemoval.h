#pragma once

#include <functional>
#include <string>

#include "utilities/forms/CListRemoveWalk.h"

namespace tavo {
class CKeyedList;
}

/// The removal walk (CListRemoveWalk) over the selected rows of a keyed list.
namespace tavo::MListRemoval {

/// What a list window supplies by row of the list (its number before the walk).
struct Steps {
    /// The per-row question ("Do you want to remove ...").
    std::function<std::string(int row)> Question;
    /// Removes the row's item; on false `Failure` gives the message shown.
    std::function<bool(int row)> Remove;
    std::function<std::string(int row)> Failure;
};

/// Walks the rows selected now, from the first to the last, clearing each
/// row's selection as the walk reaches it. With no row selected nothing is
/// asked and the walk ends as Cancelled. The rows removed leave the list
/// without a read of it, so that after a failed removal, which ends the walk
/// without a refill, the list still shows only what is stored.
CListRemoveWalk::Result RunOnSelectedRows(CKeyedList& List, const std::string& ConfirmEachQuestion,
                                          const Steps& steps);

}  // namespace tavo::MListRemoval
