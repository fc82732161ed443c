#include "utilities/forms/CTreeDrag.h"

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "testsupport/FormsHarness.h"

namespace tavo::test {
namespace {

constexpr const char* Format = "application/x-tavo-test-node";

/// A window holding a tree of three nodes, watched by a drag helper whose
/// handlers write what they were called with.
class TreeDrag : public ::testing::Test {
  protected:
    TreeDrag() : window(std::make_unique<QWidget>()) {
        window->setObjectName("FTreeDrag");
        auto* layout = new QVBoxLayout(window.get());
        tree = new QTreeWidget;
        tree->setObjectName("tvwNodes");
        layout->addWidget(tree);
        for (const char* text : {"First", "Second", "Third"})
            new QTreeWidgetItem(tree, QStringList{QString::fromLatin1(text)});
        CTreeDrag::Handlers h;
        h.Pressed = [this](QTreeWidgetItem*) { calls.push_back("Pressed"); };
        h.Begin = [this](QTreeWidgetItem* pressed) {
            calls.push_back("Begin " +
                            (pressed != nullptr ? pressed->text(0).toStdString() : "nothing"));
            return false;
        };
        h.OverTree = [this](const QPoint&) { calls.push_back("OverTree"); };
        h.OverForm = [this] { calls.push_back("OverForm"); };
        h.Drop = [this] { calls.push_back("Drop"); };
        h.Released = [this](Qt::MouseButton, const QPoint&) { calls.push_back("Released"); };
        h.Ended = [this] { calls.push_back("Ended"); };
        drag = new CTreeDrag(*tree, *window, Format, std::move(h));
        window->resize(240, 200);
        window->show();
    }

    /// Sends a drag entry of `format` to `target`; whether it was taken.
    static bool Enter(QWidget* target, const char* format) {
        QMimeData data;
        data.setData(format, QByteArray());
        QDragEnterEvent event(QPoint(10, 10), Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    }

    std::unique_ptr<QWidget> window;
    QTreeWidget* tree = nullptr;
    CTreeDrag* drag = nullptr;
    std::vector<std::string> calls;
};

TEST_F(TreeDrag, TakesOnlyDragsOfItsFormat) {
    EXPECT_TRUE(Enter(tree->viewport(), Format));
    EXPECT_FALSE(Enter(tree->viewport(), "text/plain"));
    EXPECT_TRUE(Enter(window.get(), Format));
    EXPECT_EQ(calls, (std::vector<std::string>{"OverTree"}));
    SaveScreenshot({window.get()}, "CTreeDrag");
}

// Moves with the button held offer the drag the node pressed, not the one
// under the pointer (a press on empty space offers nothing), and neither
// they nor the release away from the press select another node: what the
// press selected stays selected, whether it was selected before or not.
TEST_F(TreeDrag, AGestureOffersTheNodePressedAndLeavesTheSelection) {
    QWidget* viewport = tree->viewport();
    const auto at = [&](int row) {
        if (row >= 0) return tree->visualItemRect(tree->topLevelItem(row)).center();
        const QRect last = tree->visualItemRect(tree->topLevelItem(2));
        return QPoint(last.center().x(), last.bottom() + last.height());
    };
    ASSERT_TRUE(viewport->rect().contains(at(-1)));
    const struct {
        int pressed;  // -1: empty space below the nodes
        std::vector<int> passed;
        std::vector<std::string> calls;
    } gestures[] = {
        {0, {1, 2}, {"Pressed", "Begin First", "Begin First", "Released"}},
        {0, {1, 2}, {"Pressed", "Begin First", "Begin First", "Released"}},  // already selected
        {-1, {1}, {"Pressed", "Begin nothing", "Released"}},
    };
    for (const auto& gesture : gestures) {
        SCOPED_TRACE(gesture.pressed);
        std::vector<QPoint> moves;
        for (int row : gesture.passed) moves.push_back(at(row));
        calls.clear();
        test::PressMoveRelease(*viewport, at(gesture.pressed), moves, Format);
        EXPECT_EQ(calls, gesture.calls);
        EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
        EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{tree->topLevelItem(0)});
    }
    SaveScreenshot({window.get()}, "CTreeDrag-after-a-gesture");
}

// The tree goes first when the window is destroyed; the helper, destroyed
// after it, must neither reach into the dying tree nor call a handler.
TEST_F(TreeDrag, AWindowThatClosesDuringADragLeavesTheHelperQuiet) {
    ASSERT_TRUE(Enter(tree->viewport(), Format));
    drag->SetAutoScroll(50, /*restartOnMove=*/false, [](QTreeWidgetItem*) { return true; });
    drag->ScrollZone(QPoint(10, 10), 1);
    ASSERT_TRUE(drag->Scrolling());
    calls.clear();
    window.reset();
    QApplication::processEvents();
    EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace tavo::test
