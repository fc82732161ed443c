#pragma once

#include <memory>
#include <vector>

#include "usage/CTableCalendar.h"
#include "utilities/forms/CFormWindow.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace tavo {

/// "Calendar": the periods of one accounting year with their begin, end and
/// close dates. Begin and end dates are edited here and saved by Apply or OK
/// (all periods in one transaction); close dates are only shown. Years are
/// added and removed here. Choosing another year with unsaved edits asks first.
class FCalendar : public CFormWindow {
    Q_OBJECT
  public:
    explicit FCalendar(QWidget* parent = nullptr);
    ~FCalendar() override;

    /// The lent references, handed on to the calendar table.
    void SetReferences();
    /// Fills the year list and the shown year's periods; False without settings.
    bool RefreshCalendar();
    /// Saves the begin and end dates of every period of the shown year in one
    /// transaction; False (nothing saved, edits kept) with a box on failure.
    bool Apply();
    /// Fills every line from the begin date of period 1.
    void SetFromFirstPeriod();

  protected:
    void FormLoad() override;

  private:
    struct Line {
        QLabel* caption = nullptr;
        QDateEdit* begin = nullptr;
        QDateEdit* end = nullptr;
        QLabel* close = nullptr;
    };

    CTableCalendar& Calendar();
    long ShownYear() const;
    void LoadYearList();
    void LoadYearPeriods();
    void YearChosen();
    void AddYear();
    void RemoveYear();
    void Ok();

    std::unique_ptr<CTableCalendar> calendar_;
    QComboBox* cmbYear_ = nullptr;
    std::vector<Line> lines_;
    long shownYear_ = 0;
    bool dirty_ = false;
    bool filling_ = false;
};

}  // namespace tavo
