#include "reports/forms/MListRemoval.h"

#include <QItemSelectionModel>

#include "utilities/forms/CKeyedList.h"

namespace tavo::MListRemoval {

CListRemoveWalk::Result RunOnSelectedRows(CKeyedList& List, const std::string& ConfirmEachQuestion,
                                          const Steps& steps) {
    const QList<int> rows = List.SelectedRows();
    if (rows.isEmpty()) return {CListRemoveWalk::End::Cancelled, 0};
    const auto row = [&rows](long i) { return rows[static_cast<int>(i)]; };
    CListRemoveWalk::Steps walk;
    walk.Visit = [&](long i) {
        List.selectionModel()->select(List.model()->index(row(i), 0),
                                      QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    };
    walk.Question = [&](long i) { return steps.Question(row(i)); };
    walk.Remove = [&](long i) { return steps.Remove(row(i)); };
    walk.Failure = [&](long i) { return steps.Failure(row(i)); };
    return CListRemoveWalk::Run(rows.size(), ConfirmEachQuestion, walk);
}

}  // namespace tavo::MListRemoval
