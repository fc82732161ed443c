#pragma once

#include "utilities/forms/CFormWindow.h"

class QPushButton;
class QStatusBar;
class QTreeWidget;

namespace tavo {

/// "Database Profiler": a read-only tree of the lent connection (settings and
/// driver properties), on SQL Server the database's general facts and space
/// use, and the product's tables with their dates, columns, indexes, keys and
/// properties from the database catalog. Built when the window loads and by
/// "Refresh"; "C&lose" hides the window.
class FDatabaseProfiler : public CFormWindow {
    // No signals or slots of its own: it connects to functions, so it needs no meta-object code.
  public:
    explicit FDatabaseProfiler(QWidget* parent = nullptr);
    ~FDatabaseProfiler() override;

    /// Builds the tree from a fresh catalog; False (and nothing changed) when
    /// the connection or the configuration object is missing, or when the
    /// catalog or the database could not be read (a box then says why).
    bool RefreshForm();
    /// Whether the last build could not read the catalog or the database
    /// (and said so).
    bool ReadFailed() const { return readFailed_; }

  protected:
    void FormLoad() override;

  private:
    void Status(const std::string& text);

    QTreeWidget* tvwDbInfo = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnOK = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    bool readFailed_ = false;
};

}  // namespace tavo
