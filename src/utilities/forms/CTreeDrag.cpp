/*
 * Turns mouse and drag events on the tree's viewport and its window into calls of the handlers. A
 * press fixes the node, a move with the left button asks Begin, and Run then blocks inside Qt's
 * drag while OverTree, OverForm and Drop arrive nested in it; Ended follows once it returns. The
 * highlight, drag node and scroll zone are kept here between those calls. Nodes are held as plain
 * pointers, so Forget or Reset has to come before a node is deleted.
 */
#include "utilities/forms/CTreeDrag.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>

namespace tavo {

CTreeDrag::CTreeDrag(QTreeWidget& tree, QWidget& window, const QString& format, Handlers handlers)
    : QObject(&window),
      tree_(tree),
      viewport_(tree.viewport()),
      window_(window),
      format_(format),
      handlers_(std::move(handlers)),
      timer_(new QTimer(&window)) {
    timer_->setObjectName("Timer1");
    connect(timer_, &QTimer::timeout, this, &CTreeDrag::ScrollTick);
    window.setAcceptDrops(true);
    viewport_->setAcceptDrops(true);
    viewport_->installEventFilter(this);
    window.installEventFilter(this);
    // The tree goes before the helper (both belong to the window): from then
    // on nothing of it is watched.
    connect(viewport_, &QObject::destroyed, this, [this] { viewport_ = nullptr; });
}

// Writes to the node that had the highlight, so that node must still exist. An empty brush gives
// it back its default background.
void CTreeDrag::SetHighlight(QTreeWidgetItem* node) {
    if (node == highlight_) return;
    if (highlight_ != nullptr) highlight_->setBackground(0, QBrush());
    highlight_ = node;
    if (node != nullptr) node->setBackground(0, tree_.palette().highlight().color().lighter(160));
}

void CTreeDrag::Forget(QTreeWidgetItem* node) {
    if (node == highlight_) highlight_ = nullptr;
    if (node == dragNode_) dragNode_ = nullptr;
    if (node == pressed_) pressed_ = nullptr;
}

// Only records the state. Qt's drag itself is started by Run, after Begin has answered true.
void CTreeDrag::StartDragging(QTreeWidgetItem* node) {
    dragNode_ = node;
    dragging_ = true;
}

QTreeWidgetItem* CTreeDrag::NodeAt(const QPoint& pos) const {
    return tree_.itemAt(tree_.viewport()->mapFrom(&tree_, pos));
}

// Leaves the drag node and the pressed node in place; Reset clears those as well.
void CTreeDrag::EndDrag() {
    StopScroll();
    SetHighlight(nullptr);
    dragging_ = false;
}

void CTreeDrag::Reset() {
    EndDrag();
    dragNode_ = nullptr;
    pressed_ = nullptr;
}

void CTreeDrag::SetAutoScroll(int interval, bool restartOnMove,
                              std::function<bool(QTreeWidgetItem*)> tickHighlight) {
    interval_ = interval;
    restartOnMove_ = restartOnMove;
    tickHighlight_ = std::move(tickHighlight);
    timer_->setInterval(interval);
}

void CTreeDrag::ScrollZone(const QPoint& pos, int direction) {
    scrollPos_ = pos;
    scrollDirection_ = direction;
    // Starting a running timer begins its interval anew. With an interval of 500 and a move every
    // 100 ms, restartOnMove_ holds back the tick until the drag rests, while without it the tick
    // comes after 500 ms regardless.
    if (direction == 0)
        timer_->stop();
    else if (restartOnMove_ || !timer_->isActive())
        timer_->start(interval_);
}

void CTreeDrag::StopScroll() {
    timer_->stop();
}

bool CTreeDrag::Scrolling() const {
    return timer_->isActive();
}

void CTreeDrag::ScrollTick() {
    QTreeWidgetItem* under = NodeAt(scrollPos_);
    if (tickHighlight_ && tickHighlight_(under)) SetHighlight(under);
    tree_.verticalScrollBar()->triggerAction(scrollDirection_ < 0
                                                 ? QAbstractSlider::SliderSingleStepSub
                                                 : QAbstractSlider::SliderSingleStepAdd);
}

void CTreeDrag::Run() {
    running_ = true;
    auto* drag = new QDrag(&tree_);
    auto* data = new QMimeData;
    // The data is empty because the format name alone marks the drag as ours; the node to move is
    // kept in dragNode_.
    data->setData(format_, QByteArray());
    drag->setMimeData(data);
    // Returns only when the drag is over. Events are still delivered meanwhile, and running_ keeps
    // a further move from starting a second drag inside this one.
    drag->exec(Qt::MoveAction);
    running_ = false;
    // Ended may be left unset; the other handlers are called without a test and must be set.
    if (handlers_.Ended) handlers_.Ended();
}

bool CTreeDrag::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewport_ && viewport_ != nullptr) return TreeEvent(event);
    if (watched == &window_) return WindowEvent(event);
    return false;
}

bool CTreeDrag::TreeEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            pressed_ = tree_.itemAt(mouse->position().toPoint());
            handlers_.Pressed(pressed_);
            return false;
        }
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Plain hovering goes on to the tree. Begin is asked again at each left-button move
            // until it answers true, so it may refuse the first ones.
            if (mouse->buttons() == Qt::NoButton) return false;
            // A drag starts from the node pressed, never from one the pointer
            // passes; the tree itself would select each node it passes.
            if (mouse->buttons() == Qt::LeftButton && !running_ && handlers_.Begin(pressed_)) Run();
            return true;
        }
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // The press chose the node. The tree selects on the release a
            // node that was already selected at the press, wherever the
            // pointer is then: a release away from the node pressed does not
            // reach it.
            const bool elsewhere = tree_.itemAt(mouse->position().toPoint()) != pressed_;
            // The buttons still held are reported here: releasing the right one while the left
            // stays down keeps the pressed node. The comparison above has to come before this
            // reset and before the handler, which may change the tree.
            if (mouse->buttons() == Qt::NoButton) pressed_ = nullptr;
            handlers_.Released(mouse->button(), mouse->globalPosition().toPoint());
            return elsewhere;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!drag->mimeData()->hasFormat(format_)) return false;
            // The event carries viewport coordinates; the handler gets the tree's own, which
            // NodeAt maps back.
            handlers_.OverTree(tree_.viewport()->mapTo(&tree_, drag->position().toPoint()));
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!drop->mimeData()->hasFormat(format_)) return false;
            handlers_.Drop();
            drop->acceptProposedAction();
            return true;
        }
        default:
            return false;
    }
}

bool CTreeDrag::WindowEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter: {
            auto* drag = static_cast<QDragEnterEvent*>(event);
            if (!drag->mimeData()->hasFormat(format_)) return false;
            // Qt sends move events only to a widget that accepted the enter, so without this
            // OverForm would not be called.
            drag->accept();
            return true;
        }
        case QEvent::DragMove:
            // Over the window's own surface: the drag goes on, nothing is dropped here.
            handlers_.OverForm();
            event->ignore();
            return true;
        default:
            return false;
    }
}

}  // namespace tavo
