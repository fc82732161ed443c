/*
 * Adapts the index-based CListRemoveWalk to a keyed list by translating each walk index into a row
 * selected at the start. List rows are taken out only after the walk, so row numbers stay valid
 * for the callbacks while it runs.
 */
#include "reports/forms/MListRemoval.h"

#include <QItemSelectionModel>
#include <QStringList>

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
    QStringList removed;
    walk.Remove = [&](long i) {
        if (!steps.Remove(row(i))) return false;
        // Only a successful removal records its key, so a failed row stays in the list.
        removed << List.Key(row(i));
        return true;
    };
    walk.Failure = [&](long i) { return steps.Failure(row(i)); };
    const CListRemoveWalk::Result result =
        CListRemoveWalk::Run(rows.size(), ConfirmEachQuestion, walk);
    // Rows are looked up by key because each removal shifts those below: after row 2 goes, the
    // former row 5 is row 4.
    for (const QString& key : removed) List.RemoveRow(List.Row(key));
    return result;
}

}  // namespace tavo::MListRemoval
