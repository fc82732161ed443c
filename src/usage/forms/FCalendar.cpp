/*
 * Shows and edits the period dates of one calendar year at a time. RefreshCalendar reads the year
 * list and then the periods of the selected year into thirteen fixed lines, and Apply sends the
 * lines back together with the dates that were read. Four pieces of state tie the steps together:
 * shownYear_ is the year the lines belong to, filling_ marks changes made by the code, dirty_
 * marks unsaved edits, and knownStored_ holds the years seen in the table. After a save, an
 * addition or a removal the window reads again, and it closes itself if that fails.
 */
#include "usage/forms/FCalendar.h"

#include <algorithm>
#include <string>

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ado/Connection.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "usage/forms/MCalendarDates.h"
#include "utilities/forms/CFInputBox.h"
#include "utilities/forms/MFormMenus.h"
#include "vb/Format.h"
#include "vb/Information.h"
#include "vb/Regional.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo {

namespace {

// The window builds this many lines whatever the settings say; RefreshCalendar hides the last one
// when thirteen periods are not in use.
constexpr int kLines = 13;
constexpr const char* kNotAvailable = "Not Available";

// The pickers hold whole days, so a time of day is dropped here and FromQDate gives the date back
// without one.
QDate ToQDate(vb::Date d) {
    return QDate(vb::Year(d), vb::Month(d), vb::Day(d));
}

vb::Date FromQDate(const QDate& d) {
    return vb::DateSerial(d.year(), d.month(), d.day());
}

std::string ShortDate(vb::Date d) {
    return vb::Format(vb::Variant(d), "Short Date");
}

}  // namespace

FCalendar::FCalendar(QWidget* parent) : CFormWindow(parent) {
    setObjectName("FCalendar");
    setWindowTitle("Calendar");
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("setup_calendar");
    RememberPlacement("Calendar");

    auto* layout = new QVBoxLayout(this);
    auto* menuBar = new QMenuBar(this);
    QMenu* view = menuBar->addMenu("&View");
    view->setObjectName("mnuView");
    MFormMenus::AddResetFormPosition(*view, *this, "mnuViewResetForm");
    layout->setMenuBar(menuBar);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Year:", this));
    cmbYear_ = new QComboBox(this);
    cmbYear_->setObjectName("cmbYear");
    top->addWidget(cmbYear_);
    auto* addYear = new QPushButton("&Add Year", this);
    addYear->setObjectName("btnAddYear");
    auto* removeYear = new QPushButton("&Remove Year", this);
    removeYear->setObjectName("btnRemoveYear");
    top->addStretch();
    top->addWidget(addYear);
    top->addWidget(removeYear);
    layout->addLayout(top);

    auto* frame = new QGroupBox(this);
    frame->setObjectName("fraDates");
    auto* grid = new QGridLayout(frame);
    // Column 0 of the grid is left for the "Period n:" captions.
    int column = 1;
    for (const char* title : {"Beginning Date", "Ending Date", "Close Date"}) {
        auto* label = new QLabel(title, frame);
        QFont font = label->font();
        font.setItalic(true);
        font.setUnderline(true);
        label->setFont(font);
        grid->addWidget(label, 0, column++, Qt::AlignCenter);
    }
    const QString dateFormat = QString::fromStdString(vb::Regional().shortDateFormat);
    for (int n = 1; n <= kLines; ++n) {
        Line line;
        line.caption = new QLabel(QString("Period %1:").arg(n), frame);
        // Captions are numbered from 1 but the pickers and close labels from 0, so lblPeriod1
        // stands beside dtpPeriodBegin_0. Code that finds the widgets by name depends on this.
        line.caption->setObjectName(QString("lblPeriod%1").arg(n));
        line.begin = new QDateEdit(frame);
        line.begin->setObjectName(QString("dtpPeriodBegin_%1").arg(n - 1));
        line.end = new QDateEdit(frame);
        line.end->setObjectName(QString("dtpPeriodEnd_%1").arg(n - 1));
        for (QDateEdit* picker : {line.begin, line.end}) {
            picker->setCalendarPopup(true);
            picker->setDisplayFormat(dateFormat);
            // The signal also comes when code sets a date, so filling_ is what separates loading
            // from a user's edit.
            connect(picker, &QDateEdit::dateChanged, this, [this] {
                if (!filling_) dirty_ = true;
            });
        }
        // Copies of the pointers are captured because line itself is gone after this pass of the
        // loop, while the widgets live on as children of the frame.
        QDateEdit* begin = line.begin;
        QDateEdit* end = line.end;
        // An end before its begin takes the begin date when the picker is left.
        connect(end, &QDateEdit::editingFinished, this, [begin, end] {
            if (end->date() < begin->date()) end->setDate(begin->date());
        });
        line.close = new QLabel(kNotAvailable, frame);
        line.close->setObjectName(QString("lblPeriodClose_%1").arg(n - 1));
        line.close->setAlignment(Qt::AlignCenter);
        grid->addWidget(line.caption, n, 0);
        grid->addWidget(line.begin, n, 1);
        grid->addWidget(line.end, n, 2);
        grid->addWidget(line.close, n, 3);
        lines_.push_back(line);
    }
    auto* setFromFirst = new QPushButton("&Set From Period 1", frame);
    setFromFirst->setObjectName("btnSetFromFirstPeriod");
    grid->addWidget(setFromFirst, kLines + 1, 1, 1, 2);
    layout->addWidget(frame);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton("&OK", this);
    ok->setObjectName("btnOK");
    ok->setDefault(true);
    auto* cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("btnCancel");
    auto* apply = new QPushButton("A&pply", this);
    apply->setObjectName("btnApply");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    layout->addLayout(buttons);
    SetCancelButton(cancel);

    connect(cmbYear_, &QComboBox::currentIndexChanged, this, [this] { YearChosen(); });
    connect(addYear, &QPushButton::clicked, this, [this] { AddYear(); });
    connect(removeYear, &QPushButton::clicked, this, [this] { RemoveYear(); });
    connect(setFromFirst, &QPushButton::clicked, this, [this] { SetFromFirstPeriod(); });
    connect(apply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(ok, &QPushButton::clicked, this, [this] { Ok(); });
    connect(cancel, &QPushButton::clicked, this, &QWidget::hide);
}

FCalendar::~FCalendar() = default;

// Nothing is read here: the contents come from RefreshCalendar, which can tell its caller that
// reading failed.
void FCalendar::FormLoad() {}

CTableCalendar& FCalendar::Calendar() {
    // Made on first use; SetReferences supplies the connection and settings it works with.
    if (!calendar_) calendar_ = std::make_unique<CTableCalendar>();
    return *calendar_;
}

void FCalendar::SetReferences() {
    Calendar().SetAdoConnectionRef(AdoConnectionRef());
    // The settings are handed over as a plain pointer, so they must stay alive through the
    // window's own shared reference for as long as the calendar uses them.
    if (ConfigSettingsRef()) Calendar().SetConfigSettingsRef(ConfigSettingsRef().get());
}

long FCalendar::ShownYear() const {
    return shownYear_;
}

bool FCalendar::RefreshCalendar() {
    if (!ConfigSettingsRef()) return false;
    // The references are passed on again before reading, so the calendar works with the window's
    // present ones.
    SetReferences();
    // A calendar that cannot be read is not shown: its defaults would pass
    // for the stored periods, and Apply would write over them.
    if (!LoadYearList() || !LoadYearPeriods()) {
        ReadFailed();
        return false;
    }
    if (!ConfigSettingsRef()->Use13Periods()) {
        // The hidden line stays in lines_ and is still filled on loading. SetFromFirstPeriod and
        // Apply go by NumberOfPeriods instead of the number of lines.
        const Line& last = lines_.back();
        for (QWidget* w : {static_cast<QWidget*>(last.caption), static_cast<QWidget*>(last.begin),
                           static_cast<QWidget*>(last.end), static_cast<QWidget*>(last.close)})
            w->hide();
    }
    return true;
}

void FCalendar::ReadFailed() const {
    host::MsgBox("Unable to retrieve calendar information: " + readFailure_, host::vbCritical);
}

// Reads before it touches a widget, so a failure leaves the old list and selection in place. On
// success the selection moves to the current year, or to the first entry if that year is not
// listed; a caller that wants another year has to select it afterwards, as ShowStoredYear does.
bool FCalendar::LoadYearList() {
    vb::Variant list;
    long count = 0;
    if (!Calendar().GetYearList(list, count)) {
        readFailure_ = Calendar().LastErrorMessage();
        return false;
    }
    filling_ = true;
    // Without this, clearing and filling the box would run YearChosen for each change of the
    // selection.
    cmbYear_->blockSignals(true);
    cmbYear_->clear();
    const int current = vb::Year(host::Today());
    if (count > 0) {
        const vb::VariantArray& years = list.Array();
        for (long i = 0; i < count; ++i) {
            cmbYear_->addItem(QString::fromStdString(vb::CStr(years.At(i))));
            // Years are only added here, so one that has since vanished from the table is still
            // remembered as having been stored. RemoveYear is the place that forgets a year.
            knownStored_.insert(vb::CLng(years.At(i)));
        }
    } else {
        // With nothing stored, the current year is offered so that the window has something to
        // show, but it is not entered in knownStored_.
        cmbYear_->addItem(QString::number(current));
    }
    const int found = cmbYear_->findText(QString::number(current));
    cmbYear_->setCurrentIndex(found >= 0 ? found : 0);
    cmbYear_->blockSignals(false);
    shownYear_ = cmbYear_->currentText().toLong();
    filling_ = false;
    return true;
}

// Fills every line with default periods counted from 1 January and then lays the stored rows over
// them, so a period without a row still has usable dates. The read comes first: when it fails, the
// lines, their edits and dirty_ are as they were, which YearChosen relies on.
bool FCalendar::LoadYearPeriods() {
    const long year = ShownYear();
    vb::Variant list;
    long count = 0;
    if (!Calendar().GetPeriodList(year, list, count)) {
        readFailure_ = Calendar().LastErrorMessage();
        return false;
    }
    filling_ = true;
    for (Line& line : lines_) {
        line.close->setText(kNotAvailable);
        line.stored = false;
    }
    lines_[0].begin->setDate(QDate(static_cast<int>(year), 1, 1));
    filling_ = false;
    // Runs with filling_ off, so the default dates set dirty_; that is why the flag is cleared
    // only at the end of the load.
    SetFromFirstPeriod();
    filling_ = true;
    const vb::VariantArray& rows = list.Array();
    for (long r = 0; r < count; ++r) {
        // Each row goes to the line of its period; periods outside 1 to 13 have none.
        const long period = vb::CLng(rows.At(0, r));
        if (period < 1 || period > kLines) continue;
        Line& line = lines_[static_cast<std::size_t>(period - 1)];
        vb::Date date;
        // A text that is no date leaves the default from above in the picker. The columns used are
        // 0 for the period, 1 for its begin, 2 for its end and 3 for the close date.
        if (vb::ParseDateText(vb::CStr(rows.At(1, r)), date)) line.begin->setDate(ToQDate(date));
        if (vb::ParseDateText(vb::CStr(rows.At(2, r)), date)) line.end->setDate(ToQDate(date));
        // A close date in year 100 stands for "no date", so the period counts as closed only for a
        // later year.
        const bool closed =
            vb::ParseDateText(vb::CStr(rows.At(3, r)), date) && vb::Year(date) > 100;
        line.close->setText(closed ? QString::fromStdString(ShortDate(date)) : kNotAvailable);
        line.stored = true;
        knownStored_.insert(year);
    }
    for (Line& line : lines_) {
        // Remembers the dates as loaded, defaults included. Apply sends them beside the current
        // ones so that the save can compare the two.
        line.readBegin = line.begin->date();
        line.readEnd = line.end->date();
    }
    filling_ = false;
    dirty_ = false;
    return true;
}

bool FCalendar::ShowStoredYear(long year) {
    if (!LoadYearList()) return false;
    // LoadYearList has just selected the current year, so the wanted one is looked up again. If it
    // is no longer in the list, the window stays on the year LoadYearList chose, and ShownYear()
    // then differs from the argument.
    const int found = cmbYear_->findText(QString::number(year));
    if (found >= 0) {
        cmbYear_->blockSignals(true);
        cmbYear_->setCurrentIndex(found);
        cmbYear_->blockSignals(false);
        shownYear_ = year;
    }
    return LoadYearPeriods();
}

// Used when the table has changed or may have changed but cannot be read: the dates on screen no
// longer count as the stored ones, so the window is closed instead of leaving them open to Apply.
void FCalendar::CloseUnread() {
    ReadFailed();
    hide();
}

// Describes what the window shows after the reload, which may be a different year. If 2023 was
// refused and is gone from the list, the window may have moved to 2024, and the text then names
// 2024. The case with no stored period is tested first, because its dates are defaults and not
// stored ones.
std::string FCalendar::ShownAfterRefusal(long refusedYear) const {
    const bool anyStored =
        std::any_of(lines_.begin(), lines_.end(), [](const Line& line) { return line.stored; });
    const std::string shown = std::to_string(ShownYear());
    if (!anyStored)
        return "No period of year " + shown +
               " is stored: the window shows its calendar months from 1 January.";
    if (ShownYear() != refusedYear)
        return "The window shows the stored dates of year " + shown + ".";
    return "The window shows the stored dates.";
}

void FCalendar::YearChosen() {
    const long chosen = cmbYear_->currentText().toLong();
    if (chosen == shownYear_) return;
    if (dirty_ &&
        host::MsgBox("The dates of year '" + std::to_string(shownYear_) +
                         "' have changes that are not saved. Show year '" + std::to_string(chosen) +
                         "' and drop them?",
                     host::vbYesNo | host::vbQuestion | host::vbDefaultButton2) != host::vbYes) {
        // Puts the old year back in the box with signals blocked, so that YearChosen does not run
        // again for it. The lines still hold that year and its edits.
        cmbYear_->blockSignals(true);
        cmbYear_->setCurrentIndex(cmbYear_->findText(QString::number(shownYear_)));
        cmbYear_->blockSignals(false);
        return;
    }
    // LoadYearPeriods reads whatever ShownYear() gives, so the new year must be set before the
    // call and the old one kept for the way back.
    const long before = shownYear_;
    shownYear_ = chosen;
    if (LoadYearPeriods()) return;
    // The year that could not be read is not shown: the window stays on the
    // year it showed, with its edits.
    shownYear_ = before;
    cmbYear_->blockSignals(true);
    cmbYear_->setCurrentIndex(cmbYear_->findText(QString::number(before)));
    cmbYear_->blockSignals(false);
    ReadFailed();
}

void FCalendar::SetFromFirstPeriod() {
    // The count must stay within the thirteen lines, as the loop indexes them directly. Called
    // from the button, this overwrites the dates of all periods in use, and the changes count as
    // edits.
    const int count = static_cast<int>(Calendar().NumberOfPeriods());
    const auto periods = PeriodsFromFirstBegin(FromQDate(lines_[0].begin->date()), count);
    for (int k = 0; k < count; ++k) {
        lines_[static_cast<std::size_t>(k)].begin->setDate(
            ToQDate(periods[static_cast<std::size_t>(k)].Begin));
        lines_[static_cast<std::size_t>(k)].end->setDate(
            ToQDate(periods[static_cast<std::size_t>(k)].End));
    }
}

bool FCalendar::Apply() {
    const long year = ShownYear();
    const long count = Calendar().NumberOfPeriods();
    std::vector<CTableCalendar::PeriodEdit> periods;
    for (long i = 1; i <= count; ++i) {
        const Line& line = lines_[static_cast<std::size_t>(i - 1)];
        // Each entry carries the period number, whether it had a stored row, the dates as read and
        // the dates as they are now.
        periods.push_back({i, line.stored, FromQDate(line.readBegin), FromQDate(line.readEnd),
                           FromQDate(line.begin->date()), FromQDate(line.end->date())});
    }
    CTableCalendar::SaveFailure failure;
    if (!Calendar().SaveYearEdits(year, knownStored_.count(year) > 0, periods, failure)) {
        std::string where = "Year:" + std::to_string(year) + "\r\n";
        // Period is counted from 1, hence the minus one below; 0 means the failure belongs to no
        // single period, and then just the year is named.
        if (failure.Period > 0) {
            const CTableCalendar::PeriodEdit& p =
                periods[static_cast<std::size_t>(failure.Period - 1)];
            where += "Period:" + std::to_string(failure.Period) +
                     "\r\nBegin Date:" + ShortDate(p.Begin) + "\r\nEnd Date:" + ShortDate(p.End) +
                     "\r\n";
        }
        // The text is put together before any reload, because ShowStoredYear uses the same
        // calendar object, whose last error message could change, and replaces the edited dates in
        // the lines.
        std::string text = "Unable to update period information: \r\n\r\n" + where + "\r\n" +
                           Calendar().LastErrorMessage();
        // A stale refusal drops the edits and shows what is stored now; after any other failure
        // the edits stay on screen for another try.
        if (failure.Stale) {
            // The window remembers a year it was told was removed, so that
            // no later Apply makes it again.
            if (failure.Period == 0) knownStored_.insert(year);
            if (!ShowStoredYear(year)) {
                host::MsgBox(text, host::vbCritical);
                CloseUnread();
                return false;
            }
            text += "\r\n\r\n" + ShownAfterRefusal(year);
        }
        host::MsgBox(text, host::vbCritical);
        return false;
    }
    // Reading back renews the stored flags and the remembered dates, which the next Apply compares
    // against. The result is True even if this read fails, because the save itself has succeeded.
    if (!LoadYearPeriods()) CloseUnread();
    return true;
}

void FCalendar::Ok() {
    // A failed save keeps the window open with the edits.
    if (Apply()) hide();
}

void FCalendar::AddYear() {
    CFInputBox box;
    box.Title("Add New Year");
    box.Prompt("Enter new year to create:");
    box.MaxValueLength(4);
    box.WholeNumber("Year");
    box.Value(std::to_string(vb::Year(host::Today())));
    box.ShowForm(1, nullptr);
    if (box.UserCancel()) return;
    const std::string value = vb::Trim(box.Value());
    // An empty or non-numeric entry ends the action without a message, just as Cancel does.
    if (value.empty() || !vb::IsNumericText(value)) return;
    const long year = vb::CLng(vb::Variant(value));
    if (!Calendar().AddYear(year)) {
        host::MsgBox("Unable to create a new calendar for year '" + value +
                         "': " + Calendar().LastErrorMessage(),
                     host::vbCritical);
        return;
    }
    host::MsgBox("A calendar table for year '" + value + "' has been created.",
                 host::vbInformation);
    // Reloads the list so that the new year appears in it, and selects that year.
    if (!ShowStoredYear(year)) CloseUnread();
}

void FCalendar::RemoveYear() {
    const std::string year = std::to_string(ShownYear());
    if (host::MsgBox("Are you sure want to remove calendar information for '" + year + "'?",
                     host::vbYesNo | host::vbQuestion) != host::vbYes)
        return;
    if (!Calendar().RemoveYear(ShownYear())) {
        host::MsgBox(
            "Unable to remove calendar for year '" + year + "': " + Calendar().LastErrorMessage(),
            host::vbCritical);
        return;
    }
    // Must come before the reload, since LoadYearList changes the year that ShownYear() gives.
    // Forgetting the year here keeps a removal made in this window apart from one found out
    // through a refused save, which stays remembered.
    knownStored_.erase(ShownYear());
    if (!LoadYearList() || !LoadYearPeriods()) CloseUnread();
}

}  // namespace tavo
