/*
 * Keeps a machine list that is read anew each time the drop-down opens.
 */
#include "datasources/forms/CMachineCombo.h"

#include <QLineEdit>

#include "utilities/CNTMachineList.h"

namespace tavo {

CMachineCombo::CMachineCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

void CMachineCombo::Reset() {
    clear();
    addItem(LocalName);
    setCurrentIndex(0);
}

void CMachineCombo::Rebuild() {
    const QString before = currentIndex() >= 0 ? currentText() : QString();
    // Set before Reset, because clearing and selecting already emit the combo's change signals.
    rebuilding_ = true;
    Reset();
    CNTMachineList machines;
    if (machines.Refresh() && machines.Count() > 0) {
        for (long i = 0; i < machines.Count(); ++i)
            addItem(QString::fromStdString(machines.ServerName(i)));
        // Reset has left "(local)" selected, so it stays when the old name is no longer listed.
        if (reselectExact_) {
            const int exact = findText(before, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (exact >= 0) setCurrentIndex(exact);
        }
    }
    rebuilding_ = false;
}

std::string CMachineCombo::MachineName() const {
    return currentText().toStdString();
}

void CMachineCombo::showPopup() {
    // Must come before the base call, which shows the entries present at that moment.
    Rebuild();
    QComboBox::showPopup();
}

}  // namespace tavo
