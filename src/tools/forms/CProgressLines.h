#pragma once

#include <string>

#include "tools/CProgressTree.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace tavo {

/// The progress lines of the initialisation and upgrade windows on their
/// tree widget, placed and coloured by CProgressTree: a group line is added
/// at the end, scrolled into view, the tree repainted and the message loop
/// run once; a detail line goes under the current group line, shown
/// (expanded, scrolled to and selected) or left under its collapsed group.
class CProgressLines {
  public:
    enum class Details { Shown, Collapsed };

    CProgressLines(QTreeWidget* tree, Details details) : tree_(tree), details_(details) {}

    void Clear();
    void Add(const std::string& text, bool startNewGroup, bool isError = false);
    /// Shows the text of `item` in an information box when it is a detail
    /// line (or, with `groupsToo`, any line).
    static void ShowLine(QTreeWidgetItem* item, bool groupsToo);

  private:
    QTreeWidget* tree_;
    Details details_;
    CProgressTree lines_;
};

}  // namespace tavo
