#pragma once

#include <string>

#include <QTimer>

#include "CFSplash.h"

namespace tavo {

/// The splash window a host shows while the main window loads (creating
/// CFMain connects, takes the start-up steps and builds the tree before it
/// returns, with no window of its own on the screen yet): centred on the
/// screen, with the loading main window's status text as its action text
/// ("Connecting...", then each start-up step's text). A box or window that
/// the start-up opens has the screen to itself: the splash steps aside while
/// it is open and comes back after it. It follows the main window only while
/// the host serves its events (the start-up does while it waits for the
/// database). Releasing the object closes the splash.
class CStartupSplash {
  public:
    CStartupSplash();
    ~CStartupSplash();
    CStartupSplash(const CStartupSplash&) = delete;
    CStartupSplash& operator=(const CStartupSplash&) = delete;

    /// The splash window (to find it in tests).
    QWidget* Widget() const { return splash_.Widget(); }

  private:
    void Follow();

    CFSplash splash_;
    QTimer timer_;
    std::string action_;
    bool aside_ = false;
};

}  // namespace tavo
