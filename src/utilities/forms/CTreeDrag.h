#pragma once

#include <functional>

#include <QObject>
#include <QPoint>
#include <QString>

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
///    over empty space);
///  - a move with only the left button down while no drag runs: `Begin`; when
///    it answers True the drag runs until it ends, then `Ended` follows,
///    dropped or not;
///  - the drag over the tree: `OverTree` with the point in the tree's own
///    coordinates; over the window's own surface: `OverForm`;
///  - the drop on the tree: `Drop`;
///  - a mouse release over the tree: `Released` with the button and the
///    global point.
///
/// Only drags that carry `format` are taken. The helper also keeps the drop
/// highlight: one node with a light background at a time.
class CTreeDrag : public QObject {
  public:
    struct Handlers {
        std::function<void(QTreeWidgetItem*)> Pressed;
        std::function<bool()> Begin;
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
        h.Begin = [&window] { return window.BeginDrag(); };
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
    /// Forgets `node` (it is about to leave the tree) where it is the highlight.
    void Forget(QTreeWidgetItem* node);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool TreeEvent(QEvent* event);
    bool WindowEvent(QEvent* event);
    void Run();

    QTreeWidget& tree_;
    QWidget& window_;
    QString format_;
    Handlers handlers_;
    QTreeWidgetItem* highlight_ = nullptr;
    bool running_ = false;
};

}  // namespace tavo
