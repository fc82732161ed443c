/*
 * Files each progress message under the latest group line or at the top level, and answers with
 * its position as indexes.
 */
#include "CProgressTree.h"

namespace tavo {

void CProgressTree::Clear() {
    lines_.clear();
    group_ = -1;
}

CProgressTree::Place CProgressTree::Add(const std::string& text, bool startNewGroup,
                                        bool isError) {
    if (startNewGroup || group_ < 0) {
        lines_.push_back({text, isError, {}});
        const int top = static_cast<int>(lines_.size()) - 1;
        if (startNewGroup) group_ = top;
        return {top, -1};
    }
    // group_ is an index, so it stays valid when push_back moves the lines.
    Line& group = lines_[static_cast<std::size_t>(group_)];
    group.details.push_back({text, isError, {}});
    if (isError) group.red = true;
    return {group_, static_cast<int>(group.details.size()) - 1};
}

}  // namespace tavo
