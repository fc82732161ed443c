#include "CStartupSplash.h"

#include <QApplication>

#include "FMain.h"

namespace tavo {
namespace {

/// The main window that is loading: created, not yet shown.
FMain* LoadingMainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<FMain*>(widget); main != nullptr && !main->isVisible())
            return main;
    return nullptr;
}

}  // namespace

CStartupSplash::CStartupSplash() {
    splash_.ShowForm(0);
    timer_.setInterval(50);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Follow(); });
    timer_.start();
    QApplication::processEvents();
}

CStartupSplash::~CStartupSplash() {
    timer_.stop();
}

void CStartupSplash::Follow() {
    QWidget* window = splash_.Widget();
    if (window == nullptr) return;
    if (FMain* main = LoadingMainWindow()) {
        // Between two texts the status is empty for a moment: the last one stays.
        const std::string status = main->StatusText();
        if (!status.empty() && status != action_) {
            action_ = status;
            splash_.ActionDescription(status);
        }
    }
    QWidget* modal = QApplication::activeModalWidget();
    const bool aside = modal != nullptr && modal != window;
    if (aside && !aside_ && window->isVisible()) {
        aside_ = true;
        window->hide();
    } else if (!aside && aside_) {
        // Back only when it stepped aside: one the user closed stays closed.
        aside_ = false;
        window->show();
    }
}

}  // namespace tavo
