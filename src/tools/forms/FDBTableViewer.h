#pragma once

#include <memory>
#include <string>

#include "tools/CTableViewerSource.h"
#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FDBTableViewer;
}

namespace tavo {
namespace ado {
class Connection;
}
class CRowPager;
class CRowPagerModel;

/// "Table Viewer": the rows of one table, or of one SELECT query, in a
/// read-only grid, on a connection of its own. A table is counted first and
/// more than 1,000 rows need the user's consent; rows are read as the grid
/// needs them (CRowPager), so a table of millions of rows shows at once. On
/// PostgreSQL everything runs in a read-only transaction of the viewer's
/// connection, rolled back when the window unloads.
class FDBTableViewer : public CFormWindow {
    Q_OBJECT
  public:
    explicit FDBTableViewer(QWidget* parent = nullptr);
    ~FDBTableViewer() override;

    /// The connection string of the next TableRefresh (never shown).
    void TableConnectionString(std::string connectionString);
    /// True shows "Edit Mode"; the grid stays read-only either way.
    void Editable(bool editable);
    /// A table name or a SELECT text (the one set last wins); sets the caption.
    void TableName(std::string text);

    /// Opens the connection, counts, asks above 1,000 rows of a table, and
    /// shows the first rows. True when the grid shows the rows; False after
    /// an error box, a refusal of the text, or No to the question.
    bool TableRefresh();

    /// The row pager of the last refresh (nullptr before one); for tests.
    const CRowPager* Pager() const { return pager_.get(); }

  protected:
    void FormLoad() override;
    void FormUnload() override;

  private:
    void Status(const std::string& text);
    void EndBusy();
    void ShowCount();
    void ReleaseRows();

    std::unique_ptr<Ui::FDBTableViewer> ui;
    std::string connectionString_;
    CTableViewerSource source_;
    std::shared_ptr<ado::Connection> connection_;
    std::unique_ptr<CRowPager> pager_;
    CRowPagerModel* model_ = nullptr;
    long count_ = 0;
};

}  // namespace tavo
