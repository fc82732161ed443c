#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QDate>

#include "usage/CTableCalendar.h"
#include "utilities/forms/CFormWindow.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace tavo {

/// "Calendar": the periods of one accounting year with their begin, end and
/// close dates. Begin and end dates are edited here and saved by Apply or OK,
/// which write, in one transaction, only the periods changed here (and those
/// shown without a row); close dates are only shown. A period another
/// administrator changed since it was shown, or a year removed meanwhile, is
/// refused by name and the window shows the year as stored, saying what it
/// shows. Years are added and removed here; Apply on an empty calendar, which
/// shows the current year, adds that year. A year this window knew as stored
/// is never made again by Apply once another administrator removed it.
/// Choosing another year with unsaved edits asks first. A calendar that
/// cannot be read is never shown as defaults: the box says why, and the
/// window does not open, stays on the year it shows, or, after a change it
/// stored, closes.
class FCalendar : public CFormWindow {
    Q_OBJECT
  public:
    explicit FCalendar(QWidget* parent = nullptr);
    ~FCalendar() override;

    /// The lent references, handed on to the calendar table.
    void SetReferences();
    /// Fills the year list and the shown year's periods. False without
    /// settings, or, with a box that says why, when the calendar cannot be
    /// read (the window is then not to be shown).
    bool RefreshCalendar();
    /// Saves the dates of the periods of the shown year changed here in one
    /// transaction and shows the stored periods. False, nothing saved, with a
    /// box on failure: the edits are kept, or, when another administrator
    /// changed what was shown, the stored dates are shown.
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
        /// The period as shown when read: whether it had a row, and its dates.
        bool stored = false;
        QDate readBegin;
        QDate readEnd;
    };

    CTableCalendar& Calendar();
    long ShownYear() const;
    /// Fills the year list from the stored years. False, the list as it was
    /// and the reason in `readFailure_`, when they cannot be read.
    bool LoadYearList();
    /// Shows the stored periods of the shown year. False, every line as it
    /// was and the reason in `readFailure_`, when they cannot be read.
    bool LoadYearPeriods();
    /// Fills the year list and shows `year` when it is still stored (else as
    /// `LoadYearList` chooses) with its periods; False when either cannot be
    /// read.
    bool ShowStoredYear(long year);
    /// The box of a calendar that could not be read, with the reason.
    void ReadFailed() const;
    /// After a change was stored but the calendar could not be read again:
    /// the box, and the window closes, as what it shows may no longer be
    /// what is stored.
    void CloseUnread();
    /// What the window shows after `ShowStoredYear(refusedYear)`, for the box
    /// of a refused save.
    std::string ShownAfterRefusal(long refusedYear) const;
    void YearChosen();
    void AddYear();
    void RemoveYear();
    void Ok();

    std::unique_ptr<CTableCalendar> calendar_;
    QComboBox* cmbYear_ = nullptr;
    std::vector<Line> lines_;
    long shownYear_ = 0;
    /// Every year this window knew as stored (listed, shown with periods, or
    /// refused as removed by another administrator), but those it removed
    /// itself: Apply never makes one of them again.
    std::set<long> knownStored_;
    bool dirty_ = false;
    bool filling_ = false;
    std::string readFailure_;
};

}  // namespace tavo
