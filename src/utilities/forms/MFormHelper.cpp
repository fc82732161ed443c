#include "utilities/forms/MFormHelper.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include "utilities/forms/CFormWindow.h"

namespace tavo::MFormHelper {
namespace {

struct KitState {
    bool allowModeless = true;
    ShowHook showHook;
    std::vector<CFormWindow*> loaded;
};

KitState& State() {
    static KitState state;
    return state;
}

void CentreOnScreen(QWidget& form) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const QSize size = form.frameGeometry().size();
    form.move(area.x() + (area.width() - size.width()) / 2,
              area.y() + (area.height() - size.height()) / 2);
}

void SetOwner(QWidget& form, QWidget* owner) {
    form.winId();  // makes the native window so it can take a transient parent
    QWindow* window = form.windowHandle();
    if (window == nullptr) return;
    QWindow* ownerWindow = nullptr;
    if (owner != nullptr) {
        owner->window()->winId();
        ownerWindow = owner->window()->windowHandle();
    }
    window->setTransientParent(ownerWindow);
}

/// Gives each window the key releases of its controls first.
class KeyPreview : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyRelease || !watched->isWidgetType()) return false;
        auto* form = qobject_cast<CFormWindow*>(static_cast<QWidget*>(watched)->window());
        return form != nullptr && form->PreviewKeyRelease(*static_cast<QKeyEvent*>(event));
    }
};

void RunShowHook(CFormWindow& form) {
    if (State().showHook) State().showHook(form);
}

}  // namespace

int ToPixels(double twips) {
    return static_cast<int>(std::lround(twips / TwipsPerPixel));
}

bool AllowModeless() {
    return State().allowModeless;
}
void SetAllowModeless(bool allow) {
    State().allowModeless = allow;
}

void SetShowHook(ShowHook hook) {
    State().showHook = std::move(hook);
}

std::vector<CFormWindow*> LoadedForms() {
    return State().loaded;
}

bool IsFormLoaded(const CFormWindow& form) {
    const QString name = form.objectName();
    return std::any_of(State().loaded.begin(), State().loaded.end(),
                       [&](const CFormWindow* f) { return f->objectName() == name; });
}

void LoadFormIfSet(CFormWindow* form) {
    if (form != nullptr) form->Load();
}

int ShowFormOver(CFormWindow& form, int mode, QWidget* owner) {
    if (mode == 0 && !AllowModeless()) mode = 1;
    form.Load();
    if (owner == nullptr)
        CentreOnScreen(form);
    else
        form.move(owner->window()->pos());
    SetOwner(form, owner);

    if (mode != 1) {
        form.show();
        form.raise();
        form.activateWindow();
        RunShowHook(form);
        return mode;
    }
    // The hook runs inside the modal loop, once the window is showing.
    QPointer<CFormWindow> guard(&form);
    QMetaObject::invokeMethod(
        &form,
        [guard] {
            if (guard && guard->isVisible()) RunShowHook(*guard);
        },
        Qt::QueuedConnection);
    form.exec();
    // The run ends only with the window hidden: one that ended its run and
    // showed itself again must not stay over (and block) its owner.
    if (guard && guard->isVisible()) guard->hide();
    return mode;
}

void UnloadForm(CFormWindow& form) {
    if (!form.IsLoaded()) return;
    if (form.isVisible()) form.hide();
    form.Unload();
}

void ShowInTaskbar(QWidget& form) {
    const bool wasActive = form.isActiveWindow();
    const QPoint position = form.pos();
    const QSize size = form.size();
    const bool updates = form.updatesEnabled();
    form.setUpdatesEnabled(false);
    // The widget's own hide: a dialog's hide would also end its modal run,
    // and the window would come back after its caller went on.
    form.QWidget::setVisible(false);
    if (form.parentWidget() != nullptr) form.setParent(nullptr, form.windowFlags() | Qt::Window);
    SetOwner(form, nullptr);
    form.move(position);
    form.resize(size);
    form.showNormal();
    form.setUpdatesEnabled(updates);
    if (!wasActive) return;
    // The hide took the active window away from the widgets; the window
    // system is asked to give it back. One that never saw the window lose
    // its focus reports no change, so the widgets are told themselves.
    form.raise();
    form.activateWindow();
    if (QGuiApplication::focusWindow() == form.windowHandle() &&
        QApplication::activeWindow() != &form)
        QApplication::setActiveWindow(&form);
}

void InstallKeyPreview() {
    static KeyPreview* preview = nullptr;
    if (preview != nullptr || QCoreApplication::instance() == nullptr) return;
    preview = new KeyPreview;
    preview->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(preview);
}

void RegisterLoaded(CFormWindow& form) {
    auto& loaded = State().loaded;
    if (std::find(loaded.begin(), loaded.end(), &form) == loaded.end()) loaded.push_back(&form);
}

void Forget(CFormWindow& form) {
    auto& loaded = State().loaded;
    loaded.erase(std::remove(loaded.begin(), loaded.end(), &form), loaded.end());
}

}  // namespace tavo::MFormHelper
