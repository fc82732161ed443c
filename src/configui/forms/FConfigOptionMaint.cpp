#include "configui/forms/FConfigOptionMaint.h"

#include <QLineEdit>

#include "configui/forms/OptionScopeLabels.h"
#include "host/Host.h"
#include "platform/CTableConfigOptions.h"
#include "ui_FConfigOptionMaint.h"
#include "utilities/forms/MNumberBoxes.h"
#include "utilities/forms/MTextBoxes.h"
#include "vb/Information.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo {

namespace {

/// The data type list's entries, in the order of their type numbers 1 to 4.
const char* const kTypeNames[] = {"String", "Integer", "Floating Point", "Date/Time"};

/// The typed value as the option table is to get it: a number or a date read
/// in the user's regional format where the type asks for one, else the text
/// as typed (the table then stores its replacement for a text that fits no
/// number or date).
vb::Variant TypedValue(const std::string& text, ECONFIGOPTION_PROPTYPES type) {
    if (type == ECONFIGOPTION_PROPTYPES_INT || type == ECONFIGOPTION_PROPTYPES_FLOAT) {
        std::string invariant;
        if (vb::ParseNumericText(text, invariant)) return vb::Variant(vb::Val(invariant));
    } else if (type == ECONFIGOPTION_PROPTYPES_DATE) {
        vb::Date date;
        if (vb::ParseDateText(text, date)) return vb::Variant(date);
    }
    return vb::Variant(text);
}

/// A value as the user reads it: numbers and dates in the regional format.
std::string ShownValue(const vb::Variant& value) {
    if (value.IsEmpty() || value.IsNull()) return "";
    return vb::CStr(value);
}

}  // namespace

COptionEditWindow::COptionEditWindow(EConfigOptionScope scope, QWidget* parent)
    : CFormWindow(parent),
      scope_(CConfigOptionScope::Of(scope)),
      ui(std::make_unique<Ui::FConfigOptionMaint>()) {
    ui->setupUi(this);
    setObjectName(scope_.EditWindowName());
    setWindowTitle(scope_.EditCaption());
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic(scope_.EditHelpTopic());
    ui->lblSequence->hide();
    ShowScopeLabels(scope_, *ui->lblScope, *ui->lblScopeID);
    MTextBoxes::SelectAllOnFocus(*ui->txtPropertyDescription);
    MTextBoxes::SelectAllOnFocus(*ui->txtPropertyValue);
    connect(ui->btnOk, &QPushButton::clicked, this, &COptionEditWindow::onOk);
    connect(ui->btnCancel, &QPushButton::clicked, this, &COptionEditWindow::onCancel);
    // The window is sized by the user; it remembers no placement.
    setSizeGripEnabled(true);
}

COptionEditWindow::~COptionEditWindow() = default;

FConfigOptionMaint::FConfigOptionMaint(QWidget* parent)
    : COptionEditWindow(EConfigOptionScope::Global, parent) {}
FUserConfigOptionMaint::FUserConfigOptionMaint(QWidget* parent)
    : COptionEditWindow(EConfigOptionScope::User, parent) {}
FGroupConfigOptMaint::FGroupConfigOptMaint(QWidget* parent)
    : COptionEditWindow(EConfigOptionScope::Group, parent) {}

bool COptionEditWindow::Refresh(const std::string& id, const std::string& name) {
    if (scope_.Scope() != EConfigOptionScope::Global) {
        id_ = id;
        ui->lblScopeID->setText(QString::fromStdString(id));
    }
    CTableConfigOptions table;
    table.SetAdoConnectionRef(AdoConnectionRef());
    table.SetConfigSettingsRef(ConfigSettingsRef().get());

    ui->cmbPropertyDataType->clear();
    for (const char* typeName : kTypeNames) ui->cmbPropertyDataType->addItem(typeName);
    ui->cmbPropertyDataType->setCurrentIndex(0);

    vb::Variant value;
    std::string description;
    long sequence = 0;
    ECONFIGOPTION_PROPTYPES type = ECONFIGOPTION_PROPTYPES_UNKNOWN;
    if (!scope_.GetInformation(table, id_, name, value, description, sequence, type)) {
        ui->fraMain->setTitle(QString());
        ui->txtPropertyValue->clear();
        ui->txtPropertyDescription->clear();
        ui->cmbPropertyDataType->setCurrentIndex(-1);
        // An option that is not there has no reason to give: asked once
        // more, a failed read answers with one.
        CTableConfigOptions check;
        check.SetAdoConnectionRef(AdoConnectionRef());
        check.SetConfigSettingsRef(ConfigSettingsRef().get());
        const bool gone = !scope_.Exists(check, id_, name) && check.LastErrorMessage().empty();
        lastErrorMessage_ = gone ? std::string() : table.LastErrorMessage();
        return false;
    }
    lastErrorMessage_.clear();
    ui->fraMain->setTitle(QString::fromStdString(name));
    ui->txtPropertyValue->setText(QString::fromStdString(ShownValue(value)));
    ui->txtPropertyDescription->setText(QString::fromStdString(description));
    ui->lblSequence->setText(QString::number(sequence));
    const int typeIndex = static_cast<int>(type) - 1;
    ui->cmbPropertyDataType->setCurrentIndex(typeIndex >= 0 && typeIndex < 4 ? typeIndex : -1);
    read_ = Edited();
    return true;
}

CTableConfigOptions::OptionInformation COptionEditWindow::Edited() const {
    CTableConfigOptions::OptionInformation values;
    const std::string sequenceText = ui->lblSequence->text().toStdString();
    if (vb::IsNumericText(sequenceText)) {
        try {
            values.Sequence = vb::CLng(vb::Variant(sequenceText));
        } catch (const vb::RuntimeError&) {
            values.Sequence = 0;
        }
    }
    const int index = ui->cmbPropertyDataType->currentIndex();
    values.Type = static_cast<ECONFIGOPTION_PROPTYPES>(index >= 1 && index <= 3 ? index + 1 : 1);
    values.Value = TypedValue(ui->txtPropertyValue->text().toStdString(), values.Type);
    values.Description = ui->txtPropertyDescription->text().toStdString();
    return values;
}

void COptionEditWindow::onOk() {
    CTableConfigOptions table;
    table.SetAdoConnectionRef(AdoConnectionRef());
    table.SetConfigSettingsRef(ConfigSettingsRef().get());

    const std::string name = ui->fraMain->title().toStdString();
    const CTableConfigOptions::OptionInformation edited = Edited();
    // A number option refuses a slip instead of storing it as 0; empty stays 0.
    if ((edited.Type == ECONFIGOPTION_PROPTYPES_INT ||
         edited.Type == ECONFIGOPTION_PROPTYPES_FLOAT) &&
        !MNumberBoxes::CheckNumbers({{ui->txtPropertyValue, "Value"}}))
        return;
    if (!scope_.SetInformationChanges(table, id_, name, read_, edited)) {
        host::MsgBox(scope_.SaveFailureText() + table.LastErrorMessage(), host::vbCritical);
        return;
    }
    UserCancel(false);
    hide();
}

void COptionEditWindow::onCancel() {
    UserCancel(true);
    hide();
}

}  // namespace tavo
