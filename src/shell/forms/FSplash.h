#pragma once

#include <memory>
#include <string>

#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FSplash;
}

namespace tavo {

/// The splash window: banner, version and an action text. While the action
/// text is "Starting..." clicks and keys do nothing; afterwards a click on any
/// part of it or any key closes it.
class FSplash : public CFormWindow {
    Q_OBJECT
  public:
    explicit FSplash(QWidget* parent = nullptr);
    ~FSplash() override;

    void ActionDescription(const std::string& text);
    std::string ActionDescription() const;

  protected:
    void FormLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void CloseUnlessStarting();

    std::unique_ptr<Ui::FSplash> ui;
};

}  // namespace tavo
