#include "utilities/forms/MFormMenus.h"

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>

namespace tavo::MFormMenus {

QMenu* AddViewRefresh(QWidget& window, std::function<void()> refresh) {
    auto* menuBar = new QMenuBar(&window);
    menuBar->setObjectName("mnuMain");
    QMenu* view = menuBar->addMenu("View");
    view->setObjectName("mnuView");
    QAction* entry = view->addAction("Refresh");
    entry->setObjectName("mnuViewRefresh");
    entry->setShortcut(QKeySequence(Qt::Key_F5));
    QObject::connect(entry, &QAction::triggered, &window, std::move(refresh));
    window.layout()->setMenuBar(menuBar);
    return view;
}

}  // namespace tavo::MFormMenus
