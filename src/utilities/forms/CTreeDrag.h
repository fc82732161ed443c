#pragma once

#include <functional>

#include <QObject>
#include <QPoint>
#include <QString>

class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace tavo {

/// Moving nodes of a tree by drag and drop, with Qt's drag and the tree as its
/// source. The helper watches the tree's viewport and the window around it
/// and passes every step to the window's handlers, which are the window's
/// public members, so a test can drive the same steps without a mouse:
///
///  - a mouse press over the tree: `Pressed` with the node under it (nullptr
///    over empty space); the helper keeps that node as the pressed node;
///  - a move with only the left button down while no drag runs: `Begin` with
///    the pressed node, whatever node the pointer is over now; when it
///    answers True the drag runs until it ends, then `Ended` follows, dropped
///    or not. No move with a button held reaches the tree itself, so the
///    tree's selection stays where the press put it;
///  - the drag over the tree: `OverTree` with the point in the tree's own
///    coordinates; over the window's own surface: `OverForm`;
///  - the drop on the tree: `Drop`;
///  - a mouse release over the tree: `Released` with the button and the
///    global point. A release away from the node pressed does not reach the
///    tree, which would select the node under it.
///
/// Only drags that carry `format` are taken. The helper also keeps the drop
/// highlight (one node with a light background at a time), the node the drag
/// takes, and the auto-scroll: while the drag rests near the tree's top or
/// bottom edge, a timer ("Timer1", a child of the window) scrolls the tree a
/// line a tick.
class CTreeDrag : public QObject {
  public:
    struct Handlers {
        std::function<void(QTreeWidgetItem*)> Pressed;
        std::function<bool(QTreeWidgetItem*)> Begin;
        std::function<void(const QPoint&)> OverTree;
        std::function<void()> OverForm;
        std::function<void()> Drop;
        std::function<void(Qt::MouseButton, const QPoint&)> Released;
        std::function<void()> Ended;
    };

    /// Watches `tree` inside `window`; both accept drops from now on.
    CTreeDrag(QTreeWidget& tree, QWidget& window, const QString& format, Handlers handlers);

    /// The handlers of a window whose public members bear the handlers'
    /// names: NodePressed, BeginDrag, DragOverTree, DragOverForm, DropOnTree,
    /// ButtonReleased and DragEnded.
    template <class Window>
    static Handlers MembersOf(Window& window) {
        Handlers h;
        h.Pressed = [&window](QTreeWidgetItem* node) { window.NodePressed(node); };
        h.Begin = [&window](QTreeWidgetItem* pressed) { return window.BeginDrag(pressed); };
        h.OverTree = [&window](const QPoint& pos) { window.DragOverTree(pos); };
        h.OverForm = [&window] { window.DragOverForm(); };
        h.Drop = [&window] { window.DropOnTree(); };
        h.Released = [&window](Qt::MouseButton button, const QPoint& globalPos) {
            window.ButtonReleased(button, globalPos);
        };
        h.Ended = [&window] { window.DragEnded(); };
        return h;
    }

    /// Highlights `node` as the drop target (nullptr: none), taking the
    /// highlight off the node that had it.
    void SetHighlight(QTreeWidgetItem* node);
    QTreeWidgetItem* Highlight() const { return highlight_; }
    /// Forgets `node` (it is about to leave the tree) where it is the
    /// highlight, the drag node or the pressed node.
    void Forget(QTreeWidgetItem* node);

    /// The node the drag takes: the one pressed last or being dragged.
    QTreeWidgetItem* DragNode() const { return dragNode_; }
    void SetDragNode(QTreeWidgetItem* node) { dragNode_ = node; }
    /// True from `StartDragging` until the drag ends.
    bool Dragging() const { return dragging_; }
    /// `node` becomes the drag node and the drag runs.
    void StartDragging(QTreeWidgetItem* node);
    /// The node under `pos` (the tree's own coordinates); nullptr over empty space.
    QTreeWidgetItem* NodeAt(const QPoint& pos) const;
    /// The drag ended, dropped or not: the scroll stops, no highlight remains
    /// and no drag runs.
    void EndDrag();
    /// As `EndDrag`, and no drag node or pressed node remains (after a drop,
    /// or when the tree is built anew).
    void Reset();

    /// How the auto-scroll runs: a tick every `interval` milliseconds; with
    /// `restartOnMove` each move over a scroll zone starts the interval anew
    /// (the tree scrolls only while the drag rests), else the timer runs on
    /// through the moves. At each tick the node under the drag's last point
    /// becomes the highlight where `tickHighlight` accepts it.
    void SetAutoScroll(int interval, bool restartOnMove,
                       std::function<bool(QTreeWidgetItem*)> tickHighlight);
    /// The drag moved to `pos` (the tree's own coordinates) in the scroll zone
    /// `direction`: -1 up, 1 down, 0 none (the scroll stops).
    void ScrollZone(const QPoint& pos, int direction);
    void StopScroll();
    /// One tick: the highlight, then the tree one line up or down.
    void ScrollTick();
    bool Scrolling() const;
    /// The zone of the drag's last move.
    int ScrollDirection() const { return scrollDirection_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool TreeEvent(QEvent* event);
    bool WindowEvent(QEvent* event);
    void Run();

    QTreeWidget& tree_;
    /// The tree's viewport, kept from the start: while the tree is being
    /// destroyed its members may no longer be called, and its viewport's last
    /// events still pass the filter.
    QWidget* viewport_;
    QWidget& window_;
    QString format_;
    Handlers handlers_;
    QTreeWidgetItem* highlight_ = nullptr;
    bool running_ = false;
    QTreeWidgetItem* dragNode_ = nullptr;
    /// The node under the pointer at the last press over the tree, until the
    /// release; nullptr over empty space.
    QTreeWidgetItem* pressed_ = nullptr;
    bool dragging_ = false;
    QTimer* timer_;
    int interval_ = 0;
    bool restartOnMove_ = false;
    std::function<bool(QTreeWidgetItem*)> tickHighlight_;
    QPoint scrollPos_;
    int scrollDirection_ = 0;
};

}  // namespace tavo
