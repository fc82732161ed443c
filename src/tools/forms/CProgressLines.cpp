/*
 * Mirrors the lines that CProgressTree places onto a tree widget, using its positions as item
 * indexes and its colour for the group.
 */
#include "tools/forms/CProgressLines.h"

#include <QBrush>
#include <QTreeWidget>

#include "host/Host.h"

namespace tavo {

namespace {
const QBrush& Red() {
    static const QBrush red(QColor(255, 0, 0));
    return red;
}
}  // namespace

void CProgressLines::Clear() {
    // Both are emptied together, because place.top from lines_ is used as an index into the
    // widget's top-level items.
    tree_->clear();
    lines_.Clear();
}

void CProgressLines::Add(const std::string& text, bool startNewGroup, bool isError) {
    const CProgressTree::Place place = lines_.Add(text, startNewGroup, isError);
    const QString shown = QString::fromStdString(text);
    // Read after the add, so that a group whose colour the new line changed is repainted as well.
    const bool red = lines_.Lines()[static_cast<std::size_t>(place.top)].red;
    if (place.detail < 0) {
        auto* item = new QTreeWidgetItem(tree_, {shown});
        if (red) item->setForeground(0, Red());
        tree_->scrollToItem(item);
        if (!startNewGroup) return;
        // Makes the group line visible while the caller's work still occupies this thread; pending
        // events may run here.
        tree_->repaint();
        host::Yield();
        return;
    }
    QTreeWidgetItem* group = tree_->topLevelItem(place.top);
    if (red) group->setForeground(0, Red());
    auto* item = new QTreeWidgetItem(group, {shown});
    if (isError) item->setForeground(0, Red());
    if (details_ == Details::Collapsed) return;
    group->setExpanded(true);
    tree_->scrollToItem(item);
    tree_->setCurrentItem(item);
}

void CProgressLines::ShowLine(QTreeWidgetItem* item, bool groupsToo) {
    if (item == nullptr || (!groupsToo && item->parent() == nullptr)) return;
    host::MsgBox(item->text(0).toStdString(), host::vbInformation);
}

}  // namespace tavo
