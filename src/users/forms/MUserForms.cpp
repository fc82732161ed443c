#include "users/forms/MUserForms.h"

#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QTimer>

#include "users/CTableUserGroup.h"
#include "vb/Variant.h"

namespace tavo::MUserForms {

namespace {

/// Selects a box's text once it has taken the focus (after the click that
/// gave it the focus has placed the cursor).
class SelectAllFilter : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn)
            if (auto* box = qobject_cast<QLineEdit*>(watched))
                QTimer::singleShot(0, box, &QLineEdit::selectAll);
        return false;
    }
};

}  // namespace

void SelectAllOnFocus(QLineEdit& box) {
    box.installEventFilter(new SelectAllFilter(&box));
}

bool AddUserRows(CKeyedList::Fill& fill, CTableUserGroup& store, bool withSession) {
    vb::Variant rows;
    long count = 0;
    if (!store.GetUserList(rows, count)) return false;
    const vb::VariantArray& a = rows.Array();
    for (long r = 1; r <= count; ++r) {
        const std::string id = vb::CStr(a.At(1, r));
        const std::string name = vb::CStr(a.At(4, r));
        QStringList cells{Q(id), Q(name)};
        if (withSession) cells << Q(vb::CStr(a.At(3, r)));
        fill.Add(Q("U#" + id), cells, {id, name});
    }
    return true;
}

std::string UnexpectedErrorText(long number, const std::string& description) {
    return "Error#" + std::to_string(number) + ": " + description;
}

}  // namespace tavo::MUserForms
