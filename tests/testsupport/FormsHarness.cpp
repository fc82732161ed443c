/*
 * Drives Qt windows in tests without a person at the screen. Windows of the kit reach a
 * WindowScript through the show hook, other modal widgets are caught by a polling timer, and
 * common dialogs take their answers from queues. Mouse gestures are sent as real events, with an
 * event filter that plays the window system's part once a drag begins. The hook is shared by the
 * whole process, so a script takes it over while it lives and hands it back to the guard at its
 * end.
 */
#include "testsupport/FormsHarness.h"

#include <optional>

#include <QApplication>
#include <QChildEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "utilities/forms/CFormWindow.h"
#include "utilities/forms/MFormHelper.h"

#ifndef TAVO_BINARY_DIR
#error "TAVO_BINARY_DIR must name the build folder"
#endif

namespace tavo::test {

void InstallUnexpectedWindowGuard() {
    MFormHelper::SetShowHook([](CFormWindow& window) {
        ADD_FAILURE() << "the window '" << window.objectName().toStdString()
                      << "' was shown, but no window was expected (no WindowScript)";
        window.hide();
    });
}

WindowScript::WindowScript() {
    MFormHelper::SetShowHook([this](CFormWindow& window) { OnShown(window); });
}

WindowScript::~WindowScript() {
    // The installed hook captures this object, so it has to be replaced before the script is gone.
    InstallUnexpectedWindowGuard();
    for (const Entry& entry : entries_)
        ADD_FAILURE() << "the window '" << entry.name << "' was expected but never shown";
}

WindowScript& WindowScript::When(const std::string& windowName, Action action) {
    entries_.push_back({windowName, std::move(action)});
    return *this;
}

WindowScript& WindowScript::AnswerInputBox(const std::string& value) {
    // The value is captured by copy because the action runs later, when the box is shown. A
    // missing text field fails the test in Find, but OK is still clicked so that the box can
    // close.
    return When("FInputBox", [value](QWidget& box) {
        if (auto* text = Find<QLineEdit>(&box, "txtValue"))
            text->setText(QString::fromStdString(value));
        if (auto* ok = Find<QPushButton>(&box, "btnOk")) ok->click();
    });
}

WindowScript& WindowScript::CancelInputBox() {
    return When("FInputBox", [](QWidget& box) {
        if (auto* cancel = Find<QPushButton>(&box, "btnCancel")) cancel->click();
    });
}

void WindowScript::OnShown(QWidget& window) {
    const std::string name = window.objectName().toStdString();
    shown_.push_back(name);
    // A mismatch leaves the waiting entry in place: with "A" waiting, a shown "B" fails the test,
    // and a later "A" still gets its answer.
    if (entries_.empty() || entries_.front().name != name) {
        ADD_FAILURE() << "the window '" << name << "' was shown, but "
                      << (entries_.empty() ? std::string("no window was expected")
                                           : "'" + entries_.front().name + "' was expected");
        window.hide();
        return;
    }
    // The entry is taken off the queue before its action runs, because the action may itself show
    // a window. That enters OnShown again, which must find the next entry at the front.
    Action action = std::move(entries_.front().action);
    entries_.pop_front();
    // Answer the window as a person would: once it is the active window.
    if (window.isVisible() && !window.isActiveWindow()) {
        window.activateWindow();
        QCoreApplication::processEvents();
    }
    action(window);
}

// A timer with interval 0 fires on each pass of the event loop, including the nested loop of a
// modal dialog, so it polls until a visible modal widget is there. The callback uses this object,
// which therefore has to live until the dialog has been answered; deleting the timer ends the
// polling.
ModalAnswer::ModalAnswer(std::function<void(QWidget& modal)> action) : timer_(new QTimer) {
    timer_->setInterval(0);
    QObject::connect(timer_, &QTimer::timeout, timer_, [this, action = std::move(action)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) return;
        // Stopped before the action, which may run an event loop of its own and would otherwise be
        // called again from there.
        timer_->stop();
        answered_ = true;
        action(*modal);
    });
    timer_->start();
}

ModalAnswer::~ModalAnswer() {
    delete timer_;
}

FileDialogAnswer ScriptedCommonDialogs::AskFile(const FileDialogRequest& request) {
    // Recorded before the queue is looked at, so a request that finds no answer waiting can still
    // be checked.
    fileRequests.push_back(request);
    if (fileAnswers.empty()) return {};
    FileDialogAnswer answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

FolderDialogAnswer ScriptedCommonDialogs::AskFolder(const FolderDialogRequest& request) {
    folderRequests.push_back(request);
    if (folderAnswers.empty()) return {};
    FolderDialogAnswer answer = folderAnswers.front();
    folderAnswers.pop_front();
    return answer;
}

void ScriptedCommonDialogs::ChooseFile(const std::string& path, int filterIndex) {
    FileDialogAnswer answer;
    answer.accepted = true;
    answer.files.push_back(path);
    answer.filterIndex = filterIndex;
    fileAnswers.push_back(answer);
}

void ScriptedCommonDialogs::CancelFile(long error) {
    FileDialogAnswer answer;
    answer.error = error;
    fileAnswers.push_back(answer);
}

void ScriptedCommonDialogs::ChooseFolder(const std::string& path) {
    folderAnswers.push_back({true, path});
}

ScopedCommonDialogs::ScopedCommonDialogs() : dialogs(std::make_shared<ScriptedCommonDialogs>()) {
    SetCommonDialogs(dialogs);
}

ScopedCommonDialogs::~ScopedCommonDialogs() {
    SetCommonDialogs(nullptr);
}

namespace {

/// Stands in for the window system's drag loop during a gesture: the first
/// object that a move makes under the widget or its parents, other than a
/// widget, is the drag being made (a QDrag, still in its constructor), and
/// the rest of the gesture goes to the widget as that drag's events.
class DragStandIn : public QObject {
  public:
    // The moves are kept by reference and must outlive this object. The data holds the format with
    // no bytes, so a drop target can recognise the format but reads nothing from it. The filter
    // sits on the application because the drag's parent may be the widget or one of its ancestors.
    DragStandIn(QWidget& widget, const std::vector<QPoint>& moves, const QString& format)
        : widget_(widget), moves_(moves) {
        data_.setData(format, QByteArray());
        qApp->installEventFilter(this);
    }
    ~DragStandIn() override { qApp->removeEventFilter(this); }
    DragStandIn(const DragStandIn&) = delete;
    DragStandIn& operator=(const DragStandIn&) = delete;

    /// The move `index` is being sent; a drag it begins starts there.
    void Moving(std::size_t index) { moving_ = index; }
    // Ends the time in which a new child counts as a drag, so objects made while other events are
    // processed are left alone.
    void Moved() { moving_.reset(); }
    /// True once a drag took the rest of the moves.
    bool Dragged() const { return dragged_; }

  protected:
    // Qt sends ChildAdded from within the child's constructor, so the child is asked only whether
    // it is a widget. The result is false on every path, which lets the event go on to its
    // receiver.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ChildAdded || !moving_ || dragged_) return false;
        const QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType() || !watched->isWidgetType()) return false;
        const auto* parent = static_cast<QWidget*>(watched);
        if (parent != &widget_ && !parent->isAncestorOf(&widget_)) return false;
        // Set before the drag is played, so that objects created by its handlers do not start a
        // second one.
        dragged_ = true;
        Drag(*moving_);
        return false;
    }

  private:
    // Plays the drag from the move that began it. With four moves and a drag begun at index 1, the
    // entry is at point 1, the moves at points 2 and 3, and the drop at point 3. The first refusal
    // stops the loop and sends a leave event instead of the drop.
    void Drag(std::size_t from) {
        QDragEnterEvent enter(moves_[from], Qt::MoveAction, &data_, Qt::LeftButton, {});
        QApplication::sendEvent(&widget_, &enter);
        bool accepted = enter.isAccepted();
        for (std::size_t i = from + 1; accepted && i < moves_.size(); ++i) {
            QDragMoveEvent move(moves_[i], Qt::MoveAction, &data_, Qt::LeftButton, {});
            QApplication::sendEvent(&widget_, &move);
            accepted = move.isAccepted();
        }
        if (!accepted) {
            QDragLeaveEvent leave;
            QApplication::sendEvent(&widget_, &leave);
            return;
        }
        QDropEvent drop(QPointF(moves_.back()), Qt::MoveAction, &data_, Qt::NoButton, {});
        QApplication::sendEvent(&widget_, &drop);
    }

    QWidget& widget_;
    const std::vector<QPoint>& moves_;
    QMimeData data_;
    std::optional<std::size_t> moving_;
    bool dragged_ = false;
};

}  // namespace

void PressMoveRelease(QWidget& widget, QPoint press, const std::vector<QPoint>& moves,
                      const QString& dragFormat) {
    // A handler may delete the widget during the gesture; the pointer then turns null, which ends
    // the moves and leaves out the release.
    QPointer<QWidget> target(&widget);
    DragStandIn drag(widget, moves, dragFormat);
    QTest::mousePress(&widget, Qt::LeftButton, {}, press);
    QApplication::processEvents();
    for (std::size_t i = 0; i < moves.size() && !drag.Dragged() && target; ++i) {
        drag.Moving(i);
        QTest::mouseMove(&widget, moves[i]);
        drag.Moved();
        QApplication::processEvents();
    }
    if (!target) return;
    QTest::mouseRelease(&widget, Qt::LeftButton, {}, moves.empty() ? press : moves.back());
    QApplication::processEvents();
}

QPoint NodePoint(QTreeWidget& tree, const std::string& caption) {
    QRect last;
    for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
        const QRect rect = tree.visualItemRect(*it);
        if (!caption.empty() && (*it)->text(0).toStdString() == caption) return rect.center();
        // Nodes inside collapsed branches have an empty rectangle and are passed over, so this
        // ends with the lowest node laid out.
        if (!rect.isEmpty() && rect.bottom() > last.bottom()) last = rect;
    }
    if (!caption.empty()) {
        ADD_FAILURE() << "no node '" << caption << "'";
        return {};
    }
    // One row height below that node's bottom edge: a row 20 high with its bottom at 59 gives y =
    // 79. The check below fails when this point lies outside the viewport, as it does for a tree
    // without nodes.
    const QPoint below(last.center().x(), last.bottom() + last.height());
    EXPECT_TRUE(tree.viewport()->rect().contains(below)) << "no empty space below the nodes";
    return below;
}

std::string SelectedCaption(QTreeWidget& tree) {
    const QTreeWidgetItem* node = tree.currentItem();
    return node != nullptr && node->isSelected() ? node->text(0).toStdString() : std::string();
}

// Works on the viewport, which receives an item view's mouse events and whose coordinates
// NodePoint returns. The points are computed after the first click, so they follow any scrolling
// it caused, and before the press.
void PressMoveRelease(QTreeWidget& tree, const NodeGesture& gesture, const QString& dragFormat) {
    QWidget& viewport = *tree.viewport();
    QTest::mouseClick(&viewport, Qt::LeftButton, {}, NodePoint(tree, gesture.selected));
    std::vector<QPoint> moves;
    for (const std::string& caption : gesture.passed) moves.push_back(NodePoint(tree, caption));
    PressMoveRelease(viewport, NodePoint(tree, gesture.pressed), moves, dragFormat);
}

std::filesystem::path ScreenshotDir() {
    return std::filesystem::path(TAVO_BINARY_DIR) / "screenshots";
}

std::filesystem::path SaveScreenshot(const std::vector<QWidget*>& windows,
                                     const std::string& name) {
    QRect area;
    // The area covers the window frames, while grab() draws a window without its frame. Each
    // picture is therefore placed by its inner geometry: a frame at (100, 100) with its content at
    // (104, 124) is painted at (4, 24), and the border stays grey.
    for (const QWidget* window : windows) area = area.united(window->frameGeometry());
    if (area.isEmpty()) return {};
    QPixmap picture(area.size());
    picture.fill(Qt::darkGray);
    {
        // The inner scope ends the painter before the pixmap is saved.
        QPainter painter(&picture);
        for (QWidget* window : windows)
            painter.drawPixmap(window->geometry().topLeft() - area.topLeft(), window->grab());
    }
    // An error in creating the folder is not checked here; it shows when the save fails and an
    // empty path is returned.
    std::error_code ec;
    std::filesystem::create_directories(ScreenshotDir(), ec);
    const std::filesystem::path file = ScreenshotDir() / (name + ".png");
    if (!picture.save(QString::fromStdString(file.string()), "PNG")) return {};
    return file;
}

}  // namespace tavo::test
