/*
 * Builds shared menu entries and connects them with the window as context object, so Qt drops the
 * connections once the window is destroyed.
 */
#include "utilities/forms/MFormMenus.h"

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>

#include "utilities/forms/CFormSettings.h"
#include "utilities/forms/CFormWindow.h"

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
    // The layout places the bar above the window's contents, so it must be set before this call.
    window.layout()->setMenuBar(menuBar);
    return view;
}

QAction* AddResetFormPosition(QMenu& menu, CFormWindow& window, const char* name,
                              const char* caption) {
    QAction* entry = menu.addAction(caption);
    entry->setObjectName(name);
    QObject::connect(entry, &QAction::triggered, &window, [&window] {
        // The settings are asked for on each click, not when the entry is made.
        if (window.FormSettings() != nullptr) window.FormSettings()->FormPositionInitial_Restore();
    });
    return entry;
}

}  // namespace tavo::MFormMenus
