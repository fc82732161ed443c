#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "utilities/forms/CFormWindow.h"

class QAction;

namespace Ui {
class FDBTableManager;
}

namespace tavo {

class CTableManager;

/// "Database Table Manager": the product's tables with whether each exists
/// and its owner; the checked ones are created, dropped, loaded from a folder
/// of text files or exported to one by the lent CTableManager, after the
/// questions of each operation. While an operation works the four
/// operations, "Select all tables", Refresh and the menus do nothing and the
/// window refuses to close.
class FDBTableManager : public CFormWindow {
    Q_OBJECT
  public:
    explicit FDBTableManager(QWidget* parent = nullptr);
    ~FDBTableManager() override;

    /// The table manager that does the work (its references already set).
    /// The window shows its progress and status texts until it goes, or
    /// until another manager is given.
    void TableManagerRef(std::shared_ptr<CTableManager> manager);

    /// Adds or updates every row (check marks kept) and fits the columns.
    /// False when a table could not be looked up: the rows from there on
    /// show neither "Yes" nor "No", and a box says why.
    bool FillTableList();
    /// Whether the fill of the window's load read every table.
    bool ListRead() const { return listRead_; }
    /// The ids of the checked rows in list order.
    std::vector<long> CheckedTables() const;
    /// True while an operation works.
    bool Busy() const { return busy_; }

  protected:
    void FormLoad() override;
    void FormCloseBox() override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void Refresh();
    void SelectAll();
    void CreateTables();
    void DropTables();
    void LoadTables();
    void ExportTables();
    /// Runs `work` as the busy operation with `status` in the status bar.
    bool RunBusy(const std::string& status, const std::function<bool()>& work);
    void Status(const std::string& text);
    /// Takes the window's handlers off the table manager.
    void DropHandlers();
    bool AdminMayGoOn(bool forDrop);
    /// The folder the administrator picks; "" after Cancel.
    std::string ChooseFolder(const std::string& title, bool currentWhenNone);
    void CloseIfIdle();

    std::unique_ptr<Ui::FDBTableManager> ui;
    std::shared_ptr<CTableManager> manager_;
    std::vector<QAction*> actions_;
    bool busy_ = false;
    bool listRead_ = false;
};

}  // namespace tavo
