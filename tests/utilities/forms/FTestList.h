#pragma once

#include <memory>
#include <string>
#include <vector>

#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FTestList;
}

namespace tavo::test {

/// A small list window made only for the tests of the window kit: a list of
/// named items with a count and a date, Add through the input box with a
/// duplicate check, Remove after confirmation, and typed column sorts.
class FTestList : public CFormWindow {
    Q_OBJECT
  public:
    struct Row {
        std::string name, count, added;
    };

    explicit FTestList(QWidget* parent = nullptr);
    ~FTestList() override;

    bool RefreshList(const std::vector<Row>& rows);
    void RememberAs(const std::string& formName) { RememberPlacement(formName); }
    std::vector<std::string> Names() const;

    /// How often each handler ran.
    int loads = 0, unloads = 0, activations = 0;

  protected:
    void FormLoad() override;
    void FormActivate() override;
    void FormUnload() override;

  private:
    void onAdd();
    void onRemove();
    void onClose();

    std::unique_ptr<Ui::FTestList> ui;
};

}  // namespace tavo::test
