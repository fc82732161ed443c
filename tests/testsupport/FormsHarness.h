#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QWidget>

#include "ICommonDialogs.h"
#include "host/Host.h"

class QTimer;
class QTreeWidget;

namespace tavo::test {

/// The child of `root` named `name` (an object name of the window's .ui);
/// fails the test and returns nullptr when there is none of that type.
template <class T>
T* Find(QWidget* root, const char* name) {
    T* found = root != nullptr ? root->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (found == nullptr) ADD_FAILURE() << "no control '" << name << "' in the window";
    return found;
}

/// Answers the windows that the window kit shows (MFormHelper's show hook), in
/// order: "when a window named X is shown, do Y". A window shown when no
/// answer is waiting, or of another name, fails the test and is hidden so its
/// modal loop ends; answers never used fail the test when the script ends.
class WindowScript {
  public:
    using Action = std::function<void(QWidget& window)>;

    WindowScript();
    ~WindowScript();
    WindowScript(const WindowScript&) = delete;
    WindowScript& operator=(const WindowScript&) = delete;

    /// When the next window shown is `windowName`, runs `action` on it (for a
    /// modal window from inside its modal loop; the action must end by
    /// hiding the window, e.g. by clicking OK or Cancel).
    WindowScript& When(const std::string& windowName, Action action);
    /// The next input box gets `value` typed into it and OK clicked.
    WindowScript& AnswerInputBox(const std::string& value);
    /// The next input box is left with Cancel.
    WindowScript& CancelInputBox();

    /// Names of the windows shown so far, in order.
    const std::vector<std::string>& Shown() const { return shown_; }

  private:
    void OnShown(QWidget& window);
    struct Entry {
        std::string name;
        Action action;
    };
    std::deque<Entry> entries_;
    std::vector<std::string> shown_;
};

/// Runs `action` at the first yield (a click that arrives during a long run).
class ActOnYield : public host::IYield {
  public:
    explicit ActOnYield(std::function<void()> action) : action_(std::move(action)) {}
    void Yield() override {
        if (action_) std::exchange(action_, nullptr)();
    }

  private:
    std::function<void()> action_;
};

/// Runs `action` at every yield (events let through during a refresh or a
/// run), so that it acts when the window shows the state it waits for.
class ActAtEachYield : public host::IYield {
  public:
    explicit ActAtEachYield(std::function<void()> action) : action_(std::move(action)) {}
    void Yield() override { action_(); }

  private:
    std::function<void()> action_;
};

/// Fails the test for a window that the kit shows while no WindowScript is
/// waiting for it, and hides it so a modal loop cannot hang the test. The
/// window test main() installs it; WindowScript puts it back when it ends.
void InstallUnexpectedWindowGuard();

/// Answers the next modal widget that is not shown through the kit (a real
/// QMessageBox or QFileDialog) from the event loop, once it is the active modal
/// widget.
class ModalAnswer {
  public:
    explicit ModalAnswer(std::function<void(QWidget& modal)> action);
    ~ModalAnswer();
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;
    bool Answered() const { return answered_; }

  private:
    QTimer* timer_;
    bool answered_ = false;
};

/// Common dialogs answered from queues (Cancel when a queue is empty); each
/// request is recorded.
class ScriptedCommonDialogs : public ICommonDialogs {
  public:
    FileDialogAnswer AskFile(const FileDialogRequest& request) override;
    FolderDialogAnswer AskFolder(const FolderDialogRequest& request) override;

    void ChooseFile(const std::string& path, int filterIndex = 1);
    void CancelFile(long error = 0);
    void ChooseFolder(const std::string& path);

    std::deque<FileDialogAnswer> fileAnswers;
    std::deque<FolderDialogAnswer> folderAnswers;
    std::vector<FileDialogRequest> fileRequests;
    std::vector<FolderDialogRequest> folderRequests;
};

/// Installs scripted common dialogs for the life of a test.
class ScopedCommonDialogs {
  public:
    ScopedCommonDialogs();
    ~ScopedCommonDialogs();
    ScopedCommonDialogs(const ScopedCommonDialogs&) = delete;
    ScopedCommonDialogs& operator=(const ScopedCommonDialogs&) = delete;
    std::shared_ptr<ScriptedCommonDialogs> dialogs;
};

/// The user's gesture on `widget`: the left button pressed at `press`, the
/// mouse moved with it held through `moves`, and released at the last point
/// (at `press` without moves). The press, the moves and the release are real
/// mouse events (QTest's on the widget), one at a time, with the events they
/// post handled in between.
///
/// A move may begin a drag: a QDrag made under `widget` or one of its
/// parents and run by QDrag::exec. The offscreen platform has no drag loop
/// (the drag ends as it runs), so the gesture plays the window system's part
/// as the drag is made: `widget` gets the drag's entry at the point of that
/// move, its moves at the points after it, and its drop at the last point,
/// each carrying data of `dragFormat`, as long as it accepts them (a refused
/// entry or last move ends the drag without a drop). The release follows the
/// drag, as the window system hands it back.
void PressMoveRelease(QWidget& widget, QPoint press, const std::vector<QPoint>& moves,
                      const QString& dragFormat);

/// The middle of the node of `tree` whose first column reads `caption`, in
/// the coordinates of the tree's viewport; for an empty caption, a point of
/// the empty space below the last node shown. Fails the test when there is no
/// such node, or no such space.
QPoint NodePoint(QTreeWidget& tree, const std::string& caption);
/// The first column of the selected node of `tree`: its current node, when
/// that is selected; empty when none is.
std::string SelectedCaption(QTreeWidget& tree);

/// A gesture over the nodes of a tree, named by their captions (an empty one
/// is the empty space below them): `selected` is clicked first, then
/// `pressed` is pressed, the mouse moved over `passed` and released on the
/// last of them.
struct NodeGesture {
    std::string selected;
    std::string pressed;
    std::vector<std::string> passed;
};
/// Runs `gesture` on the viewport of `tree` with real mouse events
/// (PressMoveRelease).
void PressMoveRelease(QTreeWidget& tree, const NodeGesture& gesture, const QString& dragFormat);

/// The folder of the screenshots: <build>/screenshots.
std::filesystem::path ScreenshotDir();
/// Saves the windows, drawn in order over each other at their screen places,
/// as <build>/screenshots/<name>.png; returns the file (empty on failure).
std::filesystem::path SaveScreenshot(const std::vector<QWidget*>& windows, const std::string& name);

}  // namespace tavo::test
