#pragma once

#include <memory>
#include <string>
#include <vector>

#include "utilities/forms/CFormWindow.h"

class QAction;
class QMenu;

namespace Ui {
class FDBObjectsMaint;
}

namespace tavo {

class IDBObject;

/// "Database Objects Manager": the schema objects that the definition files
/// of one location ("Standard" or "Custom" below DBObjects of the current
/// folder) define, filtered by type, with whether each exists and its owner;
/// the checked ones are created or dropped one by one. The definitions are
/// read once per location. During a create or drop the selectors, buttons,
/// Refresh and the menus do nothing.
class FDBObjectsMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FDBObjectsMaint(QWidget* parent = nullptr);
    ~FDBObjectsMaint() override;

    /// Lists every type of the loaded definitions (loading them when none
    /// are). False only after an unexpected error (shown); a failed load of
    /// the definition files still gives True.
    bool RefreshList();
    /// Whether the last fill ran through (False after its box).
    bool LastFillRead() const { return lastFillRead_; }

  protected:
    void FormLoad() override;

  private:
    bool FillObjectList(const std::string& typeText);
    void LocationChanged();
    void TypeChanged();
    void Refresh();
    void SelectAll();
    void ShowDetails();
    void CreateObjects();
    void DropObjects();
    /// Creates or drops the checked objects; the number done.
    long Work(bool create);
    void SetWorking(bool working);
    void Status(const std::string& text);
    std::string Location() const;
    void SortBy(int column);

    std::unique_ptr<Ui::FDBObjectsMaint> ui;
    std::vector<std::shared_ptr<IDBObject>> loaded_;
    QMenu* viewMenu_ = nullptr;
    std::vector<QAction*> actions_;
    bool busy_ = false;
    bool lastFillRead_ = false;
    bool working_ = false;
    bool ascending_ = true;
};

}  // namespace tavo
