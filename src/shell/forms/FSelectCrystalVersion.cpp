/*
 * Offers the four version codes as radio buttons and keeps the chosen one in a string member. A
 * click stores its code at once, so OK only hides the window. On loading, the stored code is
 * turned back into a checked button.
 */
#include "FSelectCrystalVersion.h"

#include "ui_FSelectCrystalVersion.h"

namespace tavo {
namespace {
// Entry i is the code of options_[i], so both arrays must keep the same order and length.
constexpr std::array<const char*, 4> Tags{"85", "90", "10", "RS"};
}

FSelectCrystalVersion::FSelectCrystalVersion(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FSelectCrystalVersion>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    HelpTopic("select_crystal");
    options_ = {ui->optCrystalVersion0, ui->optCrystalVersion1, ui->optCrystalVersion2,
                ui->optCrystalVersion3};
    for (std::size_t i = 0; i < options_.size(); ++i) {
        options_[i]->setObjectName(QString("optCrystalVersion(%1)").arg(i));
        connect(options_[i], &QRadioButton::clicked, this,
                [this, i] { crystalVersion_ = Tags[i]; });
    }
    connect(ui->btnOK, &QPushButton::clicked, this, &FSelectCrystalVersion::hide);
}

FSelectCrystalVersion::~FSelectCrystalVersion() = default;

void FSelectCrystalVersion::FormLoad() {
    for (std::size_t i = 0; i < options_.size(); ++i) {
        // A code outside Tags matches nothing: no button is checked here and the stored code stays
        // as it is.
        if (crystalVersion_ != Tags[i]) continue;
        const QSignalBlocker blocker(options_[i]);
        options_[i]->setChecked(true);
        return;
    }
}

}  // namespace tavo
