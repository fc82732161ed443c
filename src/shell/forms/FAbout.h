#pragma once

#include <memory>

#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FAbout;
}

namespace tavo {

/// The About box: title, version and build, and a details text rebuilt at
/// every activation (installed server, last update, folders, engines,
/// operating system, the connection's database). Ctrl+Shift+Alt+L widens it
/// to show two pictures, and again narrows it.
class FAbout : public CFormWindow {
    Q_OBJECT
  public:
    explicit FAbout(QWidget* parent = nullptr);
    ~FAbout() override;

    bool Widened() const { return widened_; }

  protected:
    void FormActivate() override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void onSysInfo();
    void onSplashScreen();

    std::unique_ptr<Ui::FAbout> ui;
    bool widened_ = false;
    int normalWidth_ = 0;
};

}  // namespace tavo
