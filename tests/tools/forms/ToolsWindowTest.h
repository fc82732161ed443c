#pragma once

#include <string>
#include <vector>

#include <QPushButton>
#include <QWidget>

#include "host/Host.h"
#include "host/Scripted.h"

namespace tavo::test {

/// The prompts of the message boxes shown so far, in order.
inline std::vector<std::string> Prompts(const host::ScopedScriptedHost& host) {
    return host.msgBox->Prompts();
}

/// A yield that clicks the named buttons of a window at every call, as a
/// user clicking while a long operation yields to the message loop; it notes
/// whether the window was hidden by it.
class ClickAtYield : public host::IYield {
  public:
    ClickAtYield(QWidget* window, std::vector<std::string> buttons)
        : window_(window), buttons_(std::move(buttons)) {}
    void Yield() override {
        ++yields;
        for (const std::string& name : buttons_)
            window_->findChild<QPushButton*>(QString::fromStdString(name))->click();
        if (window_->isHidden()) hidden = true;
    }
    int yields = 0;
    bool hidden = false;

  private:
    QWidget* window_;
    std::vector<std::string> buttons_;
};

}  // namespace tavo::test
