#include "reports/forms/CSequenceList.h"

#include <utility>

#include "vb/Information.h"
#include "vb/Variant.h"

namespace tavo {

namespace {

// The sequence text moved by `delta`; a text that is not a number becomes "0".
std::string Shifted(const std::string& sequence, long delta) {
    if (sequence.empty() || !vb::IsNumericText(sequence)) return "0";
    return vb::CStr(vb::Variant(vb::CDbl(vb::Variant(sequence)) + static_cast<double>(delta)));
}

}  // namespace

void CSequenceList::Fill(std::vector<Row> rows) {
    rows_ = std::move(rows);
    Renumber();
}

void CSequenceList::Renumber() {
    for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i].Sequence = std::to_string(i + 1);
}

long CSequenceList::Move(long index, long step) {
    const long count = static_cast<long>(rows_.size());
    const long neighbour = index + step;
    if (index < 0 || index >= count || neighbour < 0 || neighbour >= count) return -1;
    Row moved = rows_[index];
    Row other = rows_[neighbour];
    // The neighbour moves the other way: up means it goes one place down.
    other.Sequence = Shifted(other.Sequence, -step);
    moved.Sequence = Shifted(moved.Sequence, step);
    rows_[neighbour] = std::move(moved);
    rows_[index] = std::move(other);
    return neighbour;
}

}  // namespace tavo
