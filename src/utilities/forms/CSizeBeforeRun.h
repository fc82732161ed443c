#pragma once

#include <QLayout>
#include <QSize>
#include <QWidget>

namespace tavo {

/// The size a window had before a run showed its progress in place of other
/// controls (a larger progress frame makes the window grow): Remember it when
/// the run starts, Restore it once the run's controls are hidden again.
class CSizeBeforeRun {
  public:
    void Remember(const QWidget& window) { size_ = window.size(); }
    /// Lets the window's layout take in the controls shown again, then gives
    /// the window its remembered size; nothing when none is remembered.
    void Restore(QWidget& window) {
        if (!size_.isValid()) return;
        if (window.layout() != nullptr) window.layout()->activate();
        window.resize(size_);
        size_ = QSize();
    }

  private:
    QSize size_;
};

}  // namespace tavo
