#pragma once

#include <string>
#include <vector>

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace tavo::test {

/// A tree's nodes as indented lines (two blanks per level); bold nodes end
/// in "*".
inline std::vector<std::string> TreeLines(QTreeWidget* tree) {
    std::vector<std::string> lines;
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
        int depth = 0;
        for (QTreeWidgetItem* p = (*it)->parent(); p != nullptr; p = p->parent()) ++depth;
        lines.push_back(std::string(2 * depth, ' ') + (*it)->text(0).toStdString() +
                        ((*it)->font(0).bold() ? "*" : ""));
    }
    return lines;
}

}  // namespace tavo::test
